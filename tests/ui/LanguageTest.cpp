/*
 * Checks which authored text or sprite a label ends up with once the device language is known. A
 * test sets the language on engine::Application, builds an object in the fixture's scene, adds a
 * language component, fills its entries and calls Start by hand, which is the step that makes the
 * swap. The device language and the LanguageManager instance are shared by the whole process, so
 * the fixture resets both before a test body runs.
 */
#include <gtest/gtest.h>

#include "game/ui/LanguageManager.h"
#include "game/ui/SpriteLanguage.h"
#include "game/ui/TextLanguage.h"
#include "game/ui/ValueTextLanguage.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Scene.h"

using engine::SystemLanguage;

class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Application::Reset();
    LanguageManager::Depose();
  }
  void TearDown() override { engine::Application::Reset(); }

  engine::GameObject& Object(const char* authored) {
    engine::GameObject& o = scene.CreateObject("label");
    o.AddComponent<engine::Text>()->text(authored);
    return o;
  }
  engine::Scene scene;
};

TEST_F(LanguageTest, TextFollowsTheDeviceLanguage) {
  // The three Chinese settings share one entry, m_ChineseTxt. Spanish and Unknown have no entry in
  // the component and fall back to the text the label was authored with.
  const std::pair<SystemLanguage, const char*> cases[] = {
      {SystemLanguage::ChineseSimplified, "开始"}, {SystemLanguage::ChineseTraditional, "开始"},
      {SystemLanguage::Chinese, "开始"},           {SystemLanguage::English, "Start"},
      {SystemLanguage::Estonian, "Alusta"},        {SystemLanguage::French, "Commencer"},
      {SystemLanguage::German, "Starten"},         {SystemLanguage::Spanish, "authored"},
      {SystemLanguage::Unknown, "authored"},
  };
  for (const auto& [language, expected] : cases) {
    // The language changes between passes without a new Depose, so the table holds only if Start
    // sees the current value and not one kept from an earlier pass.
    engine::Application::systemLanguage(language);
    engine::GameObject& o = Object("authored");
    auto* t = o.AddComponent<TextLanguage>();
    t->m_ChineseTxt = "开始";
    t->m_EnglishTxt = "Start";
    t->m_EstonianTxt = "Alusta";
    t->m_FrenchTxt = "Commencer";
    t->m_GermanTxt = "Starten";
    t->Start();
    EXPECT_EQ(o.GetComponent<engine::Text>()->text(), expected) << static_cast<int>(language);
    // Start saves the authored text here even when it then replaces the label.
    EXPECT_EQ(t->m_DefaultTxt, "authored");
  }
}

TEST_F(LanguageTest, AnEmptyEntryOrAMissingElementLeavesThingsAsAuthored) {
  engine::Application::systemLanguage(SystemLanguage::English);
  engine::GameObject& o = Object("authored");
  auto* t = o.AddComponent<TextLanguage>();
  // The device is English but just the Chinese entry is filled. An empty entry must not blank the
  // label.
  t->m_ChineseTxt = "开始";
  t->Start();
  EXPECT_EQ(o.GetComponent<engine::Text>()->text(), "authored");

  // With no Text on the object, Start finds nothing to write to and has to return with m_text
  // still null.
  auto* bare = scene.CreateObject("bare").AddComponent<TextLanguage>();
  bare->m_EnglishTxt = "Start";
  bare->Start();
  EXPECT_EQ(bare->m_text, nullptr);
}

TEST_F(LanguageTest, ValueTemplatesKeepEmptyPiecesAndCountFromOne) {
  engine::Application::systemLanguage(SystemLanguage::ChineseSimplified);
  // A template is cut at both kinds of brace and needs at least three pieces. "还差{n}关" gives "还差",
  // "n" and "关", and the value takes the place of the second. "{a}{b}" also has pieces after the
  // third, which are dropped, so just "3" remains.
  const std::pair<const char*, const char*> cases[] = {
      {"还差{n}关", "还差3关"},  // text, placeholder, text
      {"{n}关", "3关"},          // the empty first piece is kept
      {"x{}y", "x3y"},           // an empty placeholder name
      {"{a}{b}", "3"},           // pieces 1 and 3 are both empty
      {"没有占位", "authored"},  // one piece: not applied
      {"坏{模板", "authored"},   // two pieces: not applied
  };
  for (const auto& [templ, expected] : cases) {
    engine::GameObject& o = Object("authored");
    auto* v = o.AddComponent<ValueTextLanguage>();
    v->m_ChineseTxt = templ;
    v->Value = "3";
    v->Start();
    EXPECT_EQ(o.GetComponent<engine::Text>()->text(), expected) << templ;
  }

  engine::GameObject& o = Object("authored");
  auto* v = o.AddComponent<ValueTextLanguage>();
  v->m_ChineseTxt = "还差{n}关";
  // Value is not set yet, so the pieces close up with nothing between them. SetValue then has to
  // build from the template again, since the shown text no longer has a placeholder to fill.
  v->Start();
  EXPECT_EQ(o.GetComponent<engine::Text>()->text(), "还差关");
  v->SetValue("12");
  EXPECT_EQ(o.GetComponent<engine::Text>()->text(), "还差12关");
}

TEST_F(LanguageTest, SpritesSwapOnTheImageOrElseTheRenderer) {
  const engine::Sprite cn{"title_cn", {300, 80}};
  const engine::Sprite en{"title_en", {320, 90}};
  engine::Application::systemLanguage(SystemLanguage::English);

  engine::GameObject& withImage = scene.CreateObject("image");
  auto* image = withImage.AddComponent<engine::Image>();
  image->sprite({"authored", {10, 10}});
  auto* s = withImage.AddComponent<SpriteLanguage>();
  // With isNative set, the image also takes the new sprite's size, here 320 by 90 in place of the
  // authored 10 by 10.
  s->isNative = true;
  s->m_ChineseSp = cn;
  s->m_EnglishSp = en;
  s->Start();
  EXPECT_EQ(image->sprite(), en);
  EXPECT_EQ(image->size(), (glm::vec2{320, 90}));
  EXPECT_EQ(s->m_DefaultSp.name, "authored");

  // This object has no Image, so the swap falls through to the SpriteRenderer.
  engine::GameObject& withRenderer = scene.CreateObject("renderer");
  auto* renderer = withRenderer.AddComponent<engine::SpriteRenderer>();
  auto* r = withRenderer.AddComponent<SpriteLanguage>();
  r->m_EnglishSp = en;
  r->Start();
  EXPECT_EQ(renderer->sprite(), en);

  // Both sprites are filled in, yet neither serves as a substitute for a language without an
  // entry.
  engine::Application::systemLanguage(SystemLanguage::Spanish);
  engine::GameObject& spanish = scene.CreateObject("spanish");
  auto* kept = spanish.AddComponent<engine::Image>();
  kept->sprite({"authored", {10, 10}});
  auto* k = spanish.AddComponent<SpriteLanguage>();
  k->m_ChineseSp = cn;
  k->m_EnglishSp = en;
  k->Start();
  EXPECT_EQ(kept->sprite().name, "authored");
  EXPECT_TRUE(LanguageManager::Instance().IsChinese() == false);
}
