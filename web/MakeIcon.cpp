// The home-screen icon: three ropes of the game's colours crossing over a dark board, with
// their handles on pegs, drawn at the sizes the manifest names. usage: makeicon OUT_DIR
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

struct Rgb {
  float r, g, b;
};

void Draw(int size, const std::string& path) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(size) * size * 4);
  const Rgb ropes[] = {{0.93f, 0.30f, 0.27f}, {0.98f, 0.78f, 0.22f}, {0.27f, 0.70f, 0.95f}};
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size);
      const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size);
      Rgb c{0.11f + 0.08f * v, 0.13f + 0.06f * v, 0.20f + 0.08f * v};
      // Each rope a wave across the board, drawn back to front, a darker rim round each.
      for (int i = 0; i < 3; ++i) {
        const float phase = 2.1f * static_cast<float>(i);
        const float centre =
            0.3f + 0.2f * static_cast<float>(i) + 0.12f * std::sin(6.0f * u + phase);
        const float d = std::fabs(v - centre);
        if (d < 0.055f) {
          const float shade = d < 0.042f ? 1.0f - 4.0f * d : 0.45f;
          c = {ropes[i].r * shade, ropes[i].g * shade, ropes[i].b * shade};
        }
      }
      // The pegs holding the handles at both sides.
      for (int i = 0; i < 3; ++i) {
        for (const float pu : {0.12f, 0.88f}) {
          const float phase = 2.1f * static_cast<float>(i);
          const float pv =
              0.3f + 0.2f * static_cast<float>(i) + 0.12f * std::sin(6.0f * pu + phase);
          if (std::hypot(u - pu, v - pv) < 0.06f) c = {0.92f, 0.92f, 0.95f};
        }
      }
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * size + x) * 4];
      p[0] = static_cast<std::uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255.0f);
      p[1] = static_cast<std::uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255.0f);
      p[2] = static_cast<std::uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255.0f);
      p[3] = 255;
    }
  }
  if (!stbi_write_png(path.c_str(), size, size, 4, px.data(), size * 4))
    std::fprintf(stderr, "makeicon: cannot write %s\n", path.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: makeicon OUT_DIR\n");
    return 2;
  }
  for (const int size : {192, 512})
    Draw(size, std::string(argv[1]) + "/icon-" + std::to_string(size) + ".png");
  return 0;
}
