/*
 * Turns rally states into CSV text, gathers it in a buffer and writes it to a C stream. The header
 * and the rows walk the same kColumns table, so names and values keep the same order. Call
 * header() once before the first row(), and flush() at the end to learn whether the writes
 * succeeded.
 */
#include "zopzap_rally/csv_rows.h"

#include <algorithm>
#include <charconv>
#include <string_view>

namespace zopzap_rally {
namespace {

// A column's name and the function that reads its value; lambdas without captures convert to such
// a pointer, which lets the table be constexpr.
struct Column {
  std::string_view name;
  std::int32_t (*value)(const rally::Rally&);
};

// After "tick", in this order; booleans as 0 and 1, directions as their codes.
constexpr Column kColumns[] = {
    {"puck_left", [](const rally::Rally& r) { return r.Puck.Left; }},
    {"puck_top", [](const rally::Rally& r) { return r.Puck.Top; }},
    {"green_left", [](const rally::Rally& r) { return r.SpGreen.Left; }},
    {"green_top", [](const rally::Rally& r) { return r.SpGreen.Top; }},
    {"red_left", [](const rally::Rally& r) { return r.SpRed.Left; }},
    {"red_top", [](const rally::Rally& r) { return r.SpRed.Top; }},
    {"steps_per_tick", [](const rally::Rally& r) { return r.StepsPerTick; }},
    {"puck_goes_left", [](const rally::Rally& r) { return std::int32_t{r.PuckGoesLeft}; }},
    {"puck_vertical",
     [](const rally::Rally& r) { return static_cast<std::int32_t>(r.PuckVertical); }},
    {"green_vertical",
     [](const rally::Rally& r) { return static_cast<std::int32_t>(r.GreenVertical); }},
    {"green_goes_left", [](const rally::Rally& r) { return std::int32_t{r.GreenGoesLeft}; }},
    {"red_vertical",
     [](const rally::Rally& r) { return static_cast<std::int32_t>(r.RedVertical); }},
    {"red_goes_left", [](const rally::Rally& r) { return std::int32_t{r.RedGoesLeft}; }},
};

// A tick of at most 20 digits and every column with its sign and separator.
constexpr std::size_t kLongestRow = 20 + std::size(kColumns) * 12 + 1;
// put() offers to_chars this much room even for a short number, so the buffer has it to spare at
// its end.
constexpr std::size_t kDigitsRoom = 21;

}  // namespace

std::string csvHeader() {
  std::string header = "tick";
  for (const Column& c : kColumns) (header += ',') += c.name;
  return header;
}

// The larger of row and header counts, since both are written without a bounds check.
RowWriter::RowWriter(std::FILE* out)
    : out_(out),
      buffer_(kFlushAt + std::max(kLongestRow, csvHeader().size() + 1) + kDigitsRoom),
      end_(buffer_.data()) {}

void RowWriter::header() {
  const std::string h = csvHeader();
  end_ = std::copy(h.begin(), h.end(), end_);
  *end_++ = '\n';
}

template <typename T>
void RowWriter::put(T value) {
  end_ = std::to_chars(end_, end_ + kDigitsRoom, value).ptr;
}

void RowWriter::row(std::uint64_t tick, const rally::Rally& r) {
  put(tick);
  for (const Column& c : kColumns) {
    *end_++ = ',';
    put(c.value(r));
  }
  *end_++ = '\n';
  if (static_cast<std::size_t>(end_ - buffer_.data()) >= kFlushAt) flush();
}

bool RowWriter::flush() {
  const auto size = static_cast<std::size_t>(end_ - buffer_.data());
  // A failure stays in ok_ while the buffer is emptied anyway, so later rows still fit.
  if (size > 0 && std::fwrite(buffer_.data(), 1, size, out_) != size) ok_ = false;
  end_ = buffer_.data();
  if (std::fflush(out_) != 0) ok_ = false;
  return ok_;
}

}  // namespace zopzap_rally
