// The game's font: cut at build time into the build's assets, holding ASCII and every
// character of the game's texts; the character collector behind it.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/render/Font.h"
#include "platform/render/GlyphAtlas.h"
#include "tests/render/RenderSupport.h"

namespace render {
namespace {

std::u32string Decode(const std::string& text) {
  std::u32string out;
  for (size_t pos = 0; pos < text.size();)
    out += NextCodePoint(text, pos);
  return out;
}

// Runs the collector; returns its output (and its standard error in `errors`, and with
// `codeTexts` its list of what code writes into fields).
std::string Collect(const std::string& assets, const std::string& sources, std::string* errors,
                    std::string* codeTexts = nullptr) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("render-fontsubset-test-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto out = dir / "chars.txt", err = dir / "err.txt", code = dir / "code-texts.txt";
  std::filesystem::remove(out);
  std::filesystem::remove(code);
  std::string cmd = std::string(RG_SYSTEM_PYTHON) + " " + RG_COLLECT_CHARS + " --out '" +
                    out.string() + "' --assets '" + assets + "' --sources '" + sources + "'";
  if (codeTexts) cmd += " --tables '" + assets + "' --code-texts '" + code.string() + "'";
  cmd += " 2> '" + err.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  auto read = [](const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  };
  if (errors) *errors = read(err);
  if (codeTexts) *codeTexts = read(code);
  return read(out);
}

TEST(FontSubsetTest, TheGameFontIsInTheBuildAssetsWithItsLicence) {
  const auto file = testing::GameFontFile();
  ASSERT_FALSE(file.empty()) << "no " << kGameFontFile << " under " << testing::BuildAssetsDir();
  EXPECT_EQ(file.parent_path().parent_path(), testing::BuildAssetsDir());
  EXPECT_TRUE(std::filesystem::exists(file.parent_path() / "LICENSE-wqy-microhei.txt"));
  // Far smaller than the 5 MB collection it is cut from.
  EXPECT_LT(std::filesystem::file_size(file), 1'500'000u);
  auto font = Font::Load(file);
  EXPECT_EQ(font->FamilyName(), "WenQuanYi Micro Hei");
  for (char32_t c = 0x20; c < 0x7F; ++c) {
    EXPECT_TRUE(font->HasGlyph(c)) << "ASCII " << static_cast<char>(c);
  }
  for (char32_t c : std::u32string(U"，。！？：０１２９"))
    EXPECT_TRUE(font->HasGlyph(c));
}

// The build's own list (collected from assets/ and game/ when it last ran) against the font
// it cut: checking the list rather than the live sources keeps the test exact while others
// edit texts; that the list follows the sources is the collector's test below.
TEST(FontSubsetTest, EveryCollectedCharacterIsInTheFont) {
  const auto list = testing::BuildAssetsDir().parent_path() / "fontsubset" / "chars.txt";
  std::ifstream in(list, std::ios::binary);
  ASSERT_TRUE(in) << "no " << list;
  std::stringstream ss;
  ss << in.rdbuf();
  const std::u32string chars = Decode(ss.str());
  auto subset = Font::Load(testing::GameFontFile());
  auto full = Font::Load(testing::kFullFontFile);
  int checked = 0;
  for (char32_t c : chars) {
    if (!full->HasGlyph(c)) continue;  // nothing to cut: the face never had it
    EXPECT_TRUE(subset->HasGlyph(c)) << "U+" << std::hex << static_cast<unsigned>(c);
    ++checked;
  }
  EXPECT_GE(checked, 95);
  // Texts of the game that every build has.
  for (char32_t c : std::u32string(U"元关")) {
    EXPECT_NE(chars.find(c), std::u32string::npos) << "U+" << std::hex << static_cast<unsigned>(c);
  }
}

TEST(FontSubsetTest, CollectorTakesLiteralsAndJsonStringsButNotComments) {
  const std::string root = std::string(RG_FIXTURES_DIR) + "/render/texts";
  std::string errors;
  const std::u32string chars = Decode(Collect(root + "/assets", root + "/game", &errors));
  for (char32_t c : std::u32string(U"开始游戏引号内原始串元签到提现红包雨键")) {
    EXPECT_NE(chars.find(c), std::u32string::npos)
        << "missing U+" << std::hex << static_cast<unsigned>(c);
  }
  for (char32_t c : std::u32string(U"注释里块也不分隔符后算坏")) {
    EXPECT_EQ(chars.find(c), std::u32string::npos)
        << "took U+" << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_NE(chars.find(U' '), std::u32string::npos);
  EXPECT_NE(errors.find("Broken.json"), std::string::npos) << "a bad file is named";
}

// What code writes into fields, for the prewarm: texts of code and tables, not of the log or
// of exceptions (the font still gets those); the field names code uses, split at dots.
TEST(FontSubsetTest, CollectorListsTheTextsCodeWritesAndTheFieldsItNames) {
  const std::string root = std::string(RG_FIXTURES_DIR) + "/render/texts";
  std::string errors, listed;
  const std::u32string font = Decode(Collect(root + "/assets", root + "/game", &errors, &listed));
  const size_t end = listed.find('\n');
  ASSERT_NE(end, std::string::npos) << listed;
  const std::u32string chars = Decode(listed.substr(0, end));
  for (char32_t c : std::u32string(U"倒计时8秒开始游戏提现红包雨键")) {
    EXPECT_NE(chars.find(c), std::u32string::npos)
        << "missing U+" << std::hex << static_cast<unsigned>(c);
  }
  for (char32_t c : std::u32string(U"日志异常注释!")) {
    EXPECT_EQ(chars.find(c), std::u32string::npos)
        << "took U+" << std::hex << static_cast<unsigned>(c);
  }
  EXPECT_NE(font.find(U'志'), std::u32string::npos) << "the font keeps logged texts";
  std::istringstream names(listed.substr(end + 1));
  std::set<std::string> fields;
  for (std::string line; std::getline(names, line);)
    fields.insert(line);
  for (const char* name : {"txtTime", "btnTixian", "txtGold"})
    EXPECT_TRUE(fields.contains(name)) << name;
  EXPECT_FALSE(fields.contains("btnTixian.txtGold"));
  EXPECT_FALSE(fields.contains("倒计时8秒"));
}

}  // namespace
}  // namespace render
