/*
 * Collects closures for the user-interface thread, a delayed one as a closure that starts its
 * timer, and hands the whole batch to Qt's event loop as a single queued call.
 */
#include "desktop/ui_work.h"

#include <QCoreApplication>
#include <QTimer>

namespace desktop {

UiWork::UiWork(std::function<void(Work)> runLocked, StartTimer startTimer)
    : runLocked_(std::move(runLocked)), startTimer_(std::move(startTimer)) {
  if (!startTimer_) {
    startTimer_ = [](int ms, QObject* context, Work fire) {
      QTimer::singleShot(ms, context, std::move(fire));
    };
  }
}

void UiWork::lockedAfter(int ms, QObject* context, Work work) {
  // The timer starts when the queue is run, so `ms` counts from then, not from this call.
  add([this, ms, context, work = std::move(work)] {
    startTimer_(ms, context, [this, work] { runLocked_(work); });
  });
}

void UiWork::post() {
  std::vector<Work> work = take();
  if (work.empty()) return;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(),
      [work = std::move(work)] {
        for (const Work& w : work) w();
      },
      Qt::QueuedConnection);
}

}  // namespace desktop
