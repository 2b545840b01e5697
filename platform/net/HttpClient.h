// net::HttpClient: HTTP GET on libcurl for pictures named from outside (the avatar URL).
// Transfers run on one worker thread owned by the client; each result is handed back through
// the poster, which must queue the call onto the main loop, so callbacks run on the main
// thread only and never from inside Get. The URL must be http or https with a host; redirects
// may not leave those schemes, transfers time out, and bodies over the size limit are refused.
// Destroying the client cancels what is in flight; callbacks not yet run are dropped.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/Picture.h"

namespace net {

// Queues a call to run later on the main loop; called from the worker thread.
using Poster = std::function<void(std::function<void()>)>;

struct HttpOptions {
  std::chrono::milliseconds timeout{10000};
  std::size_t maxBodyBytes = 2 * 1024 * 1024;
  long maxRedirects = 5;
};

struct HttpResponse {
  bool ok = false;
  long status = 0;
  std::string body;
  std::string error;
};

struct PictureResult {
  std::optional<Picture> picture;
  std::string error;
};

// True for an http:// or https:// URL with a host (scheme case-insensitive, no spaces or
// control characters).
bool IsFetchableUrl(std::string_view url);

// A downloaded body as a picture, or the transfer's or the decoder's error.
PictureResult DecodeResponse(HttpResponse response);

class HttpClient {
 public:
  explicit HttpClient(Poster post, HttpOptions options = {});
  ~HttpClient();
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  void Get(std::string url, std::function<void(HttpResponse)> done);
  // Downloads and decodes off the main thread; the picture is re-encoded as PNG.
  void GetPicture(std::string url, std::function<void(PictureResult)> done);

  const HttpOptions& Options() const { return options_; }

 private:
  struct Worker;
  HttpOptions options_;
  std::unique_ptr<Worker> worker_;
};

}  // namespace net
