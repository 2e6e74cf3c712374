// The pictures make-assets draws, one function a picture; make_assets.cpp
// writes them. Every function is deterministic: the same build draws the
// same pixels. Failures (a drawing that breaks its own rules) throw
// std::runtime_error, which main() reports.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <vector>

#include "make_assets/writers.h"

namespace assets {

// Indices of the standard 16-colour palette (kVgaPalette) that we draw with.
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

// A paddle's picture: 10 x 60, a framed bar in three blocks with yellow
// arrows; the middle arrow points right when `middlePointsRight`.
IndexedPicture paddlePicture(Vga dark, Vga bright, bool middlePointsRight);

// The program icon: a little court with three bars, 32 x 32.
IndexedPicture programIcon();

// An indexed picture in its palette's colours.
QImage toImage(const IndexedPicture& picture);

// The puck's picture: a glossy push-button labelled EXIT, 100 x 50.
QImage puckButton();

// The dancing figure as a GIF89a file: 370 x 350, five frames. `shownFrames`
// receives what each frame shows, in the palette's colours.
QByteArray dancerGif(std::vector<QImage>& shownFrames);

// The frames side by side, each captioned with its number and time.
QImage contactSheet(const std::vector<QImage>& frames);

}  // namespace assets
