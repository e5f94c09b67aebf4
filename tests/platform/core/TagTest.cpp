// Interned tags agree with the text comparison: exact and case-sensitive, "Untagged" by default.
#include <gtest/gtest.h>

#include "platform/core/World.h"

using namespace platform;

namespace {

// Checks that comparing an object's tag by interned id agrees with comparing it by text, for every
// pairing of a few easily confused strings.
TEST(Tags, InternedIdsCompareAsTheTextsDo) {
  World w;
  GameObject& o = w.CreateObject("o");
  EXPECT_TRUE(o.CompareTag(InternTag("Untagged")));
  EXPECT_EQ(o.tagId(), TagId{});
  const char* kTexts[] = {"glass", "Glass", "glass ", "x5", "x50", "", "Untagged", "MainCamera"};
  for (const char* set : kTexts) {
    o.SetTag(set);
    for (const char* asked : kTexts)
      EXPECT_EQ(o.CompareTag(InternTag(asked)), o.CompareTag(std::string_view(asked)))
          << "tag '" << set << "' asked '" << asked << "'";
  }
  // Built at run time, so equal ids cannot come from two literals sharing one address.
  EXPECT_EQ(InternTag("wall"), InternTag(std::string("wa") + "ll"));
}

}  // namespace
