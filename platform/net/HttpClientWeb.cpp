// net::HttpClient in the browser: the page's fetch through emscripten_fetch. The browser runs
// the transfer and follows redirects (http and https only); its callbacks arrive on the main
// thread between frames, and their results still go through the poster, so the contract is
// the native one. Pictures are decoded on the main thread (the web build has one thread).
#include <emscripten/fetch.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <utility>

#include "platform/net/HttpClient.h"

namespace net {

struct HttpClient::Worker {
  Poster post;
  HttpOptions options;
  // Requests hold this weakly: a transfer finishing after the client is gone is dropped.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

namespace {

struct Request {
  std::weak_ptr<bool> alive;
  Poster post;
  std::size_t limit = 0;
  bool picture = false;
  std::function<void(HttpResponse)> done;
  std::function<void(PictureResult)> pictureDone;
};

void Deliver(Request& request, HttpResponse response) {
  if (request.alive.expired()) return;
  std::weak_ptr<bool> token = request.alive;
  if (request.picture) {
    PictureResult result = DecodeResponse(std::move(response));
    request.post(
        [token, done = std::move(request.pictureDone), result = std::move(result)]() mutable {
          if (!token.expired() && done) done(std::move(result));
        });
  } else {
    request.post([token, done = std::move(request.done), response = std::move(response)]() mutable {
      if (!token.expired() && done) done(std::move(response));
    });
  }
}

void Finished(emscripten_fetch_t* fetch) {
  std::unique_ptr<Request> request(static_cast<Request*>(fetch->userData));
  HttpResponse response;
  response.status = fetch->status;
  if (fetch->numBytes > request->limit) {
    response.error = "body larger than " + std::to_string(request->limit) + " bytes";
  } else if (fetch->status >= 200 && fetch->status < 300) {
    response.ok = true;
    response.body.assign(fetch->data, static_cast<std::size_t>(fetch->numBytes));
  } else if (fetch->status == 0) {
    response.error = "transfer failed or timed out";
  } else {
    response.error = "HTTP " + std::to_string(fetch->status) + " " + fetch->statusText;
  }
  emscripten_fetch_close(fetch);
  Deliver(*request, std::move(response));
}

void Start(std::string url, std::unique_ptr<Request> request, std::chrono::milliseconds timeout) {
  if (!IsFetchableUrl(url)) {
    HttpResponse refused;
    refused.error = "refused URL (only http and https): " + url;
    Deliver(*request, std::move(refused));
    return;
  }
  emscripten_fetch_attr_t attr;
  emscripten_fetch_attr_init(&attr);
  std::strcpy(attr.requestMethod, "GET");
  attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
  attr.timeoutMSecs = static_cast<unsigned long>(timeout.count());
  attr.onsuccess = Finished;
  attr.onerror = Finished;
  attr.userData = request.release();
  emscripten_fetch(&attr, url.c_str());
}

}  // namespace

HttpClient::HttpClient(Poster post, HttpOptions options)
    : options_(options), worker_(std::make_unique<Worker>()) {
  worker_->post = std::move(post);
  worker_->options = options_;
}

HttpClient::~HttpClient() {
  worker_->alive.reset();
}

void HttpClient::Get(std::string url, std::function<void(HttpResponse)> done) {
  auto request = std::make_unique<Request>();
  request->alive = worker_->alive;
  request->post = worker_->post;
  request->limit = options_.maxBodyBytes;
  request->done = std::move(done);
  Start(std::move(url), std::move(request), options_.timeout);
}

void HttpClient::GetPicture(std::string url, std::function<void(PictureResult)> done) {
  auto request = std::make_unique<Request>();
  request->alive = worker_->alive;
  request->post = worker_->post;
  request->limit = options_.maxBodyBytes;
  request->picture = true;
  request->pictureDone = std::move(done);
  Start(std::move(url), std::move(request), options_.timeout);
}

}  // namespace net
