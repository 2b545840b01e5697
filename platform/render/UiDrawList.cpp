/*
 * Records 2D drawing calls as vertices, indices and batches, in drawing order. A draw call works
 * under the current state (transform, clip, alpha, tint, greying), picks or opens a batch through
 * UseTexture, then appends geometry, through Quad or directly for polygons, and adds to that
 * batch's index count. UseTexture therefore has to run before geometry is added. Save and Restore
 * bracket state changes, and Reset empties the list for a new frame. Text is laid out into layout_
 * first and then drawn from it by GlyphRun, once for an outline if there is one and once for the
 * fill.
 */
#include "platform/render/UiDrawList.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <numbers>

namespace render {

Affine2 Affine2::Rotate(float degrees) {
  const float r = degrees * std::numbers::pi_v<float> / 180.0f;
  const float cs = std::cos(r), sn = std::sin(r);
  return {cs, sn, -sn, cs, 0.0f, 0.0f};
}

namespace {

// Square root of the determinant's size: 1 for a pure rotation and the geometric mean for uneven
// scaling, so 2 by 8 gives 4. The abs covers mirrored transforms.
float ScaleOf(const Affine2& m) {
  return std::sqrt(std::abs(m.a * m.d - m.b * m.c));
}

Rect Intersect(const Rect& p, const Rect& q) {
  const float x0 = std::max(p.x, q.x), y0 = std::max(p.y, q.y);
  const float x1 = std::min(p.x + p.w, q.x + q.w), y1 = std::min(p.y + p.h, q.y + q.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Color GradientAt(const LinearGradient& g, float t) {
  const int n = std::clamp(g.count, 1, static_cast<int>(g.stops.size()));
  // Expects the stops sorted by position; outside their range the nearest end colour holds.
  if (t <= g.stops[0].at) return g.stops[0].color;
  for (int i = 1; i < n; ++i) {
    if (t <= g.stops[i].at) {
      const float span = g.stops[i].at - g.stops[i - 1].at;
      const float k = span > 0.0f ? (t - g.stops[i - 1].at) / span : 1.0f;
      return Lerp(g.stops[i - 1].color, g.stops[i].color, k);
    }
  }
  return g.stops[n - 1].color;
}

}  // namespace

UiDrawList::UiDrawList(GlyphAtlas& atlas) : atlas_(atlas) {}

// Also drops any Save left open, so one frame's unbalanced state cannot leak into the next. The
// vectors keep their capacity for reuse.
void UiDrawList::Reset(int width, int height) {
  width_ = width;
  height_ = height;
  state_ = {};
  stack_.clear();
  vertices_.clear();
  indices_.clear();
  batches_.clear();
}

void UiDrawList::Save() {
  stack_.push_back(state_);
}

void UiDrawList::Restore() {
  assert(!stack_.empty() && "Restore without Save");
  if (stack_.empty()) return;
  state_ = stack_.back();
  stack_.pop_back();
}

void UiDrawList::Transform(const Affine2& m) {
  // The new transform goes on the right, so it acts on points before those already set: nested
  // drawing works in its parent's coordinates.
  state_.transform = state_.transform * m;
}
void UiDrawList::MultiplyAlpha(float alpha) {
  state_.alpha *= std::clamp(alpha, 0.0f, 1.0f);
}
void UiDrawList::SetGrayed(bool grayed) {
  // Replaces the flag rather than combining it, so an inner false switches greying off until
  // Restore.
  state_.grayed = grayed;
}

void UiDrawList::MultiplyColor(Color tint) {
  state_.tint = {state_.tint.r * tint.r, state_.tint.g * tint.g, state_.tint.b * tint.b,
                 state_.tint.a * tint.a};
}

// The clip is an upright box in transformed coordinates, so a 10 by 10 square turned by 45 degrees
// clips to its bounds, about 14.1 by 14.1. Later transforms do not move it, and nested clips can
// only shrink it.
void UiDrawList::Clip(const Rect& box) {
  const glm::vec2 p[4] = {state_.transform.Apply({box.x, box.y}),
                          state_.transform.Apply({box.x + box.w, box.y}),
                          state_.transform.Apply({box.x + box.w, box.y + box.h}),
                          state_.transform.Apply({box.x, box.y + box.h})};
  float x0 = p[0].x, x1 = p[0].x, y0 = p[0].y, y1 = p[0].y;
  for (const auto& q : p) {
    x0 = std::min(x0, q.x);
    x1 = std::max(x1, q.x);
    y0 = std::min(y0, q.y);
    y1 = std::max(y1, q.y);
  }
  const Rect bounds{x0, y0, x1 - x0, y1 - y0};
  state_.clip = state_.clipped ? Intersect(state_.clip, bounds) : bounds;
  state_.clipped = true;
}

// Keeps the number of batches low without changing the draw order. A draw of kind kNone fits the
// last batch if the clip matches, and a batch still at kNone adopts the first texture that
// arrives: kNone, glyph page 0, kNone make one batch, and a picture after them opens another.
// Earlier batches are not considered, since joining one would draw beneath what came between.
void UiDrawList::UseTexture(UiTexture texture) {
  const bool needNew = [&] {
    if (batches_.empty()) return true;
    const UiBatch& b = batches_.back();
    if (b.clipped != state_.clipped || (b.clipped && !(b.clip == state_.clip))) return true;
    return texture.kind != UiTexture::kNone && b.texture.kind != UiTexture::kNone &&
           !(b.texture == texture);
  }();
  if (needNew) {
    UiBatch batch;
    batch.texture = texture;
    batch.clipped = state_.clipped;
    batch.clip = state_.clip;
    batch.firstIndex = static_cast<std::uint32_t>(indices_.size());
    batches_.push_back(batch);
  } else if (batches_.back().texture.kind == UiTexture::kNone) {
    batches_.back().texture = texture;
  }
}

// Corners go around the box, so triangles 0-1-2 and 0-2-3 share a diagonal. Position, uv and
// colour in common are overwritten per corner; the rest is copied to all four.
void UiDrawList::Quad(const glm::vec2 corners[4], const glm::vec2 uvs[4],
                      const std::uint32_t colors[4], const UiVertex& common) {
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  for (int i = 0; i < 4; ++i) {
    UiVertex v = common;
    const glm::vec2 p = state_.transform.Apply(corners[i]);
    v.x = p.x;
    v.y = p.y;
    v.u = uvs[i].x;
    v.v = uvs[i].y;
    v.color = colors[i];
    vertices_.push_back(v);
  }
  for (std::uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u})
    indices_.push_back(base + i);
  batches_.back().indexCount += 6;
}

// Part of a shape's box between t0 and t1 along one axis (vertical: top to bottom), with the
// colours at its four corners (top left, top right, bottom right, bottom left). The outer
// edges grow by a pixel and a half so the anti-aliased rim is not cut off.
void UiDrawList::ShapeStrip(const Rect& box, float radius, float strokeWidth, Color stroke,
                            const Color corner[4], float t0, float t1, bool vertical, UiMode mode) {
  const float hw = box.w * 0.5f, hh = box.h * 0.5f;
  // In local units: at scale 2 the pad is 0.75, which the transform turns back into 1.5 pixels.
  // The floor avoids dividing by zero.
  const float pad = 1.5f / std::max(ScaleOf(state_.transform), 1e-3f);
  const glm::vec2 centre{box.x + hw, box.y + hh};
  float lx0 = -hw - pad, lx1 = hw + pad, ly0 = -hh - pad, ly1 = hh + pad;
  if (vertical) {
    // Just the outermost edges get the pad; inner edges meet exactly, since an overlap would blend
    // translucent colours twice.
    if (t0 > 0.0f) ly0 = -hh + box.h * t0;
    if (t1 < 1.0f) ly1 = -hh + box.h * t1;
  } else {
    if (t0 > 0.0f) lx0 = -hw + box.w * t0;
    if (t1 < 1.0f) lx1 = -hw + box.w * t1;
  }
  const glm::vec2 local[4] = {{lx0, ly0}, {lx1, ly0}, {lx1, ly1}, {lx0, ly1}};
  glm::vec2 corners[4];
  for (int i = 0; i < 4; ++i)
    corners[i] = centre + local[i];
  const std::uint32_t colors[4] = {Packed(corner[0]), Packed(corner[1]), Packed(corner[2]),
                                   Packed(corner[3])};
  UiVertex common{};
  // The half sizes describe the whole box even for a strip, and the uvs carry the offset from the
  // box's centre, so the strips together form one shape with common rounding.
  common.halfW = hw;
  common.halfH = hh;
  common.radius = std::clamp(radius, 0.0f, std::min(hw, hh));
  common.strokeWidth = std::max(strokeWidth, 0.0f);
  common.stroke = Packed(stroke);
  common.mode = mode;
  common.grayed = state_.grayed ? 1 : 0;
  Quad(corners, local, colors, common);
}

void UiDrawList::FillRect(const Rect& box, const ShapeStyle& style) {
  if (box.w <= 0.0f || box.h <= 0.0f || state_.alpha <= 0.0f) return;
  UseTexture({});
  const Color c[4] = {style.fill, style.fill, style.fill, style.fill};
  ShapeStrip(box, style.radius, style.strokeWidth, style.stroke, c, 0.0f, 1.0f, true);
}

void UiDrawList::FillRect(const Rect& box, const LinearGradient& gradient, float radius) {
  if (box.w <= 0.0f || box.h <= 0.0f || state_.alpha <= 0.0f) return;
  UseTexture({});
  LinearGradient g = gradient;
  g.count = std::clamp(g.count, 1, static_cast<int>(g.stops.size()));
  // At most four stops: an insertion sort (std::sort trips GCC's bounds analysis here).
  for (int i = 1; i < g.count; ++i) {
    for (int k = i; k > 0 && g.stops[k].at < g.stops[k - 1].at; --k) {
      std::swap(g.stops[k], g.stops[k - 1]);
    }
  }
  float angle = std::fmod(g.angle, 360.0f);
  if (angle < 0.0f) angle += 360.0f;
  const bool axis = std::abs(angle - std::round(angle / 90.0f) * 90.0f) < 0.01f;
  if (axis) {
    // 0 runs left to right, 90 top to bottom, 180 and 270 the same backwards. The modulo folds
    // 359.995, which rounds to 4 quarters, back to 0.
    const int quarter = static_cast<int>(std::lround(angle / 90.0f)) % 4;
    const bool vertical = quarter == 1 || quarter == 3;
    const bool reversed = quarter == 2 || quarter == 3;
    // Strip boundaries at every stop inside the box.
    float cuts[6];
    int n = 0;
    cuts[n++] = 0.0f;
    for (int i = 0; i < g.count; ++i) {
      // A reversed gradient mirrors the positions: a stop at 0.3 cuts at 0.7, and the colour
      // lookup below mirrors it back. Four stops and the two ends just fill the six cuts.
      const float at = std::clamp(reversed ? 1.0f - g.stops[i].at : g.stops[i].at, 0.0f, 1.0f);
      if (at > 0.0f && at < 1.0f) cuts[n++] = at;
    }
    cuts[n++] = 1.0f;
    for (int i = 1; i < n; ++i) {
      for (int k = i; k > 0 && cuts[k] < cuts[k - 1]; --k)
        std::swap(cuts[k], cuts[k - 1]);
    }
    for (int i = 0; i + 1 < n; ++i) {
      if (cuts[i + 1] <= cuts[i]) continue;
      const Color a = GradientAt(g, reversed ? 1.0f - cuts[i] : cuts[i]);
      const Color b = GradientAt(g, reversed ? 1.0f - cuts[i + 1] : cuts[i + 1]);
      const Color c[4] = {a, vertical ? a : b, b, vertical ? b : a};
      ShapeStrip(box, radius, 0.0f, {}, c, cuts[i], cuts[i + 1], vertical);
    }
    return;
  }
  // Any other angle: a linear ramp between the first and last stop is exact when the four
  // corners carry its values.
  const float r = angle * std::numbers::pi_v<float> / 180.0f;
  const glm::vec2 dir{std::cos(r), std::sin(r)};
  const glm::vec2 pts[4] = {{box.x, box.y},
                            {box.x + box.w, box.y},
                            {box.x + box.w, box.y + box.h},
                            {box.x, box.y + box.h}};
  // Projects the corners onto the gradient direction and rescales to 0 to 1. At 45 degrees a
  // square gets 0 at the top left, 1 at the bottom right and 0.5 at the other two.
  float lo = 1e30f, hi = -1e30f, proj[4];
  for (int i = 0; i < 4; ++i) {
    proj[i] = pts[i].x * dir.x + pts[i].y * dir.y;
    lo = std::min(lo, proj[i]);
    hi = std::max(hi, proj[i]);
  }
  Color c[4];
  for (int i = 0; i < 4; ++i) {
    const float t = hi > lo ? (proj[i] - lo) / (hi - lo) : 0.0f;
    c[i] = Lerp(g.stops[0].color, g.stops[g.count - 1].color, t);
  }
  ShapeStrip(box, radius, 0.0f, {}, c, 0.0f, 1.0f, true);
}

void UiDrawList::FillCircle(glm::vec2 centre, float radius, const ShapeStyle& style) {
  ShapeStyle s = style;
  s.radius = radius;
  FillRect({centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f}, s);
}

void UiDrawList::FillEllipse(const Rect& box, const ShapeStyle& style) {
  if (box.w <= 0.0f || box.h <= 0.0f || state_.alpha <= 0.0f) return;
  UseTexture({});
  const Color c[4] = {style.fill, style.fill, style.fill, style.fill};
  ShapeStrip(box, 0.0f, style.strokeWidth, style.stroke, c, 0.0f, 1.0f, true, kUiEllipse);
}

// The vertices carry the inner colour, while the outer one travels in the stroke slot, which is
// free because the stroke width is 0; the mode tells the two uses apart.
void UiDrawList::FillRadial(const Rect& box, Color inner, Color outer, bool ellipse, float radius) {
  if (box.w <= 0.0f || box.h <= 0.0f || state_.alpha <= 0.0f) return;
  UseTexture({});
  const Color c[4] = {inner, inner, inner, inner};
  ShapeStrip(box, radius, 0.0f, outer, c, 0.0f, 1.0f, true,
             ellipse ? kUiRadialEllipse : kUiRadialBox);
}

void UiDrawList::StrokeLine(glm::vec2 from, glm::vec2 to, float width, Color color) {
  const glm::vec2 d = to - from;
  const float length = std::sqrt(d.x * d.x + d.y * d.y);
  if (length <= 0.0f || width <= 0.0f) return;
  Save();
  const float degrees = std::atan2(d.y, d.x) * 180.0f / std::numbers::pi_v<float>;
  // Turns the x axis onto the line and moves the origin to its start, so the line becomes a plain
  // box centred on that axis. From (0, 0) to (0, 10) the turn is 90 degrees.
  Transform(Affine2::Translate(from.x, from.y) * Affine2::Rotate(degrees));
  FillRect({0.0f, -width * 0.5f, length, width}, ShapeStyle{color});
  Restore();
}

// Fans triangles out from the first point, which fills convex outlines: 5 points give 3 triangles,
// so 9 indices. The check for three points also keeps the unsigned size - 2 from wrapping.
void UiDrawList::FillPolygon(std::span<const glm::vec2> points, Color color) {
  if (points.size() < 3 || state_.alpha <= 0.0f) return;
  UseTexture({});
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  UiVertex v{};
  v.color = Packed(color);
  v.mode = kUiFlat;
  v.grayed = state_.grayed ? 1 : 0;
  for (const auto& p : points) {
    const glm::vec2 q = state_.transform.Apply(p);
    v.x = q.x;
    v.y = q.y;
    vertices_.push_back(v);
  }
  for (std::uint32_t i = 1; i + 1 < points.size(); ++i) {
    indices_.push_back(base);
    indices_.push_back(base + i);
    indices_.push_back(base + i + 1);
  }
  batches_.back().indexCount += static_cast<std::uint32_t>((points.size() - 2) * 3);
}

void UiDrawList::Picture(TextureId texture, const Rect& box, const Rect& uv, Color tint) {
  if (texture == 0 || box.w <= 0.0f || box.h <= 0.0f || state_.alpha <= 0.0f) return;
  UseTexture({UiTexture::kPicture, texture});
  const glm::vec2 corners[4] = {{box.x, box.y},
                                {box.x + box.w, box.y},
                                {box.x + box.w, box.y + box.h},
                                {box.x, box.y + box.h}};
  const glm::vec2 uvs[4] = {
      {uv.x, uv.y}, {uv.x + uv.w, uv.y}, {uv.x + uv.w, uv.y + uv.h}, {uv.x, uv.y + uv.h}};
  const std::uint32_t c = Packed(tint);
  const std::uint32_t colors[4] = {c, c, c, c};
  UiVertex common{};
  common.mode = kUiPicture;
  common.grayed = state_.grayed ? 1 : 0;
  Quad(corners, uvs, colors, common);
}

// Draws the glyphs Text has just left in layout_, whose positions are in raster pixels; inv turns
// them back into the units of the box. The outline width is part of the atlas key, while the pen
// positions are the same for outline and fill.
void UiDrawList::GlyphRun(const Rect& box, const TextStyle& style, int pixelSize, float rasterScale,
                          int outline, Color color) {
  const float inv = 1.0f / rasterScale;
  GlyphKey key{style.font, static_cast<std::uint16_t>(pixelSize),
               static_cast<std::uint8_t>(std::clamp(outline, 0, 255)), 0, style.bold};
  const float pageSize = static_cast<float>(atlas_.PageSize());
  const std::uint32_t c = Packed(color);
  const std::uint32_t colors[4] = {c, c, c, c};
  UiVertex common{};
  common.mode = kUiGlyph;
  common.grayed = state_.grayed ? 1 : 0;
  // Unscaled, unrotated text lands on whole pixels so its glyphs stay sharp.
  glm::vec2 origin{box.x, box.y};
  const Affine2& m = state_.transform;
  // Holds just when one raster pixel maps to one screen pixel. At scale 1.5 an origin landing on
  // 10.3 moves by -0.3 / 1.5 = -0.2 units, to land on 10.
  if (m.IsAxisAligned() && std::abs(m.a - rasterScale) < 1e-4f &&
      std::abs(m.d - rasterScale) < 1e-4f) {
    const glm::vec2 p = m.Apply(origin);
    origin += glm::vec2{std::round(p.x) - p.x, std::round(p.y) - p.y} * inv;
  }
  for (const PlacedGlyph& placed : layout_.glyphs) {
    key.codePoint = placed.codePoint;
    const AtlasGlyph& g = atlas_.Get(key);
    if (g.page < 0) continue;
    UseTexture({UiTexture::kGlyphPage, static_cast<std::uint32_t>(g.page)});
    const float x0 = origin.x + (placed.penX + static_cast<float>(g.left)) * inv;
    const float y0 = origin.y + (placed.baseline - static_cast<float>(g.top)) * inv;
    const float x1 = x0 + static_cast<float>(g.width) * inv;
    const float y1 = y0 + static_cast<float>(g.height) * inv;
    const glm::vec2 corners[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    const float u0 = static_cast<float>(g.x) / pageSize, v0 = static_cast<float>(g.y) / pageSize;
    const float u1 = static_cast<float>(g.x + g.width) / pageSize;
    const float v1 = static_cast<float>(g.y + g.height) / pageSize;
    const glm::vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
    Quad(corners, uvs, colors, common);
  }
}

TextSize UiDrawList::Text(const Rect& box, const TextStyle& style, std::string_view text) {
  // Glyphs are rasterised at the whole pixel size they cover on screen, so scaled text (the
  // UI's content scale) stays sharp; a scale animation reuses at most one size per pixel.
  const float scale = ScaleOf(state_.transform);
  if (scale < 1e-3f || style.size <= 0.0f) return {};
  const int pixelSize =
      std::clamp(static_cast<int>(std::lround(style.size * scale)), 1, GlyphAtlas::kMaxPixelSize);
  // Taken from the rounded and clamped size, not from scale, so layout and result convert by the
  // same factor. Size 15 at scale 1.5 gives 22.5, rasterised at 23 with a factor of about 1.533.
  const float rasterScale = static_cast<float>(pixelSize) / style.size;
  TextStyle s = style;
  s.size = static_cast<float>(pixelSize);
  s.letterSpacing = style.letterSpacing * rasterScale;
  s.lineSpacing = style.lineSpacing * rasterScale;
  LayoutText(atlas_, s, text, box.w * rasterScale, box.h * rasterScale, layout_);
  const TextSize size{layout_.width / rasterScale, layout_.height / rasterScale};
  // Fully transparent text still reports its size, so fading it out does not change the caller's
  // measurements.
  if (text.empty() || state_.alpha <= 0.0f) return size;
  if (style.outline > 0) {
    const int outline =
        std::max(1, static_cast<int>(std::lround(static_cast<float>(style.outline) * rasterScale)));
    // The outline goes first, so the fill covers its inner part.
    GlyphRun(box, s, pixelSize, rasterScale, outline, style.outlineColor);
  }
  GlyphRun(box, s, pixelSize, rasterScale, 0, style.color);
  return size;
}

}  // namespace render
