/*
 * Checks that ParseJson reports every fault tried here as a JsonError whose message names the path
 * to the field, and that its limits on depth and size hold exactly at the edge.
 */
#include "platform/base/Json.h"

#include <gtest/gtest.h>

#include <string>

using platform::JsonError;
using platform::JsonLimits;
using platform::ParseJson;

namespace {

// Wraps inner in depth pairs: Nested(2, "[", "]") gives "[[0]]".
std::string Nested(int depth, const char* open, const char* close, const char* inner = "0") {
  std::string text;
  for (int i = 0; i < depth; ++i)
    text += open;
  text += inner;
  for (int i = 0; i < depth; ++i)
    text += close;
  return text;
}

}  // namespace

TEST(Json, FaultsAreJsonErrorsNamingTheField) {
  struct Case {
    std::string text;
    // Both pieces must occur in the message; a case with only one thing to check repeats it.
    const char* words[2];
  };
  const Case cases[] = {
      {"[1e400]", {"field '[0]'", "number overflow"}},
      {R"({"a": {"b": [0, -1e999]}})", {"field 'a.b[1]'", "number overflow"}},
      {R"({"rows": [{"id": 1}, {"id": 1e400}]})", {"field 'rows[1].id'", "number overflow"}},
      {R"({"a": [1, 2,)", {"field 'a[2]'", "parse error"}},
      {"", {"parse error", "parse error"}},
      {Nested(50'000, "[", "]"), {"field '[0][0]", "nested deeper than 100 levels"}},
      {R"({"k":)" + Nested(3'000, R"({"k":)", "}") + "}", {"field 'k.k.k", "nested deeper"}},
  };
  for (const Case& c : cases) {
    try {
      ParseJson(c.text);
      // Reached only when nothing was thrown. The failure is recorded and the remaining cases
      // still run.
      ADD_FAILURE() << c.text.substr(0, 40) << ": parsed";
    } catch (const JsonError& e) {
      for (const char* words : c.words)
        EXPECT_NE(std::string(e.what()).find(words), std::string::npos)
            << c.text.substr(0, 40) << ": " << e.what();
    }
  }
}

TEST(Json, LimitsHoldAtTheirEdge) {
  // Depth 3 and 5 values. The array counts as a value itself: four numbers make 5, a fifth makes 6
  // and is refused.
  const JsonLimits limits{3, 5};
  EXPECT_EQ(ParseJson("[[[1]]]", limits), nlohmann::json::parse("[[[1]]]"));
  EXPECT_THROW(ParseJson("[[[[1]]]]", limits), JsonError);
  EXPECT_EQ(ParseJson("[1, 2, 3, 4]", limits).size(), 4u);
  EXPECT_THROW(ParseJson("[1, 2, 3, 4, 5]", limits), JsonError);
  EXPECT_EQ(ParseJson(R"({"a": [1e308, -2, "x"]})")["a"][0], 1e308);
}
