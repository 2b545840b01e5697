// render::Color: a straight-alpha RGBA colour in 0..1, the one colour type of the renderer's
// data (scene draws, UI draws, clear colour). Packing to 8 bits rounds to nearest.
#pragma once

#include <algorithm>
#include <cstdint>

namespace render {

struct Color {
  float r = 1.0f;
  float g = 1.0f;
  float b = 1.0f;
  float a = 1.0f;

  // 0xRRGGBB, opaque.
  static constexpr Color Hex(std::uint32_t rgb, float alpha = 1.0f) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f,
            static_cast<float>((rgb >> 8) & 0xFF) / 255.0f, static_cast<float>(rgb & 0xFF) / 255.0f,
            alpha};
  }
  static constexpr Color Rgba8(std::uint8_t r8, std::uint8_t g8, std::uint8_t b8,
                               std::uint8_t a8 = 255) {
    return {r8 / 255.0f, g8 / 255.0f, b8 / 255.0f, a8 / 255.0f};
  }

  constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
  constexpr Color operator*(float k) const { return {r * k, g * k, b * k, a * k}; }
  constexpr bool operator==(const Color&) const = default;

  // Packed as bytes R, G, B, A in memory order (little-endian: A is the high byte).
  std::uint32_t Packed() const {
    auto q = [](float v) {
      return static_cast<std::uint32_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    return q(r) | (q(g) << 8) | (q(b) << 16) | (q(a) << 24);
  }
};

inline Color Lerp(const Color& x, const Color& y, float t) {
  return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
          x.a + (y.a - x.a) * t};
}

}  // namespace render
