// The pictures embedded in the program (a Qt resource) and their loading:
// BMP through QtGui's built-in reader, ICO by decodeIcon (Qt's reader is a
// plugin, a library more to load at start), the dancer through gif::decodeGif.
// Callers: the desktop program, the recorder and the tests. Never draws on
// screen.
#pragma once

#include <QByteArray>
#include <QImage>
#include <cstdint>
#include <span>
#include <string>

#include "gif/decode.h"

namespace show {

enum class Asset {
  SpGreen,   // the left paddle's picture, BMP 10 x 60, 4 bits per pixel
  SpRed,     // the right paddle's picture, BMP 10 x 60, 4 bits per pixel
  Puck,      // the puck's picture, BMP 100 x 50, 24 bits per pixel
  MainIcon,  // the program icon, ICO 32 x 32, 4 bits per pixel
  Dancer,    // the puck window's animation, GIF89a 370 x 350, five frames
};

// The embedded file, byte for byte; empty if the resource is missing.
QByteArray assetBytes(Asset asset);

struct LoadedImage {
  QImage image;
  std::string error;  // empty on success
  bool ok() const { return error.empty(); }
};

// Decodes a BMP or ICO asset. An error names the asset and what failed.
LoadedImage loadImage(Asset asset);

// The first image of an icon file, uncompressed with 1, 4 or 8 bits a
// pixel (the program's own icon has 4), as ARGB32, its mask's pixels
// transparent; a null image, with `error` saying why, where it cannot.
QImage decodeIcon(const QByteArray& ico, std::string* error);

// Decodes the dancer. Fails on any damage the decoder reports, a warning
// about a dropped frame included: that is a corrupt build, not a user error.
gif::GifResult loadDancer();

// loadDancer's check on any bytes; the error names the embedded picture.
gif::GifResult decodeDancer(std::span<const std::uint8_t> bytes);
// The same of bytes held by Qt. No other Qt call: it may run on a thread
// of its own while QApplication starts.
gif::GifResult decodeDancer(const QByteArray& bytes);

}  // namespace show
