#include "desktop/startup.h"

#include <fcntl.h>
#include <malloc.h>
#include <poll.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <string>

namespace desktop {
namespace {

// The handler only writes a byte here, which wakes the event loop.
int signalPipe[2] = {-1, -1};

extern "C" void onTerminate(int) {
  const char byte = 1;
  const ssize_t ignored = write(signalPipe[1], &byte, 1);
  (void)ignored;
}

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
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return false;
  struct sigaction action {};
  action.sa_handler = onTerminate;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  return sigaction(SIGTERM, &action, nullptr) == 0 && sigaction(SIGINT, &action, nullptr) == 0;
}

bool terminationAsked() {
  pollfd p{signalPipe[0], POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
}

int terminationFd() {
  return signalPipe[0];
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
  QSocketNotifier terminate(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(&terminate, &QSocketNotifier::activated, [&program] {
    char drained[16];
    while (read(signalPipe[0], drained, sizeof drained) > 0) {
    }
    program.closeAsIfClosePressed();
  });
  return QCoreApplication::exec();
}

}  // namespace desktop
