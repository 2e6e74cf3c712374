#include "desktop/program.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QEventLoop>
#include <QTimer>
#include <fstream>
#include <string>
#include <vector>

namespace desktop {
namespace {

// The trace to a scratch file while it lives (ZOPZAP_TRACE), read back.
class ScratchTrace {
 public:
  ScratchTrace() {
    char name[] = "/tmp/zopzap-program-trace-XXXXXX";
    close(mkstemp(name));
    path_ = name;
    setenv("ZOPZAP_TRACE", name, 1);
    unsetenv("ZOPZAP_TRACE_STOP");
  }
  ~ScratchTrace() {
    unsetenv("ZOPZAP_TRACE");
    unlink(path_.c_str());
  }
  // The first word of the last line.
  std::string lastWord() const {
    std::ifstream in(path_);
    std::string last;
    for (std::string line; std::getline(in, line);) last = line.substr(0, line.find(' '));
    return last;
  }

 private:
  std::string path_;
};

// A backend of the program whose windows and commits are written to a log,
// each with the trace's last word at that moment: what a reader of the
// trace, stopped there, would have seen.
class LoggingProgram final : public Program {
 public:
  explicit LoggingProgram(const ScratchTrace& trace) : trace_(trace) {
    const MutexLock held(lock_);
    makeHandlers({&main_, &red_, &white_, &puck_}, {}, {});
    core_.handlers->FormCreate();
  }
  void startBarTimer() { barTimer_.start(); }
  std::vector<std::string> log() EXCLUDES(lock_) {
    const MutexLock held(lock_);
    return log_;
  }

  DesktopCapture captureDesktop() override { return {{1024, 768}, 1}; }
  void commitBounds() override { note("commit"); }

 private:
  class LoggedWindow final : public WindowOps {
   public:
    LoggedWindow(LoggingProgram& program, const char* name) : program_(program), name_(name) {}
    Outer outer() const override { return outer_; }
    void setOuter(const Outer& bounds, Bound) override { outer_ = bounds; }
    void restore() override { program_.note(name_ + ".restore"); }
    void close() override { program_.note(name_ + ".close"); }

   private:
    LoggingProgram& program_;
    std::string name_;
    Outer outer_;
  };
  // With the lock held, as every handler runs.
  void note(const std::string& what) {
    lock_.assertHeld();
    log_.push_back(what + " after " + trace_.lastWord());
  }

  int afterTick() override { return 0; }
  std::optional<gif::Millis> nextFrameDue() override { return std::nullopt; }
  void showNextFrame() override {}
  void openBox(const std::string&) override {}

  const ScratchTrace& trace_;
  LoggedWindow main_{*this, "main"}, red_{*this, "red"}, white_{*this, "white"},
      puck_{*this, "puck"};
  std::vector<std::string> log_ GUARDED_BY(lock_);
};

// Runs Qt's events until `done` holds, for up to 5 s.
template <typename Done>
bool runUntil(Done done) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, [&] {
    if (done()) loop.quit();
  });
  check.start(5);
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  loop.exec();
  return done();
}

// The trace tells of each event of the show before anything of it is seen:
// the bar before the main window becomes it, the signal before the
// windows close. A test stopped at the line finds the windows as they were.
TEST(ProgramTrace, EachEventIsTracedBeforeItsWindowsChange) {
  const ScratchTrace trace;
  LoggingProgram program(trace);
  program.startBarTimer();
  ASSERT_TRUE(runUntil([&] { return program.log().size() >= 2; }))
      << "the bar timer did not fire within 5 s";
  EXPECT_EQ(program.log(),
            (std::vector<std::string>{"main.restore after bar", "commit after bar"}));
  program.closeAsIfClosePressed();
  const std::vector<std::string> log = program.log();
  EXPECT_EQ(std::vector<std::string>(log.begin() + 2, log.end()),
            (std::vector<std::string>{"red.close after signal", "white.close after signal",
                                      "puck.close after signal", "main.close after signal"}));
}

}  // namespace
}  // namespace desktop
