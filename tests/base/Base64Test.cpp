/*
 * Checks ToBase64 and FromBase64 against each other. Known pairs run both ways, a buffer with
 * every byte value makes the round trip, and malformed texts must come back as an empty optional.
 */
#include "platform/base/Base64.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace platform;

namespace {
std::vector<std::uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}
}  // namespace

// The test vectors of RFC 4648, both ways: every padding case.
TEST(Base64, EncodesAndDecodesTheStandardVectors) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [plain, encoded] : cases) {
    EXPECT_EQ(ToBase64(Bytes(plain)), encoded);
    EXPECT_EQ(FromBase64(encoded), Bytes(plain)) << encoded;
  }
}

TEST(Base64, EveryByteValueSurvivesTheRoundTrip) {
  // 256 bytes are 85 groups of three and one left over, so this text also ends in padding.
  std::vector<std::uint8_t> all;
  for (int b = 0; b < 256; ++b)
    all.push_back(static_cast<std::uint8_t>(b));
  const std::string text = ToBase64(all);
  // Both symbols must turn up, or the round trip would not have covered the whole alphabet.
  EXPECT_NE(text.find('+'), std::string::npos);
  EXPECT_NE(text.find('/'), std::string::npos);
  EXPECT_EQ(FromBase64(text), all);
}

// A damaged record must not decode into some other picture.
TEST(Base64, RefusesWhatIsNotExactlyAnEncoding) {
  // "Zg==Zm8=" is two good encodings joined: padding may only end the text.
  for (const char* bad : {"Zg=", "Zm9vY", "Zm9v====", "Z===", "Zg==Zm8=", "Zm=v", "Zm9-", "Zm9 ",
                          "Zm9v\n", "====", "=Zm9"}) {
    EXPECT_FALSE(FromBase64(bad).has_value()) << bad;
  }
}
