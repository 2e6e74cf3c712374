// The diagnostic trace: one line per tick and per animation frame, and a line
// for each event of the show's life, to the file that ZOPZAP_TRACE names;
// off when it is unset. One caller at a time (the program's lock guards it).
#pragma once

#include <QElapsedTimer>
#include <cstddef>
#include <cstdio>
#include <string_view>

#include "rally/rally.h"

namespace desktop {

class Trace {
 public:
  // Times are `clock`'s elapsed milliseconds. A file that cannot be opened
  // is reported on stderr, and the trace stays off.
  explicit Trace(const QElapsedTimer& clock);
  ~Trace();
  Trace(const Trace&) = delete;
  Trace& operator=(const Trace&) = delete;

  // "tick MS puck L T green L T red L T requests N"
  void tick(const rally::Rally& rally, int requests);
  // "frame MS INDEX"
  void frame(std::size_t index);
  // "WORDS MS"
  void line(std::string_view text);

 private:
  const QElapsedTimer& clock_;
  std::FILE* file_ = nullptr;
};

}  // namespace desktop
