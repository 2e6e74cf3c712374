// libFuzzer target for the GIF path: decoding, composing every frame,
// scaling into a picture box and stepping the frame schedule, with the
// decoder's promises checked on every input that decodes. Any crash, hang,
// leak, out-of-bounds access or broken promise here is a bug.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "gif/compose.h"
#include "gif/decode.h"
#include "gif/frame_schedule.h"

namespace {

void require(bool holds, const char* promise) {
  if (!holds) {
    std::fprintf(stderr, "broken promise: %s\n", promise);
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const gif::GifResult result = gif::decodeGif({data, size});
  if (!result.ok()) {
    require(!result.error.empty(), "a failure says why");
    return 0;
  }
  const gif::GifAnimation& animation = result.animation;
  require(!animation.frames.empty() && animation.frames.size() <= gif::kMaxGifFrames,
          "1 to kMaxGifFrames frames");
  require(animation.width > 0 && animation.width <= gif::kMaxGifSide && animation.height > 0 &&
              animation.height <= gif::kMaxGifSide,
          "a logical screen within the cap");
  require(animation.loopFrame < animation.frames.size(), "the loop frame exists");
  for (const gif::GifFrame& f : animation.frames) {
    require(f.indices.size() == static_cast<std::size_t>(f.rect.width) * f.rect.height,
            "a frame's indices fill its rectangle");
  }
  // The puck window's way, composed at the box's size, against the whole
  // canvas scaled, frame by frame.
  gif::Composer composer(animation), boxed(animation, 121, 129);
  gif::FrameSchedule schedule(animation);
  const auto paint = [&](std::size_t frame) {
    composer.paint(frame);
    boxed.paint(frame);
    require(boxed.canvas() == gif::scaleNearest(composer.canvas(), 121, 129),
            "composed at the box's size, the canvas is the whole one scaled");
  };
  paint(schedule.start(0));
  for (int i = 0; i < 2 * static_cast<int>(animation.frames.size()) && schedule.nextDue(); ++i) {
    paint(schedule.advance(*schedule.nextDue()));
  }
  return 0;
}
