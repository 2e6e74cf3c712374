#include "zopzap_rally/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace zopzap_rally {
namespace {

ParseResult parse(std::vector<std::string_view> args) {
  return parseOptions(args);
}

TEST(ParseOptions, ReadsEveryOptionInBothSpellings) {
  struct Case {
    std::vector<std::string_view> args;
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
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.action, Action::Run);
    const Options& o = r.options;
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
  EXPECT_EQ(parse({"--ticks", "3", "--help", "--frobnicate"}).action, Action::Help);
  EXPECT_EQ(parse({"--version", "--ticks"}).action, Action::Version);
  const ParseResult first = parse({"--ticks", "x", "--court", "0x0", "--help"});
  EXPECT_NE(first.error.find("--ticks 'x'"), std::string::npos) << first.error;
  // A value that looks like an option is still the value.
  const ParseResult swallowed = parse({"--record", "--help"});
  ASSERT_TRUE(swallowed.ok()) << swallowed.error;
  EXPECT_EQ(swallowed.options.recordPath, "--help");
  EXPECT_NE(parse({"--seed", "1", "--seed=2"}).error.find("given twice"), std::string::npos);
  EXPECT_NE(parse({"--court", "2147483648x10"}).error.find("--court"), std::string::npos);
}

}  // namespace
}  // namespace zopzap_rally
