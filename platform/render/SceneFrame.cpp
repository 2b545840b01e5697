/*
 * Builds a camera's view and projection matrices from its pose and lens values.
 */
#include "platform/render/SceneFrame.h"

#include <glm/gtc/matrix_transform.hpp>

namespace render {

CameraView CameraView::Perspective(glm::vec3 position, glm::quat rotation, float fovYDegrees,
                                   float aspect, float nearPlane, float farPlane) {
  CameraView camera;
  camera.position = position;
  // Rotation acts first, then translation, so the camera turns in place, not about the origin.
  const glm::mat4 world = glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation);
  camera.view = glm::inverse(world);
  camera.projection = glm::perspective(glm::radians(fovYDegrees), aspect, nearPlane, farPlane);
  return camera;
}

}  // namespace render
