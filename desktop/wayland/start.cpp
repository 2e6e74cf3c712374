#include "wayland/start.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "desktop/startup.h"
#include "show/descriptions.h"
#include "wayland/layer_shell_program.h"
#include "wayland/toplevel_show.h"

namespace wayland {
namespace {

// Whether another show runs on this compositor: it holds the lock of
// $XDG_RUNTIME_DIR/zopzap-$WAYLAND_DISPLAY.lock. Else this one takes it
// for as long as the process lives: a show that ends, however it ends,
// lets it go. Where there is no such folder, none is taken.
bool anotherShowRuns() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  if (runtime == nullptr || *runtime == '\0') return false;
  std::string name = display != nullptr && *display != '\0' ? display : "wayland-0";
  std::replace(name.begin(), name.end(), '/', '_');
  const std::string path = std::string(runtime) + "/zopzap-" + name + ".lock";
  const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) == 0) return false;  // held, and kept open, till the end
  const bool held = errno == EWOULDBLOCK;
  close(fd);
  return held;
}

// The compositor WAYLAND_DISPLAY names, where it `offers` what a show
// needs; else nullptr, with `why` said (`lacking` where it offers not).
std::unique_ptr<CompositorConnection> connectOffering(std::string* why,
                                                      bool (CompositorConnection::*offers)() const,
                                                      const char* lacking) {
  // A compositor that never answers is waited for a few seconds, and a
  // signal meanwhile ends the wait as it would end the show later.
  std::unique_ptr<CompositorConnection> compositor =
      CompositorConnection::open(why, desktop::terminationFd());
  if (compositor == nullptr) return nullptr;
  if (!((*compositor).*offers)()) {
    *why = lacking;
    return nullptr;
  }
  return compositor;
}

// Sets the process up, starts Qt with the widgets on its offscreen platform
// (the program draws them into its own surfaces) while the dancer is
// decoded, and runs `run` with the pictures loaded; its exit status, or 1
// where a picture is corrupt. No widget is shown on a screen of Qt's: the
// "About" box, the one Qt shows, is not the last window when it closes,
// and the show's close ends the program.
int runOffscreen(int argc, char** argv, const std::function<int(const desktop::Pictures&)>& run) {
  desktop::setUpProcess();
  qputenv("QT_QPA_PLATFORM", "offscreen");
  auto decoding = desktop::decodeDancerAside();
  QApplication app(argc, argv);
  QApplication::setApplicationName(show::kApplicationTitle);
  QApplication::setStyle("Fusion");
  QApplication::setQuitOnLastWindowClosed(false);
  const desktop::Pictures pictures(std::move(decoding));
  if (!pictures.ok()) return 1;
  return run(pictures);
}

}  // namespace

std::unique_ptr<CompositorConnection> connectForShow(std::string* why) {
  return connectOffering(why, &CompositorConnection::offersLayerShell,
                         "the Wayland compositor offers no layer shell (or no output)");
}

std::unique_ptr<CompositorConnection> connectForWindow(std::string* why) {
  return connectOffering(why, &CompositorConnection::offersToplevels,
                         "the Wayland compositor offers no ordinary windows (xdg-shell)");
}

int runWindowMode(int argc, char** argv, std::unique_ptr<CompositorConnection> compositor) {
  // The program draws the show, and the box, into the window itself.
  return runOffscreen(argc, argv, [&compositor](const desktop::Pictures& pictures) {
    window_mode::WindowModeProgram program(pictures.dancer.animation, pictures.green.image.size(),
                                           pictures.red.image.size(),
                                           window_mode::WindowModeProgram::Kind::Window);
    ToplevelShow shown(std::move(compositor), program);
    const std::optional<QSize> size = shown.open();
    if (!size) return desktop::terminationAsked() ? 0 : 1;
    program.start(*size, {"toplevel wayland"});
    return desktop::play(program);
  });
}

int runShow(int argc, char** argv, std::unique_ptr<CompositorConnection> compositor,
            const std::string& monitor) {
  if (!monitor.empty() && !compositor->chooseOutput(monitor)) {
    std::string names;
    for (const std::string& name : compositor->outputNames())
      names += (names.empty() ? "" : ", ") + name;
    return desktop::sayNoMonitorNamed(monitor, names);
  }
  if (anotherShowRuns()) return desktop::sayAnotherShowRuns();
  wl_output* output = monitor.empty() ? nullptr : compositor->outputObject();
  // The output's scale is checked once the compositor has chosen the
  // output (LayerShellProgram::start).
  return runOffscreen(argc, argv, [&compositor, output](const desktop::Pictures& pictures) {
    LayerShellProgram program(std::move(compositor), pictures.dancer.animation,
                              pictures.green.image.size(), pictures.red.image.size(), output);
    // A signal during start-up ends it as one later does.
    if (!program.start()) return desktop::terminationAsked() ? 0 : 1;
    return desktop::play(program);
  });
}

}  // namespace wayland
