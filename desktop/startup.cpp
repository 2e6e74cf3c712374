#include "desktop/startup.h"

#include <malloc.h>
#include <poll.h>
#include <pthread.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <string>

namespace desktop {
namespace {

// SIGTERM and SIGINT, blocked in every thread, come only as reads of
// this: one that has been sent is there at once, whichever thread runs.
int terminationSignals = -1;
// Whether play() has read one: the end it asked for is under way.
std::atomic<bool> terminationTaken{false};

QtMessageHandler qtDefaultHandler = nullptr;
std::function<bool(QtMsgType, const QString&)> firstHandler;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (firstHandler && firstHandler(type, message)) return;
  // Qt's offscreen platform, where the native Wayland show keeps its
  // widgets, says so of every fixed-size box.
  if (message.startsWith("This plugin does not support propagateSizeHints")) return;
  // Without XDG_RUNTIME_DIR (a root shell, some service managers) Qt says
  // that it makes a folder of its own; nothing of the show is kept there.
  if (message.startsWith("QStandardPaths: XDG_RUNTIME_DIR not set")) return;
  qtDefaultHandler(type, context, message);
}

}  // namespace

bool watchTerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  // Blocked before any other thread starts, so in each: the threads
  // started later take this thread's mask.
  if (const int failed = pthread_sigmask(SIG_BLOCK, &set, nullptr); failed != 0) {
    errno = failed;
    return false;
  }
  terminationSignals = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
  return terminationSignals >= 0;
}

bool terminationAsked() {
  if (terminationTaken.load()) return true;
  pollfd p{terminationSignals, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

int terminationFd() {
  return terminationSignals;
}

void setUpProcess(std::function<bool(QtMsgType, const QString&)> first) {
  firstHandler = std::move(first);
  qtDefaultHandler = qInstallMessageHandler(onQtMessage);
#ifdef M_ARENA_MAX
  // Its four threads wake some twenty times a second between them: one
  // heap serves them all, where glibc would give each its own free pages.
  mallopt(M_ARENA_MAX, 1);
#endif
}

bool Pictures::ok() const {
  for (const std::string* error : {&icon.error, &green.error, &red.error, &dancer.error}) {
    if (!error->empty()) {
      std::fprintf(stderr, "zopzap: %s\n", error->c_str());
      return false;
    }
  }
  return true;
}

std::future<gif::GifResult> decodeDancerAside() {
  return std::async(std::launch::async, [bytes = show::assetBytes(show::Asset::Dancer)] {
    return show::decodeDancer(bytes);
  });
}

int sayNoMonitorNamed(const std::string& monitor, const std::string& names) {
  std::fprintf(stderr, "zopzap: no monitor is named %s; the monitors are %s\n", monitor.c_str(),
               names.c_str());
  return 2;
}

int sayAnotherShowRuns() {
  std::fprintf(stderr, "zopzap: a show is already running on this display\n");
  return 0;
}

int play(Program& program) {
  QSocketNotifier terminate(terminationSignals, QSocketNotifier::Read);
  QObject::connect(&terminate, &QSocketNotifier::activated, [&program] {
    signalfd_siginfo taken;
    while (read(terminationSignals, &taken, sizeof taken) > 0) {
    }
    terminationTaken.store(true);
    program.closeAsIfClosePressed();
  });
  return QCoreApplication::exec();
}

}  // namespace desktop
