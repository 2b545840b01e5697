/*
 * Exercises the HTTP client against a local server and the picture decoder against bytes built in
 * memory. Replies are posted to a queue that the test thread has to run, so the fixture turns each
 * asynchronous request into a blocking one by pumping that queue until the callback has fired.
 * Pictures take the same route and are then decoded and encoded again as PNG. Failures come back
 * as a result with an error text, and the tests look for a fragment of that text to see which
 * check stopped the request.
 */
#include "platform/net/HttpClient.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "tests/net/LocalHttpServer.h"
#include "tests/net/MainQueue.h"

using namespace std::chrono_literals;
using net::HttpClient;
using net::HttpOptions;
using net::HttpResponse;
using net::PictureResult;
using testing_http::LocalHttpServer;
using testing_http::MainQueue;
using testing_http::Route;

namespace {

// Fills the RGBA bytes with a repeating pattern, so the first pixel is 0, 7, 14, 21 and neighbours
// differ. A swapped channel or shifted row would then show up in a comparison.
std::string SmallPng(int width, int height) {
  std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width * height * 4));
  for (std::size_t i = 0; i < rgba.size(); ++i)
    rgba[i] = static_cast<std::uint8_t>(i * 7);
  const auto png = net::EncodePng(rgba, width, height);
  return {png.begin(), png.end()};
}

// The JPEG writer hands over its output in pieces, so each piece is appended to the string passed
// as context.
void AppendTo(void* context, void* data, int size) {
  static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                             static_cast<std::size_t>(size));
}

std::string SmallJpeg() {
  std::vector<std::uint8_t> rgb(8 * 4 * 3, 200);
  std::string out;
  stbi_write_jpg_to_func(&AppendTo, &out, 8, 4, 3, rgb.data(), 90);
  return out;
}

// A 16-bit greyscale PGM of 64x64 cut off after its header: 23 bytes.
std::string TruncatedPgm() {
  // The explicit length is needed because the data is binary. It takes in 15 header bytes, 7
  // sample bytes and the literal's closing zero, where a full 64x64 picture of 16-bit samples
  // needs 8192 bytes after the header.
  return std::string("P5\n64 64\n65535\n\x12\x34\x56\x78\x9a\xbc\xde", 23);
}

// A view without a copy: the string has to outlive the span.
std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A JPEG whose frame header claims another size (the SOF0 marker's height and width).
std::string JpegClaiming(int width, int height) {
  std::string jpeg = SmallJpeg();
  const auto sof = jpeg.find("\xff\xc0");
  // After the two marker bytes come a two-byte length and one precision byte, so height starts at
  // offset 5 and width at 7, high byte first. 60000 is 0xEA60 and is stored as EA, 60.
  jpeg[sof + 5] = static_cast<char>(height >> 8);
  jpeg[sof + 6] = static_cast<char>(height & 0xff);
  jpeg[sof + 7] = static_cast<char>(width >> 8);
  jpeg[sof + 8] = static_cast<char>(width & 0xff);
  return jpeg;
}

// Each test makes its own client from the queue's poster. The client is a local of the test, so it
// is gone before the server and queue are destroyed.
class HttpClientTest : public ::testing::Test {
 protected:
  HttpResponse GetNow(HttpClient& client, const std::string& url) {
    std::optional<HttpResponse> got;
    client.Get(url, [&](HttpResponse r) { got = std::move(r); });
    // The callback runs inside this call, on the test thread, and writes to the local above.
    EXPECT_TRUE(queue.RunUntil([&] { return got.has_value(); }));
    return got.value_or(HttpResponse{});
  }

  PictureResult PictureNow(HttpClient& client, const std::string& url) {
    std::optional<PictureResult> got;
    client.GetPicture(url, [&](PictureResult r) { got = std::move(r); });
    EXPECT_TRUE(queue.RunUntil([&] { return got.has_value(); }));
    return got.value_or(PictureResult{});
  }

  LocalHttpServer server;
  MainQueue queue;
};

}  // namespace

TEST(FetchableUrl, OnlyHttpAndHttpsWithAHost) {
  struct Case {
    const char* url;
    bool ok;
  };
  const Case cases[] = {
      {"http://127.0.0.1:8080/a.png", true},
      {"https://thirdwx.qlogo.cn/mmopen/abc/132", true},
      {"HTTPS://example.com", true},
      {"file:///etc/passwd", false},
      {"ftp://example.com/a.png", false},
      {"gopher://example.com/", false},
      {"http://", false},
      {"http:///path", false},
      {"http://user@/x", false},
      {"http://exa mple.com/", false},
      {"http://example.com/\n", false},
      {"example.com/a.png", false},
      {"", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(net::IsFetchableUrl(c.url), c.ok) << c.url;
}

TEST_F(HttpClientTest, GetsABodyAndReportsHttpErrors) {
  // A route holds the status, the body, the redirect target and the delay before the answer.
  server.Set("/hello", Route{200, "你好", "", 0ms});
  HttpClient client(queue.Poster());

  const HttpResponse ok = GetNow(client, server.Url("/hello"));
  EXPECT_TRUE(ok.ok) << ok.error;
  EXPECT_EQ(ok.status, 200);
  EXPECT_EQ(ok.body, "你好");

  // No route was set for this path, so the server answers 404. The status is kept for the caller
  // while the body stays empty.
  const HttpResponse missing = GetNow(client, server.Url("/missing"));
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.status, 404);
  EXPECT_TRUE(missing.body.empty());
}

TEST_F(HttpClientTest, RefusesOtherSchemesWithoutFetching) {
  HttpClient client(queue.Poster());
  for (const char* url : {"file:///etc/passwd", "ftp://127.0.0.1/x", "dict://127.0.0.1/"}) {
    // A refusal still arrives through the callback like any other result, so callers have one path
    // to handle.
    const HttpResponse r = GetNow(client, url);
    EXPECT_FALSE(r.ok) << url;
    EXPECT_NE(r.error.find("refused"), std::string::npos) << r.error;
    EXPECT_TRUE(r.body.empty());
  }
}

TEST_F(HttpClientTest, FollowsHttpRedirectsButNotIntoAnotherScheme) {
  server.Set("/moved", Route{302, "", server.Url("/hello"), 0ms});
  server.Set("/hello", Route{200, "here", "", 0ms});
  // The URL asked for is plain http and passes the scheme check. The redirect target is known only
  // during the transfer, so the transfer has to limit schemes as well.
  server.Set("/to-file", Route{302, "", "file:///etc/passwd", 0ms});
  server.Set("/to-ftp", Route{302, "", "ftp://127.0.0.1:1/x", 0ms});
  HttpClient client(queue.Poster());

  const HttpResponse moved = GetNow(client, server.Url("/moved"));
  EXPECT_TRUE(moved.ok) << moved.error;
  EXPECT_EQ(moved.body, "here");

  const HttpResponse toFile = GetNow(client, server.Url("/to-file"));
  EXPECT_FALSE(toFile.ok);
  EXPECT_TRUE(toFile.body.empty());
  // One hit shows that the request did reach the server and that it was the redirect that was
  // stopped.
  EXPECT_EQ(server.Hits("/to-file"), 1);

  // curl's own default would follow this one; ours stops before connecting.
  const HttpResponse toFtp = GetNow(client, server.Url("/to-ftp"));
  EXPECT_FALSE(toFtp.ok);
  EXPECT_NE(toFtp.error.find("disabled"), std::string::npos) << toFtp.error;
}

TEST_F(HttpClientTest, RefusesBodiesOverTheLimit) {
  const std::size_t limit = HttpOptions{}.maxBodyBytes;
  EXPECT_EQ(limit, 2u * 1024u * 1024u);
  server.Set("/at-limit", Route{200, std::string(limit, 'x'), "", 0ms});
  // The limit is inclusive: 2097152 bytes pass and one more fails. The body is then dropped whole,
  // not cut to the limit.
  server.Set("/over-limit", Route{200, std::string(limit + 1, 'x'), "", 0ms});
  HttpClient client(queue.Poster());

  const HttpResponse at = GetNow(client, server.Url("/at-limit"));
  EXPECT_TRUE(at.ok) << at.error;
  EXPECT_EQ(at.body.size(), limit);

  const HttpResponse over = GetNow(client, server.Url("/over-limit"));
  EXPECT_FALSE(over.ok);
  EXPECT_TRUE(over.body.empty());
  EXPECT_NE(over.error.find("larger"), std::string::npos) << over.error;
}

TEST_F(HttpClientTest, TimesOutASlowServer) {
  EXPECT_EQ(HttpOptions{}.timeout, 10s);
  server.Set("/slow", Route{200, "late", "", 3s});
  HttpOptions options;
  options.timeout = 200ms;
  HttpClient client(queue.Poster(), options);

  const auto start = std::chrono::steady_clock::now();
  const HttpResponse r = GetNow(client, server.Url("/slow"));
  EXPECT_FALSE(r.ok);
  // The bound lies between the 200 ms timeout and the 3 s delay, so passing means the timeout
  // ended the request and not the late answer.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
}

TEST_F(HttpClientTest, DestroyingTheClientCancelsAndDropsTheCallback) {
  server.Set("/slow", Route{200, "late", "", 3s});
  bool called = false;
  const auto start = std::chrono::steady_clock::now();
  {
    HttpClient client(queue.Poster());
    client.Get(server.Url("/slow"), [&](HttpResponse) { called = true; });
    std::this_thread::sleep_for(100ms);  // let the transfer start
  }
  // Destruction has to cancel the running transfer; waiting for it would take about 3 s.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  // Gives a callback that was already queued the chance to run, so the check below would catch it.
  queue.RunFor(100ms);
  EXPECT_FALSE(called);
}

TEST_F(HttpClientTest, PicturesAreDecodedAndReencodedAsPng) {
  server.Set("/a.png", Route{200, SmallPng(3, 2), "", 0ms});
  server.Set("/b.jpg", Route{200, SmallJpeg(), "", 0ms});
  server.Set("/junk", Route{200, "<html>not a picture</html>", "", 0ms});
  server.Set("/p.pgm", Route{200, TruncatedPgm(), "", 0ms});
  HttpClient client(queue.Poster());

  const PictureResult png = PictureNow(client, server.Url("/a.png"));
  ASSERT_TRUE(png.picture.has_value()) << png.error;
  EXPECT_EQ(png.picture->width, 3);
  EXPECT_EQ(png.picture->height, 2);
  EXPECT_EQ(std::string(png.picture->png.begin(), png.picture->png.begin() + 4), "\x89PNG");

  const PictureResult jpg = PictureNow(client, server.Url("/b.jpg"));
  ASSERT_TRUE(jpg.picture.has_value()) << jpg.error;
  EXPECT_EQ(jpg.picture->width, 8);
  // The source was a JPEG, so the PNG signature shows that the result was encoded again and not
  // passed through.
  EXPECT_EQ(std::string(jpg.picture->png.begin(), jpg.picture->png.begin() + 4), "\x89PNG");

  const PictureResult junk = PictureNow(client, server.Url("/junk"));
  EXPECT_FALSE(junk.picture.has_value());
  EXPECT_FALSE(junk.error.empty());

  // Served again and again, as the avatar is: refused each time, never decoded.
  for (int i = 0; i < 8; ++i) {
    const PictureResult pgm = PictureNow(client, server.Url("/p.pgm"));
    EXPECT_FALSE(pgm.picture.has_value());
    EXPECT_NE(pgm.error.find("neither PNG nor JPEG"), std::string::npos) << pgm.error;
  }

  // A failed download takes the same way out as a failed decode: no picture.
  const PictureResult missing = PictureNow(client, server.Url("/none.png"));
  EXPECT_FALSE(missing.picture.has_value());
}

TEST(DecodePicture, OnlyWholePngAndJpegWithinTheSizeCapDecode) {
  const std::string png = SmallPng(5, 3);
  const std::string jpeg = SmallJpeg();
  struct Case {
    const char* name;
    std::string bytes;
    const char* error;  // nullptr: decodes
  };
  // The expected text tells which stage refuses. An unknown signature is turned away first; a
  // known one with broken data reports its own format. The damaged PNG has bytes 40 and 41
  // overwritten, behind the 33 bytes of signature and header, so its size still reads correctly.
  // The huge JPEG is a small file, but 60000x60000 at four bytes a pixel would need 14.4 GB, so
  // its size has to be checked before decoding.
  const Case cases[] = {
      {"png", png, nullptr},
      {"jpeg", jpeg, nullptr},
      {"truncated 16-bit pgm", TruncatedPgm(), "neither PNG nor JPEG"},
      {"gif", "GIF89a\x01\x00\x01\x00\x80\x00\x00", "neither PNG nor JPEG"},
      {"bmp", "BM" + std::string(60, '\0'), "neither PNG nor JPEG"},
      {"png signature alone", png.substr(0, 8), "PNG does not decode"},
      {"truncated png", png.substr(0, png.size() - 20), "PNG does not decode"},
      {"png with a damaged chunk", png.substr(0, 40) + "zz" + png.substr(42),
       "PNG does not decode"},
      {"truncated jpeg", jpeg.substr(0, jpeg.size() / 2), "JPEG does not decode"},
      {"jpeg header alone", jpeg.substr(0, 3), "JPEG does not decode"},
      {"png too wide", SmallPng(net::kMaxPictureSide + 1, 1), "size out of range: 4097x1"},
      {"jpeg claiming a huge canvas", JpegClaiming(60000, 60000), "size out of range"},
      {"empty", "", "empty"},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto picture = net::DecodePicture(Bytes(c.bytes), &error);
    if (c.error == nullptr) {
      ASSERT_TRUE(picture.has_value()) << c.name << ": " << error;
      EXPECT_EQ(std::string(picture->png.begin(), picture->png.begin() + 4), "\x89PNG") << c.name;
    } else {
      EXPECT_FALSE(picture.has_value()) << c.name;
      // Matches a fragment, so a row may give the full size, as in 4097x1, or leave it open.
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
  // The pixels come through unchanged.
  const auto again = net::DecodePicture(Bytes(png));
  ASSERT_TRUE(again.has_value());
  EXPECT_EQ(net::DecodePicture(again->png), again);
  // Equal bytes are expected because the input came from the same encoder with the same pixels; a
  // PNG written elsewhere could differ and still hold the same picture.
  EXPECT_EQ(again->png, std::vector<std::uint8_t>(png.begin(), png.end()));
}

TEST(DecodePicture, RefusesTruncatedAndOversizedPictures) {
  const std::string png = SmallPng(4, 4);
  std::string error;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(png.data());
  EXPECT_TRUE(net::DecodePicture({bytes, png.size()}, &error).has_value()) << error;
  // Half the file keeps a valid signature, so this fails in decoding, while the empty span below
  // has nothing to recognise.
  EXPECT_FALSE(net::DecodePicture({bytes, png.size() / 2}, &error).has_value());
  EXPECT_FALSE(net::DecodePicture({}, &error).has_value());

  // A valid header claiming a canvas wider than allowed is refused before decoding.
  const std::string wide = SmallPng(net::kMaxPictureSide + 1, 1);
  // One pixel over the side limit of 4096 is enough; the height of 1 keeps the test picture small.
  const auto* wideBytes = reinterpret_cast<const std::uint8_t*>(wide.data());
  EXPECT_FALSE(net::DecodePicture({wideBytes, wide.size()}, &error).has_value());
  EXPECT_NE(error.find("size"), std::string::npos) << error;
}
