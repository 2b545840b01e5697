/*
 * Pins how numbers become text and text becomes numbers. Tables of expected results cover the
 * two-decimal, general and shortest forms and the strict parsers. The portable versions have no
 * table of their own: they are compared with FormatShortest and ParseFloat, over a fixed
 * pseudo-random set of floats and a list of awkward texts.
 */
#include "platform/base/Format.h"

#include <gtest/gtest.h>

#include "platform/base/Text.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

TEST(Format, TwoDecimalsRoundsLikeTheGameShowsMoney) {
  // Rounding follows the short decimal form of the float, not its exact binary value: 2.675f is
  // stored as about 2.67499995 yet gives 2.68. Seven significant digits are kept, so 123456789.0f
  // prints as 123456800.00. A negative value that rounds to zero loses its sign.
  const std::pair<float, const char*> cases[] = {
      {0.015f, "0.02"},
      {0.37f, "0.37"},
      {0.0f, "0.00"},
      {66.66f, "66.66"},
      {0.3f, "0.30"},
      {99.995f, "100.00"},
      {1234.5f, "1234.50"},
      {0.004f, "0.00"},
      {-0.37f, "-0.37"},
      {-0.001f, "0.00"},
      {2.675f, "2.68"},
      {0.005f, "0.01"},
      {99.6f, "99.60"},
      {350.125f, "350.13"},
      {1e-8f, "0.00"},
      {1234567.0f, "1234567.00"},
      {1e10f, "10000000000.00"},
      {123456789.0f, "123456800.00"},
      {-0.0f, "0.00"},
  };
  for (const auto& [value, text] : cases)
    EXPECT_EQ(FormatTwoDecimals(value), text) << value;
}

TEST(Format, GeneralAndShortest) {
  // Seven significant digits here too: 1234567.8f gives 1234568. Very large and very small values
  // switch to an exponent of at least two digits.
  const std::pair<float, const char*> general[] = {
      {2.5f, "2.5"},     {300.0f, "300"},         {0.1f, "0.1"},
      {1e7f, "1E+07"},   {123.4567f, "123.4567"}, {0.0f, "0"},
      {-3.25f, "-3.25"}, {1234567.8f, "1234568"}, {0.00001f, "1E-05"}};
  for (const auto& [value, text] : general)
    EXPECT_EQ(FormatGeneral(value), text) << value;
  EXPECT_EQ(FormatShortest(60.0f), "60");
  EXPECT_EQ(FormatShortest(12.5f), "12.5");
  EXPECT_EQ(FormatShortest(0.1f), "0.1");
}

TEST(Text, ParseIntIsStrict) {
  // Spaces around the number and one sign are accepted; a value outside int is refused, not
  // clamped. The minimum is written as a subtraction because 2147483648 does not fit an int
  // literal.
  const std::pair<const char*, std::optional<int>> cases[] = {{"42", 42},
                                                              {" -7 ", -7},
                                                              {"+3", 3},
                                                              {"0", 0},
                                                              {"2147483647", 2147483647},
                                                              {"-2147483648", -2147483647 - 1},
                                                              {"", std::nullopt},
                                                              {" ", std::nullopt},
                                                              {"-", std::nullopt},
                                                              {"1.5", std::nullopt},
                                                              {"12a", std::nullopt},
                                                              {"2147483648", std::nullopt},
                                                              {"1 2", std::nullopt},
                                                              {"+-1", std::nullopt},
                                                              {"0x10", std::nullopt}};
  for (const auto& [text, value] : cases)
    EXPECT_EQ(ParseInt(text), value) << '"' << text << '"';
}

TEST(Text, ParseFloatIsStrict) {
  // An overflow such as 1e400 is refused and does not become infinity, just as the words nan and
  // inf are.
  const std::pair<const char*, std::optional<float>> cases[] = {
      {" 2.5 ", 2.5f},        {"-0.5", -0.5f},       {"+3", 3.0f},          {"1e3", 1000.0f},
      {"+-2", std::nullopt},  {"-+2", std::nullopt}, {"++2", std::nullopt}, {"--2", std::nullopt},
      {"+", std::nullopt},    {"nan", std::nullopt}, {"inf", std::nullopt}, {"1e400", std::nullopt},
      {"1.5x", std::nullopt}, {"", std::nullopt},    {"0x10", std::nullopt}};
  for (const auto& [text, value] : cases)
    EXPECT_EQ(ParseFloat(text), value) << '"' << text << '"';
}

TEST(Text, SplitKeepsEmptyPieces) {
  // There is always one piece more than there are separators, so an empty text gives one empty
  // piece.
  EXPECT_EQ(Split("a##b", '#'), (std::vector<std::string>{"a", "", "b"}));
  EXPECT_EQ(Split("", '#'), (std::vector<std::string>{""}));
  EXPECT_EQ(Split("#x#", '#'), (std::vector<std::string>{"", "x", ""}));
}

// The web build's standard library has no float to_chars/from_chars: its stand-ins must give
// the texts and values the native ones do.
TEST(Format, PortableShortestMatchesToChars) {
  // The edges of the type: both zeros, the largest float, the smallest normal one and the smallest
  // subnormal one.
  std::vector<float> values = {
      0.0f,          -0.0f,           1.0f,   60.0f,    0.1f,  12.5f, 1e7f, 1e-7f, 123456789.0f,
      3.4028235e38f, 1.17549435e-38f, 1e-45f, -2.5e-3f, 1e15f, 1e16f};
  // A fixed start and unsigned arithmetic that wraps give the same values on every run, so a
  // failure can be repeated.
  uint32_t bits = 0x9E3779B9u;
  for (int i = 0; i < 20000; ++i) {
    bits = bits * 1664525u + 1013904223u;
    float f = 0;
    // The bits are taken as the float itself, which spreads the samples over all exponents and
    // both signs. Infinities and NaN come up too and are left out; a NaN would never compare
    // equal.
    std::memcpy(&f, &bits, sizeof f);
    if (std::isfinite(f)) values.push_back(f);
  }
  for (const float v : values) {
    ASSERT_EQ(FormatShortestPortable(v), FormatShortest(v)) << v;
    // Zero and minus zero compare equal here; the text comparison above is what checks the sign.
    ASSERT_EQ(ParseFloatPortable(FormatShortest(v)), v) << FormatShortest(v);
  }
}

TEST(Text, PortableParseFloatTakesWhatFromCharsTakes) {
  // ParseFloat is the reference. Both sides are optionals, so the two must agree on what is
  // refused as well as on the value.
  for (const char* text : {"2.5", "-2.5", ".5",    "5.",    "1e3",  "1E-3",  "1e+3",  "-0",
                           "1e",  "1e+",  "e5",    ".",     "-",    "--1",   "0x10",  "inf",
                           "nan", "1e39", "1e-45", "1e-50", "1.5x", "00012", "1.2.3", "1e3.5"})
    EXPECT_EQ(ParseFloatPortable(text), ParseFloat(text)) << '"' << text << '"';
}
