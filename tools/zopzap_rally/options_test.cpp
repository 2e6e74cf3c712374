/*
 * Checks parseOptions and recordingScale through argument lists written as literals. Two of the
 * tests run tables of accepted command lines, and the one between them covers where parsing stops
 * and which error is reported.
 */
#include "zopzap_rally/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace zopzap_rally {
namespace {

// Lets a test pass a braced list, which does not convert to a span by itself here. The vector may
// die on return, since the result owns its strings.
ParseResult parse(std::vector<std::string_view> args) {
  return parseOptions(args);
}

TEST(ParseOptions, ReadsEveryOptionInBothSpellings) {
  struct Case {
    std::vector<std::string_view> args;
    // Filled by position in the order of Options' fields; {} stands for an option not given, which
    // differs from a given 0u.
    Options want;
  };
  const Case cases[] = {
      {{}, {}},
      {{"--court", "1920x1080", "--ticks", "0"}, {1920, 1080, 0u, {}, {}, {}, {}}},
      {{"--court=800x600", "--seed=18446744073709551615"},
       {800, 600, {}, 18446744073709551615u, {}, {}, {}}},
      // 20 ticks a second, rounded to the nearest tick.
      {{"--seconds", "0.52"}, {1024, 768, 10u, {}, {}, {}, {}}},
      {{"--seconds=0.53"}, {1024, 768, 11u, {}, {}, {}, {}}},
      {{"--draws", "-", "--record", "a=b.gif", "--scale", "1"},
       {1024, 768, {}, {}, "-", "a=b.gif", 1.0}},
      {{"--record=x.gif", "--scale=0.25"}, {1024, 768, {}, {}, {}, "x.gif", 0.25}},
  };
  for (const Case& c : cases) {
    const ParseResult r = parse(c.args);
    // A failed ASSERT leaves the whole test, so later rows are not run; the EXPECT lines below let
    // the loop go on.
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.action, Action::Run);
    const Options& o = r.options;
    // Every field is compared in each row, so an option that also changes another one's field is
    // caught.
    EXPECT_EQ(o.width, c.want.width);
    EXPECT_EQ(o.height, c.want.height);
    EXPECT_EQ(o.ticks, c.want.ticks);
    EXPECT_EQ(o.seed, c.want.seed);
    EXPECT_EQ(o.drawsPath, c.want.drawsPath);
    EXPECT_EQ(o.recordPath, c.want.recordPath);
    EXPECT_EQ(o.scale, c.want.scale);
  }
}

TEST(ParseOptions, StopsAtHelpVersionOrTheFirstError) {
  // The unknown "--frobnicate" and, in the next line, the missing value of --ticks would be errors
  // if parsing went on.
  EXPECT_EQ(parse({"--ticks", "3", "--help", "--frobnicate"}).action, Action::Help);
  EXPECT_EQ(parse({"--version", "--ticks"}).action, Action::Version);
  EXPECT_EQ(parse({"-h"}).action, Action::Help);
  // Both --ticks and --court are bad here; the message must name the earlier one, and --help comes
  // too late to count.
  const ParseResult first = parse({"--ticks", "x", "--court", "0x0", "--help"});
  EXPECT_NE(first.error.find("--ticks 'x'"), std::string::npos) << first.error;
  // A value that looks like an option is still the value.
  const ParseResult swallowed = parse({"--record", "--help"});
  ASSERT_TRUE(swallowed.ok()) << swallowed.error;
  EXPECT_EQ(swallowed.options.recordPath, "--help");
  EXPECT_NE(parse({"--seed", "1", "--seed=2"}).error.find("given twice"), std::string::npos);
  // 2147483648 is one more than a 32-bit signed integer holds.
  EXPECT_NE(parse({"--court", "2147483648x10"}).error.find("--court"), std::string::npos);
}

// Unless --scale says, a recording is drawn at half size, and at a quarter
// for a court wider than 1280.
TEST(RecordingScale, HalfUpTo1280WideAQuarterBeyondUnlessGiven) {
  const struct {
    const char* court;
    // Null means that --scale is left out, so the default is tested.
    const char* scale;
    double want;
  } cases[] = {
      {"1024x768", nullptr, 0.5},   {"1280x1024", nullptr, 0.5}, {"1281x1024", nullptr, 0.25},
      {"1920x1080", nullptr, 0.25}, {"1920x1080", "1", 1.0},
  };
  for (const auto& c : cases) {
    std::vector<std::string_view> args{"--court", c.court, "--record", "r.gif"};
    // The null check must come first: a string_view cannot be made from a null pointer.
    if (c.scale != nullptr) args.insert(args.end(), {"--scale", c.scale});
    const ParseResult r = parse(args);
    ASSERT_TRUE(r.ok()) << r.error;
    // Exact comparison works because 0.25, 0.5 and 1 have exact binary values.
    EXPECT_EQ(recordingScale(r.options), c.want) << c.court;
  }
}

}  // namespace
}  // namespace zopzap_rally
