// rope::Blueprint: a rope layout, the shape a rope actor takes when the layout is assigned.
// It holds the particles' positions in the rope's own space, how many of them are active (the
// first ActiveCount() are simulated), the particle radius and ordered particle groups; by
// convention the first group holds one end of the rope and the last group the other.
// A blueprint is immutable once built and always valid: the constructor and the JSON loaders
// check every field and throw BlueprintError naming the file and the field.
//
// JSON form:
//   { "radius": 0.05, "activeCount": 3,
//     "positions": [[0,0,0], [0.1,0,0], [0.2,0,0]],
//     "groups": [ {"name": "start", "particles": [0]}, {"name": "end", "particles": [2]} ] }
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

namespace rope {

class BlueprintError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct ParticleGroup {
  std::string name;
  std::vector<int> particles;  // indices into the blueprint's particles, all below ActiveCount()
};

// Far above any rope we author (under 40): the solver's cost grows with the count, and a
// layout of 100,000 particles would stall the level for minutes.
inline constexpr int kMaxParticles = 1024;

class Blueprint {
 public:
  Blueprint(std::vector<glm::vec3> positions, int activeCount, float radius,
            std::vector<ParticleGroup> groups);

  // A straight rope of `count` particles from `from` to `to`, groups "start" {0} and "end" {last}.
  static Blueprint Straight(const glm::vec3& from, const glm::vec3& to, int count, float radius);

  // `source` names the text in errors (a file path or resource path).
  static Blueprint Parse(std::string_view json, std::string_view source);
  static Blueprint Load(const std::filesystem::path& file);
  std::string ToJson() const;

  const std::vector<glm::vec3>& Positions() const { return positions_; }
  int ActiveCount() const { return activeCount_; }
  float Radius() const { return radius_; }
  const std::vector<ParticleGroup>& Groups() const { return groups_; }
  // Sum of the distances between consecutive active particles.
  float RestLength() const { return restLength_; }

 private:
  std::vector<glm::vec3> positions_;
  int activeCount_;
  float radius_;
  std::vector<ParticleGroup> groups_;
  float restLength_ = 0;
};

}  // namespace rope
