// Builds small GIFs byte by byte for the tests, one call per block, so that a
// test states each field it cares about. The image data is real LZW: only
// literal codes, with a clear code every two pixels so the code width never
// grows.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace gif::testing {

struct Rgb {
  std::uint8_t r, g, b;
};

class GifBuilder {
 public:
  // Header "GIF89a" and logical screen; a global table when `palette` is
  // not empty (its size must be a power of two, 2 to 256).
  GifBuilder(int width, int height, const std::vector<Rgb>& palette, int background = 0) {
    append("GIF89a");
    u16(width);
    u16(height);
    const int bits = palette.empty() ? 1 : bitsFor(palette.size());
    byte((palette.empty() ? 0 : 0x80) | (6 << 4) | (bits - 1));  // colour resolution 7 bits
    byte(background);
    byte(0);  // aspect
    colours(palette);
  }

  // NETSCAPE2.0 application extension with a loop count.
  GifBuilder& loop(int count) {
    byte(0x21), byte(0xff), byte(11);
    append("NETSCAPE2.0");
    byte(3), byte(1), u16(count), byte(0);
    return *this;
  }

  // A graphic control extension. transparent < 0: no transparency.
  GifBuilder& control(int disposal, int delay, int transparent = -1) {
    byte(0x21), byte(0xf9), byte(4);
    byte((disposal << 2) | (transparent >= 0 ? 1 : 0));
    u16(delay);
    byte(transparent >= 0 ? transparent : 0);
    byte(0);
    return *this;
  }

  GifBuilder& comment(const std::string& text) {
    byte(0x21), byte(0xfe), byte(static_cast<int>(text.size()));
    append(text);
    byte(0);
    return *this;
  }

  // An image descriptor and its data; `pixels` row by row in display order.
  GifBuilder& image(int left, int top, int width, int height, const std::vector<int>& pixels,
                    const std::vector<Rgb>& localPalette = {}, bool interlaced = false,
                    int minCodeSize = 2) {
    byte(0x2c);
    u16(left), u16(top), u16(width), u16(height);
    byte((localPalette.empty() ? 0 : 0x80 | (bitsFor(localPalette.size()) - 1)) |
         (interlaced ? 0x40 : 0));
    colours(localPalette);
    std::vector<int> order;
    if (interlaced) {
      for (const auto& [start, step] : {std::pair{0, 8}, {4, 8}, {2, 4}, {1, 2}}) {
        for (int y = start; y < height; y += step) {
          for (int x = 0; x < width; ++x) order.push_back(pixels[y * width + x]);
        }
      }
    } else {
      order = pixels;
    }
    lzw(order, minCodeSize);
    return *this;
  }

  // An image of one colour, `index`, with its data compressed as runs, as
  // far as LZW allows (a run of n pixels takes about sqrt(2n) codes): a
  // small file that decodes to many pixels.
  GifBuilder& runImage(int left, int top, int width, int height, int index) {
    byte(0x2c);
    u16(left), u16(top), u16(width), u16(height);
    byte(0);
    constexpr int kMinCodeSize = 2, kClear = 1 << kMinCodeSize, kEnd = kClear + 1;
    Codes codes;
    int codeWidth = kMinCodeSize + 1;
    auto code = [&](int c) { codes.put(c, codeWidth); };
    // runCode[n]: the code of a run of n pixels; runs grow by one a code.
    std::vector<int> runCode{-1, index};
    int next = kEnd + 1;
    code(kClear);
    for (long long left = static_cast<long long>(width) * height; left > 0;) {
      const auto n = static_cast<std::size_t>(
          std::min<long long>(left, static_cast<long long>(runCode.size()) - 1));
      code(runCode[n]);
      left -= static_cast<long long>(n);
      // As giflib reads it: the code width grows once the next free code
      // no longer fits, and the table stops at 4096 entries.
      if (next >= (1 << codeWidth) && codeWidth < 12) ++codeWidth;
      if (next < 4096 && n + 1 == runCode.size()) runCode.push_back(next++);
    }
    code(kEnd);
    byte(kMinCodeSize);
    subBlocks(codes.finish());
    return *this;
  }

  // An image whose data are the codes given, each {code, width in bits},
  // as they stand: for the decoder's reading of the code stream itself.
  GifBuilder& codedImage(int width, int height, const std::vector<std::pair<int, int>>& codes,
                         int minCodeSize = 2) {
    byte(0x2c);
    u16(0), u16(0), u16(width), u16(height);
    byte(0);
    Codes packed;
    for (const auto& [code, bits] : codes) packed.put(code, bits);
    byte(minCodeSize);
    subBlocks(packed.finish());
    return *this;
  }

  GifBuilder& trailer() {
    byte(0x3b);
    return *this;
  }

  std::vector<std::uint8_t> bytes() const { return bytes_; }

 private:
  // LZW codes packed least significant bit first, as GIF stores them.
  class Codes {
   public:
    void put(int code, int width) {
      acc_ |= static_cast<std::uint32_t>(code) << bits_;
      bits_ += width;
      while (bits_ >= 8) {
        data_.push_back(static_cast<std::uint8_t>(acc_ & 0xff));
        acc_ >>= 8;
        bits_ -= 8;
      }
    }
    std::vector<std::uint8_t> finish() {
      if (bits_ > 0) data_.push_back(static_cast<std::uint8_t>(acc_ & 0xff));
      bits_ = 0;
      return data_;
    }

   private:
    std::vector<std::uint8_t> data_;
    std::uint32_t acc_ = 0;
    int bits_ = 0;
  };

  static int bitsFor(std::size_t n) {
    int bits = 1;
    while ((std::size_t{1} << bits) < n) ++bits;
    return bits;
  }
  void byte(int v) { bytes_.push_back(static_cast<std::uint8_t>(v)); }
  void u16(int v) { byte(v & 0xff), byte((v >> 8) & 0xff); }
  // Byte by byte: gcc 12 at -O3 warns falsely about a vector insert here.
  void append(const std::string& s) {
    for (const char c : s) byte(static_cast<unsigned char>(c));
  }
  void colours(const std::vector<Rgb>& palette) {
    for (const Rgb& c : palette) byte(c.r), byte(c.g), byte(c.b);
  }

  void lzw(const std::vector<int>& pixels, int minCodeSize) {
    const int clear = 1 << minCodeSize, end = clear + 1, width = minCodeSize + 1;
    Codes codes;
    auto code = [&](int c) { codes.put(c, width); };
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      if (i % 2 == 0) code(clear);
      code(pixels[i]);
    }
    code(end);
    byte(minCodeSize);
    subBlocks(codes.finish());
  }

  void subBlocks(const std::vector<std::uint8_t>& data) {
    for (std::size_t i = 0; i < data.size(); i += 255) {
      const std::size_t n = std::min<std::size_t>(255, data.size() - i);
      byte(static_cast<int>(n));
      for (std::size_t k = i; k < i + n; ++k) byte(data[k]);
    }
    byte(0);
  }

  std::vector<std::uint8_t> bytes_;
};

}  // namespace gif::testing
