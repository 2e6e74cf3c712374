#include "show/assets.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QColor>
#include <QImageReader>
#include <set>

#include "gif/compose.h"

namespace show {
namespace {

std::vector<std::uint8_t> bytesOf(Asset asset) {
  const QByteArray b = assetBytes(asset);
  return {b.begin(), b.end()};
}

int u16(const std::vector<std::uint8_t>& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8);
}
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
  return static_cast<std::uint32_t>(u16(b, at)) |
         (static_cast<std::uint32_t>(u16(b, at + 2)) << 16);
}

// Walks the dancer's blocks by hand, independently of giflib, and checks the
// file's layout field by field.
TEST(DancerAsset, HasTheExactBlockStructure) {
  const auto b = bytesOf(Asset::Dancer);
  ASSERT_GT(b.size(), 800u);
  EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "GIF89a");
  EXPECT_EQ(u16(b, 6), 370);
  EXPECT_EQ(u16(b, 8), 350);
  const int packed = b[10];
  EXPECT_EQ(packed >> 7, 1);        // global colour table
  EXPECT_EQ((packed >> 4) & 7, 6);  // colour resolution 7 bits
  EXPECT_EQ((packed >> 3) & 1, 0);  // not sorted
  EXPECT_EQ(packed & 7, 6);         // 2^(6+1) = 128 entries
  EXPECT_EQ(b[11], 0);              // background index
  EXPECT_EQ(b[12], 0);              // aspect byte
  std::size_t at = 13;
  std::vector<QColor> table;
  for (int i = 0; i < 128; ++i, at += 3) table.emplace_back(b[at], b[at + 1], b[at + 2]);
  EXPECT_EQ(table[0], QColor(254, 254, 254));
  EXPECT_EQ(table[127], QColor(0, 0, 0));
  for (int i = 0; i < 127; ++i) EXPECT_NE(table[i], QColor(0, 0, 0)) << "entry " << i;

  // The loop extension comes first.
  ASSERT_EQ(b[at], 0x21);
  ASSERT_EQ(b[at + 1], 0xff);
  ASSERT_EQ(b[at + 2], 11);
  EXPECT_EQ(std::string(b.begin() + at + 3, b.begin() + at + 14), "NETSCAPE2.0");
  EXPECT_EQ(b[at + 14], 3);
  EXPECT_EQ(b[at + 15], 1);       // sub-block id
  EXPECT_EQ(u16(b, at + 16), 0);  // loop count: without end
  EXPECT_EQ(b[at + 18], 0);
  at += 19;

  struct Expected {
    int delay, left, top, width, height;
  };
  const Expected frames[] = {{33, 0, 0, 370, 350},
                             {22, 57, 13, 229, 322},
                             {33, 76, 11, 231, 322},
                             {33, 62, 11, 250, 322},
                             {33, 62, 13, 250, 322}};
  for (const Expected& e : frames) {
    // Graphic control: disposal 1, no user input, transparency on, index 127.
    ASSERT_EQ(b[at], 0x21);
    ASSERT_EQ(b[at + 1], 0xf9);
    ASSERT_EQ(b[at + 2], 4);
    EXPECT_EQ(b[at + 3], (1 << 2) | 1);
    EXPECT_EQ(u16(b, at + 4), e.delay);
    EXPECT_EQ(b[at + 6], 127);
    EXPECT_EQ(b[at + 7], 0);
    at += 8;
    ASSERT_EQ(b[at], 0x2c);
    EXPECT_EQ(u16(b, at + 1), e.left);
    EXPECT_EQ(u16(b, at + 3), e.top);
    EXPECT_EQ(u16(b, at + 5), e.width);
    EXPECT_EQ(u16(b, at + 7), e.height);
    EXPECT_EQ(b[at + 9], 0);   // no local table, not interlaced
    EXPECT_EQ(b[at + 10], 7);  // LZW minimum code size
    at += 11;
    while (b[at] != 0) at += b[at] + 1u;  // the data sub-blocks
    ++at;
  }
  EXPECT_EQ(b[at], 0x3b);  // nothing but the trailer after the five frames
  EXPECT_EQ(at + 1, b.size());
}

bool isOrange(gif::Argb c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, bl = c & 0xff;
  return r > 170 && g >= 85 && g < 200 && bl < 80;
}
bool isBrownish(gif::Argb c) {
  const int r = (c >> 16) & 0xff, g = (c >> 8) & 0xff, bl = c & 0xff;
  return r > g && g > bl && r - bl > 40 && r < 200 && r > 100;
}

TEST(DancerAsset, ComposesAFigureWithItsShadowAndAPermanentCreditStrip) {
  const gif::GifResult r = loadDancer();
  ASSERT_TRUE(r.ok()) << r.error;
  const gif::GifAnimation& a = r.animation;
  ASSERT_EQ(a.frames.size(), 5u);
  EXPECT_EQ(a.loopCount, 0);
  for (const gif::GifFrame& f : a.frames) {
    EXPECT_EQ(std::count(f.indices.begin(), f.indices.end(), 127), 0);  // transparency unused
  }
  gif::Composer composer(a);
  composer.paint(0);
  const gif::Canvas first = composer.canvas();
  std::set<int> orangeRows, shadowRows;
  int red = 0, white = 0;
  for (int y = 0; y < 350; ++y) {
    for (int x = 0; x < 370; ++x) {
      const gif::Argb c = first.at(x, y);
      if (isOrange(c)) orangeRows.insert(y);
      if (isBrownish(c) && !isOrange(c) && y > 280) shadowRows.insert(y);
      red += ((c >> 16) & 0xff) > 180 && ((c >> 8) & 0xff) < 80;
      white += c == 0xffffffffu;
    }
  }
  ASSERT_FALSE(orangeRows.empty());
  EXPECT_GE(*orangeRows.begin(), 331);
  EXPECT_LE(*orangeRows.rbegin(), 345);
  ASSERT_FALSE(shadowRows.empty());
  EXPECT_GE(*shadowRows.begin(), 299);
  EXPECT_LE(*shadowRows.rbegin(), 307);
  EXPECT_GT(red, 5000);  // mostly red and white
  EXPECT_GT(white, 3000);

  // Each later frame repaints only its rectangle: the credit strip stays.
  for (std::size_t i = 1; i < 5; ++i) {
    composer.paint(i);
    for (int y = 331; y <= 345; ++y) {
      for (int x = 0; x < 370; ++x) {
        ASSERT_EQ(composer.canvas().at(x, y), first.at(x, y))
            << "frame " << i << " " << x << "," << y;
      }
    }
  }
}

// A dancer that the decoder could half play is refused whole: cut inside its
// last frame, the other four would decode with a warning.
TEST(DancerAsset, ADamagedCopyIsRefusedNotPlayedInPart) {
  auto bytes = bytesOf(Asset::Dancer);
  ASSERT_TRUE(decodeDancer(bytes).ok());
  bytes.resize(bytes.size() - 100);
  ASSERT_TRUE(gif::decodeGif(bytes).ok());  // four frames and a warning
  const gif::GifResult r = decodeDancer(bytes);
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error.find("dancer.gif"), std::string::npos) << r.error;
  EXPECT_NE(r.error.find("dropped"), std::string::npos) << r.error;
}

// Paddle pictures: a 4-bit BMP with the standard 16 colours, and its pixel art.
TEST(PaddleAssets, AreFramedBarsInThreeBlocksWithArrows) {
  const QColor black(0, 0, 0), green(0, 128, 0), yellow(255, 255, 0);
  struct Paddle {
    Asset asset;
    QColor dark, bright;
    bool pointsRight;
  };
  for (const Paddle& p : {Paddle{Asset::SpGreen, QColor(0, 0, 128), QColor(0, 0, 255), true},
                          Paddle{Asset::SpRed, QColor(128, 0, 0), QColor(255, 0, 0), false}}) {
    const auto b = bytesOf(p.asset);
    ASSERT_EQ(b.size(), 14u + 40 + 64 + 60 * 8);
    EXPECT_EQ(u32(b, 14), 40u);          // information header size
    EXPECT_EQ(u16(b, 28), 4);            // bits per pixel
    EXPECT_EQ(u32(b, 30), 0u);           // uncompressed
    EXPECT_EQ(b[54 + 4 * 9 + 2], 255);   // palette entry 9 is red (B, G, R order)
    EXPECT_EQ(b[54 + 4 * 11 + 1], 255);  // 11 is yellow

    const LoadedImage loaded = loadImage(p.asset);
    ASSERT_TRUE(loaded.ok()) << loaded.error;
    const QImage& img = loaded.image;
    ASSERT_EQ(img.size(), QSize(10, 60));
    auto at = [&](int x, int y) { return QColor(img.pixel(x, y)); };
    for (const auto& [x, y] : {std::pair{0, 0}, {9, 0}, {0, 59}, {9, 59}})
      EXPECT_EQ(at(x, y), green);
    for (int y = 1; y < 59; ++y) {
      EXPECT_EQ(at(0, y), black);
      EXPECT_EQ(at(9, y), black);
    }
    for (int x = 1; x < 9; ++x) {
      for (const int y : {0, 18, 19, 39, 40, 59}) EXPECT_EQ(at(x, y), black) << x << "," << y;
    }
    // Every block holds only its colour and yellow, and some of each.
    struct Block {
      int top, bottom;
      QColor colour;
    };
    for (const Block& block :
         {Block{1, 17, p.dark}, Block{20, 38, p.bright}, Block{41, 58, p.dark}}) {
      int yellows = 0;
      for (int y = block.top; y <= block.bottom; ++y) {
        for (int x = 1; x < 9; ++x) {
          EXPECT_TRUE(at(x, y) == block.colour || at(x, y) == yellow) << x << "," << y;
          yellows += at(x, y) == yellow;
        }
      }
      EXPECT_GT(yellows, 10);
    }
    // Arrow heads are widest where they start: the top one's widest row lies
    // below its tip, the middle one's widest column towards its own side.
    auto yellowInRow = [&](int y) {
      int n = 0;
      for (int x = 1; x < 9; ++x) n += at(x, y) == yellow;
      return n;
    };
    auto yellowInColumn = [&](int x) {
      int n = 0;
      for (int y = 20; y <= 38; ++y) n += at(x, y) == yellow;
      return n;
    };
    EXPECT_LT(yellowInRow(4), yellowInRow(6));    // up
    EXPECT_LT(yellowInRow(54), yellowInRow(52));  // down
    const int tipColumn = p.pointsRight ? 8 : 1, tailColumn = p.pointsRight ? 1 : 8;
    EXPECT_GT(yellowInColumn(tipColumn - (p.pointsRight ? 3 : -3)), yellowInColumn(tailColumn));
    EXPECT_LT(yellowInColumn(tipColumn), yellowInColumn(tipColumn - (p.pointsRight ? 3 : -3)));
  }
}

TEST(OtherAssets, PuckButtonAndIconHaveTheirFormats) {
  const auto puck = bytesOf(Asset::Puck);
  EXPECT_EQ(u16(puck, 28), 24);
  EXPECT_EQ(u32(puck, 14), 40u);
  const LoadedImage button = loadImage(Asset::Puck);
  ASSERT_TRUE(button.ok()) << button.error;
  EXPECT_EQ(button.image.size(), QSize(100, 50));

  const auto ico = bytesOf(Asset::MainIcon);
  EXPECT_EQ(u16(ico, 2), 1);  // an icon
  EXPECT_EQ(u16(ico, 4), 1);  // one image
  EXPECT_EQ(ico[6], 32);
  EXPECT_EQ(u16(ico, 12), 4);  // 4 bits per pixel
  const LoadedImage icon = loadImage(Asset::MainIcon);
  ASSERT_TRUE(icon.ok()) << icon.error;
  const QImage& img = icon.image;
  ASSERT_EQ(img.size(), QSize(32, 32));
  const QColor white(255, 255, 255), navy(0, 0, 128), blue(0, 0, 255), green(0, 128, 0);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(qAlpha(img.pixel(x, y)), 255);  // fully opaque
  }
  for (const int y : {0, 3, 12, 20, 28, 31}) {  // between the bars: field and centre line
    EXPECT_EQ(QColor(img.pixel(0, y)), green);
    for (int x = 15; x <= 17; ++x) EXPECT_EQ(QColor(img.pixel(x, y)), white) << x << "," << y;
  }
  for (const int top : {6, 14, 22}) {
    EXPECT_EQ(QColor(img.pixel(5, top + 1)), navy);
    EXPECT_EQ(QColor(img.pixel(25, top + 1)), navy);
    EXPECT_EQ(QColor(img.pixel(10, top + 1)), blue);
    EXPECT_EQ(QColor(img.pixel(10, top + 3)), QColor(0, 0, 0));  // shadow row
  }
}

// An icon file of one `width` x `height` image of `bits` (1, 4 or 8) bits a
// pixel, each pixel's palette index `colourOf(x, y)`, transparent where
// `masked(x, y)`; bottom row first, as the format stores it.
template <typename Colour, typename Masked>
QByteArray iconFile(int width, int height, int bits, Colour colourOf, Masked masked) {
  QByteArray dib;
  const auto put = [&dib](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) dib.append(static_cast<char>(v >> (8 * i) & 0xff));
  };
  const int colours = 1 << bits;
  put(40, 4), put(width, 4), put(2 * height, 4), put(1, 2), put(bits, 2), put(0, 4);
  put(0, 4), put(0, 4), put(0, 4), put(0, 4), put(0, 4);
  for (int i = 0; i < colours; ++i) put(0x00102030u * i & 0xffffff, 4);  // B, G, R, 0
  const auto rows = [&](int bitsEach, auto valueAt) {
    for (int y = height - 1; y >= 0; --y) {
      QByteArray row((width * bitsEach + 31) / 32 * 4, '\0');
      for (int x = 0; x < width; ++x) {
        const std::uint32_t v = valueAt(x, y);
        const int at = x * bitsEach;
        row[at / 8] = static_cast<char>(row[at / 8] | v << (8 - bitsEach - at % 8));
      }
      dib.append(row);
    }
  };
  rows(bits, colourOf);
  rows(1, [&](int x, int y) { return masked(x, y) ? 1u : 0u; });
  QByteArray ico;
  const auto putIco = [&ico](std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) ico.append(static_cast<char>(v >> (8 * i) & 0xff));
  };
  putIco(0, 2), putIco(1, 2), putIco(1, 2);
  putIco(width & 0xff, 1), putIco(height & 0xff, 1), putIco(colours & 0xff, 1), putIco(0, 1);
  putIco(1, 2), putIco(bits, 2), putIco(dib.size(), 4), putIco(22, 4);
  return ico + dib;
}

// What Qt's own icon reader (a plugin) makes of `ico`, as ARGB32.
QImage qtReadsIcon(QByteArray ico) {
  QBuffer buffer(&ico);
  return QImageReader(&buffer, "ico").read().convertToFormat(QImage::Format_ARGB32);
}

// The program's icon decoder gives what Qt's icon plugin gives, pixel for
// pixel, transparency included, and refuses damaged files with a reason.
TEST(IconDecoder, MatchesQtsIconReader) {
  struct Case {
    const char* name;
    QByteArray ico;
  };
  const auto diagonal = [](int x, int y) { return (x + y) % 3 == 0; };
  const Case cases[] = {
      {"the program's icon", assetBytes(Asset::MainIcon)},
      {"4 bits, odd width, masked",
       iconFile(
           5, 3, 4, [](int x, int y) { return (x + 2 * y) % 16; }, diagonal)},
      {"1 bit, 33 wide (two mask words)",
       iconFile(
           33, 2, 1, [](int x, int) { return x % 2; }, diagonal)},
      {"8 bits", iconFile(
                     7, 7, 8, [](int x, int y) { return x * 7 + y; }, diagonal)},
  };
  for (const Case& c : cases) {
    std::string error;
    const QImage ours = decodeIcon(c.ico, &error);
    const QImage qts = qtReadsIcon(c.ico);
    ASSERT_FALSE(qts.isNull()) << c.name;
    ASSERT_FALSE(ours.isNull()) << c.name << ": " << error;
    ASSERT_EQ(ours.size(), qts.size()) << c.name;
    for (int y = 0; y < qts.height(); ++y) {
      for (int x = 0; x < qts.width(); ++x) {
        const QRgb a = ours.pixel(x, y), b = qts.pixel(x, y);
        // A transparent pixel's colour is no part of the picture.
        if (qAlpha(b) == 0)
          EXPECT_EQ(qAlpha(a), 0) << c.name << " at " << x << "," << y;
        else
          EXPECT_EQ(a, b) << c.name << " at " << x << "," << y;
      }
    }
  }

  const QByteArray good = assetBytes(Asset::MainIcon);
  QByteArray deep = good;
  deep[22 + 14] = 24;  // 24 bits a pixel: Qt's reader would ignore the mask
  QByteArray outside = good;
  outside[18] = static_cast<char>(0xf0);  // the image's offset
  const struct {
    const char* name;
    QByteArray bytes;
    const char* said;
  } damaged[] = {{"empty", {}, "not an icon"},
                 {"a cursor", QByteArray(good).replace(2, 1, "\2"), "not an icon"},
                 {"its mask cut short", good.left(good.size() - 1), "outside"},
                 {"image offset past the end", outside, "outside"},
                 {"24 bits", deep, "only uncompressed"},
                 {"no mask at all",
                  [&] {
                    QByteArray b = good.left(good.size() - 128);
                    b[14] = static_cast<char>(b[14] - 128);  // the entry's size
                    return b;
                  }(),
                  "mask is cut short"}};
  for (const auto& d : damaged) {
    std::string error;
    EXPECT_TRUE(decodeIcon(d.bytes, &error).isNull()) << d.name;
    EXPECT_NE(error.find(d.said), std::string::npos) << d.name << ": " << error;
  }
}

}  // namespace
}  // namespace show
