// zopzap-rally's output: one CSV row per tick, the columns named once in a
// single table (csv_rows.cpp) that makes both the header and the rows.
// Rows are collected in a large buffer: a day of rally is about 100 MB of
// text, and a write per row would cost more than the rally itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "rally/rally.h"

namespace zopzap_rally {

// "tick,puck_left,...": the header line, without its newline.
std::string csvHeader();

class RowWriter {
 public:
  // REQUIRES: `out` outlives the writer.
  explicit RowWriter(std::FILE* out);
  ~RowWriter() { flush(); }

  void header();
  void row(std::uint64_t tick, const rally::Rally& rally);

  // Writes out what is buffered; false once any write has failed (errno
  // then says why).
  bool flush();

 private:
  static constexpr std::size_t kFlushAt = 1 << 16;

  template <typename T>
  void put(T value);

  std::FILE* out_;
  std::vector<char> buffer_;
  char* end_;
  bool ok_ = true;
};

}  // namespace zopzap_rally
