#include "desktop/trace.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace desktop {
namespace {

// The trace to a scratch file, with ZOPZAP_TRACE_STOP set to `stopWord`
// (unset where null), its stops counted rather than carried out.
class TraceFile {
 public:
  explicit TraceFile(const char* stopWord) {
    char name[] = "/tmp/zopzap-trace-XXXXXX";
    const int fd = mkstemp(name);
    EXPECT_GE(fd, 0);
    close(fd);
    path_ = name;
    setenv("ZOPZAP_TRACE", path_.c_str(), 1);
    if (stopWord != nullptr) {
      setenv("ZOPZAP_TRACE_STOP", stopWord, 1);
    } else {
      unsetenv("ZOPZAP_TRACE_STOP");
    }
    clock_.start();
  }
  ~TraceFile() {
    unsetenv("ZOPZAP_TRACE");
    unsetenv("ZOPZAP_TRACE_STOP");
    unlink(path_.c_str());
  }
  // Each line's words, the time (its last word) left out.
  std::vector<std::string> lines() const {
    std::ifstream in(path_);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line.substr(0, line.rfind(' ')));
    return out;
  }
  QElapsedTimer clock_;
  int stops = 0;

 private:
  std::string path_;
};

// The stop word is a whole first word: a line that only begins with it, or
// is shorter, does not stop; the first line it heads stops once, after the
// line is written.
TEST(Trace, StopsOnceAtTheFirstLineWhoseFirstWordIsTheStopWord) {
  const struct Case {
    const char* stopWord;
    std::vector<const char*> lines;
    int stopsAfter;  // the line after which it stopped, -1 for never
  } cases[] = {
      {"about", {"about-open", "about-closed", "abou", "about", "about"}, 3},
      {"about", {"about-open 1"}, -1},
      {"remanage", {"remanage bar", "remanage red"}, 0},
      {"bar", {"backend x11", "bar"}, 1},
      {nullptr, {"bar", "shown"}, -1},
  };
  for (const Case& c : cases) {
    TraceFile file(c.stopWord);
    int stoppedAfter = -1, written = 0;
    {
      Trace trace(file.clock_, [&] {
        ++file.stops;
        stoppedAfter = written - 1;
        // Out already when it stops: a reader sees the line.
        EXPECT_EQ(file.lines().size(), static_cast<std::size_t>(written));
      });
      for (const char* line : c.lines) {
        ++written;
        trace.line(line);
      }
    }
    const char* word = c.stopWord == nullptr ? "(none)" : c.stopWord;
    EXPECT_EQ(file.stops, c.stopsAfter < 0 ? 0 : 1) << word;
    EXPECT_EQ(stoppedAfter, c.stopsAfter) << word;
    EXPECT_EQ(file.lines().size(), c.lines.size()) << word;
  }
}

}  // namespace
}  // namespace desktop
