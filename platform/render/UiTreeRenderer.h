// render::UiTreeRenderer: records a uikit tree into a UiDrawList each frame. It draws what the
// toolkit says is shown (visible flag, groups, controller pages), in child order, through
// every object's transform (position, pivot, scale, rotation) under the root's content scale,
// with alpha multiplied down the tree, grayed subtrees desaturated and clipping components
// clipped. Graphs, package pictures (their shapes and gradients, or their PNG file),
// loaders, texts and buttons' pressed looks are drawn; a graph holding an outside object
// (an effect) leaves it to its owner.
//
// Pictures that are PNG files (package files, downloaded avatars) become renderer textures
// on first use and are kept while their source lives. Prewarm rasterises every text of a
// tree at the sizes it will be drawn at, so showing a window does not stall.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/render/GlyphAtlas.h"
#include "platform/render/UiDrawList.h"

namespace uikit {
class Object;
class Root;
struct Picture;
struct ExternalPicture;
}  // namespace uikit

namespace render {

class Renderer;

// What game code writes into text fields at run time, from the build's Fonts/code-texts.txt:
// the characters of its texts and the names it looks fields up by. Prewarm puts those
// characters only into the styles of fields the code names, which keeps the atlas small.
struct CodeTexts {
  std::string characters;
  std::unordered_set<std::string> fields;

  // A field the code names, either whole or as a prefix the code completes with a number
  // ("txt" + std::to_string(i)).
  bool Writes(std::string_view field) const;
  // Empty when the file is absent or unreadable.
  static CodeTexts Load(const std::filesystem::path& file);
};

class UiTreeRenderer {
 public:
  // `renderer` makes the textures of PNG pictures; without one they are skipped.
  explicit UiTreeRenderer(Renderer* renderer, FontId font = 0);
  ~UiTreeRenderer();
  UiTreeRenderer(const UiTreeRenderer&) = delete;
  UiTreeRenderer& operator=(const UiTreeRenderer&) = delete;

  // Resets the list to the root's screen size and records the whole tree.
  void Record(const uikit::Root& root, UiDrawList& list);
  // Records one object (and its children) under the list's current state, in its parent's
  // coordinates.
  void RecordObject(const uikit::Object& object, UiDrawList& list);

  // Rasterises the texts of the tree (shown or not) at `scale` pixels per UI unit, and
  // `extra` (the characters code writes into fields at run time: digits, units) in every
  // text style the tree uses, and `code`'s characters in the styles of the fields it names;
  // returns how many glyphs were new.
  int Prewarm(const uikit::Object& tree, GlyphAtlas& atlas, float scale,
              std::string_view extra = {}, const CodeTexts* code = nullptr);

  // Draws what a graph holds (an effect shown in a window): called with the graph's held id
  // and size, under the graph's transform.
  using HeldDrawer = std::function<void(std::uint64_t id, float w, float h, UiDrawList& list)>;
  void SetHeldDrawer(HeldDrawer drawer) { heldDrawer_ = std::move(drawer); }

  // Textures kept for PNG pictures (for tests and memory reports).
  size_t TextureCount() const;

 private:
  struct TextureEntry {
    std::uint32_t texture = 0;
    int width = 0;
    int height = 0;
  };
  void DrawPicture(const uikit::Picture& picture, float width, float height, UiDrawList& list);
  const TextureEntry* FileTexture(const uikit::Picture& picture);
  const TextureEntry* ExternalTexture(const std::shared_ptr<const uikit::ExternalPicture>& p);
  void DropDeadTextures();

  Renderer* renderer_;
  FontId font_;
  std::map<std::filesystem::path, TextureEntry> files_;
  struct ExternalEntry {
    std::weak_ptr<const uikit::ExternalPicture> source;
    TextureEntry texture;
  };
  std::map<const uikit::ExternalPicture*, ExternalEntry> externals_;
  int frame_ = 0;
  HeldDrawer heldDrawer_;
};

}  // namespace render
