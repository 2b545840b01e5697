// uikit::Picture: a package's image item, described rather than drawn: a size and a list of
// shapes (rectangles, rounded rectangles, ellipses, polygons, lines and text glyphs), each
// filled with a colour or a linear/radial gradient and optionally outlined. An item may
// instead name a PNG file in the package folder (made by a committed generator). The renderer
// rasterises the description; the toolkit only uses the size.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/uikit/Geometry.h"

namespace uikit {

enum class ShapeType { Rect, RoundRect, Ellipse, Polygon, Line, Glyph };

struct Gradient {
  enum class Kind { Linear, Radial };
  Kind kind = Kind::Linear;
  Color from;
  Color to;
  float angle = 90;  // linear: degrees, 90 runs top to bottom
};

struct Shape {
  ShapeType type = ShapeType::Rect;
  Rect rect;                  // rect, roundRect, ellipse, glyph box
  float radius = 0;           // roundRect corners
  std::vector<Vec2> points;   // polygon corners, line ends
  std::optional<Color> fill;  // no fill and no gradient: outline only
  std::optional<Gradient> gradient;
  float lineWidth = 0;
  Color lineColor{0, 0, 0, 255};
  std::string text;  // glyph: the characters, centred in rect
  float fontSize = 24;
  bool bold = false;
};

struct Picture {
  std::string name;
  std::string package;
  float width = 0;
  float height = 0;
  std::vector<Shape> shapes;
  std::string file;  // PNG path relative to the package folder, or empty
  std::string Url() const { return "ui://" + package + "/" + name; }
};

}  // namespace uikit
