// Times one start of a program on the X display: from just before its exec
// to the first window mapped on the root (a MapNotify there; run it on a
// server without a window manager, where a map is the client's own), and
// its CPU time, all threads (ended ones too), when it writes its first tick line to the
// file ZOPZAP_TRACE names (a FIFO here). Then ends it with SIGTERM.
// Prints "MAP_MS CPU_MS"; status 1, with the reason, where either does not
// come within 20 s.
// Usage: startup_probe PROGRAM [ARG...]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

double nowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Time on a CPU of all of `pid`'s threads so far, in ms, those that have
// ended included (a thread that decodes a picture at the start and is
// gone by the first tick counts): the process's CPU-time clock, in
// nanoseconds (utime and stime come in 10 ms ticks).
double cpuMs(pid_t pid) {
  clockid_t clock{};
  timespec t{};
  if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: startup_probe PROGRAM [ARG...]\n");
    return 2;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    std::fprintf(stderr, "startup_probe: cannot open the X display\n");
    return 1;
  }
  const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(c, screen->root, XCB_CW_EVENT_MASK, &mask);
  // Selected before the program starts: a round trip.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

  char dir[] = "/tmp/startup_probe.XXXXXX";
  if (mkdtemp(dir) == nullptr) return 1;
  const std::string fifo = std::string(dir) + "/trace";
  if (mkfifo(fifo.c_str(), 0600) != 0) return 1;
  // Open for reading first, without waiting: the program's open for
  // writing then returns at once.
  const int trace = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  setenv("ZOPZAP_TRACE", fifo.c_str(), 1);

  const double start = nowMs();
  const pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "startup_probe: cannot run %s: %s\n", argv[1], std::strerror(errno));
    _exit(127);
  }
  double mapped = -1, cpu = -1;
  std::string line;
  while (mapped < 0 || cpu < 0) {
    const double left = start + 20'000 - nowMs();
    pollfd fds[] = {{xcb_get_file_descriptor(c), POLLIN, 0}, {trace, POLLIN, 0}};
    if (left <= 0 || poll(fds, 2, static_cast<int>(left)) < 0) break;
    while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
      if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && mapped < 0) mapped = nowMs() - start;
      std::free(e);
    }
    char text[4096];
    const ssize_t n = read(trace, text, sizeof text);
    if (n > 0) line.append(text, static_cast<std::size_t>(n));
    if (cpu < 0 && (line.starts_with("tick") || line.find("\ntick") != std::string::npos))
      cpu = cpuMs(pid);
  }
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  close(trace);
  unlink(fifo.c_str());
  rmdir(dir);
  if (mapped < 0 || cpu < 0) {
    std::fprintf(stderr, "startup_probe: %s: no %s within 20 s\n", argv[1],
                 mapped < 0 ? "window mapped" : "first tick");
    return 1;
  }
  std::printf("%.1f %.1f\n", mapped, cpu);
  return 0;
}
