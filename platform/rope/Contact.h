// rope::Contact: one entry of the solver's per-step particle-collision report. Each pair of
// capsules (segments of two ropes) that came within the report margin during the step appears
// twice, once with each rope's particle first, so every rope finds its own contacts by looking
// at particleA alone.
#pragma once

#include <glm/vec3.hpp>

namespace rope {

struct Contact {
  int particleA = -1;   // solver index of the first particle of this rope's segment
  int particleB = -1;   // solver index of the first particle of the other rope's segment
  float distance = 0;   // signed surface distance, minimum over the step's substeps
  glm::vec3 normal{0};  // from the other segment towards this one, at that minimum
};

}  // namespace rope
