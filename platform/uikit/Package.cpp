#include "platform/uikit/Package.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <limits>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "platform/base/Json.h"
#include "platform/base/ProcessStatics.h"
#include "platform/tween/Ease.h"
#include "platform/uikit/Group.h"
#include "platform/uikit/Image.h"
#include "platform/uikit/PackageDesc.h"

namespace uikit {

using json = nlohmann::json;
using namespace detail;

namespace {

// Where a fault is: the file (as a resource path) and the item inside it.
struct Where {
  std::string file;
  std::string item;

  [[noreturn]] void Fail(const std::string& problem) const {
    throw PackageError(file + ": " + (item.empty() ? "" : item + ": ") + problem);
  }
  Where In(const std::string& sub) const { return {file, item.empty() ? sub : item + ", " + sub}; }
};

void AllowOnly(const json& j, std::initializer_list<const char*> keys, const Where& w) {
  if (!j.is_object()) w.Fail("must be a JSON object");
  for (auto it = j.begin(); it != j.end(); ++it) {
    bool known = false;
    for (const char* k : keys)
      known = known || it.key() == k;
    if (!known) w.Fail("unknown field '" + it.key() + "'");
  }
}

bool IsFloat(const json& v) {
  return v.is_number() && std::abs(v.get<double>()) <= std::numeric_limits<float>::max();
}

float Num(const json& j, const char* key, float def, const Where& w) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!IsFloat(*it)) w.Fail("field '" + std::string(key) + "' must be a number within float range");
  return it->get<float>();
}

// Far beyond any layout or count a window needs; keeps a bad file from building millions.
constexpr std::int64_t kMinInt = -1'000'000;
constexpr std::int64_t kMaxInt = 1'000'000;
constexpr int kMaxListItems = 1000;
// Components hold components, so a small file can multiply: our largest window is under 100
// objects, one level deep. These bound what one CreateObject can build.
constexpr std::int64_t kMaxObjectsPerComponent = 10'000;
constexpr int kMaxComponentNesting = 16;

int Int(const json& j, const char* key, int def, const Where& w) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_number_integer()) w.Fail("field '" + std::string(key) + "' must be an integer");
  // Read wide, so an out-of-range number is refused rather than wrapped.
  const std::int64_t v = it->get<std::int64_t>();
  if (v < kMinInt || v > kMaxInt)
    w.Fail("field '" + std::string(key) + "' is out of range (" + std::to_string(kMinInt) + " to " +
           std::to_string(kMaxInt) + ")");
  return static_cast<int>(v);
}

bool Bool(const json& j, const char* key, bool def, const Where& w) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_boolean()) w.Fail("field '" + std::string(key) + "' must be true or false");
  return it->get<bool>();
}

std::string Str(const json& j, const char* key, const std::string& def, const Where& w) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_string()) w.Fail("field '" + std::string(key) + "' must be a text");
  return it->get<std::string>();
}

Vec2 PairOf(const json& v, const std::string& key, const Where& w) {
  if (!v.is_array() || v.size() != 2 || !IsFloat(v[0]) || !IsFloat(v[1]))
    w.Fail("field '" + key + "' must be two numbers");
  return {v[0].get<float>(), v[1].get<float>()};
}

Vec2 Pair(const json& j, const char* key, Vec2 def, const Where& w) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  return PairOf(*it, key, w);
}

Color Col(const json& j, const char* key, Color def, const Where& w) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (!it->is_string()) w.Fail("field '" + std::string(key) + "' must be a colour text");
  auto c = Color::Parse(it->get<std::string>());
  if (!c) w.Fail("field '" + std::string(key) + "' is not a colour (#rrggbb or #rrggbbaa)");
  return *c;
}

template <typename E>
E Choice(const json& j, const char* key, E def,
         std::initializer_list<std::pair<const char*, E>> options, const Where& w) {
  auto it = j.find(key);
  if (it == j.end()) return def;
  if (it->is_string()) {
    const auto text = it->get<std::string>();
    for (const auto& [name, value] : options) {
      if (text == name) return value;
    }
  }
  std::string names;
  for (const auto& [name, value] : options)
    names += std::string(names.empty() ? "" : ", ") + name;
  w.Fail("field '" + std::string(key) + "' must be one of " + names);
}

std::optional<tween::Ease> EaseByName(std::string_view name) {
  for (int i = 0; i <= static_cast<int>(tween::Ease::InOutBounce); ++i) {
    const auto e = static_cast<tween::Ease>(i);
    if (tween::Name(e) == name) return e;
  }
  return std::nullopt;
}

bool SafeRelative(const std::string& path) {
  if (path.empty()) return false;
  const std::filesystem::path p(path);
  if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
  for (const auto& part : p) {
    if (part == "..") return false;
  }
  return true;
}

json ReadJson(const std::filesystem::path& path, const Where& w) {
  std::ifstream in(path, std::ios::binary);
  if (!in) w.Fail("cannot be read");
  std::stringstream buffer;
  buffer << in.rdbuf();
  try {
    return platform::ParseJson(buffer.str());
  } catch (const platform::JsonError& e) {
    w.Fail(std::string("malformed JSON: ") + e.what());
  }
}

struct Registry {
  std::filesystem::path assetsRoot = "assets";
  std::map<std::string, std::unique_ptr<Package>, std::less<>> packages;
};

Registry& Reg() {
  static Registry r;
  return r;
}

const platform::ResetOnStop clearOnStop([] { Packages::Clear(); },
                                        platform::ProcessStatics::Stage::Services);

}  // namespace

// Reads and validates one package folder.
struct PackageReader {
  Package& pkg;

  void ReadPictures(const json& images, const Where& w) {
    if (!images.is_array()) w.Fail("field 'images' must be a list");
    int index = 0;
    for (const json& j : images) {
      const Where iw = w.In("image #" + std::to_string(index++));
      if (!j.is_object()) iw.Fail("must be a JSON object");
      const std::string name = Str(j, "name", "", iw);
      if (name.empty()) iw.Fail("has no name");
      const Where pw = w.In("image \"" + name + "\"");
      AllowOnly(j, {"name", "width", "height", "shapes", "file"}, pw);
      auto pic = std::make_shared<Picture>();
      pic->name = name;
      pic->package = pkg.name_;
      pic->width = Num(j, "width", 0, pw);
      pic->height = Num(j, "height", 0, pw);
      if (pic->width <= 0 || pic->height <= 0) pw.Fail("needs a positive width and height");
      pic->file = Str(j, "file", "", pw);
      if (!pic->file.empty()) {
        if (!SafeRelative(pic->file)) pw.Fail("file '" + pic->file + "' leaves the package folder");
        if (!std::filesystem::exists(pkg.directory_ / pic->file))
          pw.Fail("file '" + pic->file + "' does not exist");
      }
      if (auto it = j.find("shapes"); it != j.end()) {
        if (!it->is_array()) pw.Fail("field 'shapes' must be a list");
        int s = 0;
        for (const json& sj : *it)
          pic->shapes.push_back(ReadShape(sj, pw.In("shape #" + std::to_string(s++))));
      }
      if (pic->shapes.empty() && pic->file.empty()) pw.Fail("has neither shapes nor a file");
      if (pkg.pictures_.count(name) != 0) pw.Fail("is defined twice");
      pkg.pictures_.emplace(name, std::move(pic));
    }
  }

  static Shape ReadShape(const json& j, const Where& w) {
    AllowOnly(j,
              {"type", "rect", "radius", "points", "fill", "gradient", "lineWidth", "lineColor",
               "text", "fontSize", "bold"},
              w);
    Shape s;
    if (!j.contains("type")) w.Fail("missing field 'type'");
    s.type = Choice<ShapeType>(j, "type", ShapeType::Rect,
                               {{"rect", ShapeType::Rect},
                                {"roundRect", ShapeType::RoundRect},
                                {"ellipse", ShapeType::Ellipse},
                                {"polygon", ShapeType::Polygon},
                                {"line", ShapeType::Line},
                                {"glyph", ShapeType::Glyph}},
                               w);
    if (auto it = j.find("rect"); it != j.end()) {
      if (!it->is_array() || it->size() != 4 || !std::all_of(it->begin(), it->end(), IsFloat))
        w.Fail("field 'rect' must be four numbers");
      s.rect = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                (*it)[3].get<float>()};
    }
    s.radius = Num(j, "radius", 0, w);
    if (auto it = j.find("points"); it != j.end()) {
      if (!it->is_array()) w.Fail("field 'points' must be a list of points");
      for (const json& p : *it)
        s.points.push_back(PairOf(p, "points", w));
    }
    if (j.contains("fill")) s.fill = Col(j, "fill", {}, w);
    if (auto it = j.find("gradient"); it != j.end()) {
      const Where gw = w.In("gradient");
      AllowOnly(*it, {"kind", "from", "to", "angle"}, gw);
      Gradient g;
      g.kind = Choice<Gradient::Kind>(
          *it, "kind", Gradient::Kind::Linear,
          {{"linear", Gradient::Kind::Linear}, {"radial", Gradient::Kind::Radial}}, gw);
      if (!it->contains("from") || !it->contains("to")) gw.Fail("needs 'from' and 'to' colours");
      g.from = Col(*it, "from", {}, gw);
      g.to = Col(*it, "to", {}, gw);
      g.angle = Num(*it, "angle", 90, gw);
      s.gradient = g;
    }
    s.lineWidth = Num(j, "lineWidth", 0, w);
    s.lineColor = Col(j, "lineColor", s.lineColor, w);
    s.text = Str(j, "text", "", w);
    s.fontSize = Num(j, "fontSize", 24, w);
    s.bold = Bool(j, "bold", false, w);
    const bool needsPoints = s.type == ShapeType::Polygon || s.type == ShapeType::Line;
    if (needsPoints && s.points.size() < 2) w.Fail("needs at least two points");
    if (!needsPoints && !j.contains("rect")) w.Fail("missing field 'rect'");
    if (s.type == ShapeType::Glyph && s.text.empty()) w.Fail("a glyph needs a text");
    if (s.type != ShapeType::Glyph && s.type != ShapeType::Line && !s.fill && !s.gradient &&
        s.lineWidth <= 0)
      w.Fail("has no fill, gradient or outline");
    return s;
  }

  std::unique_ptr<ComponentDesc> ReadComponent(const std::string& name, const json& j,
                                               const Where& fw) {
    AllowOnly(j,
              {"name", "extends", "size", "opaque", "clip", "button", "progressBar", "controllers",
               "children", "transitions"},
              fw);
    auto d = std::make_unique<ComponentDesc>();
    d->name = name;
    d->file = fw.file;
    if (j.contains("name") && Str(j, "name", "", fw) != name)
      fw.Fail("field 'name' differs from the file name");
    d->kind = Choice<ComponentKind>(j, "extends", ComponentKind::Component,
                                    {{"component", ComponentKind::Component},
                                     {"button", ComponentKind::Button},
                                     {"progressBar", ComponentKind::ProgressBar}},
                                    fw);
    d->size = Pair(j, "size", {}, fw);
    d->opaque = Bool(j, "opaque", false, fw);
    d->clip = Bool(j, "clip", false, fw);
    if (auto it = j.find("button"); it != j.end()) {
      const Where bw = fw.In("button");
      if (d->kind != ComponentKind::Button) bw.Fail("only a component extending 'button' has this");
      AllowOnly(*it, {"mode", "downEffect", "downEffectValue", "sound", "title", "icon"}, bw);
      d->mode = Choice<ButtonMode>(*it, "mode", ButtonMode::Common,
                                   {{"common", ButtonMode::Common},
                                    {"check", ButtonMode::Check},
                                    {"radio", ButtonMode::Radio}},
                                   bw);
      d->downEffect = Choice<DownEffect>(
          *it, "downEffect", DownEffect::None,
          {{"none", DownEffect::None}, {"dark", DownEffect::Dark}, {"scale", DownEffect::Scale}},
          bw);
      d->downEffectValue = Num(*it, "downEffectValue", 0.8f, bw);
      d->sound = Str(*it, "sound", "", bw);
      d->title = Str(*it, "title", "", bw);
      d->icon = Str(*it, "icon", "", bw);
      CheckUrl(d->icon, bw, false);
    }
    if (auto it = j.find("progressBar"); it != j.end()) {
      const Where pw = fw.In("progressBar");
      if (d->kind != ComponentKind::ProgressBar)
        pw.Fail("only a component extending 'progressBar' has this");
      AllowOnly(*it, {"min", "max", "value", "titleType"}, pw);
      d->min = Num(*it, "min", 0, pw);
      d->max = Num(*it, "max", 100, pw);
      d->value = Num(*it, "value", 0, pw);
      d->titleType = Choice<ProgressTitle>(*it, "titleType", ProgressTitle::Percent,
                                           {{"percent", ProgressTitle::Percent},
                                            {"valueAndMax", ProgressTitle::ValueAndMax},
                                            {"value", ProgressTitle::Value},
                                            {"max", ProgressTitle::Max}},
                                           pw);
    }
    if (auto it = j.find("controllers"); it != j.end()) {
      if (!it->is_array()) fw.Fail("field 'controllers' must be a list");
      for (const json& cj : *it) {
        const std::string cname = cj.is_object() ? Str(cj, "name", "", fw) : "";
        const Where cw = fw.In("controller \"" + cname + "\"");
        AllowOnly(cj, {"name", "pages", "selected"}, cw);
        if (cname.empty()) cw.Fail("has no name");
        ControllerDesc c;
        c.name = cname;
        auto pages = cj.find("pages");
        if (pages == cj.end() || !pages->is_array() || pages->empty())
          cw.Fail("needs a list of pages");
        for (const json& p : *pages) {
          if (!p.is_string()) cw.Fail("page names must be texts");
          c.pages.push_back(p.get<std::string>());
        }
        c.selected = Int(cj, "selected", 0, cw);
        if (c.selected < 0 || c.selected >= static_cast<int>(c.pages.size()))
          cw.Fail("selected page is out of range");
        for (const auto& other : d->controllers) {
          if (other.name == c.name) cw.Fail("is defined twice");
        }
        d->controllers.push_back(std::move(c));
      }
    }
    if (auto it = j.find("children"); it != j.end()) {
      if (!it->is_array()) fw.Fail("field 'children' must be a list");
      int index = 0;
      for (const json& cj : *it)
        d->children.push_back(ReadChild(cj, index++, *d, fw));
    }
    ResolveLocal(*d, fw);
    if (auto it = j.find("transitions"); it != j.end()) {
      if (!it->is_array()) fw.Fail("field 'transitions' must be a list");
      for (const json& tj : *it)
        d->transitions.push_back(ReadTransition(tj, *d, fw));
    }
    return d;
  }

  ChildDesc ReadChild(const json& j, int index, const ComponentDesc& owner, const Where& fw) {
    Where w = fw.In("child #" + std::to_string(index));
    if (!j.is_object()) w.Fail("must be a JSON object");
    ChildDesc c;
    c.name = Str(j, "name", "", w);
    if (c.name.empty()) w.Fail("has no name");
    w = fw.In("child \"" + c.name + "\"");
    if (!j.contains("type")) w.Fail("missing field 'type'");
    c.type = Choice<ChildType>(j, "type", ChildType::Image,
                               {{"image", ChildType::Image},
                                {"text", ChildType::Text},
                                {"graph", ChildType::Graph},
                                {"loader", ChildType::Loader},
                                {"group", ChildType::Group},
                                {"list", ChildType::List},
                                {"component", ChildType::Component}},
                               w);
    static const std::initializer_list<const char*> common = {
        "type",  "name",    "xy",        "size",   "scale", "rotation", "pivot",
        "alpha", "visible", "touchable", "grayed", "group", "visibleOn"};
    std::vector<const char*> allowed(common);
    auto allow = [&](std::initializer_list<const char*> more) {
      allowed.insert(allowed.end(), more.begin(), more.end());
    };
    switch (c.type) {
      case ChildType::Image:
        allow({"src", "url", "color"});
        break;
      case ChildType::Text:
        allow({"text", "fontSize", "color", "align", "valign", "bold", "strokeWidth", "strokeColor",
               "singleLine"});
        break;
      case ChildType::Graph:
        allow({"shape", "fill", "lineWidth", "lineColor", "radius"});
        break;
      case ChildType::Loader:
        allow({"url", "fill", "align", "valign"});
        break;
      case ChildType::Group:
        break;
      case ChildType::List:
        allow({"item", "layout", "lineGap", "columnGap", "lineItemCount", "numItems", "clip"});
        break;
      case ChildType::Component:
        allow({"src", "title", "icon", "value", "max", "selected", "opaque", "relatedController",
               "relatedPage"});
        break;
    }
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (std::none_of(allowed.begin(), allowed.end(),
                       [&](const char* k) { return it.key() == k; }))
        w.Fail("unknown field '" + it.key() + "' for a " + j["type"].get<std::string>());
    }
    c.xy = Pair(j, "xy", {}, w);
    c.hasSize = j.contains("size");
    c.size = Pair(j, "size", {}, w);
    c.scale = Pair(j, "scale", {1, 1}, w);
    c.rotation = Num(j, "rotation", 0, w);
    c.pivot = Pair(j, "pivot", {}, w);
    c.alpha = Num(j, "alpha", 1, w);
    c.visible = Bool(j, "visible", true, w);
    c.touchable = Bool(j, "touchable", true, w);
    c.grayed = Bool(j, "grayed", false, w);
    c.group = Str(j, "group", "", w);
    if (auto it = j.find("visibleOn"); it != j.end()) {
      const Where gw = w.In("visibleOn");
      AllowOnly(*it, {"controller", "pages"}, gw);
      c.gearController = Str(*it, "controller", "", gw);
      const ControllerDesc* ctrl = nullptr;
      for (const auto& cd : owner.controllers) {
        if (cd.name == c.gearController) ctrl = &cd;
      }
      if (ctrl == nullptr) gw.Fail("no controller \"" + c.gearController + "\" in the component");
      auto pages = it->find("pages");
      if (pages == it->end() || !pages->is_array()) gw.Fail("needs a list of pages");
      for (const json& p : *pages) {
        int page = -1;
        if (p.is_number_integer()) page = p.get<int>();
        if (p.is_string()) {
          const auto& names = ctrl->pages;
          const auto f = std::find(names.begin(), names.end(), p.get<std::string>());
          if (f != names.end()) page = static_cast<int>(f - names.begin());
        }
        if (page < 0 || page >= static_cast<int>(ctrl->pages.size()))
          gw.Fail("names a page the controller lacks");
        c.gearPages.push_back(page);
      }
    }
    switch (c.type) {
      case ChildType::Image:
        c.src = Str(j, "src", "", w);
        c.url = Str(j, "url", "", w);
        if (c.src.empty() == c.url.empty()) w.Fail("an image needs exactly one of 'src' or 'url'");
        if (!c.url.empty()) CheckUrl(c.url, w, false);
        c.color = Col(j, "color", c.color, w);
        break;
      case ChildType::Text:
        c.text = Str(j, "text", "", w);
        c.style.fontSize = Num(j, "fontSize", 24, w);
        c.style.color = Col(j, "color", c.style.color, w);
        c.style.align = Choice<Align>(
            j, "align", Align::Left,
            {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}}, w);
        c.style.valign = Choice<VertAlign>(
            j, "valign", VertAlign::Top,
            {{"top", VertAlign::Top}, {"middle", VertAlign::Middle}, {"bottom", VertAlign::Bottom}},
            w);
        c.style.bold = Bool(j, "bold", false, w);
        c.style.strokeWidth = Num(j, "strokeWidth", 0, w);
        c.style.strokeColor = Col(j, "strokeColor", c.style.strokeColor, w);
        c.style.singleLine = Bool(j, "singleLine", false, w);
        break;
      case ChildType::Graph:
        c.shape = Choice<GraphShape>(j, "shape", GraphShape::Rect,
                                     {{"empty", GraphShape::Empty},
                                      {"rect", GraphShape::Rect},
                                      {"roundRect", GraphShape::RoundRect},
                                      {"ellipse", GraphShape::Ellipse}},
                                     w);
        c.fill = Col(j, "fill", c.fill, w);
        c.lineWidth = Num(j, "lineWidth", 0, w);
        c.lineColor = Col(j, "lineColor", c.lineColor, w);
        c.radius = Num(j, "radius", 0, w);
        break;
      case ChildType::Loader:
        c.url = Str(j, "url", "", w);
        CheckUrl(c.url, w, false);
        c.loaderFill = Choice<LoaderFill>(j, "fill", LoaderFill::Scale,
                                          {{"none", LoaderFill::None},
                                           {"scale", LoaderFill::Scale},
                                           {"scaleMatchHeight", LoaderFill::ScaleMatchHeight},
                                           {"scaleMatchWidth", LoaderFill::ScaleMatchWidth},
                                           {"scaleFree", LoaderFill::ScaleFree}},
                                          w);
        c.align = Choice<Align>(
            j, "align", Align::Center,
            {{"left", Align::Left}, {"center", Align::Center}, {"right", Align::Right}}, w);
        c.valign = Choice<VertAlign>(
            j, "valign", VertAlign::Middle,
            {{"top", VertAlign::Top}, {"middle", VertAlign::Middle}, {"bottom", VertAlign::Bottom}},
            w);
        break;
      case ChildType::Group:
        break;
      case ChildType::List:
        c.defaultItem = Str(j, "item", "", w);
        if (c.defaultItem.empty()) w.Fail("a list needs its 'item' URL");
        CheckUrl(c.defaultItem, w, true);
        c.layout = Choice<ListLayout>(j, "layout", ListLayout::Column,
                                      {{"column", ListLayout::Column},
                                       {"row", ListLayout::Row},
                                       {"flowHorizontal", ListLayout::FlowHorizontal},
                                       {"flowVertical", ListLayout::FlowVertical}},
                                      w);
        c.lineGap = Num(j, "lineGap", 0, w);
        c.columnGap = Num(j, "columnGap", 0, w);
        c.lineItemCount = Int(j, "lineItemCount", 0, w);
        c.numItems = Int(j, "numItems", 0, w);
        if (c.numItems < 0 || c.lineItemCount < 0) w.Fail("counts cannot be negative");
        if (c.numItems > kMaxListItems)
          w.Fail("'numItems' is over " + std::to_string(kMaxListItems));
        c.clip = Bool(j, "clip", true, w);
        break;
      case ChildType::Component:
        c.src = Str(j, "src", "", w);
        if (c.src.empty()) w.Fail("a component child needs 'src' (the component's name)");
        if (j.contains("title")) c.title = Str(j, "title", "", w);
        if (j.contains("icon")) {
          c.icon = Str(j, "icon", "", w);
          CheckUrl(*c.icon, w, false);
        }
        if (j.contains("value")) c.value = Num(j, "value", 0, w);
        if (j.contains("max")) c.max = Num(j, "max", 0, w);
        if (j.contains("selected")) c.selected = Bool(j, "selected", false, w);
        if (j.contains("opaque")) c.opaque = Bool(j, "opaque", false, w);
        c.relatedController = Str(j, "relatedController", "", w);
        c.relatedPage = Int(j, "relatedPage", -1, w);
        if (!c.relatedController.empty()) {
          const ControllerDesc* ctrl = nullptr;
          for (const auto& cd : owner.controllers) {
            if (cd.name == c.relatedController) ctrl = &cd;
          }
          if (ctrl == nullptr)
            w.Fail("no controller \"" + c.relatedController + "\" in the component");
          if (c.relatedPage < 0 || c.relatedPage >= static_cast<int>(ctrl->pages.size()))
            w.Fail("relatedPage is out of range");
        }
        break;
    }
    return c;
  }

  // Checks the form of a URL and, for this package, that the item exists.
  void CheckUrl(const std::string& url, const Where& w, bool component) const {
    if (url.empty()) return;
    const auto parsed = Packages::ParseUrl(url);
    if (!parsed) w.Fail("bad URL '" + url + "' (expected ui://<package>/<item>)");
    if (parsed->package != pkg.name_) return;
    pendingUrls.push_back({url, w, component});
  }

  struct PendingUrl {
    std::string url;
    Where where;
    bool component;
  };
  mutable std::vector<PendingUrl> pendingUrls;

  static void ResolveLocal(ComponentDesc& d, const Where& fw) {
    for (auto& c : d.children) {
      if (c.group.empty()) continue;
      const Where w = fw.In("child \"" + c.name + "\"");
      for (std::size_t i = 0; i < d.children.size(); ++i) {
        if (d.children[i].name == c.group && d.children[i].type == ChildType::Group)
          c.groupIndex = static_cast<int>(i);
      }
      if (c.groupIndex < 0) w.Fail("no group \"" + c.group + "\" in the component");
      if (&d.children[static_cast<std::size_t>(c.groupIndex)] == &c) w.Fail("is its own group");
    }
    // Groups inside each other in a ring would make every visibility question endless.
    for (const auto& c : d.children) {
      int at = c.groupIndex;
      for (std::size_t hops = 0; at >= 0; ++hops) {
        if (hops >= d.children.size())
          fw.In("child \"" + c.name + "\"").Fail("its groups contain each other");
        at = d.children[static_cast<std::size_t>(at)].groupIndex;
      }
    }
  }

  TransitionDesc ReadTransition(const json& j, const ComponentDesc& owner, const Where& fw) {
    const std::string name = j.is_object() ? Str(j, "name", "", fw) : "";
    const Where w = fw.In("transition \"" + name + "\"");
    AllowOnly(j, {"name", "items"}, w);
    if (name.empty()) w.Fail("has no name");
    for (const auto& t : owner.transitions) {
      if (t.name == name) w.Fail("is defined twice");
    }
    TransitionDesc t;
    t.name = name;
    auto items = j.find("items");
    if (items == j.end() || !items->is_array()) w.Fail("needs a list of items");
    int index = 0;
    for (const json& ij : *items) {
      const Where iw = w.In("item #" + std::to_string(index++));
      AllowOnly(ij, {"target", "type", "time", "duration", "from", "to", "value", "ease"}, iw);
      TransitionItem item;
      item.target = Str(ij, "target", "", iw);
      if (!item.target.empty() &&
          std::none_of(owner.children.begin(), owner.children.end(),
                       [&](const ChildDesc& c) { return c.name == item.target; }))
        iw.Fail("target \"" + item.target + "\" is not a child of the component");
      if (!ij.contains("type")) iw.Fail("missing field 'type'");
      item.property = Choice<TransitionProperty>(ij, "type", TransitionProperty::Position,
                                                 {{"xy", TransitionProperty::Position},
                                                  {"scale", TransitionProperty::Scale},
                                                  {"rotation", TransitionProperty::Rotation},
                                                  {"alpha", TransitionProperty::Alpha},
                                                  {"visible", TransitionProperty::Visible}},
                                                 iw);
      item.time = Num(ij, "time", 0, iw);
      item.duration = Num(ij, "duration", 0, iw);
      if (item.time < 0 || item.duration < 0) iw.Fail("time and duration cannot be negative");
      const std::string ease = Str(ij, "ease", std::string(tween::Name(tween::kDefaultEase)), iw);
      const auto e = EaseByName(ease);
      if (!e) iw.Fail("unknown ease '" + ease + "'");
      item.ease = *e;
      if (item.property == TransitionProperty::Visible) {
        if (!ij.contains("value")) iw.Fail("a visible item needs 'value'");
        item.visible = Bool(ij, "value", true, iw);
      } else {
        const bool pair = item.property == TransitionProperty::Position ||
                          item.property == TransitionProperty::Scale;
        auto read = [&](const char* key) {
          const json& v = ij[key];
          if (pair) return PairOf(v, key, iw);
          if (!IsFloat(v)) iw.Fail("field '" + std::string(key) + "' must be a number");
          return Vec2{v.get<float>(), 0};
        };
        if (!ij.contains("to")) iw.Fail("missing field 'to'");
        item.to = read("to");
        item.hasFrom = ij.contains("from");
        if (item.hasFrom) item.from = read("from");
      }
      t.items.push_back(std::move(item));
    }
    return t;
  }

  void ResolveAll() {
    for (const auto& p : pendingUrls) {
      const auto parsed = Packages::ParseUrl(p.url);
      if (p.component) {
        if (pkg.components_.count(parsed->item) == 0)
          p.where.Fail("URL '" + p.url + "' names no component of the package");
      } else if (pkg.pictures_.count(parsed->item) == 0) {
        p.where.Fail("URL '" + p.url + "' names no picture of the package");
      }
    }
    for (auto& [name, d] : pkg.components_) {
      for (auto& c : d->children) {
        const Where w{d->file, "child \"" + c.name + "\""};
        if (c.type == ChildType::Image && !c.src.empty()) {
          auto it = pkg.pictures_.find(c.src);
          if (it == pkg.pictures_.end()) w.Fail("no picture \"" + c.src + "\" in the package");
          c.picture = it->second;
        }
        if (c.type == ChildType::Component) {
          auto it = pkg.components_.find(c.src);
          if (it == pkg.components_.end()) w.Fail("no component \"" + c.src + "\" in the package");
          c.ref = it->second.get();
          if (c.value || c.max) {
            if (c.ref->kind != ComponentKind::ProgressBar)
              w.Fail("'value' and 'max' need a progress bar component");
          }
          if (c.title || c.icon || c.selected || !c.relatedController.empty()) {
            if (c.ref->kind != ComponentKind::Button)
              w.Fail("'title', 'icon', 'selected' and relations need a button component");
          }
        }
      }
    }
    // A component may not contain itself, directly or through others.
    std::set<const ComponentDesc*> done;
    std::vector<const ComponentDesc*> path;
    std::function<void(const ComponentDesc&)> visit = [&](const ComponentDesc& d) {
      if (done.count(&d) != 0) return;
      if (std::find(path.begin(), path.end(), &d) != path.end())
        Where{d.file, ""}.Fail("component \"" + d.name + "\" contains itself");
      path.push_back(&d);
      for (const auto& c : d.children) {
        if (c.ref != nullptr) visit(*c.ref);
      }
      path.pop_back();
      done.insert(&d);
    };
    for (const auto& [name, d] : pkg.components_)
      visit(*d);
    CheckSizes();
  }

  // Objects one instance builds, and how deep its components nest, counted once per component.
  struct Size {
    std::int64_t objects = 0;
    int nesting = 0;
  };
  void CheckSizes() {
    std::map<const ComponentDesc*, Size> sizes;
    std::function<Size(const ComponentDesc&)> measure = [&](const ComponentDesc& d) -> Size {
      if (auto it = sizes.find(&d); it != sizes.end()) return it->second;
      Size size{1, 0};
      for (const auto& c : d.children) {
        Size inner{1, -1};
        if (c.ref != nullptr) {
          inner = measure(*c.ref);
        } else if (c.type == ChildType::List && c.numItems > 0) {
          const auto parsed = Packages::ParseUrl(c.defaultItem);
          const auto item = pkg.components_.find(parsed->item);
          if (parsed->package == pkg.name_ && item != pkg.components_.end()) {
            inner = measure(*item->second);
            inner.objects = inner.objects * c.numItems + 1;
          }
        }
        // Saturate: the limit is far below, and a product of many counts must not wrap.
        size.objects = std::min(size.objects + inner.objects, kMaxObjectsPerComponent + 1);
        size.nesting = std::max(size.nesting, inner.nesting + 1);
      }
      const Where w{d.file, ""};
      if (size.nesting > kMaxComponentNesting)
        w.Fail("component \"" + d.name + "\" nests components deeper than " +
               std::to_string(kMaxComponentNesting) + " levels");
      if (size.objects > kMaxObjectsPerComponent)
        w.Fail("component \"" + d.name + "\" would build more than " +
               std::to_string(kMaxObjectsPerComponent) + " objects");
      sizes.emplace(&d, size);
      return size;
    };
    for (const auto& [name, d] : pkg.components_)
      measure(*d);
  }
};

Package::Package() = default;
Package::~Package() = default;

std::shared_ptr<const Picture> Package::GetPicture(std::string_view name) const {
  auto it = pictures_.find(name);
  return it == pictures_.end() ? nullptr : it->second;
}

bool Package::HasComponent(std::string_view name) const {
  return components_.find(name) != components_.end();
}

std::vector<std::string> Package::ComponentNames() const {
  std::vector<std::string> out;
  for (const auto& [name, d] : components_)
    out.push_back(name);
  return out;
}

std::vector<std::string> Package::PictureNames() const {
  std::vector<std::string> out;
  for (const auto& [name, p] : pictures_)
    out.push_back(name);
  return out;
}

std::unique_ptr<Object> Package::CreateObject(std::string_view component) const {
  auto it = components_.find(component);
  if (it == components_.end()) return nullptr;
  auto obj = Build(*it->second);
  obj->SetName(std::string(component));
  return obj;
}

namespace {

void ApplyCommon(Object& o, const ChildDesc& c) {
  o.SetName(c.name);
  o.SetXY(c.xy.x, c.xy.y);
  if (c.hasSize) o.SetSize(c.size.x, c.size.y);
  o.SetScale(c.scale.x, c.scale.y);
  o.SetRotation(c.rotation);
  o.SetPivot(c.pivot.x, c.pivot.y);
  o.SetAlpha(c.alpha);
  o.SetVisible(c.visible);
  o.SetTouchable(c.touchable);
  o.SetGrayed(c.grayed);
}

}  // namespace

std::unique_ptr<Object> Package::Build(const ComponentDesc& d) const {
  std::unique_ptr<Component> comp;
  switch (d.kind) {
    case ComponentKind::Component:
      comp = std::make_unique<Component>();
      break;
    case ComponentKind::Button:
      comp = std::make_unique<Button>();
      break;
    case ComponentKind::ProgressBar:
      comp = std::make_unique<ProgressBar>();
      break;
  }
  comp->SetSize(d.size.x, d.size.y);
  comp->SetOpaque(d.opaque);
  comp->SetClip(d.clip);
  for (const auto& c : d.controllers)
    comp->AddController(std::make_unique<Controller>(c.name, c.pages, c.selected));

  std::vector<Object*> made;
  made.reserve(d.children.size());
  for (const ChildDesc& c : d.children) {
    std::unique_ptr<Object> o;
    switch (c.type) {
      case ChildType::Image: {
        auto img = std::make_unique<Image>();
        img->SetPicture(c.picture ? c.picture : Packages::GetPicture(c.url));
        if (const Picture* p = img->GetPicture()) img->SetSize(p->width, p->height);
        img->SetColor(c.color);
        o = std::move(img);
        break;
      }
      case ChildType::Text: {
        auto t = std::make_unique<TextField>();
        t->SetText(c.text);
        t->MutableStyle() = c.style;
        o = std::move(t);
        break;
      }
      case ChildType::Graph: {
        auto g = std::make_unique<Graph>();
        g->SetShape(c.shape);
        g->SetFill(c.fill);
        g->SetLine(c.lineWidth, c.lineColor);
        g->SetCornerRadius(c.radius);
        o = std::move(g);
        break;
      }
      case ChildType::Loader: {
        auto l = std::make_unique<Loader>();
        l->SetFill(c.loaderFill);
        l->SetAlign(c.align, c.valign);
        o = std::move(l);
        break;
      }
      case ChildType::Group:
        o = std::make_unique<Group>();
        break;
      case ChildType::List: {
        auto l = std::make_unique<List>();
        l->SetDefaultItem(c.defaultItem);
        l->SetClip(c.clip);
        o = std::move(l);
        break;
      }
      case ChildType::Component:
        o = Build(*c.ref);
        if (c.opaque) static_cast<Component&>(*o).SetOpaque(*c.opaque);
        break;
    }
    ApplyCommon(*o, c);
    made.push_back(&comp->AddChild(std::move(o)));
  }
  for (std::size_t i = 0; i < d.children.size(); ++i) {
    const ChildDesc& c = d.children[i];
    Object& o = *made[i];
    if (c.groupIndex >= 0)
      o.SetGroup(static_cast<Group*>(made[static_cast<std::size_t>(c.groupIndex)]));
    if (!c.gearController.empty())
      o.SetDisplayRule(comp->GetController(c.gearController), c.gearPages);
    switch (c.type) {
      case ChildType::Loader:
        if (!c.url.empty()) static_cast<Loader&>(o).SetUrl(c.url);
        break;
      case ChildType::List: {
        auto& l = static_cast<List&>(o);
        l.SetLayout(c.layout);
        l.SetGaps(c.lineGap, c.columnGap);
        l.SetLineItemCount(c.lineItemCount);
        if (c.numItems > 0) l.SetNumItems(c.numItems);
        break;
      }
      case ChildType::Component:
        if (auto* b = dynamic_cast<Button*>(&o)) {
          if (c.title) b->SetTitle(*c.title);
          if (c.icon) b->SetIcon(*c.icon);
          if (!c.relatedController.empty())
            b->SetRelation(comp->GetController(c.relatedController), c.relatedPage);
          if (c.selected) b->SetSelected(*c.selected);
        }
        if (auto* p = dynamic_cast<ProgressBar*>(&o)) {
          if (c.max) p->SetMax(*c.max);
          if (c.value) p->SetValue(*c.value);
        }
        break;
      default:
        break;
    }
  }
  for (const auto& t : d.transitions)
    comp->AddTransition(std::make_unique<Transition>(*comp, t.name, t.items));

  if (auto* b = dynamic_cast<Button*>(comp.get())) {
    b->SetMode(d.mode);
    b->SetDownEffect(d.downEffect, d.downEffectValue);
    b->SetSound(d.sound);
    if (!d.title.empty()) b->SetTitle(d.title);
    if (!d.icon.empty()) b->SetIcon(d.icon);
  }
  if (auto* p = dynamic_cast<ProgressBar*>(comp.get())) {
    p->Setup();
    p->SetMin(d.min);
    p->SetMax(d.max);
    p->SetValue(d.value);
    p->SetTitleType(d.titleType);
  }
  return comp;
}

void Packages::SetAssetsRoot(std::filesystem::path root) {
  Reg().assetsRoot = std::move(root);
}

const std::filesystem::path& Packages::AssetsRoot() {
  return Reg().assetsRoot;
}

Package& Packages::Load(std::string_view resourcePath) {
  const std::string res(resourcePath);
  const Where top{res, ""};
  if (!SafeRelative(res)) top.Fail("a package path must stay inside the assets folder");
  const std::filesystem::path dir = Reg().assetsRoot / res;
  const std::string folderName = std::filesystem::path(res).filename().string();
  if (auto it = Reg().packages.find(folderName); it != Reg().packages.end()) return *it->second;

  auto pkg = std::make_unique<Package>();
  pkg->resourcePath_ = res;
  pkg->directory_ = dir;
  PackageReader reader{*pkg, {}};

  const Where pw{res + "/package.json", ""};
  if (!std::filesystem::is_directory(dir)) top.Fail("no such package folder");
  const json pj = ReadJson(dir / "package.json", pw);
  AllowOnly(pj, {"name", "images"}, pw);
  pkg->name_ = Str(pj, "name", "", pw);
  if (pkg->name_ != folderName) pw.Fail("field 'name' must be the folder's name, " + folderName);
  if (auto it = pj.find("images"); it != pj.end()) reader.ReadPictures(*it, pw);
  // Pictures may also come in files of their own under pictures/, one per screen or theme.
  if (std::filesystem::is_directory(dir / "pictures")) {
    std::vector<std::filesystem::path> pictureFiles;
    for (const auto& entry : std::filesystem::directory_iterator(dir / "pictures")) {
      if (entry.is_regular_file() && entry.path().extension() == ".json")
        pictureFiles.push_back(entry.path());
    }
    std::sort(pictureFiles.begin(), pictureFiles.end());
    for (const auto& file : pictureFiles) {
      const Where w{res + "/pictures/" + file.filename().string(), ""};
      const json fj = ReadJson(file, w);
      AllowOnly(fj, {"images"}, w);
      if (auto it = fj.find("images"); it != fj.end()) reader.ReadPictures(*it, w);
    }
  }

  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (entry.is_regular_file() && entry.path().extension() == ".json" &&
        entry.path().filename() != "package.json")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const auto& file : files) {
    const std::string name = file.stem().string();
    const Where fw{res + "/" + file.filename().string(), ""};
    const json cj = ReadJson(file, fw);
    if (pkg->pictures_.count(name) != 0) fw.Fail("a picture has the same name");
    pkg->components_.emplace(name, reader.ReadComponent(name, cj, fw));
  }
  reader.ResolveAll();
  Package& ref = *pkg;
  Reg().packages.emplace(pkg->name_, std::move(pkg));
  return ref;
}

void Packages::Remove(std::string_view name) {
  auto it = Reg().packages.find(name);
  if (it != Reg().packages.end()) Reg().packages.erase(it);
}

void Packages::Clear() {
  Reg().packages.clear();
}

Package* Packages::Get(std::string_view name) {
  auto it = Reg().packages.find(name);
  return it == Reg().packages.end() ? nullptr : it->second.get();
}

std::unique_ptr<Object> Packages::CreateObject(std::string_view package,
                                               std::string_view component) {
  Package* p = Get(package);
  return p ? p->CreateObject(component) : nullptr;
}

std::unique_ptr<Object> Packages::CreateObjectFromUrl(std::string_view url) {
  const auto parsed = ParseUrl(url);
  return parsed ? CreateObject(parsed->package, parsed->item) : nullptr;
}

std::shared_ptr<const Picture> Packages::GetPicture(std::string_view url) {
  const auto parsed = ParseUrl(url);
  if (!parsed) return nullptr;
  Package* p = Get(parsed->package);
  return p ? p->GetPicture(parsed->item) : nullptr;
}

std::optional<ItemUrl> Packages::ParseUrl(std::string_view url) {
  constexpr std::string_view scheme = "ui://";
  if (url.substr(0, scheme.size()) != scheme) return std::nullopt;
  url.remove_prefix(scheme.size());
  const auto slash = url.find('/');
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= url.size()) return std::nullopt;
  const auto item = url.substr(slash + 1);
  if (item.find('/') != std::string_view::npos) return std::nullopt;
  return ItemUrl{std::string(url.substr(0, slash)), std::string(item)};
}

}  // namespace uikit
