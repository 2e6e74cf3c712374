#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <QPainter>

#include "gif/compose.h"
#include "recorder/atomic_file.h"
#include "recorder/gif_recording.h"
#include "recorder/show_painter.h"
#include "recorder/show_renderer.h"
#include "show/assets.h"
#include "show/descriptions.h"
#include "show/puck_animation.h"

namespace recorder {
namespace {

// Records `ticks` ticks of a seeded rally at half size, decodes the GIF with
// our own decoder and keeps the composed picture of every frame, together
// with the rally as it stood at each tick.
struct Recorded {
  gif::GifAnimation animation;
  std::vector<gif::Canvas> shown;
  std::vector<rally::Rally> rallies;
};

// A scratch folder for the test's files, removed with its contents.
class ScratchFolder {
 public:
  ScratchFolder() {
    char name[] = "/tmp/recorder_test.XXXXXX";
    path_ = mkdtemp(name);
  }
  ~ScratchFolder() { std::filesystem::remove_all(path_); }
  std::string file(const char* name) const { return path_ + "/" + name; }
  std::size_t count() const {
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(path_), {}));
  }

 private:
  std::string path_;
};

std::vector<std::uint8_t> readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Plays `ticks` ticks of a rally seeded with `seed` on 1024x768, each
// tick's picture at half size handed to `each` with the rally as it stands.
void playShow(int ticks, std::uint64_t seed,
              const std::function<void(const QImage&, const rally::Rally&)>& each) {
  const gif::GifResult dancer = show::loadDancer();
  EXPECT_TRUE(dancer.ok()) << dancer.error;
  rally::Rally r;
  rally::SeededRandom random(seed);
  EXPECT_TRUE(rally::ServeAndFitCourt(r, random, 1024, 768));
  ShowRenderer renderer(r.PanelBana, dancer.animation, 0.5);
  for (int tick = 0; tick <= ticks; ++tick) {
    if (tick > 0) {
      EXPECT_TRUE(rally::GameStep(r, random));
    }
    each(renderer.render(static_cast<std::uint64_t>(tick), r), r);
  }
}

Recorded record(int ticks) {
  const ScratchFolder folder;
  GifRecording recording(folder.file("show.gif"), 512, 384, 5);
  EXPECT_TRUE(recording.error().ok()) << recording.error();
  Recorded out;
  playShow(ticks, 11, [&](const QImage& picture, const rally::Rally& r) {
    recording.add(picture);
    out.rallies.push_back(r);
  });
  const gif::Error finished = recording.finish();
  EXPECT_TRUE(finished.ok()) << finished;
  EXPECT_EQ(folder.count(), 1u);  // the recording, and no temporary file beside it
  gif::GifResult decoded = gif::decodeGif(readAll(folder.file("show.gif")));
  if (!decoded.ok()) {
    ADD_FAILURE() << decoded.error;
    return out;  // no frames: the callers' size checks stop them
  }
  EXPECT_TRUE(decoded.animation.warning.empty()) << decoded.animation.warning;
  out.animation = std::move(decoded.animation);
  gif::Composer composer(out.animation);
  for (std::size_t i = 0; i < out.animation.frames.size(); ++i) {
    composer.paint(i);
    out.shown.push_back(composer.canvas());
  }
  return out;
}

QRgb rgb(gif::Argb c) {
  return c | 0xff000000u;
}

TEST(ShowRecording, OneFrameATickOfFiveHundredthsLooping) {
  const Recorded rec = record(40);
  EXPECT_EQ(rec.animation.width, 512);
  EXPECT_EQ(rec.animation.height, 384);
  ASSERT_EQ(rec.animation.frames.size(), 41u);
  EXPECT_EQ(rec.animation.loopCount, 0);
  for (const gif::GifFrame& f : rec.animation.frames) {
    EXPECT_EQ(f.delay, 5);
    EXPECT_EQ(f.disposal, gif::Disposal::Leave);
  }
}

TEST(ShowRecording, ShowsTheBlackWindowThenTheBarAndTheWindowsOnTheirSprites) {
  const Recorded rec = record(40);
  ASSERT_EQ(rec.shown.size(), 41u);
  ASSERT_EQ(rec.rallies.size(), 41u);
  const QRgb black = qRgb(0, 0, 0);
  // A spot of the screen that no window covers in the first frames.
  EXPECT_EQ(rgb(rec.shown[0].at(400, 300)), black);  // maximized main window
  EXPECT_EQ(rgb(rec.shown[3].at(400, 300)), black);
  EXPECT_NE(rgb(rec.shown[4].at(400, 300)), black);  // 200 ms: the bar, the desktop shows
  const QRect bar = show::barBounds(1024);
  const QPoint barClient((bar.left() + 5) / 2, (bar.top() + 56) / 2);
  EXPECT_NE(rgb(rec.shown[3].at(barClient.x(), barClient.y())), rgb(rec.shown[4].at(200, 300)));
  EXPECT_EQ(rgb(rec.shown[4].at(barClient.x(), barClient.y())), black);

  for (std::size_t k = 1; k < rec.shown.size(); k += 7) {
    const rally::Rally& r = rec.rallies[k];
    const gif::Canvas& c = rec.shown[k];
    // The middle of each paddle window's client area, in half-size pixels.
    auto clientMiddle = [&](const rally::Sprite& s) {
      return c.at((s.Left + 15) / 2, (s.Top + 60) / 2);
    };
    EXPECT_EQ(rgb(clientMiddle(r.SpRed)), qRgb(255, 0, 0)) << "tick " << k;
    EXPECT_EQ(rgb(clientMiddle(r.SpGreen)), qRgb(255, 255, 255)) << "tick " << k;
    // The puck window's panel shows at its top-left corner, inside the bevel.
    const QRgb panel = rgb(c.at((r.Puck.Left + 2) / 2, (r.Puck.Top + 120) / 2));
    EXPECT_NE(panel, rgb(c.at(std::max(0, r.Puck.Left / 2 - 3), (r.Puck.Top + 120) / 2)))
        << "tick " << k;
  }
}

// The puck and the paddle windows kept whole by the caller and drawn as
// they are give the pixels of those windows drawn in place, over and under
// the others.
TEST(ShowPainter, TheWindowsKeptWholeDrawAsInPlace) {
  const gif::GifResult dancer = show::loadDancer();
  ASSERT_TRUE(dancer.error.empty()) << dancer.error;
  show::PuckAnimation puck(dancer.animation);
  puck.start(0);
  ShowScene scene;
  scene.barUp = true;
  scene.bar = show::barBounds(1024);
  scene.white = {440, 30, 32, 122};  // under the bar and the puck
  scene.red = {900, 600, 32, 122};
  scene.puck = {400, 50, 125, 121};
  scene.puckBox = &puck.box();
  const auto drawn = [&scene](const QRegion* only) {
    QImage picture(1024, 768, QImage::Format_RGB32);
    QPainter painter(&picture);
    if (only != nullptr) painter.setClipRegion(*only);
    paintShow(painter, scene, 1, only);
    return picture;
  };
  const QImage inPlace = drawn(nullptr);
  const QImage whole = puckWindowPicture(scene.puck.size(), puck.box());
  const QImage red = paddleWindowPicture(scene.red.size(), Paddle::Red);
  const QImage white = paddleWindowPicture(scene.white.size(), Paddle::White);
  scene.puckWindow = &whole;
  scene.redWindow = &red;
  scene.whiteWindow = &white;
  EXPECT_EQ(drawn(nullptr), inPlace);
  const QRegion part = QRegion(420, 40, 60, 60) + QRegion(500, 150, 50, 50);
  const QImage partly = drawn(&part);
  for (const QRect& r : part) EXPECT_EQ(partly.copy(r), inPlace.copy(r));
}

// Each frame decodes to the picture recorded, pixel for pixel, with its
// delay: the show's (its some 90 colours in the global table of 128, the
// image data coded from 7 bits), and pictures of more colours than that
// table holds, whose frames carry tables of their own from the first that
// needs one.
TEST(GifRecording, EveryFrameDecodesToThePictureRecorded) {
  std::vector<QImage> show;
  // Past the frames held back, and after them.
  playShow(static_cast<int>(GifRecording::kHeldFrames) + 20, 5,
           [&show](const QImage& picture, const rally::Rally&) { show.push_back(picture.copy()); });
  // The start's colours (a bar drawn once and kept), a sprite of two that
  // moves, and after the frames held back a sprite of colours not met before.
  std::vector<QImage> later;
  QImage still(64, 32, QImage::Format_RGB32);
  still.fill(Qt::black);
  for (int x = 0; x < 30; ++x) still.setPixel(x, 0, qRgb(10 + x % 3, 20, 30));
  for (int frame = 0; frame < static_cast<int>(GifRecording::kHeldFrames) + 30; ++frame) {
    QImage f = still.copy();
    for (int y = 8; y < 12; ++y) {
      f.setPixel(frame % 50, y, qRgb(200, 0, 0));
      f.setPixel(frame % 50 + 1, y, qRgb(0, 200, 0));
      if (frame > static_cast<int>(GifRecording::kHeldFrames) + 5)
        f.setPixel(63 - frame % 40, y + 10, qRgb(frame, 100, 200));
    }
    later.push_back(f);
  }
  // 200 colours, 20 more a frame, each frame keeping the last one's.
  std::vector<QImage> many;
  QImage picture(64, 32, QImage::Format_RGB32);
  picture.fill(Qt::black);
  for (int frame = 0; frame < 10; ++frame) {
    for (int i = 0; i < 20; ++i) {
      const int n = frame * 20 + i;
      picture.setPixel(n % 64, n / 64, qRgb(n, 255 - n, (n * 7) % 256));
    }
    many.push_back(picture.copy());
  }
  const struct Case {
    const char* what;
    const std::vector<QImage>& frames;
    bool local;  // whether some frame has a table of its own
  } cases[] = {{"the show", show, false},
               {"200 colours", many, true},
               {"colours met after the first frames", later, false}};
  for (const Case& c : cases) {
    const ScratchFolder folder;
    const QSize size = c.frames[0].size();
    GifRecording recording(folder.file("r.gif"), size.width(), size.height(), 5);
    for (const QImage& f : c.frames) recording.add(f);
    ASSERT_TRUE(recording.finish().ok()) << c.what << ": " << recording.error();
    const gif::GifResult decoded = gif::decodeGif(readAll(folder.file("r.gif")));
    ASSERT_TRUE(decoded.ok()) << c.what << ": " << decoded.error;
    ASSERT_EQ(decoded.animation.frames.size(), c.frames.size()) << c.what;
    gif::Composer composer(decoded.animation);
    bool local = false;
    for (std::size_t i = 0; i < c.frames.size(); ++i) {
      const gif::GifFrame& f = decoded.animation.frames[i];
      EXPECT_EQ(f.delay, 5) << c.what << ", frame " << i;
      local = local || f.localPalette;
      EXPECT_EQ(f.palette.size(), f.localPalette ? 256u : 128u) << c.what << ", frame " << i;
      composer.paint(i);
      const gif::Canvas& canvas = composer.canvas();
      int wrong = 0;
      for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
          wrong += rgb(canvas.at(x, y)) != c.frames[i].pixel(x, y);
        }
      }
      EXPECT_EQ(wrong, 0) << c.what << ", frame " << i << ": pixels not as recorded";
    }
    EXPECT_EQ(local, c.local) << c.what;
  }
}

// The sizes a recording is refused at, each with its own reason, before
// anything is written: a GIF's side, either way, then the pixels a frame.
TEST(RecordingSize, RefusesASideBeyondAGifsThenTooManyPixels) {
  const struct Case {
    std::int64_t width, height;
    const char* says;  // empty: accepted
  } cases[] = {
      {4096, 4096, ""},
      {65535, 256, ""},
      {256, 65535, ""},
      {65536, 200, "at most 65535 pixels a side"},
      {200, 65536, "at most 65535 pixels a side"},
      {4097, 4096, "at most 16777216 pixels (4096 x 4096)"},
      {65535, 65535, "at most 16777216 pixels"},
  };
  for (const Case& c : cases) {
    const std::string said = recordingSizeError(c.width, c.height).message();
    if (*c.says == '\0') {
      EXPECT_EQ(said, "") << c.width << " x " << c.height;
    } else {
      EXPECT_NE(said.find(c.says), std::string::npos)
          << c.width << " x " << c.height << ": " << said;
    }
  }
}

// A recording that fails leaves what was at its path as it was, and no
// temporary file.
TEST(GifRecording, FailsWholeAndKeepsTheOldFile) {
  const ScratchFolder folder;
  const std::string path = folder.file("old.gif");
  std::ofstream(path) << "an older recording";
  for (const int colours : {256, 255}) {
    QImage frame(16, 16, QImage::Format_RGB32);
    frame.fill(qRgb(0, 7, 7));  // the first of the colours below
    for (int i = 0; i < colours; ++i) frame.setPixel(i % 16, i / 16, qRgb(i, 7, 7));
    gif::Error error;
    {
      GifRecording recording(path, 16, 16, 5);
      recording.add(frame);
      error = recording.finish();
    }
    EXPECT_EQ(folder.count(), 1u) << colours << " colours";
    const auto bytes = readAll(path);
    if (colours == 256) {
      EXPECT_NE(error.message().find("more than 255 colours"), std::string::npos) << error;
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "an older recording");
    } else {
      EXPECT_TRUE(error.ok()) << error;
      EXPECT_TRUE(gif::decodeGif(bytes).ok());
    }
  }
  const GifRecording nowhere(folder.file("no/such/folder.gif"), 16, 16, 5);
  EXPECT_NE(nowhere.error().message().find("No such file or directory"), std::string::npos)
      << nowhere.error();
}

// A rename that fails (here: the temporary file is gone) is the commit's
// failure, with the system's reason.
TEST(AtomicFile, ARenameThatFailsIsAnErrorWithItsReason) {
  const ScratchFolder folder;
  const std::string path = folder.file("show.gif");
  AtomicFile file(path, "the recording");
  ASSERT_TRUE(file.ok()) << file.error();
  EXPECT_TRUE(file.write("GIF89a", 6));
  ASSERT_EQ(folder.count(), 1u);
  for (const auto& entry : std::filesystem::directory_iterator(folder.file(""))) {
    std::filesystem::remove(entry.path());
  }
  EXPECT_FALSE(file.commit());
  EXPECT_NE(file.error().find("cannot write the recording to " + path + ": "), std::string::npos)
      << file.error();
  EXPECT_NE(file.error().find("No such file or directory"), std::string::npos) << file.error();
  EXPECT_FALSE(std::filesystem::exists(path));
}

// What is not a regular file is never replaced: refused at once, and left
// as it was.
TEST(AtomicFile, RefusesToReplaceAFolderOrAFifo) {
  const ScratchFolder folder;
  const std::string inFolder = folder.file("taken");
  ASSERT_EQ(mkdir(inFolder.c_str(), 0755), 0);
  const std::string fifo = folder.file("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  for (const auto& [path, says] :
       {std::pair{inFolder, "it is a folder"}, std::pair{fifo, "it is not a regular file"}}) {
    AtomicFile file(path, "the recording");
    EXPECT_NE(file.error().find(says), std::string::npos) << file.error();
    EXPECT_FALSE(file.commit());
  }
  EXPECT_EQ(folder.count(), 2u);  // no temporary file beside them
  EXPECT_TRUE(std::filesystem::is_directory(inFolder));
  EXPECT_TRUE(std::filesystem::is_fifo(fifo));
  EXPECT_TRUE(notReplaceable(folder.file("new.gif"), "it").ok());
}

}  // namespace
}  // namespace recorder
