/*
 * Bar timer, button and desktop events run their handlers on the user-interface thread, game ticks
 * and puck frames on the game timer's, one at a time under `lock_`. Widget work they leave in
 * `core_.ui` waits until the lock is free: runLocked() then runs it itself, while ticks and frames
 * call post(). makeHandlers() has to come before the first event or tick, since these use
 * `core_.handlers`.
 */
#include "desktop/program.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "show/timeline.h"

namespace desktop {

Program::Core::Core(const QElapsedTimer& clock, Program& program)
    : trace(clock), ui([&program](UiWork::Work work) { program.runLocked(std::move(work)); }) {}

Program::Program() : core_(clock_, *this) {
  clock_.start();
  barTimer_.setTimerType(Qt::PreciseTimer);
  barTimer_.setInterval(show::kBarTimerMs);
  QObject::connect(&barTimer_, &QTimer::timeout, [this] {
    barComing();
    runLocked([this]() REQUIRES(lock_) {
      // Traced before the bar goes out: whatever shows it, the trace
      // already has the line (a screenshot of a program stopped just after
      // showed the bar where the trace had none).
      core_.trace.line("bar");
      barLocked();
      core_.handlers->Timer1Timer();
    });
    barCame();
  });
}

Program::~Program() {
  gameTimer_.stop();
}

void Program::makeHandlers(const Windows& windows, QSize greenPicture, QSize redPicture) {
  // Set first, because the handlers' constructor asks this platform for its windows and the
  // getters dereference these pointers.
  core_.windows = windows;
  core_.handlers.emplace(*this, greenPicture, redPicture);
}

void Program::aboutClicked() {
  runLocked([this]() REQUIRES(lock_) { core_.handlers->Button2Click(); });
}

void Program::closeClicked() {
  runLocked([this]() REQUIRES(lock_) { core_.handlers->Button1Click(); });
}

void Program::desktopResized(QSize court) {
  runLocked([this, court]() REQUIRES(lock_) { followDesktopSize(court); });
}

void Program::followDesktopSize(QSize court) {
  if (!core_.handlers->courtFits(court)) return;
  core_.trace.line("court " + std::to_string(court.width()) + " " + std::to_string(court.height()));
  core_.handlers->resizeCourt(court);
}

void Program::closeAsIfClosePressed() {
  runLocked([this]() REQUIRES(lock_) {
    core_.trace.line("signal");
    core_.handlers->Button1Click();
  });
}

std::uint64_t Program::timeOfDaySeed() {
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch() /
                                    std::chrono::nanoseconds(1));
}

void Program::stopBarTimer() {
  // Timer1Timer calls this with the lock held, so the stop is queued; runLocked() carries it out
  // within the same timeout, before the timer can fire again.
  core_.ui.add([this] { barTimer_.stop(); });
}

void Program::showMessage(const std::string& text) {
  core_.trace.line("about-open");
  // `text` is copied because the caller's string may be gone by the time the box opens.
  core_.ui.add([this, text] {
    openBox(text);
    runLocked([this]() REQUIRES(lock_) {
      boxClosed();
      core_.trace.line("about-closed");
    });
  });
}

void Program::startGameTimer(std::chrono::steady_clock::time_point armed) {
  const std::chrono::milliseconds interval(show::kGameTimerMs);
  gameTimer_.start(lock_, armed + interval, interval, [this]() REQUIRES(lock_) {
    beforeTick();
    core_.handlers->TimerSpelTimer();
    const int requests = afterTick();
    core_.trace.tick(core_.handlers->rally(), requests);
    core_.ui.post();
  });
}

void Program::scheduleFrame() {
  const std::optional<gif::Millis> due = nextFrameDue();
  if (!due) return;
  // Due at 1200 with 1150 elapsed waits 50 ms; with 1230 elapsed it waits 0, not -30, so a late
  // frame shows at once.
  const auto wait = std::chrono::milliseconds(std::max<gif::Millis>(0, *due - clock_.elapsed()));
  gameTimer_.runAt(lock_, std::chrono::steady_clock::now() + wait, [this]() REQUIRES(lock_) {
    showNextFrame();
    // Comes after showNextFrame(), so that nextFrameDue() can tell of the following frame; the
    // chain ends when it returns nullopt.
    scheduleFrame();
    core_.ui.post();
  });
}

void Program::traceShown(std::string_view backend, const std::vector<std::string>& notes,
                         double scale) {
  Trace& trace = core_.trace;
  trace.line("backend " + std::string(backend));
  for (const std::string& note : notes) trace.line(note);
  char scaleLine[32];
  // %g drops trailing zeros: 1.25 gives "scale 1.25", 2 gives "scale 2".
  std::snprintf(scaleLine, sizeof scaleLine, "scale %g", scale);
  trace.line(scaleLine);
  const rally::Court& court = core_.handlers->rally().PanelBana;
  trace.line("court " + std::to_string(court.Width) + " " + std::to_string(court.Height));
  trace.line("shown");
}

}  // namespace desktop
