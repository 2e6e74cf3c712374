// zopzap-test-kwin-shot: the end-to-end tests' screenshot on KWin, which
// offers no screencopy protocol (grim's) but a D-Bus call to trusted callers
// (or to all, with KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1 in its
// environment). Usage: zopzap-test-kwin-shot OUT.png W H [X Y], W x H the
// area from the layout's top-left, or from X, Y, in logical pixels. Exits 1
// with a line where KWin gives no picture within 5 s.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QElapsedTimer>
#include <QImage>
#include <QVariantMap>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 4 && argc != 6) {
    std::fprintf(stderr, "usage: zopzap-test-kwin-shot OUT.png W H [X Y]\n");
    return 2;
  }
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return 1;
  const QDBusPendingCall pending = [&] {
    QDBusMessage call = QDBusMessage::createMethodCall("org.kde.KWin", "/org/kde/KWin/ScreenShot2",
                                                       "org.kde.KWin.ScreenShot2", "CaptureArea");
    const int x = argc == 6 ? QString(argv[4]).toInt() : 0;
    const int y = argc == 6 ? QString(argv[5]).toInt() : 0;
    call << x << y << QString(argv[2]).toUInt() << QString(argv[3]).toUInt() << QVariantMap{}
         << QVariant::fromValue(QDBusUnixFileDescriptor(pipeFds[1]));
    return QDBusConnection::sessionBus().asyncCall(call);
  }();
  close(pipeFds[1]);
  // KWin writes the picture while the answer, which tells its size, is on
  // its way; the pipe is not closed at the end, so it is read until the
  // answer's size has come.
  fcntl(pipeFds[0], F_SETFL, O_NONBLOCK);
  QByteArray data;
  qsizetype wanted = -1;
  QElapsedTimer waited;
  waited.start();
  while (waited.elapsed() < 5000 && (wanted < 0 || data.size() < wanted)) {
    char chunk[65536];
    const ssize_t n = read(pipeFds[0], chunk, sizeof chunk);
    if (n > 0) {
      data.append(chunk, n);
      continue;
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (pending.isFinished() && wanted < 0) {
      const QDBusPendingReply<QVariantMap> reply = pending;
      if (reply.isError()) {
        std::fprintf(stderr, "zopzap-test-kwin-shot: %s\n", qPrintable(reply.error().message()));
        return 1;
      }
      wanted =
          qsizetype(reply.value().value("stride").toInt()) * reply.value().value("height").toInt();
    }
    usleep(5000);
  }
  close(pipeFds[0]);
  if (wanted <= 0 || data.size() < wanted) {
    std::fprintf(stderr, "zopzap-test-kwin-shot: no picture within 5 s (%lld bytes)\n",
                 static_cast<long long>(data.size()));
    return 1;
  }
  const QVariantMap r = QDBusPendingReply<QVariantMap>(pending).value();
  const QImage picture(reinterpret_cast<const uchar*>(data.constData()), r.value("width").toInt(),
                       r.value("height").toInt(), r.value("stride").toInt(),
                       static_cast<QImage::Format>(r.value("format").toInt()));
  return picture.convertToFormat(QImage::Format_RGB32).save(argv[1], "PNG") ? 0 : 1;
}
