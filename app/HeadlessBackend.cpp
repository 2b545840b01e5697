/*
 * Runs the game without a window: the screen is a fixed size, a frame is simply the runtime's own
 * frame, and sound goes to a silent player. It adds no phases, so Attach and Detach are empty.
 */
#include "app/Backend.h"
#include "platform/audio/SilentPlayer.h"
#include "platform/engine/Runtime.h"
#include "platform/engine/Screen.h"
#include "platform/render/FrameRenderer.h"
#include "platform/uikit/Root.h"

namespace app {

namespace {

class HeadlessBackend final : public Backend {
 public:
  HeadlessBackend(int width, int height) : width_(width), height_(height) {}
  const char* Name() const override { return "headless"; }
  void ApplyScreen() override { engine::Screen::Set(width_, height_); }
  void Attach(engine::Runtime&) override {}
  void Detach(engine::Runtime&) override {}
  void Frame(engine::Runtime& runtime) override { runtime.Frame(); }
  bool FrameWithScreenshot(engine::Runtime& runtime, const std::filesystem::path& png,
                           const std::vector<std::filesystem::path>& assetRoots) override {
    // The frame runs first, so the picture shows the scene and UI as that frame left them. It is
    // drawn at the size ApplyScreen set, which must have been called before.
    runtime.Frame();
    const uikit::Root& root = uikit::Root::Main();
    return render::RenderToPng(runtime.scene(), &root, engine::Screen::width(),
                               engine::Screen::height(), png, assetRoots);
  }
  std::unique_ptr<audio::AudioPlayer> MakeAudio(
      const std::vector<std::filesystem::path>&) override {
    return std::make_unique<audio::SilentPlayer>();
  }

 private:
  int width_;
  int height_;
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend(int width, int height) {
  return std::make_unique<HeadlessBackend>(width, height);
}

}  // namespace app
