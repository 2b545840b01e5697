// render::SceneFrame: everything the 3D pass draws in one frame, as plain data: the camera,
// one directional light with ambient, lit meshes (colour and emission per draw), ropes as
// tubes through their particle positions, short particle bursts and effect particles.
// Whoever walks the scene fills it each frame; the renderer only reads it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "platform/render/Color.h"
#include "platform/render/TubeMesh.h"

namespace render {

using MeshId = std::uint32_t;  // a mesh uploaded to the renderer; 0 is none

struct CameraView {
  glm::mat4 view{1.0f};
  glm::mat4 projection{1.0f};
  glm::vec3 position{0.0f};

  // A camera at `position` turned by `rotation` that looks along its local -z with +y up (a
  // right-handed world, as the engine's), with a vertical field of view.
  static CameraView Perspective(glm::vec3 position, glm::quat rotation, float fovYDegrees,
                                float aspect, float nearPlane = 0.1f, float farPlane = 200.0f);
};

struct DirectionalLight {
  glm::vec3 direction = glm::vec3{0.3f, -1.0f, 0.4f};  // the way the light travels
  Color color = Color::Hex(0xFFFFFF);
  // Ambient plus the light on an upward face comes to just under 1, so light materials keep
  // their colour instead of burning out to white.
  float intensity = 0.7f;
  Color ambient = Color::Hex(0x595C63);
};

enum class Pattern : std::uint8_t { None, Stripes, Strands, Planks };

struct MeshDraw {
  MeshId mesh = 0;
  glm::mat4 model{1.0f};
  Color color;
  Color emission = Color::Hex(0x000000);
  float specular = 0.2f;
  // Stripes: bands across the surface in world space; Strands: a twisted rope's strands (a
  // tube mesh with surface coordinates); Planks: a wooden floor in world x and z
  Pattern pattern = Pattern::None;
  // A floor: it shows the soft shadows of every other mesh over it, darker the closer the
  // mesh is (ropes lying on it, the foot of a pin), fading out with height.
  bool receivesShadows = false;
};

struct TubeDraw {
  std::uint32_t firstPoint = 0;  // into SceneFrame::tubePoints
  std::uint32_t pointCount = 0;
  float radius = 0.05f;
  Color color;
  TubeOptions options;
  Pattern pattern = Pattern::None;
};

// A burst of `count` round particles thrown from `origin`, drawn `age` seconds after it
// started; it is over at `lifetime`. Directions and speeds come from `seed`, so the same
// burst looks the same every frame without keeping particle state.
struct BurstDraw {
  glm::vec3 origin{0.0f};
  Color color;
  float age = 0.0f;
  float lifetime = 0.6f;
  int count = 24;
  float speed = 2.0f;
  float size = 0.08f;
  float gravity = -4.0f;
  std::uint32_t seed = 1;
};

// One particle of an effect, in the world: drawn facing the camera after everything else.
// `size` is half its width; a spark stretches along `velocity`, confetti turns by `rotation`.
enum class SpriteKind : std::uint8_t { Round, Spark, Confetti };
struct ParticleDraw {
  glm::vec3 position{0.0f};
  glm::vec3 velocity{0.0f};
  float size = 0.05f;
  float rotation = 0.0f;  // degrees
  Color color;
  SpriteKind sprite = SpriteKind::Round;
  bool additive = false;
};

struct SceneFrame {
  CameraView camera;
  DirectionalLight light;
  Color clearColor = Color::Hex(0x20232A);
  std::vector<MeshDraw> meshes;
  std::vector<TubeDraw> tubes;
  std::vector<glm::vec3> tubePoints;
  std::vector<BurstDraw> bursts;
  std::vector<ParticleDraw> particles;

  void Clear() {
    meshes.clear();
    tubes.clear();
    tubePoints.clear();
    bursts.clear();
    particles.clear();
  }
  void AddTube(std::span<const glm::vec3> points, float radius, Color color,
               const TubeOptions& options = {}) {
    tubes.push_back({static_cast<std::uint32_t>(tubePoints.size()),
                     static_cast<std::uint32_t>(points.size()), radius, color, options,
                     Pattern::None});
    tubePoints.insert(tubePoints.end(), points.begin(), points.end());
  }
};

}  // namespace render
