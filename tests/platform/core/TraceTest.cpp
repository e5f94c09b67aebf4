// The JSON-lines trace: one object a line, with time, frame, type and escaped fields.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Trace.h"
#include "platform/core/World.h"

using namespace platform;

TEST(Trace, LinesCarryClockTypeAndEscapedFields) {
  World w;
  std::vector<std::string> lines;
  w.trace().AddListener([&](const std::string& l) { lines.push_back(l); });
  w.Frame(0.5);
  w.trace().Emit("sound",
                 {{"clip", std::string("say \"hi\"\n")}, {"n", int64_t(3)}, {"ok", true}, {"x", std::nan("")}});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0],
            R"({"t":0.3333333333333333,"frame":1,"type":"sound","clip":"say \"hi\"\n","n":3,"ok":true,"x":null})")
      << "the frame time is capped at a third of a second";
}

TEST(Trace, SilentUntilOpenedOrListenedTo) {
  Trace t;
  EXPECT_FALSE(t.active());
  t.Emit("nothing");  // no file, no listener: nothing happens
  EXPECT_FALSE(t.Open("/nonexistent-dir/trace.jsonl"));
}
