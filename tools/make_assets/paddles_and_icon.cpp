#include "make_assets/pictures.h"

namespace assets {

IndexedPicture paddlePicture(Vga dark, Vga bright, bool middlePointsRight) {
  IndexedPicture p{10, 60, std::vector<std::uint8_t>(600, kBlack)};
  for (int y = 1; y < 59; ++y) {
    for (int x = 1; x < 9; ++x) {
      if (y == 18 || y == 19 || y == 39 || y == 40) continue;  // the black dividers
      p.at(x, y) = (y >= 20 && y <= 38) ? bright : dark;
    }
  }
  p.at(0, 0) = p.at(9, 0) = p.at(0, 59) = p.at(9, 59) = kGreen;  // rounded corners
  // Up arrow in the top block, down arrow in the bottom one.
  for (int i = 0; i < 3; ++i) {
    for (int x = 4 - i; x <= 5 + i; ++x) {
      p.at(x, 4 + i) = kYellow;
      p.at(x, 54 - i) = kYellow;
    }
  }
  for (int y = 7; y <= 13; ++y) p.at(4, y) = p.at(5, y) = kYellow;
  for (int y = 45; y <= 51; ++y) p.at(4, y) = p.at(5, y) = kYellow;
  // Middle arrow towards the court's centre, drawn pointing right.
  IndexedPicture arrow{10, 60, std::vector<std::uint8_t>(600, 0xff)};
  for (int x = 1; x <= 4; ++x) {
    for (int y = 28; y <= 30; ++y) arrow.at(x, y) = kYellow;
  }
  for (int i = 0; i < 4; ++i) {
    for (int y = 25 + i; y <= 33 - i; ++y) arrow.at(5 + i, y) = kYellow;
  }
  for (int y = 20; y <= 38; ++y) {
    for (int x = 1; x < 9; ++x) {
      const std::uint8_t a = arrow.at(middlePointsRight ? x : 9 - x, y);
      if (a != 0xff) p.at(x, y) = a;
    }
  }
  return p;
}

IndexedPicture programIcon() {
  IndexedPicture p{32, 32, std::vector<std::uint8_t>(1024, kGreen)};
  for (int y = 0; y < 32; ++y) {
    for (int x = 15; x <= 17; ++x) p.at(x, y) = kWhite;
  }
  // Each bar: three rows of colour between black ends, a black shadow row
  // below and a shadow column on the right; a yellow mark in the middle.
  auto bar = [&](int top, int mark) {
    for (int y = top; y <= top + 2; ++y) {
      p.at(3, y) = p.at(28, y) = kBlack;
      for (int x = 4; x <= 27; ++x) p.at(x, y) = (x <= 8 || x >= 23) ? kNavy : kBlue;
    }
    for (int x = 4; x <= 29; ++x) p.at(x, top + 3) = kBlack;
    for (int y = top + 1; y <= top + 3; ++y) p.at(29, y) = kBlack;
    // The mark: a left arrow (0), a plus (1) or a right arrow (2).
    const int mid = top + 1;
    const int from = mark == 1 ? 15 : 13, to = mark == 1 ? 17 : 19;
    for (int x = from; x <= to; ++x) p.at(x, mid) = kYellow;
    const int barbs = mark == 0 ? 14 : mark == 1 ? 16 : 18;
    p.at(barbs, top) = p.at(barbs, top + 2) = kYellow;
  };
  bar(6, 0);
  bar(14, 1);
  bar(22, 2);
  return p;
}

QImage toImage(const IndexedPicture& p) {
  QImage image(p.width, p.height, QImage::Format_RGB32);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      image.setPixel(x, y, kVgaPalette[p.indices[static_cast<std::size_t>(y) * p.width + x]]);
    }
  }
  return image;
}

}  // namespace assets
