/*
 * Draws a dancing clown in five poses and turns the drawings into the bytes of a GIF and a
 * captioned sheet. The joints of a pose go to scene(), which paints the body from back to front
 * and adds the credit line. dancerGif() checks each scene, cuts out the rectangle of its frame,
 * maps the pixels to palette indices and hands all five to the encoder. The frames are laid over
 * one another without clearing, so the poses, the frame rectangles and the figure area must be
 * changed together. contactSheet() works on the pictures that dancerGif() has appended.
 */
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <map>
#include <stdexcept>
#include <string>

#include "gif/encode.h"
#include "gif/frame_schedule.h"
#include "make_assets/pictures.h"
#include "recorder/pixel_font.h"

namespace assets {
namespace {

constexpr int kSceneWidth = 370, kSceneHeight = 350;
// Where every pose must lie: inside each frame's rectangle, so that no frame
// leaves a trace of the one before it (the frames are not cleared).
const QRect kFigureArea(76, 13, 210, 320);  // columns 76..285, rows 13..332
// First and last row of the credit line, both inclusive. checkInsideFigureArea() skips exactly
// these rows, so they must follow any change in the lettering's position or size.
constexpr int kCreditTop = 331, kCreditBottom = 345;

// One step short of white on purpose of the check below: white ink that strays outside the figure
// area still differs from the background and is caught.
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

// Joints in scene pixels, y growing downwards. Index 0 of each pair is the viewer's left, 1 the
// right. kPoses fills the members by position, so their order here must match the order there.
struct Pose {
  QPointF head;
  // Turns the head about its own centre; positive is clockwise, as QPainter::rotate() has it.
  qreal tilt;  // degrees
  QPointF shoulder[2], elbow[2], hand[2], hip[2], knee[2], foot[2];
  // The shadow stays at a fixed height and only its width varies: 92 for the jump against 120 or
  // 124 with a foot on the ground.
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
  // Six wider in all, so three pixels of outline show on each side of the fill.
  p.strokePath(path, QPen(kOutline, width + 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.strokePath(path, QPen(fill, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The outline is centred on the path's edge, so a shape reaches 1.5 pixels beyond its path. That
// counts towards the figure area: the glove of radius 11 at x = 268 in pose 4 ends at 280.5,
// inside the last allowed column, 285.
void outlinedShape(QPainter& p, const QPainterPath& path, const QColor& fill) {
  p.fillPath(path, fill);
  p.strokePath(path, QPen(kOutline, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
}

// The first point only moves the pen; a lineTo() there would draw a line from the origin (0, 0).
// An empty list gives an empty path.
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
  // With y pointing down, a shin that hangs straight has an angle of 90 degrees, hence the "angle
  // - 90" below: it is the shin's departure from the vertical.
  const qreal angle = std::atan2(shin.y(), shin.x()) * 180 / M_PI;
  const QPointF ankle = knee + shin * 0.86;
  // The sock covers the last 14 percent of the shin. Its outline is 18 + 6 = 24 wide, just the
  // width of the leg's red, so no red is left beside it.
  outlinedStroke(p, polyline({ankle, foot}), 18, kWhiteInk);
  p.save();
  p.translate(foot);
  // From here the foot is the origin and the local y axis runs on along the shin, so the shoe is
  // placed without regard to the leg's direction.
  p.rotate(angle - 90);
  // A leg within 45 degrees of the vertical gets a flat shoe shifted 7 pixels to its own side. In
  // pose 1 the left shin is (12, 38), an angle of about 72, so 18 off the vertical: outward is -1.
  const qreal outward = (side == 0 ? -1 : 1) * (std::abs(angle - 90) < 45 ? 1 : 0);
  QPainterPath shoe;
  shoe.addEllipse(QPointF(outward * 7, 6), 17, 10);
  // A kicking leg gets a shoe lengthened along the shin instead. In pose 0 the right shin is (22,
  // -12), an angle of about -29, so the difference is -119 and this branch replaces the ellipse
  // made above.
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
  // One wider than the sleeve, so that the cuff hides the sleeve's white edges. It sits between 62
  // and 72 percent of the way from elbow to hand, short of the glove.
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
  // Four curves, clockwise from the left shoulder: across the collar, down the right side, along
  // the hips and back up. The last one ends at the starting point, which closes the outline.
  body.moveTo(sl + QPointF(-4, 2));
  body.cubicTo(sl + QPointF(6, -10), sr + QPointF(-6, -10), sr + QPointF(4, 2));
  body.cubicTo(sr + QPointF(4, 30), hr + QPointF(10, -20), hr + QPointF(8, 4));
  body.cubicTo(hr + QPointF(0, 10), hl + QPointF(0, 10), hl + QPointF(-8, 4));
  body.cubicTo(hl + QPointF(-10, -20), sl + QPointF(-4, 30), sl + QPointF(-4, 2));
  p.fillPath(body, kWhiteInk);
  // Red stripes across the shirt.
  p.save();
  // Keeps the stripes, which are wider than the body, inside the shirt. The restore() below must
  // come before the outline, or the clip would cut off its outer half.
  p.setClipPath(body);
  const qreal top = std::min(sl.y(), sr.y()) - 12;
  const qreal bottom = std::max(hl.y(), hr.y()) + 14;
  // Pose 1 has shoulders at 138 and hips at 214, so top is 126 and bottom 228: stripes start at
  // 152, 174, 196 and 218. The shorts, drawn later, cover the lowest.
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
  // Drawn in scene coordinates before the head is moved and turned, so the neck joins the
  // shoulders at one end and its other end disappears under the face.
  outlinedStroke(p, polyline({neck + QPointF(0, -4), pose.head + QPointF(0, 20)}), 16, kSkin);
  p.save();
  // Until restore(), coordinates are relative to the centre of the face and tilt with it.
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
    // drawEllipse() uses the painter's pen and brush, unlike the path helpers, which take their
    // own. Without NoPen the pupils and cheeks would get a line round them.
    p.setPen(Qt::NoPen);
    p.setBrush(kOutline);
    // The offset (2, 2) is the same for both eyes, not mirrored, so both look the same way: the
    // pupils lie at x = -9 and 13.
    p.drawEllipse(QPointF(s * 11 + 2, -4), 3.5, 4.5);
    p.setBrush(kBlush);
    p.drawEllipse(QPointF(s * 18, 10), 5, 3.5);
  }
  QPainterPath mouth;
  mouth.moveTo(-13, 11);
  // Two curves between the same corners make a crescent: in the middle the lower one reaches y =
  // 20.5 and the upper one 14.5.
  mouth.quadTo(0, 30, 13, 11);
  mouth.quadTo(0, 18, -13, 11);
  outlinedShape(p, mouth, kDarkRed);
  QPainterPath nose;
  nose.addEllipse(QPointF(0, 4), 7, 7);
  outlinedShape(p, nose, kRedInk);
  p.restore();
  // A red bow tie at the collar.
  QPainterPath bow;
  // Back in scene coordinates, so the bow hangs from the shoulders and does not tilt with the
  // head. Its two triangles meet at one point.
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
    // The block ends the painter before the image is passed on for the lettering.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal cx = (pose.hip[0].x() + pose.hip[1].x()) / 2;
    p.setPen(Qt::NoPen);
    p.setBrush(kShadow);
    // Centred under the hips: in pose 0 they are at 162 and 196, so the shadow runs from x = 119
    // to 239.
    p.drawEllipse(QRectF(cx - pose.shadowWidth / 2, 299, pose.shadowWidth, 9));
    // The order sets what hides what: the torso covers the left shoulder and the tops of both
    // legs, the right arm passes in front of the torso, and the head goes over everything.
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
  const int x = (kSceneWidth - recorder::pixelTextWidth(credit, 2)) / 2;
  // The shade goes first, so that the orange letters cover it where they overlap.
  recorder::drawPixelText(image, x + 1, kCreditTop + 1, credit, kDarkOrange, 2);
  recorder::drawPixelText(image, x, kCreditTop, credit, kOrange, 2);
  return image;
}

// 127 colours for the figure: the background, then ramps from it towards each
// ink (the antialiased edges on the background), and ramps from the outline
// towards the inks it borders. Entry 127, black, is the transparent index and
// no pixel uses it.
std::vector<QRgb> dancerPalette() {
  std::vector<QRgb> palette{kBackground.rgb()};
  // Adds `steps` colours, leaving out `from` and ending exactly on `to`. Halfway along the first
  // ramp, at i = 5, the colour is (153, 141, 144).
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
  // The count comes to exactly 127 with the ramps below: 1 + 9 x 10 + 1 + 4 x 6 + 5 + 4 + 2. One
  // more colour needs a step taken out elsewhere.
  palette.push_back(kWhiteInk.rgb());
  for (const QColor ink : {kRedInk, kSkin, kWhiteInk, kDarkRed}) ramp(kOutline, ink, 6);
  ramp(kRedInk, kWhiteInk, 5);
  ramp(kRedInk, kSkin, 4);
  ramp(kSkin, kBlush, 2);
  while (palette.size() < 127) palette.push_back(kBackground.rgb());
  // Black must land on index 127, the number dancerGif() gives the encoder, so a longer list
  // cannot be accepted.
  if (palette.size() > 127) throw std::runtime_error("the dancer's palette has too many colours");
  palette.push_back(qRgb(0, 0, 0));
  return palette;
}

// Gives one index a pixel, row by row from the top: the palette entry at the least squared
// distance in red, green and blue. The result depends on the colour alone, so a cut-out and the
// full scene get the same index for the same pixel.
std::vector<std::uint8_t> quantize(const QImage& image, const std::vector<QRgb>& palette) {
  std::map<QRgb, std::uint8_t> nearest;
  std::vector<std::uint8_t> out;
  out.reserve(static_cast<std::size_t>(image.width()) * image.height());
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) {
      const QRgb c = image.pixel(x, y) | 0xff000000u;
      // Each distinct colour is searched for once; later pixels of that colour reuse the stored
      // index.
      auto [it, inserted] = nearest.try_emplace(c, 0);
      if (inserted) {
        long best = -1;
        for (std::size_t i = 0; i + 1 < palette.size(); ++i) {  // never the last, black
          const long dr = qRed(c) - qRed(palette[i]), dg = qGreen(c) - qGreen(palette[i]),
                     db = qBlue(c) - qBlue(palette[i]);
          const long d = dr * dr + dg * dg + db * db;
          // On a tie the lower index stays, which matters because several ramps end on the same
          // ink.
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
// The figure area is what all five rectangles share: the left edge 76 comes from frame 2, the
// right edge 57 + 229 - 1 = 285 and the top 13 from frame 1, the bottom 11 + 322 - 1 = 332 from
// frame 2. Frame 0 covers the whole screen, so nothing is left unpainted at the start.
const FrameSpec kFrames[5] = {{33, {0, 0, 370, 350}},
                              {22, {57, 13, 229, 322}},
                              {33, {76, 11, 231, 322}},
                              {33, {62, 11, 250, 322}},
                              {33, {62, 13, 250, 322}}};

// Fails if a pose reaches outside the area every frame repaints.
void checkInsideFigureArea(const QImage& image, int pose) {
  for (int y = 0; y < image.height(); ++y) {
    // The credit is the same in every scene, so rows of it that a frame does not repaint already
    // look right.
    if (y >= kCreditTop && y <= kCreditBottom) continue;
    for (int x = 0; x < image.width(); ++x) {
      // An exact comparison: even a faint antialiased edge outside the area counts.
      if (!kFigureArea.contains(x, y) && QColor(image.pixel(x, y)) != kBackground) {
        throw std::runtime_error("pose " + std::to_string(pose) + " reaches outside at " +
                                 std::to_string(x) + "," + std::to_string(y));
      }
    }
  }
}

}  // namespace

// Throws if a pose leaves its area or the encoder fails. Pictures are appended to `shownFrames`,
// so it should come in empty: contactSheet() reads the first five.
QByteArray dancerGif(std::vector<QImage>& shownFrames) {
  const std::vector<QRgb> palette = dancerPalette();
  std::vector<gif::GifFrameOut> frames;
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
  const gif::EncodeResult encoded = gif::encodeGif(kSceneWidth, kSceneHeight, palette, 127, frames);
  if (!encoded.ok()) throw std::runtime_error("the dancer's GIF: " + encoded.error.message());
  // Copies the bytes, so the array outlives `encoded`.
  return QByteArray(reinterpret_cast<const char*>(encoded.bytes.data()),
                    static_cast<qsizetype>(encoded.bytes.size()));
}

// Needs at least five frames. The sheet is 5 x 370 + 6 x 12 = 1922 wide and 400 high; frame 1
// starts at x = 394.
QImage contactSheet(const std::vector<QImage>& frames) {
  constexpr int kGap = 12, kCaption = 26;
  const int width = 5 * kSceneWidth + 6 * kGap;
  QImage sheet(width, kSceneHeight + kCaption + 2 * kGap, QImage::Format_RGB32);
  sheet.fill(QColor(60, 62, 70));
  for (int i = 0; i < 5; ++i) {
    const int x = kGap + i * (kSceneWidth + kGap);
    // The temporary painter ends with this statement, before the caption is drawn on the same
    // sheet.
    QPainter(&sheet).drawImage(x, kGap, frames[static_cast<std::size_t>(i)]);
    const QString caption = QString("FRAME %1: %2 MS").arg(i).arg(gif::delayTime(kFrames[i].delay));
    recorder::drawPixelText(sheet, x + (kSceneWidth - recorder::pixelTextWidth(caption, 2)) / 2,
                            kGap + kSceneHeight + 8, caption, QColor(235, 235, 235), 2);
  }
  return sheet;
}

}  // namespace assets
