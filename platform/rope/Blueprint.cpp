/*
 * Builds rope layouts from a point list, a straight line or JSON text, and writes them as JSON.
 * Every route ends in the constructor, where Validate throws BlueprintError before an invalid
 * layout can be used. Load reads a file and hands its text to Parse, which checks JSON types and
 * number ranges before the shared rules are applied.
 */
#include "platform/rope/Blueprint.h"

#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>

#include <glm/geometric.hpp>
#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/rope/Pose.h"

namespace rope {

namespace {

// Joins the three parts into one message, such as "rope.json: radius: must be positive". Being
// noreturn, it lets the lambdas in Parse end on a failing branch without returning a value.
[[noreturn]] void Fail(std::string_view source, std::string_view field, std::string_view what) {
  throw BlueprintError(std::string(source) + ": " + std::string(field) + ": " + std::string(what));
}

// Shared by the constructor and the loader so both report the same way.
void Validate(const std::vector<glm::vec3>& positions, int activeCount, float radius,
              const std::vector<ParticleGroup>& groups, std::string_view source) {
  if (positions.empty()) Fail(source, "positions", "no particles");
  if (positions.size() > static_cast<std::size_t>(kMaxParticles))
    Fail(source, "positions",
         std::to_string(positions.size()) + " particles, more than " +
             std::to_string(kMaxParticles));
  for (std::size_t i = 0; i < positions.size(); ++i)
    if (!IsUsablePoint(positions[i]))
      Fail(source, "positions[" + std::to_string(i) + "]", "not a finite point within 1e18");
  if (activeCount < 1 || static_cast<std::size_t>(activeCount) > positions.size())
    Fail(source, "activeCount", "must be between 1 and the number of positions");
  // The negated comparison also refuses NaN, for which radius > 0 is false; isfinite then refuses
  // infinity.
  if (!(radius > 0.0f) || !std::isfinite(radius)) Fail(source, "radius", "must be positive");
  if (groups.empty()) Fail(source, "groups", "a rope needs at least one group");
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const std::string field = "groups[" + std::to_string(g) + "].particles";
    if (groups[g].particles.empty()) Fail(source, field, "empty group");
    if (groups[g].particles.size() > positions.size())
      Fail(source, field, "more entries than particles");
    // Only active particles get solver indices, so a group may not name the others: with 5
    // positions and activeCount 3, index 3 is refused although a position exists for it.
    for (int p : groups[g].particles)
      if (p < 0 || p >= activeCount) Fail(source, field, "index outside the active particles");
  }
}

}  // namespace

Blueprint::Blueprint(std::vector<glm::vec3> positions, int activeCount, float radius,
                     std::vector<ParticleGroup> groups)
    : positions_(std::move(positions)),
      activeCount_(activeCount),
      radius_(radius),
      groups_(std::move(groups)) {
  // Checks the members, because the parameters were already moved from. It must run before the
  // loop below, which indexes positions_ up to activeCount_.
  Validate(positions_, activeCount_, radius_, groups_, "blueprint");
  // Three active particles 0.1 apart give 0.2. A single active particle gives 0, and
  // Actor::RestLength then ignores requests to change the length.
  for (int i = 0; i + 1 < activeCount_; ++i)
    restLength_ += glm::distance(positions_[i], positions_[i + 1]);
}

Blueprint Blueprint::Straight(const glm::vec3& from, const glm::vec3& to, int count, float radius) {
  // Checked before the cast to size_t, where a negative count would turn into a huge size.
  if (count < 1) throw BlueprintError("blueprint: count: must be at least 1");
  std::vector<glm::vec3> positions(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // Both ends are included: a count of 5 gives t = 0, 0.25, 0.5, 0.75, 1. A count of 1 would
    // divide by zero, so its one particle sits at from.
    const float t = count > 1 ? static_cast<float>(i) / static_cast<float>(count - 1) : 0.0f;
    positions[i] = from + (to - from) * t;
  }
  std::vector<ParticleGroup> groups{{"start", {0}}, {"end", {count - 1}}};
  return Blueprint(std::move(positions), count, radius, std::move(groups));
}

Blueprint Blueprint::Parse(std::string_view text, std::string_view source) {
  nlohmann::json doc;
  try {
    doc = platform::ParseJson(text);
  } catch (const platform::JsonError& e) {
    Fail(source, "(document)", e.what());
  }
  if (!doc.is_object()) Fail(source, "(document)", "expected an object");

  auto number = [&](const nlohmann::json& v, const std::string& field) -> float {
    if (!v.is_number()) Fail(source, field, "expected a number");
    const double d = v.get<double>();
    // Compared as a double before narrowing, since 1e39 fits a double but not a float. The negated
    // form refuses NaN as well.
    if (!(std::abs(d) <= std::numeric_limits<float>::max()))
      Fail(source, field, "not a finite float");
    return static_cast<float>(d);
  };
  auto integer = [&](const nlohmann::json& v, const std::string& field) -> int {
    if (!v.is_number_integer()) Fail(source, field, "expected an integer");
    const auto i = v.get<std::int64_t>();
    // The range is tested at 64 bits, so the cast to int below cannot change the value.
    if (i < -(1 << 30) || i > (1 << 30)) Fail(source, field, "out of range");
    return static_cast<int>(i);
  };
  auto member = [&](const char* name) -> const nlohmann::json& {
    auto it = doc.find(name);
    if (it == doc.end()) Fail(source, name, "missing");
    return *it;
  };

  const float radius = number(member("radius"), "radius");
  const int activeCount = integer(member("activeCount"), "activeCount");

  const auto& pos = member("positions");
  if (!pos.is_array()) Fail(source, "positions", "expected an array");
  // Tested here as well as in Validate, so an oversized array is refused before memory is reserved
  // and its points are read.
  if (pos.size() > static_cast<std::size_t>(kMaxParticles))
    Fail(source, "positions",
         std::to_string(pos.size()) + " particles, more than " + std::to_string(kMaxParticles));
  std::vector<glm::vec3> positions;
  positions.reserve(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i) {
    const std::string field = "positions[" + std::to_string(i) + "]";
    const auto& p = pos[i];
    if (!p.is_array() || p.size() != 3) Fail(source, field, "expected [x, y, z]");
    positions.emplace_back(number(p[0], field), number(p[1], field), number(p[2], field));
  }

  const auto& grp = member("groups");
  if (!grp.is_array()) Fail(source, "groups", "expected an array");
  if (grp.size() > pos.size()) Fail(source, "groups", "more groups than particles");
  std::vector<ParticleGroup> groups;
  for (std::size_t g = 0; g < grp.size(); ++g) {
    const std::string field = "groups[" + std::to_string(g) + "]";
    const auto& j = grp[g];
    if (!j.is_object()) Fail(source, field, "expected an object");
    ParticleGroup group;
    // The name is optional and stays empty when missing; the particles array is required.
    if (auto n = j.find("name"); n != j.end()) {
      if (!n->is_string()) Fail(source, field + ".name", "expected a text");
      group.name = n->get<std::string>();
    }
    auto parts = j.find("particles");
    if (parts == j.end() || !parts->is_array())
      Fail(source, field + ".particles", "expected an array");
    for (const auto& p : *parts)
      group.particles.push_back(integer(p, field + ".particles"));
    groups.push_back(std::move(group));
  }

  // Runs before the vectors are moved and with the caller's source, so an error names the file.
  // The constructor's own check would report it as "blueprint".
  Validate(positions, activeCount, radius, groups, source);
  return Blueprint(std::move(positions), activeCount, radius, std::move(groups));
}

Blueprint Blueprint::Load(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) Fail(file.string(), "(file)", "cannot be read");
  std::ostringstream text;
  text << in.rdbuf();
  return Parse(text.str(), file.string());
}

// Writes the fields Parse reads, inactive positions included. The rest length is left out because
// the constructor computes it from the positions.
std::string Blueprint::ToJson() const {
  nlohmann::json doc;
  doc["radius"] = radius_;
  doc["activeCount"] = activeCount_;
  auto& pos = doc["positions"] = nlohmann::json::array();
  for (const auto& p : positions_)
    pos.push_back({p.x, p.y, p.z});
  auto& grp = doc["groups"] = nlohmann::json::array();
  for (const auto& g : groups_)
    grp.push_back({{"name", g.name}, {"particles", g.particles}});
  return doc.dump(1);
}

}  // namespace rope
