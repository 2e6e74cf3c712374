// Work for the user-interface thread, collected under the program's lock
// and run, in the order given, once it is given up: widget calls, and
// timers whose work takes the lock again. The program (desktop::Program)
// owns one in the state its threads share; every call with the lock held.
#pragma once

#include <QObject>
#include <functional>
#include <utility>
#include <vector>

namespace desktop {

class UiWork {
 public:
  using Work = std::function<void()>;
  // Starts a single-shot timer of `ms` on the user-interface thread that
  // runs `fire`, unless `context` is gone by then.
  using StartTimer = std::function<void(int ms, QObject* context, Work fire)>;
  // `runLocked(work)` runs `work` with the lock held, on the calling
  // (user-interface) thread, and then the UiWork it gave. `startTimer`:
  // Qt's single-shot timers where empty; tests hand in a clock of their own.
  explicit UiWork(std::function<void(Work)> runLocked, StartTimer startTimer = {});

  void add(Work work) { queue_.push_back(std::move(work)); }
  // `work` runs with the lock held `ms` from now.
  void lockedAfter(int ms, QObject* context, Work work);
  std::vector<Work> take() { return std::exchange(queue_, {}); }
  // From another thread: what was collected runs on the user-interface
  // thread, in its event loop.
  void post();

 private:
  std::function<void(Work)> runLocked_;
  StartTimer startTimer_;
  std::vector<Work> queue_;
};

}  // namespace desktop
