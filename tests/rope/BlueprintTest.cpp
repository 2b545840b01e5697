/*
 * Checks that rope layouts load from JSON intact and that unusable ones are refused with a
 * BlueprintError. A fixture file covers the good path, including a write and re-read. A table of
 * small JSON texts, each run as its own test, covers the refusals by searching the error text for
 * the source label and the field at fault. Generated layouts then probe the particle cap from both
 * sides.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/rope/Blueprint.h"

namespace rope {
namespace {

const std::string kFixture = std::string(RG_FIXTURES_DIR) + "/rope/two_groups.json";

TEST(RopeBlueprint, LoadsPositionsActiveCountRadiusAndOrderedGroups) {
  const Blueprint bp = Blueprint::Load(kFixture);
  EXPECT_EQ(bp.Positions().size(), 5u);
  EXPECT_EQ(bp.ActiveCount(), 4);
  EXPECT_FLOAT_EQ(bp.Radius(), 0.05f);
  // Fatal on a mismatch, since front(), back() and the [1] below need these groups to exist.
  ASSERT_EQ(bp.Groups().size(), 3u);
  EXPECT_EQ(bp.Groups().front().name, "start");
  // With 4 of the 5 particles active, the valid indices are 0 to 3, so the last group holds the
  // last active particle.
  EXPECT_EQ(bp.Groups().back().particles, std::vector<int>{3});
  // Only the active particles count towards the length.
  EXPECT_NEAR(bp.RestLength(), 0.3f, 1e-6f);
  // And it survives a round trip through its own JSON.
  const Blueprint again = Blueprint::Parse(bp.ToJson(), "again");
  // Compared exactly, not within a tolerance: the JSON must carry enough digits to give back the
  // same floats.
  EXPECT_EQ(again.Positions(), bp.Positions());
  EXPECT_EQ(again.Groups()[1].particles, bp.Groups()[1].particles);
}

struct BadCase {
  const char* name;
  const char* json;
  const char* field;  // what the error must name
};

class BadBlueprint : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadBlueprint, IsRefusedNamingTheSourceAndTheField) {
  const BadCase& c = GetParam();
  try {
    Blueprint::Parse(c.json, "Blueprints/Hongb/Rope1/7");
    // Reached only if Parse returned normally. An exception of another type is not caught here and
    // fails the test as well.
    FAIL() << "accepted";
  } catch (const BlueprintError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find("Blueprints/Hongb/Rope1/7"), std::string::npos) << what;
    EXPECT_NE(what.find(c.field), std::string::npos) << what;
  }
}

// MissingRadius has empty groups too, yet the error must still name radius. The oversized numbers
// stop at different limits: 1e400 overflows a double, 1e300 fits a double but not a float, and
// 1e20 fits a float but is refused as a coordinate. InactiveParticleInGroup points at index 1,
// which has a position but lies past activeCount 1. The names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadBlueprint,
    ::testing::Values(
        BadCase{"NotJson", "{", "(document)"}, BadCase{"NotAnObject", "[1]", "(document)"},
        BadCase{"MissingRadius", R"({"activeCount": 1, "positions": [[0,0,0]], "groups": []})",
                "radius"},
        BadCase{
            "ZeroRadius",
            R"({"radius": 0, "activeCount": 1, "positions": [[0,0,0]], "groups": [{"particles": [0]}]})",
            "radius"},
        BadCase{
            "ActiveBeyondPositions",
            R"({"radius": 0.1, "activeCount": 2, "positions": [[0,0,0]], "groups": [{"particles": [0]}]})",
            "activeCount"},
        BadCase{
            "ShortPoint",
            R"({"radius": 0.1, "activeCount": 1, "positions": [[0,0]], "groups": [{"particles": [0]}]})",
            "positions[0]"},
        BadCase{
            "TextCoordinate",
            R"({"radius": 0.1, "activeCount": 1, "positions": [[0,"a",0]], "groups": [{"particles": [0]}]})",
            "positions[0]"},
        BadCase{"NoGroups",
                R"({"radius": 0.1, "activeCount": 1, "positions": [[0,0,0]], "groups": []})",
                "groups"},
        BadCase{
            "InactiveParticleInGroup",
            R"({"radius": 0.1, "activeCount": 1, "positions": [[0,0,0],[1,0,0]], "groups": [{"particles": [1]}]})",
            "groups[0].particles"},
        BadCase{
            "CoordinatePastAFloat",
            R"({"radius": 0.1, "activeCount": 1, "positions": [[0,1e300,0]], "groups": [{"particles": [0]}]})",
            "positions[0]"},
        BadCase{
            "CoordinateTooFar",
            R"({"radius": 0.1, "activeCount": 1, "positions": [[0,1e20,0]], "groups": [{"particles": [0]}]})",
            "positions[0]"},
        BadCase{
            "RadiusPastAFloat",
            R"({"radius": 1e300, "activeCount": 1, "positions": [[0,0,0]], "groups": [{"particles": [0]}]})",
            "radius"},
        BadCase{
            "RadiusPastADouble",
            R"({"radius": 1e400, "activeCount": 1, "positions": [[0,0,0]], "groups": [{"particles": [0]}]})",
            "radius"},
        BadCase{
            "FractionalIndex",
            R"({"radius": 0.1, "activeCount": 1, "positions": [[0,0,0]], "groups": [{"particles": [0.5]}]})",
            "groups[0].particles"}),
    [](const ::testing::TestParamInfo<BadCase>& p) { return std::string(p.param.name); });

// A layout of `count` particles in a line, all active.
std::string Line(int count) {
  std::string positions;
  // For a count of 2 this gives [0.000000,0,0],[0.010000,0,0]. Even 100'000 particles stay below x
  // = 1000, far from the 1e20 refused above.
  for (int i = 0; i < count; ++i)
    positions += (i > 0 ? ",[" : "[") + std::to_string(i * 0.01) + ",0,0]";
  return R"({"radius": 0.005, "activeCount": )" + std::to_string(count) + R"(, "positions": [)" +
         positions + R"(], "groups": [{"particles": [0]}]})";
}

TEST(RopeBlueprint, ParticleCountIsCapped) {
  EXPECT_EQ(Blueprint::Parse(Line(kMaxParticles), "max").ActiveCount(), kMaxParticles);
  for (int count : {kMaxParticles + 1, 100'000}) {
    try {
      Blueprint::Parse(Line(count), "Blueprints/Hongb/Rope1/9");
      // Non-fatal, so the larger count is still tried after the first is wrongly accepted.
      ADD_FAILURE() << count << " particles accepted";
    } catch (const BlueprintError& e) {
      // The colon straight after positions tells a refusal of the whole list from one of a single
      // point, which reads positions[0].
      EXPECT_NE(std::string(e.what()).find("Blueprints/Hongb/Rope1/9: positions: "),
                std::string::npos)
          << e.what();
    }
  }
  // Layouts built in code, without JSON, are held to the same cap.
  EXPECT_THROW(Blueprint::Straight({0, 0, 0}, {1, 0, 0}, kMaxParticles + 1, 0.01f), BlueprintError);
}

TEST(RopeBlueprint, MissingFileIsAClearError) {
  EXPECT_THROW(Blueprint::Load(std::string(RG_FIXTURES_DIR) + "/rope/none.json"), BlueprintError);
}

}  // namespace
}  // namespace rope
