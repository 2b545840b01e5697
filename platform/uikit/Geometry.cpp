/*
 * Inverts affine matrices and converts colours to and from hex text, reporting unusable input as
 * an empty optional.
 */
#include "platform/uikit/Geometry.h"

#include <cmath>
#include <cstdio>

namespace uikit {

std::optional<Matrix> Matrix::Inverse() const {
  const float det = a * d - b * c;
  if (std::fabs(det) < 1e-12f) return std::nullopt;
  const float id = 1.0f / det;
  Matrix m;
  m.a = d * id;
  m.b = -b * id;
  m.c = -c * id;
  m.d = a * id;
  // Uses the already inverted m.a to m.d, so it must come after them: a uniform scale of 2 with tx
  // 10 gives m.a 0.5 and m.tx -5.
  m.tx = -(m.a * tx + m.c * ty);
  m.ty = -(m.b * tx + m.d * ty);
  return m;
}

namespace {
int Hex(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
}  // namespace

std::optional<Color> Color::Parse(std::string_view text) {
  if (text.empty() || text[0] != '#' || (text.size() != 7 && text.size() != 9)) return std::nullopt;
  std::uint8_t bytes[4] = {0, 0, 0, 255};
  // The length check above keeps i within bytes: seven characters fill three and leave alpha at
  // 255, nine fill all four.
  for (std::size_t i = 0; i * 2 + 1 < text.size(); ++i) {
    const int hi = Hex(text[1 + i * 2]);
    const int lo = Hex(text[2 + i * 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(hi * 16 + lo);
  }
  return Color{bytes[0], bytes[1], bytes[2], bytes[3]};
}

std::string Color::ToString() const {
  char buf[16];
  std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", r, g, b, a);
  return buf;
}

}  // namespace uikit
