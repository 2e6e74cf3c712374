// libFuzzer target for the GIF path: decoding, composing every frame,
// scaling into the puck's box and stepping the frame schedule. Any crash,
// hang, leak or out-of-bounds access here is a bug in the decoder.
#include <cstddef>
#include <cstdint>

#include "pictures/compose.h"
#include "pictures/frame_schedule.h"
#include "pictures/gif.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const pictures::GifResult result = pictures::decodeGif({data, size});
  if (!result.ok()) return 0;
  const pictures::GifAnimation& animation = result.animation;
  pictures::Composer composer(animation);
  pictures::FrameSchedule schedule(animation);
  composer.paint(schedule.start(0));
  for (int i = 0; i < 2 * static_cast<int>(animation.frames.size()) && schedule.nextDue(); ++i) {
    composer.paint(schedule.advance(*schedule.nextDue()));
  }
  const pictures::Canvas box = pictures::scaleNearest(composer.canvas(), 121, 129);
  return box.pixels.empty() ? 1 : 0;
}
