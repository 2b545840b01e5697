/*
 * Converts between world space and screen pixels for a perspective view, picks the camera in use
 * and reads authored camera fields. Going to the screen uses the view and projection matrices,
 * while coming back works straight from the field of view, so a change to one path must be matched
 * in the other. Screen size is read afresh on each call, so results follow a resize.
 */
#include "platform/engine/Camera.h"

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"
#include "platform/engine/SceneLoader.h"
#include "platform/engine/Screen.h"

namespace engine {

float Camera::aspect() const {
  return static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
}

glm::mat4 Camera::projectionMatrix() const {
  return glm::perspective(glm::radians(fieldOfView_), aspect(), near_, far_);
}

glm::mat4 Camera::worldToCameraMatrix() const {
  // Inverting the camera's own placement turns world coordinates into camera ones.
  const glm::mat4 pose = glm::translate(glm::mat4(1.0f), transform().position()) *
                         glm::mat4_cast(transform().rotation());
  return glm::inverse(pose);
}

Ray Camera::ScreenPointToRay(glm::vec3 screen) const {
  const glm::vec3 nearPoint = ScreenToWorldPoint({screen.x, screen.y, near_});
  const glm::vec3 farPoint = ScreenToWorldPoint({screen.x, screen.y, far_});
  return {nearPoint, glm::normalize(farPoint - nearPoint)};
}

glm::vec3 Camera::WorldToScreenPoint(glm::vec3 world) const {
  const glm::vec3 view = glm::vec3(worldToCameraMatrix() * glm::vec4(world, 1.0f));
  const glm::vec4 clip = projectionMatrix() * glm::vec4(view, 1.0f);
  // A point level with the camera has w = 0, and the tiny divisor avoids dividing by it. Behind
  // the camera w is negative, so x and y come out mirrored and the returned z is below zero.
  const float w = clip.w != 0.0f ? clip.w : 1e-12f;
  const float nx = clip.x / w, ny = clip.y / w;
  return {(nx + 1.0f) * 0.5f * static_cast<float>(Screen::width()),
          (ny + 1.0f) * 0.5f * static_cast<float>(Screen::height()), -view.z};
}

glm::vec3 Camera::ScreenToWorldPoint(glm::vec3 screen) const {
  const float nx = screen.x / static_cast<float>(Screen::width()) * 2.0f - 1.0f;
  const float ny = screen.y / static_cast<float>(Screen::height()) * 2.0f - 1.0f;
  // At 60 degrees and depth 10 this is tan(30) * 10, about 5.77 units from the view axis to the
  // top edge.
  const float halfHeight = std::tan(glm::radians(fieldOfView_) * 0.5f) * screen.z;
  const glm::vec3 view(nx * halfHeight * aspect(), ny * halfHeight, -screen.z);
  return transform().position() + transform().rotation() * view;
}

Camera* Camera::main() {
  Scene* scene = Scene::Current();
  if (!scene) return nullptr;
  Camera* first = nullptr;
  for (Camera* c : scene->cameras()) {
    if (!c->isActiveAndEnabled() || c->IsDestroyed() || c->gameObject().IsDestroyed()) continue;
    // A tagged camera wins wherever it stands in the list; the first usable one is only
    // remembered.
    if (c->gameObject().CompareTag("MainCamera")) return c;
    if (!first) first = c;
  }
  return first;
}

void Camera::Load(Fields& fields) {
  fields.Get("fieldOfView", fieldOfView_);
  fields.Get("nearClipPlane", near_);
  fields.Get("farClipPlane", far_);
  fields.Get("backgroundColor", background_);
  // Testing the negated range also rejects NaN.
  if (!(fieldOfView_ > 0.0f && fieldOfView_ < 180.0f))
    fields.Fail("fieldOfView", "must lie between 0 and 180 degrees");
  if (!(near_ > 0.0f && far_ > near_))
    fields.Fail("farClipPlane", "clip planes must satisfy 0 < near < far");
}

}  // namespace engine
