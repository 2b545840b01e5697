/*
 * Walks a uikit tree depth first and turns each object into draw list calls. Record starts a frame
 * and applies the root's scale, RecordObject nests one saved state per object around its own
 * content and then its children, and DrawPicture and DrawShape break package pictures into shapes.
 * PNG pictures go through two texture caches that fill on first use, one keyed by file path and
 * one by the address of a downloaded picture. Prewarm makes the same walk without drawing, to put
 * glyphs into the atlas beforehand, with CodeTexts telling it which fields get text at run time.
 */
#include "platform/render/UiTreeRenderer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/base/Log.h"
#include "platform/render/Image.h"
#include "platform/render/Renderer.h"
#include "platform/uikit/Button.h"
#include "platform/uikit/Component.h"
#include "platform/uikit/Graph.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/Loader.h"
#include "platform/uikit/Package.h"
#include "platform/uikit/Root.h"
#include "platform/uikit/TextField.h"

namespace render {

namespace {

Color ToColor(uikit::Color c) {
  return Color::Rgba8(c.r, c.g, c.b, c.a);
}
Rect ToRect(const uikit::Rect& r) {
  return {r.x, r.y, r.width, r.height};
}
Affine2 ToAffine(const uikit::Matrix& m) {
  return {m.a, m.b, m.c, m.d, m.tx, m.ty};
}

HAlign ToHAlign(uikit::Align a) {
  switch (a) {
    case uikit::Align::Center:
      return HAlign::Center;
    case uikit::Align::Right:
      return HAlign::Right;
    default:
      return HAlign::Left;
  }
}

VAlign ToVAlign(uikit::VertAlign a) {
  switch (a) {
    case uikit::VertAlign::Middle:
      return VAlign::Middle;
    case uikit::VertAlign::Bottom:
      return VAlign::Bottom;
    default:
      return VAlign::Top;
  }
}

TextStyle StyleOf(const uikit::TextStyle& s, FontId font) {
  TextStyle out;
  out.font = font;
  out.size = s.fontSize;
  out.color = ToColor(s.color);
  out.align = ToHAlign(s.align);
  out.valign = ToVAlign(s.valign);
  out.bold = s.bold;
  // Outline widths become whole numbers here, halves rounding away from zero: 1.5 gives 2 and 0.4
  // gives 0.
  out.outline = static_cast<int>(std::lround(s.strokeWidth));
  out.outlineColor = ToColor(s.strokeColor);
  out.wrap = !s.singleLine;
  return out;
}

// Glyph shapes are drawn as centred text, which takes one flat colour: the fill wins, then the
// gradient's start colour, then the default Color.
TextStyle GlyphStyle(const uikit::Shape& shape, FontId font) {
  TextStyle style;
  style.font = font;
  style.size = shape.fontSize;
  style.bold = shape.bold;
  style.color = shape.fill ? ToColor(*shape.fill)
                           : (shape.gradient ? ToColor(shape.gradient->from) : Color{});
  style.align = HAlign::Center;
  style.valign = VAlign::Middle;
  style.outline = static_cast<int>(std::lround(shape.lineWidth));
  style.outlineColor = ToColor(shape.lineColor);
  return style;
}

// Works in the picture's own units; the caller has already set the transform that stretches them
// to the drawn size.
void DrawShape(const uikit::Shape& shape, FontId font, UiDrawList& list) {
  const Rect box = ToRect(shape.rect);
  const Color line = ToColor(shape.lineColor);
  const float lw = shape.lineWidth;
  // An outline alone: a shape whose inside is fully transparent.
  const ShapeStyle outlineOnly{line.WithAlpha(0.0f), 0.0f, lw, line};
  switch (shape.type) {
    case uikit::ShapeType::Rect:
    case uikit::ShapeType::RoundRect:
    case uikit::ShapeType::Ellipse: {
      const bool ellipse = shape.type == uikit::ShapeType::Ellipse;
      const float radius = shape.type == uikit::ShapeType::RoundRect ? shape.radius : 0.0f;
      // Shared by the filled and the outline-only case. FillEllipse ignores the radius, so only
      // the box variant copies the style to put the corner radius in.
      auto solid = [&](const ShapeStyle& style) {
        if (ellipse) {
          list.FillEllipse(box, style);
        } else {
          ShapeStyle s = style;
          s.radius = radius;
          list.FillRect(box, s);
        }
      };
      // A gradient takes precedence over a plain fill when a shape has both.
      if (shape.gradient) {
        const Color from = ToColor(shape.gradient->from), to = ToColor(shape.gradient->to);
        if (shape.gradient->kind == uikit::Gradient::Kind::Radial) {
          list.FillRadial(box, from, to, ellipse, radius);
        } else if (ellipse) {
          // Linear gradients in an ellipse: the ellipse takes the mean colour.
          list.FillEllipse(box, ShapeStyle{Lerp(from, to, 0.5f)});
        } else {
          list.FillRect(box, LinearGradient::TwoStop(from, to, shape.gradient->angle), radius);
        }
        // The gradient calls take no stroke, so the outline is a second pass over the gradient,
        // with a transparent inside that leaves it visible.
        if (lw > 0.0f) solid(outlineOnly);
      } else if (shape.fill) {
        // A plain fill and its outline fit in one style, so one call draws both; a width of 0
        // leaves the outline out.
        solid(ShapeStyle{ToColor(*shape.fill), 0.0f, lw, line});
      } else if (lw > 0.0f) {
        solid(outlineOnly);
      }
      break;
    }
    case uikit::ShapeType::Polygon: {
      // Reused between calls so that a polygon does not allocate each time; clear() keeps the
      // capacity but must run first, or points of the previous polygon would join this one.
      thread_local std::vector<glm::vec2> points;
      points.clear();
      for (const auto& p : shape.points)
        points.push_back({p.x, p.y});
      // FillPolygon takes a single colour, so a gradient polygon is filled with the gradient's
      // start colour.
      if (shape.fill || shape.gradient) {
        list.FillPolygon(points, shape.fill ? ToColor(*shape.fill) : ToColor(shape.gradient->from));
      }
      if (lw > 0.0f) {
        // The modulo adds the closing edge: three points give 0-1, 1-2 and 2-0. The size test
        // keeps a lone point from being stroked to itself.
        for (size_t i = 0; i < points.size() && points.size() > 1; ++i) {
          list.StrokeLine(points[i], points[(i + 1) % points.size()], lw, line);
        }
      }
      break;
    }
    case uikit::ShapeType::Line: {
      // A line with no width of its own still shows, one unit wide and in the fill colour if there
      // is one. With a width above 0 the line colour is used, and widths below 1 are raised to 1.
      const Color c = lw > 0.0f ? line : (shape.fill ? ToColor(*shape.fill) : line);
      // Unlike a polygon, the path stays open. Writing i + 1 < size() rather than i < size() - 1
      // matters because the size is unsigned and would wrap for an empty list.
      for (size_t i = 0; i + 1 < shape.points.size(); ++i) {
        list.StrokeLine({shape.points[i].x, shape.points[i].y},
                        {shape.points[i + 1].x, shape.points[i + 1].y}, std::max(lw, 1.0f), c);
      }
      break;
    }
    case uikit::ShapeType::Glyph:
      list.Text(box, GlyphStyle(shape, font), shape.text);
      break;
  }
}

}  // namespace

// Keeps the raw pointer without owning it; a non-null renderer has to outlive this object, since
// the destructor gives its textures back through it.
UiTreeRenderer::UiTreeRenderer(Renderer* renderer, FontId font)
    : renderer_(renderer), font_(font) {}

UiTreeRenderer::~UiTreeRenderer() {
  if (!renderer_) return;
  for (auto& [path, entry] : files_)
    renderer_->DestroyTexture(entry.texture);
  for (auto& [key, entry] : externals_)
    renderer_->DestroyTexture(entry.texture.texture);
}

// Counts cache entries, including the empty ones kept for pictures that could not be read.
size_t UiTreeRenderer::TextureCount() const {
  return files_.size() + externals_.size();
}

// The list is reset before the visibility test, so a hidden or fully transparent root leaves an
// empty list of the right size instead of the previous frame's drawing.
void UiTreeRenderer::Record(const uikit::Root& root, UiDrawList& list) {
  DropDeadTextures();
  const uikit::Vec2 screen = root.ScreenSize();
  list.Reset(static_cast<int>(std::lround(screen.x)), static_cast<int>(std::lround(screen.y)));
  if (!root.IsShownHere() || root.Alpha() <= 0.0f) return;
  list.Save();
  const float scale = root.ContentScale();
  list.Transform(Affine2::Scale(scale, scale));
  list.MultiplyAlpha(root.Alpha());
  if (root.Grayed()) list.SetGrayed(true);
  for (int i = 0; i < root.NumChildren(); ++i) {
    if (const uikit::Object* child = root.GetChildAt(i)) RecordObject(*child, list);
  }
  list.Restore();
}

// The early returns stand before Save(), which keeps it paired with the Restore() at the end.
// Alpha multiplies down the tree, so an object at 0 can skip its whole subtree.
void UiTreeRenderer::RecordObject(const uikit::Object& object, UiDrawList& list) {
  if (!object.IsShownHere() || object.Kind() == uikit::ObjectKind::Group) return;
  if (object.Alpha() <= 0.0f) return;
  list.Save();
  list.Transform(ToAffine(object.LocalToParent()));
  list.MultiplyAlpha(object.Alpha());
  if (object.Grayed()) list.SetGrayed(true);
  const float w = object.Width(), h = object.Height();

  // The pressed look is set before any content is recorded, so it covers the button and all its
  // children until the final Restore().
  if (const auto* button = dynamic_cast<const uikit::Button*>(&object);
      button && button->Pressed()) {
    const float v = button->DownEffectValue();
    if (button->GetDownEffect() == uikit::DownEffect::Dark) {
      list.MultiplyColor({v, v, v, 1.0f});
    } else if (button->GetDownEffect() == uikit::DownEffect::Scale) {
      // Scales about the centre; the rightmost factor applies first. With w = 100 and v = 0.9, x =
      // 0 moves to -50, shrinks to -45 and lands at 5, while x = 100 lands at 95.
      list.Transform(Affine2::Translate(w * 0.5f, h * 0.5f) * Affine2::Scale(v, v) *
                     Affine2::Translate(-w * 0.5f, -h * 0.5f));
    }
  }

  // The static_casts below rely on Kind() naming the object's real class; a new kind must keep
  // that match.
  switch (object.Kind()) {
    case uikit::ObjectKind::Image: {
      const auto& image = static_cast<const uikit::Image&>(object);
      if (const uikit::Picture* picture = image.GetPicture()) {
        // The inner Save() limits the image's colour to this picture.
        list.Save();
        list.MultiplyColor(ToColor(image.GetColor()));
        DrawPicture(*picture, w, h, list);
        list.Restore();
      }
      break;
    }
    case uikit::ObjectKind::Text: {
      const auto& text = static_cast<const uikit::TextField&>(object);
      if (!text.Text().empty()) list.Text({0, 0, w, h}, StyleOf(text.Style(), font_), text.Text());
      break;
    }
    case uikit::ObjectKind::Graph: {
      const auto& graph = static_cast<const uikit::Graph&>(object);
      const Color fill = ToColor(graph.Fill());
      const Color line = ToColor(graph.LineColor());
      const ShapeStyle style{fill, 0.0f, graph.LineWidth(), line};
      switch (graph.Shape()) {
        case uikit::GraphShape::Rect:
          list.FillRect({0, 0, w, h}, style);
          break;
        case uikit::GraphShape::RoundRect: {
          ShapeStyle s = style;
          s.radius = graph.CornerRadius();
          list.FillRect({0, 0, w, h}, s);
          break;
        }
        case uikit::GraphShape::Ellipse:
          list.FillEllipse({0, 0, w, h}, style);
          break;
        case uikit::GraphShape::Empty:
          break;
      }
      // Runs after the graph's own shape, so held content lies on top of it, and also for an Empty
      // graph, which then serves only as a placeholder.
      if (graph.HasHeld() && heldDrawer_) heldDrawer_(graph.HeldId(), w, h, list);
      break;
    }
    case uikit::ObjectKind::Loader: {
      const auto& loader = static_cast<const uikit::Loader&>(object);
      const Rect content = ToRect(loader.ContentRect());
      if (content.w <= 0.0f || content.h <= 0.0f) break;
      // An external picture takes precedence: while its texture is unavailable nothing is drawn,
      // and the loader's package picture does not step in.
      if (loader.External()) {
        if (const TextureEntry* t = ExternalTexture(loader.External())) {
          list.Picture(t->texture, content);
        }
      } else if (const uikit::Picture* picture = loader.GetPicture()) {
        list.Save();
        // DrawPicture draws from the origin, so the content's offset within the loader has to go
        // into the transform.
        list.Transform(Affine2::Translate(content.x, content.y));
        DrawPicture(*picture, content.w, content.h, list);
        list.Restore();
      }
      break;
    }
    default:
      break;
  }

  // The clip is set after the object's own content, so it cuts only the children. Later children
  // are recorded later and so cover earlier ones.
  if (const auto* component = dynamic_cast<const uikit::Component*>(&object)) {
    if (component->Clip()) list.Clip({0, 0, w, h});
    for (int i = 0; i < component->NumChildren(); ++i) {
      if (const uikit::Object* child = component->GetChildAt(i)) RecordObject(*child, list);
    }
  }
  list.Restore();
}

void UiTreeRenderer::DrawPicture(const uikit::Picture& picture, float width, float height,
                                 UiDrawList& list) {
  if (!picture.file.empty()) {
    if (const TextureEntry* t = FileTexture(picture))
      list.Picture(t->texture, {0, 0, width, height});
    return;
  }
  list.Save();
  // Maps the picture's design size to the requested one: 200 x 100 drawn at 100 x 100 scales by
  // 0.5 and 1. A picture without a size is drawn unscaled, which also avoids dividing by zero.
  if (picture.width > 0.0f && picture.height > 0.0f) {
    list.Transform(Affine2::Scale(width / picture.width, height / picture.height));
  }
  for (const uikit::Shape& shape : picture.shapes)
    DrawShape(shape, font_, list);
  list.Restore();
}

// Returns null without a renderer, when the package is not found, or when the file could not be
// read. The pointer stays valid as the cache grows, because std::map does not move its entries.
const UiTreeRenderer::TextureEntry* UiTreeRenderer::FileTexture(const uikit::Picture& picture) {
  if (!renderer_) return nullptr;
  const uikit::Package* package = uikit::Packages::Get(picture.package);
  if (!package) return nullptr;
  const std::filesystem::path file = package->Directory() / picture.file;
  // The key is the full path, so equal file names in different package directories stay apart and
  // pictures naming the same file share a texture.
  auto it = files_.find(file);
  if (it == files_.end()) {
    TextureEntry entry;
    if (auto image = ReadPng(file)) {
      entry = {renderer_->CreateTexture(*image), image->width, image->height};
    } else {
      // Kept as an empty entry so the fault is logged once, not every frame.
      platform::Log::Error("render: cannot read the picture " + file.string() + " of " +
                           picture.Url());
    }
    it = files_.emplace(file, entry).first;
  }
  // Texture id 0 marks an entry whose file failed to load.
  return it->second.texture ? &it->second : nullptr;
}

const UiTreeRenderer::TextureEntry* UiTreeRenderer::ExternalTexture(
    const std::shared_ptr<const uikit::ExternalPicture>& picture) {
  if (!renderer_ || !picture) return nullptr;
  auto it = externals_.find(picture.get());
  // The map key is only an address, so the weak pointer decides whether the entry belongs to this
  // picture. If the old source is gone, lock() gives null, which differs from the non-null
  // argument.
  if (it != externals_.end() && it->second.source.lock() != picture) {
    // The address was reused by a new picture.
    renderer_->DestroyTexture(it->second.texture.texture);
    externals_.erase(it);
    // Makes the code below treat the picture as new and decode it.
    it = externals_.end();
  }
  if (it == externals_.end()) {
    ExternalEntry entry;
    // Held weakly, so the cache does not keep a downloaded picture alive after its users drop it.
    entry.source = picture;
    if (auto image = DecodePng(picture->png)) {
      entry.texture = {renderer_->CreateTexture(*image), image->width, image->height};
    } else {
      platform::Log::Warning("render: a downloaded picture cannot be decoded; not shown");
    }
    // Stored even when decoding failed, so the same picture is not decoded and logged again on the
    // next frame.
    it = externals_.emplace(picture.get(), entry).first;
  }
  return it->second.texture.texture ? &it->second.texture : nullptr;
}

void UiTreeRenderer::DropDeadTextures() {
  // Downloaded pictures come and go; check now and then rather than every frame.
  if (++frame_ % 60 != 0) return;
  // erase() returns the next entry, so the iterator advances by hand only when nothing was
  // removed.
  for (auto it = externals_.begin(); it != externals_.end();) {
    if (it->second.source.expired()) {
      if (renderer_) renderer_->DestroyTexture(it->second.texture.texture);
      it = externals_.erase(it);
    } else {
      ++it;
    }
  }
}

bool CodeTexts::Writes(std::string_view field) const {
  if (field.empty()) return false;
  if (fields.contains(std::string(field))) return true;
  // Finds the last character that is not a digit. For "txt12" that is index 2, so the prefix
  // looked up is "txt". A name made only of digits, or one without trailing digits, has no prefix
  // to try and must match whole.
  const size_t digits = field.find_last_not_of("0123456789");
  if (digits == std::string_view::npos || digits + 1 == field.size()) return false;
  return fields.contains(std::string(field.substr(0, digits + 1)));
}

// The first line holds the characters, each further non-empty line one field name.
CodeTexts CodeTexts::Load(const std::filesystem::path& file) {
  CodeTexts texts;
  std::ifstream in(file);
  if (!in) return texts;
  std::getline(in, texts.characters);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) texts.fields.insert(line);
  }
  return texts;
}

int UiTreeRenderer::Prewarm(const uikit::Object& tree, GlyphAtlas& atlas, float scale,
                            std::string_view extra, const CodeTexts* code) {
  int added = 0;
  // Sizes build up level by level, using the larger axis so glyphs are not too small for either.
  // Scale 2 with an object scale of (-1.5, 1) gives 3; abs() keeps mirrored objects positive.
  const float s = scale * std::max(std::abs(tree.ScaleX()), std::abs(tree.ScaleY()));
  const std::string_view written =
      code && tree.Kind() == uikit::ObjectKind::Text && code->Writes(tree.Name())
          ? std::string_view(code->characters)
          : std::string_view();
  auto warm = [&](float fontSize, std::string_view text, float outline, bool bold) {
    const int size = static_cast<int>(std::lround(fontSize));
    // A thin outline still warms a stroke of at least 1: 0.3 would otherwise round to 0 and be
    // skipped. Outlined glyphs are added besides the plain ones, not instead of them.
    const int stroke = outline > 0.0f ? std::max(1, static_cast<int>(std::lround(outline))) : 0;
    for (std::string_view t : {text, extra, written}) {
      if (t.empty()) continue;
      added += atlas.Prewarm(font_, size, t, 0, bold);
      if (stroke > 0) added += atlas.Prewarm(font_, size, t, stroke, bold);
    }
  };
  auto picture = [&](const uikit::Picture* p, float w, float h) {
    if (!p) return;
    // Takes the larger stretch of the two axes: a 50 x 50 picture shown at 100 x 150 gives 3. The
    // floor on the height keeps the division from hitting zero.
    const float k = p->width > 0.0f ? std::max(w / p->width, h / std::max(p->height, 1e-3f)) : 1.0f;
    for (const auto& shape : p->shapes) {
      if (shape.type != uikit::ShapeType::Glyph || shape.text.empty()) continue;
      warm(shape.fontSize * s * k, shape.text, shape.lineWidth * s * k, shape.bold);
    }
  };
  switch (tree.Kind()) {
    case uikit::ObjectKind::Text: {
      const auto& text = static_cast<const uikit::TextField&>(tree);
      const auto& st = text.Style();
      warm(st.fontSize * s, text.Text(), st.strokeWidth * s, st.bold);
      break;
    }
    case uikit::ObjectKind::Image:
      picture(static_cast<const uikit::Image&>(tree).GetPicture(), tree.Width(), tree.Height());
      break;
    case uikit::ObjectKind::Loader:
      picture(static_cast<const uikit::Loader&>(tree).GetPicture(), tree.Width(), tree.Height());
      break;
    default:
      break;
  }
  if (const auto* component = dynamic_cast<const uikit::Component*>(&tree)) {
    for (int i = 0; i < component->NumChildren(); ++i) {
      if (const uikit::Object* child = component->GetChildAt(i)) {
        // Passes s, which already includes this object's scale, so each child multiplies in only
        // its own.
        added += Prewarm(*child, atlas, s, extra, code);
      }
    }
  }
  return added;
}

}  // namespace render
