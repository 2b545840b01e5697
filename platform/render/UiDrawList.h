// render::UiDrawList: one frame of UI drawing, recorded as ready-to-upload vertices and a
// short list of batches. Shapes (rects, rounded rects, circles, polygons, gradients) need no
// texture, so they share a batch with the text around them; a batch ends only when the
// texture (glyph page or picture) or the clip changes. Rounded corners and circles are drawn
// with a distance function in the fragment shader, anti-aliased at any scale or rotation.
//
// State works like a canvas: Save() / Restore() around Transform(), MultiplyAlpha(),
// SetGrayed() (desaturated drawing) and Clip(). Coordinates are pixels of the target, origin
// at the top left, y down. Text goes through the glyph atlas given at construction; recording
// may rasterise new glyphs (Prewarm avoids that).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/Color.h"
#include "platform/render/GlyphAtlas.h"
#include "platform/render/TextLayout.h"

namespace render {

struct Rect {
  float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
  bool operator==(const Rect&) const = default;
};

// A 2D affine map: (x, y) -> (a x + c y + tx, b x + d y + ty).
struct Affine2 {
  float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

  glm::vec2 Apply(glm::vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // this * other: other applies first.
  Affine2 operator*(const Affine2& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
  }
  static Affine2 Translate(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static Affine2 Scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  static Affine2 Rotate(float degrees);  // clockwise on screen (y down)
  bool IsAxisAligned() const { return b == 0.0f && c == 0.0f; }
};

struct ShapeStyle {
  Color fill;
  float radius = 0.0f;       // corner radius, pixels
  float strokeWidth = 0.0f;  // drawn inside the shape's edge
  Color stroke = Color::Hex(0x000000);
};

struct GradientStop {
  float at = 0.0f;  // 0..1 along the gradient
  Color color;
};

// Linear gradient across a shape's box. angle 0 runs left to right, 90 top to bottom. Axis
// angles (multiples of 90) honour every stop; other angles blend the first and last stops.
struct LinearGradient {
  float angle = 90.0f;
  std::array<GradientStop, 4> stops{};
  int count = 2;

  static LinearGradient TwoStop(Color from, Color to, float angleDegrees = 90.0f) {
    LinearGradient g;
    g.angle = angleDegrees;
    g.stops[0] = {0.0f, from};
    g.stops[1] = {1.0f, to};
    g.count = 2;
    return g;
  }
};

using TextureId = std::uint32_t;  // a picture made by the renderer; 0 is none

struct UiVertex {
  float x, y;
  float u, v;           // shape: position from the shape's centre; glyph / picture: tex coords
  std::uint32_t color;  // RGBA8
  float halfW, halfH, radius, strokeWidth;
  std::uint32_t stroke;  // RGBA8
  std::uint8_t mode;     // UiMode
  std::uint8_t grayed;
  std::uint8_t pad[2];
};
static_assert(sizeof(UiVertex) == 44);

enum UiMode : std::uint8_t {
  kUiShape = 0,  // rounded box
  kUiGlyph = 1,
  kUiPicture = 2,
  kUiFlat = 3,
  kUiEllipse = 4,
  kUiRadialBox = 5,  // radial gradient: inner colour in color, outer in stroke
  kUiRadialEllipse = 6,
};

struct UiTexture {
  enum Kind : std::uint8_t { kNone, kGlyphPage, kPicture } kind = kNone;
  std::uint32_t index = 0;  // glyph page or TextureId
  bool operator==(const UiTexture&) const = default;
};

struct UiBatch {
  UiTexture texture;
  bool clipped = false;
  Rect clip;  // pixels, when clipped
  std::uint32_t firstIndex = 0;
  std::uint32_t indexCount = 0;
};

class UiDrawList {
 public:
  explicit UiDrawList(GlyphAtlas& atlas);
  UiDrawList(const UiDrawList&) = delete;
  UiDrawList& operator=(const UiDrawList&) = delete;

  // Starts a new frame for a target of width x height pixels.
  void Reset(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }

  void Save();
  void Restore();
  void Transform(const Affine2& m);  // applies before the current transform
  void MultiplyAlpha(float alpha);
  void SetGrayed(bool grayed);
  // Multiplies every colour drawn (tinted pictures, a pressed button's darkening).
  void MultiplyColor(Color tint);
  // Intersects the clip with the box's bounds under the current transform.
  void Clip(const Rect& box);
  const Affine2& CurrentTransform() const { return state_.transform; }
  float CurrentAlpha() const { return state_.alpha; }

  void FillRect(const Rect& box, const ShapeStyle& style);
  void FillRect(const Rect& box, const LinearGradient& gradient, float radius = 0.0f);
  void FillCircle(glm::vec2 centre, float radius, const ShapeStyle& style);
  // An ellipse inscribed in the box (style.radius is ignored).
  void FillEllipse(const Rect& box, const ShapeStyle& style);
  // Radial gradient from the box's centre (inner) to its edge (outer), in a rounded box or an
  // inscribed ellipse.
  void FillRadial(const Rect& box, Color inner, Color outer, bool ellipse, float radius = 0.0f);
  // A straight line of the given width with square ends.
  void StrokeLine(glm::vec2 from, glm::vec2 to, float width, Color color);
  // A convex polygon (a fan from the first point), without edge smoothing.
  void FillPolygon(std::span<const glm::vec2> points, Color color);
  void Picture(TextureId texture, const Rect& box, const Rect& uv = {0, 0, 1, 1}, Color tint = {});
  // Text in a box, aligned and wrapped per the style. Returns the laid out size.
  TextSize Text(const Rect& box, const TextStyle& style, std::string_view text);

  std::span<const UiVertex> Vertices() const { return vertices_; }
  std::span<const std::uint32_t> Indices() const { return indices_; }
  std::span<const UiBatch> Batches() const { return batches_; }
  GlyphAtlas& Atlas() const { return atlas_; }

 private:
  struct State {
    Affine2 transform;
    float alpha = 1.0f;
    bool grayed = false;
    Color tint;
    bool clipped = false;
    Rect clip;
  };
  void UseTexture(UiTexture texture);
  void Quad(const glm::vec2 corners[4], const glm::vec2 uvs[4], const std::uint32_t colors[4],
            const UiVertex& common);
  void ShapeStrip(const Rect& box, float radius, float strokeWidth, Color stroke,
                  const Color corner[4], float t0, float t1, bool vertical, UiMode mode = kUiShape);
  void GlyphRun(const Rect& box, const TextStyle& style, int pixelSize, float rasterScale,
                int outline, Color color);
  std::uint32_t Packed(Color c) const {
    const Color& t = state_.tint;
    return Color{c.r * t.r, c.g * t.g, c.b * t.b, c.a * t.a * state_.alpha}.Packed();
  }

  GlyphAtlas& atlas_;
  int width_ = 0;
  int height_ = 0;
  State state_;
  std::vector<State> stack_;
  std::vector<UiVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<UiBatch> batches_;
  TextLayout layout_;
};

}  // namespace render
