#include "x11/frames.h"

#include <algorithm>
#include <cmath>

namespace x11 {

int toXPixels(int courtPixels, double scale) {
  return static_cast<int>(std::lround(courtPixels * scale));
}

int toCourtPixels(int xPixels, double scale) {
  return static_cast<int>(std::lround(xPixels / scale));
}

QSize clientSizeFor(QSize outer, const Frame& frame, int minimumClientHeight, double scale) {
  // The frame is the window manager's, in X pixels.
  return {std::max(1, toXPixels(outer.width(), scale) - frame.left - frame.right),
          std::max(toXPixels(minimumClientHeight, scale),
                   toXPixels(outer.height(), scale) - frame.top - frame.bottom)};
}

std::optional<Frame> frameFromExtents(const std::array<std::uint32_t, 4>& extents, QPoint client,
                                      QSize clientSize) {
  Frame f;
  f.left = static_cast<std::int32_t>(extents[0]);
  f.right = static_cast<std::int32_t>(extents[1]);
  f.top = static_cast<std::int32_t>(extents[2]);
  f.bottom = static_cast<std::int32_t>(extents[3]);
  if (f.left < 0 || f.right < 0 || f.top < 0 || f.bottom < 0) return std::nullopt;
  f.x = client.x() - f.left;
  f.y = client.y() - f.top;
  f.width = clientSize.width() + f.left + f.right;
  f.height = clientSize.height() + f.top + f.bottom;
  f.fromExtents = true;
  return f;
}

Frame frameFromTree(QPoint client, QSize clientSize, bool reparented, QPoint outer, QSize outerSize,
                    int border) {
  Frame f;
  // A child of the root window: its place is in root coordinates, and it is
  // the top-left corner of its border.
  f.border = border;
  f.x = reparented ? outer.x() : client.x() - border;
  f.y = reparented ? outer.y() : client.y() - border;
  f.width = outerSize.width() + 2 * border;
  f.height = outerSize.height() + 2 * border;
  f.left = client.x() - f.x;
  f.top = client.y() - f.y;
  f.right = f.width - f.left - clientSize.width();
  f.bottom = f.height - f.top - clientSize.height();
  if (f.left < 0 || f.right < 0 || f.top < 0 || f.bottom < 0) {
    // An ancestor that does not hold the client: a frame the window manager
    // is still building. No frame, until it says otherwise.
    return {client.x(), client.y(), clientSize.width(), clientSize.height(), 0, 0, 0, 0, 0,
            false,      true};
  }
  return f;
}

Frame chooseFrame(const std::optional<Frame>& told, const Frame& tree, QSize outer) {
  if (!told) return tree;
  if (told->left + told->right >= outer.width() || told->top + told->bottom >= outer.height()) {
    return tree;
  }
  if (tree.building) return *told;
  const int b = tree.border;
  const bool treeShowsFrame = tree.left > b || tree.right > b || tree.top > b || tree.bottom > b;
  const bool fits = told->left <= tree.left && told->right <= tree.right && told->top <= tree.top &&
                    told->bottom <= tree.bottom;
  if (treeShowsFrame) return fits ? *told : tree;
  Frame unseen = *told;
  unseen.unseen = true;
  return unseen;
}

}  // namespace x11
