// The window backend's seam. The SDL window with the renderer lands here; until it does the
// game says so and the headless backend serves.
#include <stdexcept>

#include "app/Backend.h"
#include "platform/render/Surface.h"

namespace app {

namespace {
// Flipped when MakeWindowBackend makes a real window.
constexpr bool kWindowBackendBuilt = false;
}  // namespace

std::unique_ptr<Backend> MakeWindowBackend(const std::vector<std::filesystem::path>&,
                                           std::string& error) {
  error = "the window backend is not built yet: run with --headless";
  return nullptr;
}

bool ProbeWindow(std::string& error) {
  if (!kWindowBackendBuilt) {
    error = "the window backend is not built yet";
    return false;
  }
  try {
    render::SurfaceOptions options;
    options.visible = false;
    options.width = 64;
    options.height = 64;
    auto surface = render::Surface::Create(options);
    return surface != nullptr;
  } catch (const std::exception& e) {
    error = e.what();
    return false;
  }
}

}  // namespace app
