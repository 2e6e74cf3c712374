// make-assets: draws every embedded picture of Zop-Zap and writes it: the two
// paddle pictures and the puck's button (BMP), the program icon (ICO, plus
// PNGs for the desktop), and the dancing figure (GIF89a), with a PNG contact
// sheet of the figure's frames. Deterministic: the same build writes the same
// bytes. No fonts are used; all lettering is our own pixel font.
//
// Usage: make-assets ASSETS_DIR CONTACT_SHEET.png
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTransform>
#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>

#include "pictures/gif_writer.h"
#include "pictures/pixel_font.h"
#include "tools/make_assets/writers.h"

namespace {

using assets::IndexedPicture;

enum Vga : std::uint8_t {
  kBlack = 0,
  kMaroon = 1,
  kGreen = 2,
  kNavy = 4,
  kRed = 9,
  kYellow = 11,
  kBlue = 12,
  kWhite = 15,
};

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
    throw std::runtime_error("cannot write " + path.toStdString());
  }
}

// --- Paddles: 10 x 60, a framed bar in three blocks with yellow arrows. ---

IndexedPicture paddle(std::uint8_t dark, std::uint8_t bright, bool middlePointsRight) {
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

// --- The puck's picture: a glossy push-button labelled EXIT. ---

// Serif capitals E, X, I, T as filled paths, 22 pixels high, from (x, top).
QPainterPath exitLettering(qreal x, qreal top) {
  QPainterPath path;
  path.setFillRule(Qt::WindingFill);
  auto box = [&](qreal left, qreal y, qreal w, qreal h) { path.addRect(left, top + y, w, h); };
  // E
  box(x - 1, 0, 14, 3);
  box(x + 1, 0, 4, 22);
  box(x - 1, 19, 15, 3);
  box(x + 1, 9, 9, 3);
  box(x + 11, 0, 2, 6);
  box(x + 12, 16, 2, 6);
  box(x + 8, 7, 2, 7);
  x += 17;
  // X: a thick and a thin diagonal, with serifs.
  QPolygonF thick({{x + 1, top}, {x + 6, top}, {x + 16, top + 22}, {x + 11, top + 22}});
  QPolygonF thin({{x + 13, top}, {x + 15, top}, {x + 4, top + 22}, {x + 2, top + 22}});
  path.addPolygon(thick);
  path.closeSubpath();
  path.addPolygon(thin);
  path.closeSubpath();
  box(x - 1, 0, 9, 2);
  box(x + 10, 0, 8, 2);
  box(x - 1, 20, 8, 2);
  box(x + 9, 20, 9, 2);
  x += 21;
  // I
  box(x, 0, 10, 2);
  box(x + 3, 0, 4, 22);
  box(x, 20, 10, 2);
  x += 13;
  // T
  box(x, 0, 16, 3);
  box(x, 0, 2, 6);
  box(x + 14, 0, 2, 6);
  box(x + 6, 0, 4, 22);
  box(x + 3, 20, 10, 2);
  return path;
}

QImage puckButton() {
  QImage image(100, 50, QImage::Format_RGB32);
  image.fill(QColor(192, 192, 192));
  QPainter p(&image);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF body(1.5, 1.5, 97, 47);
  QPainterPath shape;
  shape.addRoundedRect(body, 11, 11);
  QLinearGradient fill(0, 1.5, 0, 48.5);
  fill.setColorAt(0.0, QColor(138, 156, 186));
  fill.setColorAt(0.47, QColor(244, 246, 250));
  fill.setColorAt(0.50, QColor(52, 50, 58));  // the dark horizon
  fill.setColorAt(0.54, QColor(170, 150, 128));
  fill.setColorAt(1.0, QColor(118, 98, 82));
  p.fillPath(shape, fill);
  // Gloss across the upper half.
  QLinearGradient gloss(0, 3, 0, 22);
  gloss.setColorAt(0, QColor(255, 255, 255, 170));
  gloss.setColorAt(1, QColor(255, 255, 255, 0));
  QPainterPath glossShape;
  glossShape.addRoundedRect(QRectF(8, 3.5, 84, 17), 8, 8);
  p.fillPath(glossShape, gloss);
  p.setPen(QPen(QColor(64, 60, 60), 1.5));
  p.drawPath(shape);
  p.fillPath(exitLettering(17, 14), Qt::black);
  return image;
}

// --- The program icon: a little court with three bars, 32 x 32. ---

IndexedPicture mainIcon() {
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
      image.setPixel(x, y,
                     assets::kVgaPalette[p.indices[static_cast<std::size_t>(y) * p.width + x]]);
    }
  }
  return image;
}

// --- The dancing figure. ---

constexpr int kSceneWidth = 370, kSceneHeight = 350;
// Where every pose must lie: inside each frame's rectangle, so that no frame
// leaves a trace of the one before it (the frames are not cleared).
const QRect kFigureArea(76, 13, 210, 320);  // columns 76..285, rows 13..332
constexpr int kCreditTop = 331, kCreditBottom = 345;

const QColor kBackground(254, 254, 254);
const QColor kOutline(52, 28, 34);
const QColor kRedInk(214, 34, 46);
const QColor kDarkRed(140, 18, 30);
const QColor kWhiteInk(255, 255, 255);
const QColor kShade(222, 224, 234);
const QColor kSkin(250, 206, 172);
const QColor kBlush(244, 150, 150);
const QColor kShadow(150, 116, 84);
const QColor kOrange(242, 138, 18);
const QColor kDarkOrange(184, 92, 10);

struct Pose {
  QPointF head;
  qreal tilt;  // degrees
  QPointF shoulder[2], elbow[2], hand[2], hip[2], knee[2], foot[2];
  qreal shadowWidth;
};

// Left and right as the viewer sees them.
const Pose kPoses[5] = {
    // 0: kicking the right leg out to the side, arms up.
    {{176, 80},
     -8,
     {{150, 126}, {206, 126}},
     {{122, 102}, {236, 98}},
     {{106, 70}, {252, 64}},
     {{162, 202}, {196, 202}},
     {{156, 250}, {236, 218}},
     {{152, 292}, {258, 206}},
     120},
    // 1: standing with knees bent, arms down.
    {{180, 92},
     0,
     {{152, 138}, {208, 138}},
     {{136, 180}, {224, 180}},
     {{134, 216}, {226, 216}},
     {{164, 214}, {196, 214}},
     {{138, 254}, {222, 254}},
     {{150, 292}, {210, 292}},
     124},
    // 2: kicking the left leg out.
    {{184, 80},
     8,
     {{154, 126}, {210, 126}},
     {{124, 98}, {238, 102}},
     {{108, 64}, {254, 70}},
     {{164, 202}, {198, 202}},
     {{124, 218}, {204, 250}},
     {{102, 206}, {208, 292}},
     120},
    // 3: jumping with arms spread.
    {{180, 70},
     0,
     {{152, 116}, {208, 116}},
     {{120, 106}, {240, 106}},
     {{94, 94}, {266, 94}},
     {{164, 190}, {196, 190}},
     {{140, 228}, {220, 228}},
     {{126, 262}, {234, 262}},
     92},
    // 4: kicking, as in frame 2, the right arm thrown out.
    {{184, 80},
     4,
     {{154, 126}, {210, 126}},
     {{126, 100}, {242, 118}},
     {{110, 66}, {268, 108}},
     {{164, 202}, {198, 202}},
     {{124, 218}, {204, 250}},
     {{102, 206}, {208, 292}},
     120},
};

// A stroke with a dark outline: the outline drawn wider first, then the fill.
void outlinedStroke(QPainter& p, const QPainterPath& path, qreal width, const QColor& fill) {
  p.strokePath(path, QPen(kOutline, width + 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.strokePath(path, QPen(fill, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

void outlinedShape(QPainter& p, const QPainterPath& path, const QColor& fill) {
  p.fillPath(path, fill);
  p.strokePath(path, QPen(kOutline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

QPainterPath polyline(std::initializer_list<QPointF> points) {
  QPainterPath path;
  bool first = true;
  for (const QPointF& pt : points) {
    if (first)
      path.moveTo(pt);
    else
      path.lineTo(pt);
    first = false;
  }
  return path;
}

void drawLeg(QPainter& p, const Pose& pose, int side) {
  const QPointF hip = pose.hip[side], knee = pose.knee[side], foot = pose.foot[side];
  outlinedStroke(p, polyline({hip, knee, foot}), 24, kRedInk);
  // A white sock band and a red shoe pointing along the shin, away from the body.
  const QPointF shin = foot - knee;
  const qreal angle = std::atan2(shin.y(), shin.x()) * 180 / M_PI;
  const QPointF ankle = knee + shin * 0.86;
  outlinedStroke(p, polyline({ankle, foot}), 18, kWhiteInk);
  p.save();
  p.translate(foot);
  p.rotate(angle - 90);
  const qreal outward = (side == 0 ? -1 : 1) * (std::abs(angle - 90) < 45 ? 1 : 0);
  QPainterPath shoe;
  shoe.addEllipse(QPointF(outward * 7, 6), 17, 10);
  if (std::abs(angle - 90) >= 45) {
    shoe = QPainterPath();
    shoe.addEllipse(QPointF(0, 8), 10, 15);
  }
  outlinedShape(p, shoe, kDarkRed);
  p.restore();
}

void drawArm(QPainter& p, const Pose& pose, int side) {
  outlinedStroke(p, polyline({pose.shoulder[side], pose.elbow[side], pose.hand[side]}), 18,
                 kWhiteInk);
  // A red cuff, then the white glove.
  const QPointF forearm = pose.hand[side] - pose.elbow[side];
  outlinedStroke(p,
                 polyline({pose.elbow[side] + forearm * 0.62, pose.elbow[side] + forearm * 0.72}),
                 19, kRedInk);
  QPainterPath glove;
  glove.addEllipse(pose.hand[side], 11, 11);
  outlinedShape(p, glove, kWhiteInk);
}

void drawTorso(QPainter& p, const Pose& pose) {
  const QPointF sl = pose.shoulder[0], sr = pose.shoulder[1];
  const QPointF hl = pose.hip[0], hr = pose.hip[1];
  QPainterPath body;
  body.moveTo(sl + QPointF(-4, 2));
  body.cubicTo(sl + QPointF(6, -10), sr + QPointF(-6, -10), sr + QPointF(4, 2));
  body.cubicTo(sr + QPointF(4, 30), hr + QPointF(10, -20), hr + QPointF(8, 4));
  body.cubicTo(hr + QPointF(0, 10), hl + QPointF(0, 10), hl + QPointF(-8, 4));
  body.cubicTo(hl + QPointF(-10, -20), sl + QPointF(-4, 30), sl + QPointF(-4, 2));
  p.fillPath(body, kWhiteInk);
  // Red stripes across the shirt.
  p.save();
  p.setClipPath(body);
  const qreal top = std::min(sl.y(), sr.y()) - 12;
  const qreal bottom = std::max(hl.y(), hr.y()) + 14;
  for (qreal y = top + 26; y < bottom - 8; y += 22) {
    p.fillRect(QRectF(sl.x() - 30, y, sr.x() - sl.x() + 60, 9), kRedInk);
  }
  p.restore();
  p.strokePath(body, QPen(kOutline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Red shorts over the hips.
  QPainterPath shorts;
  shorts.moveTo(hl + QPointF(-9, -10));
  shorts.lineTo(hr + QPointF(9, -10));
  shorts.lineTo(hr + QPointF(12, 14));
  shorts.lineTo(hl + QPointF(-12, 14));
  shorts.closeSubpath();
  outlinedShape(p, shorts, kRedInk);
}

void drawHead(QPainter& p, const Pose& pose) {
  const QPointF neck = (pose.shoulder[0] + pose.shoulder[1]) / 2;
  outlinedStroke(p, polyline({neck + QPointF(0, -4), pose.head + QPointF(0, 20)}), 16, kSkin);
  p.save();
  p.translate(pose.head);
  p.rotate(pose.tilt);
  // A mop of red curls behind the face.
  QPainterPath hair;
  hair.addEllipse(QPointF(0, -10), 32, 26);
  for (const QPointF c : {QPointF(-30, -8), QPointF(-22, -26), QPointF(-4, -34), QPointF(16, -30),
                          QPointF(30, -14), QPointF(32, 4), QPointF(-32, 8)}) {
    hair.addEllipse(c, 14, 14);
  }
  hair = hair.simplified();
  outlinedShape(p, hair, kRedInk);
  QPainterPath face;
  face.addEllipse(QPointF(0, 0), 28, 30);
  outlinedShape(p, face, kSkin);
  // Eyes, cheeks, a red clown nose and a wide smile.
  for (const int s : {-1, 1}) {
    QPainterPath eye;
    eye.addEllipse(QPointF(s * 11, -6), 7, 9);
    outlinedShape(p, eye, kWhiteInk);
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    p.drawEllipse(QPointF(s * 11 + 2, -4), 3.5, 4.5);
    p.setBrush(kBlush);
    p.drawEllipse(QPointF(s * 18, 10), 5, 3.5);
  }
  QPainterPath mouth;
  mouth.moveTo(-13, 11);
  mouth.quadTo(0, 30, 13, 11);
  mouth.quadTo(0, 18, -13, 11);
  outlinedShape(p, mouth, kDarkRed);
  QPainterPath nose;
  nose.addEllipse(QPointF(0, 4), 7, 7);
  outlinedShape(p, nose, kRedInk);
  p.restore();
  // A red bow tie at the collar.
  QPainterPath bow;
  bow.moveTo(neck + QPointF(0, 2));
  bow.lineTo(neck + QPointF(-14, -6));
  bow.lineTo(neck + QPointF(-14, 10));
  bow.closeSubpath();
  bow.moveTo(neck + QPointF(0, 2));
  bow.lineTo(neck + QPointF(14, -6));
  bow.lineTo(neck + QPointF(14, 10));
  bow.closeSubpath();
  outlinedShape(p, bow, kRedInk);
}

QImage scene(const Pose& pose) {
  QImage image(kSceneWidth, kSceneHeight, QImage::Format_RGB32);
  image.fill(kBackground);
  {
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal cx = (pose.hip[0].x() + pose.hip[1].x()) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow);
    p.drawEllipse(QRectF(cx - pose.shadowWidth / 2, 299, pose.shadowWidth, 9));
    drawArm(p, pose, 0);
    drawLeg(p, pose, 0);
    drawLeg(p, pose, 1);
    drawTorso(p, pose);
    drawArm(p, pose, 1);
    drawHead(p, pose);
  }
  // Our credit line in small orange lettering along the bottom edge, with a
  // darker shade one pixel down and right: rows 331 to 345.
  const QString credit = "DANCER DRAWN FOR ZOP-ZAP";
  const int x = (kSceneWidth - pictures::pixelTextWidth(credit, 2)) / 2;
  pictures::drawPixelText(image, x + 1, kCreditTop + 1, credit, kDarkOrange, 2);
  pictures::drawPixelText(image, x, kCreditTop, credit, kOrange, 2);
  return image;
}

// 127 colours for the figure: the background, then ramps from it towards each
// ink (the antialiased edges on the background), and ramps from the outline
// towards the inks it borders. Entry 127, black, is the transparent index and
// no pixel uses it.
std::vector<QRgb> dancerPalette() {
  std::vector<QRgb> palette{kBackground.rgb()};
  auto ramp = [&](QColor from, QColor to, int steps) {
    for (int i = 1; i <= steps; ++i) {
      const qreal t = qreal(i) / steps;
      palette.push_back(qRgb(qRound(from.red() + (to.red() - from.red()) * t),
                             qRound(from.green() + (to.green() - from.green()) * t),
                             qRound(from.blue() + (to.blue() - from.blue()) * t)));
    }
  };
  for (const QColor ink :
       {kOutline, kRedInk, kDarkRed, kSkin, kShade, kShadow, kOrange, kDarkOrange, kBlush}) {
    ramp(kBackground, ink, 10);
  }
  palette.push_back(kWhiteInk.rgb());
  for (const QColor ink : {kRedInk, kSkin, kWhiteInk, kDarkRed}) ramp(kOutline, ink, 6);
  ramp(kRedInk, kWhiteInk, 5);
  ramp(kRedInk, kSkin, 4);
  ramp(kSkin, kBlush, 2);
  while (palette.size() < 127) palette.push_back(kBackground.rgb());
  if (palette.size() > 127) throw std::runtime_error("the dancer's palette has too many colours");
  palette.push_back(qRgb(0, 0, 0));
  return palette;
}

std::vector<std::uint8_t> quantize(const QImage& image, const std::vector<QRgb>& palette) {
  std::map<QRgb, std::uint8_t> nearest;
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y) | 0xff000000u;
      auto [it, inserted] = nearest.try_emplace(c, 0);
      if (inserted) {
        long best = -1;
        for (std::size_t i = 0; i + 1 < palette.size(); ++i) {  // never the last, black
          const long dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                     db = qBlue(c) - qBlue(palette[i]);
          const long d = dr * dr + dg * dg + db * db;
          if (best < 0 || d < best) {
            best = d;
            it->second = static_cast<std::uint8_t>(i);
          }
        }
      }
      out.push_back(it->second);
    }
  }
  return out;
}

struct FrameSpec {
  int delay;
  QRect rect;
};
const FrameSpec kFrames[5] = {{33, {0, 0, 370, 350}},
                              {22, {57, 13, 229, 322}},
                              {33, {76, 11, 231, 322}},
                              {33, {62, 11, 250, 322}},
                              {33, {62, 13, 250, 322}}};

// Fails if a pose reaches outside the area every frame repaints.
void checkInsideFigureArea(const QImage& image, int pose) {
  for (int y = 0; y < image.height(); ++y) {
    if (y >= kCreditTop && y <= kCreditBottom) continue;
    for (int x = 0; x < image.width(); ++x) {
      if (!kFigureArea.contains(x, y) && QColor(image.pixel(x, y)) != kBackground) {
        throw std::runtime_error("pose " + std::to_string(pose) + " reaches outside at " +
                                 std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
}

QByteArray dancerGif(std::vector<QImage>& shownFrames) {
  const std::vector<QRgb> palette = dancerPalette();
  std::vector<pictures::GifFrameOut> frames;
  for (int i = 0; i < 5; ++i) {
    const QImage full = scene(kPoses[i]);
    checkInsideFigureArea(full, i);
    const QRect r = kFrames[i].rect;
    const QImage cut = full.copy(r);
    frames.push_back(
        {r.x(), r.y(), r.width(), r.height(), kFrames[i].delay, quantize(cut, palette)});
    // What the frame shows: the full scene in the palette's colours.
    QImage shown(kSceneWidth, kSceneHeight, QImage::Format_RGB32);
    const auto all = quantize(full, palette);
    for (int y = 0; y < kSceneHeight; ++y) {
      for (int x = 0; x < kSceneWidth; ++x) shown.setPixel(x, y, palette[all[y * kSceneWidth + x]]);
    }
    shownFrames.push_back(shown);
  }
  return pictures::writeGif(kSceneWidth, kSceneHeight, palette, 127, frames);
}

QImage contactSheet(const std::vector<QImage>& frames) {
  constexpr int kGap = 12, kCaption = 26;
  const int width = 5 * kSceneWidth + 6 * kGap;
  QImage sheet(width, kSceneHeight + kCaption + 2 * kGap, QImage::Format_RGB32);
  sheet.fill(QColor(60, 62, 70));
  for (int i = 0; i < 5; ++i) {
    const int x = kGap + i * (kSceneWidth + kGap);
    QPainter(&sheet).drawImage(x, kGap, frames[static_cast<std::size_t>(i)]);
    const QString caption = QString("FRAME %1: %2 MS").arg(i).arg(kFrames[i].delay * 12);
    pictures::drawPixelText(sheet, x + (kSceneWidth - pictures::pixelTextWidth(caption, 2)) / 2,
                            kGap + kSceneHeight + 8, caption, QColor(235, 235, 235), 2);
  }
  return sheet;
}

void run(const QString& dir, const QString& sheetPath) {
  QDir().mkpath(dir + "/icons");
  writeFile(dir + "/sp_green.bmp", assets::writeBmp4(paddle(kNavy, kBlue, true)));
  writeFile(dir + "/sp_red.bmp", assets::writeBmp4(paddle(kMaroon, kRed, false)));
  writeFile(dir + "/puck.bmp", assets::writeBmp24(puckButton()));
  const IndexedPicture icon = mainIcon();
  writeFile(dir + "/mainicon.ico", assets::writeIco4(icon));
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
