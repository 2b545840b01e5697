/*
 * Runs GET requests one at a time on a background thread and posts each result back. A request
 * becomes a job in a locked queue; the worker takes it, fetches it with curl, decodes it if it is
 * a picture, and posts the callback. One atomic stop flag both ends the worker's loop and aborts
 * the running transfer through curl's progress callback.
 */
#include "platform/net/HttpClient.h"

#include <curl/curl.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace net {
namespace {

// Called from the constructor, so curl's global setup is done before this client's worker thread
// can exist.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
  std::string body;
  std::size_t limit = 0;
  bool tooLarge = false;
  // Points at the worker's stop flag, which Progress polls during the transfer.
  const std::atomic<bool>* cancel = nullptr;
};

// Counts the bytes as they arrive, so a body whose length was not announced is limited too. A body
// of exactly the limit passes: with a limit of 100 and 90 held, a chunk of 10 is kept and one of
// 11 is refused.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* context) {
  auto* transfer = static_cast<Transfer*>(context);
  const std::size_t bytes = size * count;
  if (transfer->body.size() + bytes > transfer->limit) {
    transfer->tooLarge = true;
    return 0;  // makes curl stop with a write error
  }
  transfer->body.append(data, bytes);
  return bytes;
}

// A nonzero return makes curl abort with CURLE_ABORTED_BY_CALLBACK, which Fetch reports as
// cancelled.
int Progress(void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* transfer = static_cast<const Transfer*>(context);
  return transfer->cancel->load() ? 1 : 0;
}

HttpResponse Fetch(const std::string& url, const HttpOptions& options,
                   const std::atomic<bool>& cancel) {
  HttpResponse response;
  // This checks the first URL only; the redirect protocol option below holds later hops to the
  // same schemes.
  if (!IsFetchableUrl(url)) {
    response.error = "refused URL (only http and https): " + url;
    return response;
  }
  std::unique_ptr<CURL, void (*)(CURL*)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) {
    response.error = "curl_easy_init failed";
    return response;
  }
  Transfer transfer;
  transfer.limit = options.maxBodyBytes;
  transfer.cancel = &cancel;
  char errorBuffer[CURL_ERROR_SIZE] = {};
  CURL* h = curl.get();
  curl_easy_setopt(h, CURLOPT_URL, url.c_str());
  curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(h, CURLOPT_MAXREDIRS, options.maxRedirects);
  // This limit covers the whole transfer, connecting and redirects included.
  curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(options.timeout.count()));
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(options.timeout.count()));
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBodyBytes));
  // Keeps curl from using signals for timeouts, which does not suit a program with several
  // threads.
  curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
  // Turns a status of 400 or above into a failure, so an error page is not returned as a body. A
  // 404 gives ok false with status 404.
  curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, errorBuffer);
  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &WriteBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &transfer);
  // curl leaves the progress callback uncalled unless this is 0, and cancelling depends on it.
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &Progress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode code = curl_easy_perform(h);
  curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &response.status);
  if (code == CURLE_OK) {
    response.ok = true;
    response.body = std::move(transfer.body);
    return response;
  }
  // tooLarge is tested first because a refusal in WriteBody reaches here as a plain write error.
  if (transfer.tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
    response.error = "body larger than " + std::to_string(options.maxBodyBytes) + " bytes";
  } else if (code == CURLE_ABORTED_BY_CALLBACK) {
    response.error = "cancelled";
  } else {
    response.error = errorBuffer[0] != '\0' ? std::string(errorBuffer) : curl_easy_strerror(code);
  }
  return response;
}

}  // namespace

struct HttpClient::Worker {
  struct Job {
    std::string url;
    // Selects which of the two callbacks below is used.
    bool picture = false;
    std::function<void(HttpResponse)> done;
    std::function<void(PictureResult)> pictureDone;
  };

  Poster post;
  HttpOptions options;
  // Posted calls check this, so a result arriving after the client is gone is dropped.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<Job> jobs;
  std::atomic<bool> stop{false};
  std::thread thread;

  void Run() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mutex);
        // The predicate covers jobs queued before the wait began as well as spurious wakeups. Stop
        // wins over waiting jobs, which are then dropped without a callback.
        wake.wait(lock, [this] { return stop.load() || !jobs.empty(); });
        if (stop.load()) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // Runs without the lock, so Push does not wait for a transfer.
      HttpResponse response = Fetch(job.url, options, stop);
      if (stop.load()) return;
      std::weak_ptr<bool> token = alive;
      if (job.picture) {
        PictureResult result = DecodeResponse(std::move(response));
        post([token, done = std::move(job.pictureDone), result = std::move(result)]() mutable {
          if (!token.expired() && done) done(std::move(result));
        });
      } else {
        post([token, done = std::move(job.done), response = std::move(response)]() mutable {
          if (!token.expired() && done) done(std::move(response));
        });
      }
    }
  }

  void Push(Job job) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      jobs.push_back(std::move(job));
      // The thread starts with the first job, so an unused client has none. Checking under the
      // lock keeps two pushes from both starting one.
      if (!thread.joinable()) thread = std::thread([this] { Run(); });
    }
    wake.notify_one();
  }
};

HttpClient::HttpClient(Poster post, HttpOptions options)
    : options_(options), worker_(std::make_unique<Worker>()) {
  GlobalInit();
  // Set before any job can be pushed, and so before the thread that reads them exists.
  worker_->post = std::move(post);
  worker_->options = options_;
}

HttpClient::~HttpClient() {
  worker_->alive.reset();
  {
    // The flag is set under the lock so that it cannot slip in between the worker's check and its
    // sleep, where the wakeup would be lost and join would hang.
    std::lock_guard<std::mutex> lock(worker_->mutex);
    worker_->stop = true;
  }
  worker_->wake.notify_all();
  // The worker uses the queue, the mutex and the options, so it must have ended before they are
  // destroyed.
  if (worker_->thread.joinable()) worker_->thread.join();
}

void HttpClient::Get(std::string url, std::function<void(HttpResponse)> done) {
  Worker::Job job;
  job.url = std::move(url);
  job.done = std::move(done);
  worker_->Push(std::move(job));
}

// The callback runs for failures too, with the error filled in, unless the client is destroyed
// first.
void HttpClient::GetPicture(std::string url, std::function<void(PictureResult)> done) {
  Worker::Job job;
  job.url = std::move(url);
  job.picture = true;
  job.pictureDone = std::move(done);
  worker_->Push(std::move(job));
}

}  // namespace net
