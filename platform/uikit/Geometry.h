// uikit geometry: points, rectangles, 2D affine matrices and colours in the UI's logical units
// (the 750 x 1334 design space scaled by the root's content scale).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace uikit {

struct Vec2 {
  float x = 0;
  float y = 0;
  bool operator==(const Vec2&) const = default;
};

struct Rect {
  float x = 0;
  float y = 0;
  float width = 0;
  float height = 0;

  bool Contains(Vec2 p) const {
    return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
  }
  Vec2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  bool operator==(const Rect&) const = default;
};

// Maps (x, y) to (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this * other: apply other first, then this.
  Matrix operator*(const Matrix& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  // A degenerate matrix (a zero scale) has no inverse; it answers nothing.
  std::optional<Matrix> Inverse() const;
};

struct Color {
  std::uint8_t r = 255, g = 255, b = 255, a = 255;
  bool operator==(const Color&) const = default;

  // "#rrggbb" or "#rrggbbaa".
  static std::optional<Color> Parse(std::string_view text);
  std::string ToString() const;
};

}  // namespace uikit
