// The puts on a real X server (run under scripts/with-xvfb): into a pixmap,
// read back whole after each put.
#include "window_mode/xcb_put.h"

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QPainter>
#include <cstdlib>
#include <cstring>

#include "x11/reply.h"

namespace window_mode {
namespace {

using Kept = WindowModeProgram::Kept;

class XcbPutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    c_ = xcb_connect(nullptr, nullptr);
    ASSERT_EQ(xcb_connection_has_error(c_), 0) << "no X server at DISPLAY";
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
    ASSERT_EQ(screen->root_depth, 24);
    target_ = xcb_generate_id(c_);
    xcb_create_pixmap(c_, 24, target_, screen->root, kSize.width(), kSize.height());
    x_.emplace(c_);
  }
  void TearDown() override {
    x_.reset();
    if (c_ != nullptr) xcb_disconnect(c_);
  }
  // The target's pixels, as RGB32.
  QImage shown() {
    const auto image =
        x11::own(xcb_get_image_reply(c_,
                                     xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, target_, 0, 0,
                                                   kSize.width(), kSize.height(), ~0U),
                                     nullptr));
    QImage out(kSize, QImage::Format_RGB32);
    if (!image) return {};
    std::memcpy(out.bits(), xcb_get_image_data(image.get()), out.sizeInBytes());
    for (int y = 0; y < out.height(); ++y) {
      auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) row[x] |= 0xff000000;
    }
    return out;
  }

  static constexpr QSize kSize{160, 120};
  xcb_connection_t* c_ = nullptr;
  xcb_pixmap_t target_ = 0;
  std::optional<x11::XcbConnection> x_;
};

// A picture no two of whose rows or columns are alike, in shade `seed`.
QImage pattern(QSize size, int seed) {
  QImage picture(size, QImage::Format_RGB32);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x)
      picture.setPixel(x, y, qRgb((x * 7 + seed) & 0xff, (y * 5 + seed * 3) & 0xff, seed & 0xff));
  return picture;
}

// What the puts drew is the picture, whether each kept part came from a
// pixmap sent with it, one sent before, or one sent again after it was let
// go; a kept part only partly on the target, with the bar cut out of it,
// or under another; and a part of one colour filled.
TEST_F(XcbPutTest, WhatIsPutIsThePicture) {
  XcbPut put(*x_, target_);
  QImage picture = pattern(kSize, 1);
  const QSize keptSize(50, 40);
  // More names than are kept, then the first again.
  std::vector<int> names;
  for (int n = 0; n < static_cast<int>(XcbPut::kMostKept) + 2; ++n) names.push_back(n);
  names.push_back(0);
  names.push_back(1);
  const struct Place {
    QPoint at;
    QRegion cut;  // what lies over it
  } places[] = {
      {{10, 12}, {}}, {{130, 100}, {}}, {{-20, -8}, {}}, {{60, 30}, QRect(70, 30, 40, 12)}};
  // Another kept picture, under the one that moves, put with it each time.
  const QImage under = pattern({30, 40}, 200);
  const QPoint underAt(40, 20);
  int step = 0;
  for (const int name : names) {
    const Place& place = places[step % std::size(places)];
    const QImage kept = pattern(keptSize, 40 + name);
    const QRect was = QRect(places[(step + 3) % std::size(places)].at, keptSize);
    const QRect now(place.at, keptSize);
    QPainter p(&picture);
    p.fillRect(was, QColor(step * 9 & 0xff, 80, 160));
    p.drawImage(underAt, under);
    p.drawImage(place.at, kept);
    p.fillRect(place.cut.boundingRect(), Qt::darkGreen);
    p.end();
    const QRect underRect(underAt, under.size());
    const QRegion region = step == 0 ? QRegion(picture.rect()) : QRegion(was) + now + underRect;
    const QRegion shows = (QRegion(now) & picture.rect()) - place.cut;
    const Kept parts[] = {{static_cast<std::uint64_t>(name), &kept, place.at, shows},
                          {1000, &under, underAt, QRegion(underRect) - now - place.cut}};
    // Where the moving one was, in the colour filled there (another each
    // time).
    const QRegion plain = QRegion(was) - now - underRect - place.cut;
    put.put(picture, region, {parts, plain, QColor(step * 9 & 0xff, 80, 160).rgb()});
    ASSERT_EQ(shown(), picture) << "put " << step << ", name " << name << " at " << place.at.x()
                                << "," << place.at.y();
    ++step;
  }
}

}  // namespace
}  // namespace window_mode
