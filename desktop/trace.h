// The diagnostic trace: one line per tick and per animation frame, and a line
// for each event of the show's life, to the file that ZOPZAP_TRACE names;
// off when it is unset. One caller at a time (the program's lock guards it).
// With ZOPZAP_TRACE_STOP=WORD besides, the program stops itself (SIGSTOP, the
// whole process) once it has written the first event line (not a tick's or a
// frame's) whose first word is WORD, as at a debugger's breakpoint: a test
// looks at what is shown at that moment however busy the machine, and
// continues it (SIGCONT). With a trace, SIGUSR1 asks for the same stop at
// the end of the next tick's line, written once its moves are sent: a test
// then finds the windows where that line says, with no stop falling between
// a tick's requests and its line.
#pragma once

#include <QElapsedTimer>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

#include "rally/rally.h"

namespace desktop {

class Trace {
 public:
  // Times are `clock`'s elapsed milliseconds. A file that cannot be opened
  // is reported on stderr, and the trace stays off. `stop` is how the
  // process stops itself; empty: SIGSTOP (tests count the stops instead).
  explicit Trace(const QElapsedTimer& clock, std::function<void()> stop = {});
  // The same to `path` (off where null or empty), stopping at `stopWord`
  // (never where null), whatever the environment says.
  Trace(const QElapsedTimer& clock, const char* path, const char* stopWord,
        std::function<void()> stop);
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
  // Stops the process where `text`'s first word is the stop word (once).
  void stopAt(std::string_view text);

  const QElapsedTimer& clock_;
  std::function<void()> stop_;
  std::FILE* file_ = nullptr;
  std::string stopWord_;  // empty: never, or stopped already
};

}  // namespace desktop
