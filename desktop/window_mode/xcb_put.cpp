/*
 * Each put starts from its whole region and takes away what the server can fill or copy itself, so
 * only the remainder travels as pixels. Kept pictures come from a short list of pixmaps, extended
 * on a miss. The put counter dates each use and so decides which leaves a full list.
 */
#include "window_mode/xcb_put.h"

#include <algorithm>

namespace window_mode {

XcbPut::~XcbPut() {
  for (const Pixmap& p : pixmaps_) x_.freePixmap(p.id);
}

void XcbPut::put(const QImage& picture, const QRegion& region,
                 const WindowModeProgram::Parts& parts) {
  ++puts_;
  QRegion asPixels = region;
  if (!parts.plain.isEmpty()) {
    x_.fill(target_, parts.plainColour, parts.plain);
    asPixels -= parts.plain;
  }
  for (const WindowModeProgram::Kept& part : parts.kept) {
    if (part.shows.isEmpty()) continue;
    const xcb_pixmap_t from = pixmapOf(part);
    // Moving the rectangle back by the picture's corner gives the source: with `at` (-20, -8),
    // target (0, 0) reads from (20, 8).
    for (const QRect& r : part.shows)
      x_.copyArea(from, target_, r.translated(-part.at), r.topLeft());
    asPixels -= part.shows;
  }
  for (const QRect& r : asPixels) x_.putPixels(target_, picture, r);
  x_.flush();
}

xcb_pixmap_t XcbPut::pixmapOf(const WindowModeProgram::Kept& kept) {
  const QImage& picture = *kept.picture;
  // One name may come in several sizes, each with its own pixmap.
  const auto same = [&](const Pixmap& p) {
    return p.name == kept.name && p.size == picture.size();
  };
  if (auto found = std::find_if(pixmaps_.begin(), pixmaps_.end(), same); found != pixmaps_.end()) {
    found->used = puts_;
    return found->id;
  }
  // Pixmaps used in this put carry the highest number, so one goes only if all 16 do.
  if (pixmaps_.size() == kMostKept) {
    const auto oldest =
        std::min_element(pixmaps_.begin(), pixmaps_.end(),
                         [](const Pixmap& a, const Pixmap& b) { return a.used < b.used; });
    x_.freePixmap(oldest->id);
    pixmaps_.erase(oldest);
  }
  // RGB32 rows are 4 bytes a pixel with nothing between them, as a
  // pixmap's are sent.
  const xcb_pixmap_t id =
      x_.createPixmap(target_, picture.width(), picture.height(),
                      reinterpret_cast<const std::uint32_t*>(picture.constBits()));
  pixmaps_.push_back({kept.name, picture.size(), id, puts_});
  return id;
}

}  // namespace window_mode
