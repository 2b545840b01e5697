// render_window_probe OUT.png: opens a real window (whatever SDL_VIDEODRIVER says), draws a
// board with a rope and a text, reads the back buffer before presenting and writes it out.
// The window test runs it under Xvfb; it is also a quick check of a machine's GL setup.
#include <cstdio>
#include <exception>
#include <filesystem>

#include "platform/render/Font.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/MeshData.h"
#include "platform/render/Renderer.h"
#include "platform/render/SceneFrame.h"
#include "platform/render/Surface.h"
#include "platform/render/UiDrawList.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s FONT OUT.png\n", argv[0]);
    return 2;
  }
  try {
    render::SurfaceOptions options;
    options.width = 300;
    options.height = 400;
    options.title = "render probe";
    auto surface = render::Surface::Create(options);
    std::printf("%s\n", surface->Description().c_str());
    render::GlyphAtlas atlas;
    atlas.AddFont(render::Font::Load(argv[1]));
    render::Image shot;
    {
      render::Renderer renderer;
      const render::MeshId board = renderer.CreateMesh(render::MakeBox({3, 0.2f, 4}));
      render::SceneFrame scene;
      scene.camera = render::CameraView::Perspective(
          {0, 5, 5}, glm::angleAxis(glm::radians(-45.0f), glm::vec3{1, 0, 0}), 40.0f, 0.75f);
      scene.meshes.push_back({board, glm::mat4(1.0f), render::Color::Hex(0x8C6A4A)});
      const glm::vec3 rope[] = {{-1, 0.3f, -1.5f}, {0, 0.6f, 0}, {1, 0.3f, 1.5f}};
      scene.AddTube(rope, 0.1f, render::Color::Hex(0xFF8A1E));
      render::UiDrawList ui(atlas);
      ui.Reset(surface->DrawableWidth(), surface->DrawableHeight());
      render::TextStyle style;
      style.size = 28;
      style.color = render::Color::Hex(0xFFFFFF);
      ui.Text({10, 10, 280, 40}, style, "第 1 关");
      // Two frames, as a game would, to be sure swapping does not disturb the read.
      for (int frame = 0; frame < 2; ++frame) {
        renderer.BeginFrame(surface->DrawableWidth(), surface->DrawableHeight(), scene.clearColor);
        renderer.DrawScene(scene);
        renderer.DrawUi(ui);
        if (frame == 1) shot = renderer.ReadPixels();
        surface->Present();
      }
    }
    return render::WritePng(shot, argv[2]) ? 0 : 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "render probe: %s\n", e.what());
    return 1;
  }
}
