// make-assets: draws every embedded picture of Zop-Zap and writes it: the two
// paddle pictures and the puck's button (BMP), the program icon (ICO, plus
// PNGs for the desktop), and the dancing figure (GIF89a), with a PNG contact
// sheet of the figure's frames. Deterministic: the same build writes the same
// bytes. No fonts are used; all lettering is our own pixel font.
//
// Usage: make-assets ASSETS_DIR CONTACT_SHEET.png
#include <QDir>
#include <QFile>
#include <cstdio>
#include <stdexcept>

#include "make_assets/pictures.h"
#include "make_assets/writers.h"

namespace {

using namespace assets;

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

void run(const QString& dir, const QString& sheetPath) {
  QDir().mkpath(dir + "/icons");
  writeFile(dir + "/sp_green.bmp", writeBmp4(paddlePicture(kNavy, kBlue, true)));
  writeFile(dir + "/sp_red.bmp", writeBmp4(paddlePicture(kMaroon, kRed, false)));
  writeFile(dir + "/puck.bmp", writeBmp24(puckButton()));
  const IndexedPicture icon = programIcon();
  writeFile(dir + "/mainicon.ico", writeIco4(icon));
  const QImage iconImage = toImage(icon);
  for (const int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
    // Pixel art grows by whole pixels; it shrinks smoothly.
    const QImage scaled =
        iconImage.scaled(size, size, Qt::IgnoreAspectRatio,
                         size >= 32 ? Qt::FastTransformation : Qt::SmoothTransformation);
    if (!scaled.save(QString("%1/icons/zopzap-%2.png").arg(dir).arg(size), "PNG")) {
      throw std::runtime_error("cannot write the icon PNGs");
    }
  }
  std::vector<QImage> frames;
  writeFile(dir + "/dancer.gif", dancerGif(frames));
  if (!contactSheet(frames).save(sheetPath, "PNG")) {
    throw std::runtime_error("cannot write " + sheetPath.toStdString());
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make-assets ASSETS_DIR CONTACT_SHEET.png\n");
    return 2;
  }
  try {
    run(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-assets: %s\n", e.what());
    return 1;
  }
  return 0;
}
