// engine::Camera: a perspective camera with a vertical field of view and the screen's aspect.
// It looks along its object's local -Z with +Y up. Screen points are pixels from the
// bottom-left corner (see Screen); the z of a screen point is the depth in world units along
// the camera's view direction, so WorldToScreenPoint and ScreenToWorldPoint invert each other.
#pragma once

#include <glm/glm.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Physics.h"

namespace engine {

class Camera : public Component {
 public:
  float fieldOfView() const { return fieldOfView_; }
  void fieldOfView(float degrees) { fieldOfView_ = degrees; }
  float nearClipPlane() const { return near_; }
  void nearClipPlane(float value) { near_ = value; }
  float farClipPlane() const { return far_; }
  void farClipPlane(float value) { far_ = value; }
  float aspect() const;
  glm::vec4 backgroundColor() const { return background_; }
  void backgroundColor(glm::vec4 value) { background_ = value; }

  glm::mat4 projectionMatrix() const;
  glm::mat4 worldToCameraMatrix() const;  // the view matrix; scale of the object is ignored

  // From the near plane through the screen point (its z is ignored).
  Ray ScreenPointToRay(glm::vec3 screen) const;
  glm::vec3 WorldToScreenPoint(glm::vec3 world) const;
  glm::vec3 ScreenToWorldPoint(glm::vec3 screen) const;

  // The enabled camera of an active object tagged "MainCamera" in the current scene, else the
  // first enabled camera; null when there is none.
  static Camera* main();

  void Load(Fields& fields) override;

 private:
  float fieldOfView_ = 60.0f;
  float near_ = 0.3f;
  float far_ = 1000.0f;
  glm::vec4 background_{0.19f, 0.30f, 0.47f, 1.0f};
};

}  // namespace engine
