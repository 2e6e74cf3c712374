// zopzap: the desktop program. Wires the libraries: checks for an X11
// display, loads the embedded pictures, and starts the show.
#include <xcb/xcb.h>

#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <cstdlib>

#include "desktop/main_form.h"
#include "desktop/qt_platform.h"
#include "pictures/assets.h"

namespace {

// Qt aborts when it cannot reach a display; say it plainly instead.
bool x11DisplayReachable() {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    std::fprintf(stderr,
                 "zopzap: an X11 display is needed, and DISPLAY is not set "
                 "(on Wayland, XWayland provides one)\n");
    return false;
  }
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const bool ok = xcb_connection_has_error(c) == 0;
  xcb_disconnect(c);
  if (!ok)
    std::fprintf(stderr, "zopzap: an X11 display is needed, and %s cannot be opened\n", display);
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  if (!x11DisplayReachable()) return 1;
  // Global window positions exist on X11 only; on Wayland we run on XWayland.
  qputenv("QT_QPA_PLATFORM", "xcb");
  // Court pixels are screen pixels.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  // Nothing here draws with OpenGL; loading it would cost megabytes.
  if (qEnvironmentVariableIsEmpty("QT_XCB_GL_INTEGRATION"))
    qputenv("QT_XCB_GL_INTEGRATION", "none");
  QApplication app(argc, argv);
  QApplication::setApplicationName(desktop::kApplicationTitle);

  const pictures::LoadedImage icon = pictures::loadImage(pictures::Asset::MainIcon);
  const pictures::LoadedImage green = pictures::loadImage(pictures::Asset::SpGreen);
  const pictures::LoadedImage red = pictures::loadImage(pictures::Asset::SpRed);
  const pictures::GifResult dancer = pictures::loadDancer();
  for (const std::string* error : {&icon.error, &green.error, &red.error, &dancer.error}) {
    if (!error->empty()) {
      std::fprintf(stderr, "zopzap: %s\n", error->c_str());
      return 1;
    }
  }
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(icon.image)));

  desktop::QtProgram program(dancer.animation, green.image.size(), red.image.size());
  program.start();
  return QApplication::exec();
}
