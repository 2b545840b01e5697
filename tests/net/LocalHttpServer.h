// A tiny HTTP/1.0 server on 127.0.0.1 for tests: one thread, one connection at a time,
// fixed responses per path, and a count of the requests each path received.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

namespace testing_http {

// One canned reply. With the defaults it is an empty 200 sent without waiting. The delay runs
// after the request has been counted and before the first byte goes out.
struct Route {
  int status = 200;
  std::string body;
  std::string location;  // sent as Location when not empty
  std::chrono::milliseconds delay{0};
};

class LocalHttpServer {
 public:
  // Port 0 lets the kernel pick a free port, which getsockname then reads back for Url, so servers
  // can run side by side. The socket listens before the constructor returns, so a client may
  // connect at once. The thread starts last because Serve uses listener_.
  LocalHttpServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listener_ < 0) throw std::runtime_error("socket failed");
    int yes = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 8) != 0)
      throw std::runtime_error("bind/listen failed");
    socklen_t length = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { Serve(); });
  }

  // The order matters: the flag ends the loops, the join waits for the thread to stop using
  // listener_, and only then is it closed. A client that has connected but sends nothing can hold
  // the join for up to a second, the read timeout in Handle.
  ~LocalHttpServer() {
    stop_ = true;
    thread_.join();
    ::close(listener_);
  }

  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  // Replaces an earlier route for the same path. A request that has already copied its route still
  // gets the old reply.
  void Set(const std::string& path, Route route) {
    std::lock_guard<std::mutex> lock(mutex_);
    routes_[path] = std::move(route);
  }

  // A path never requested gives 0 and adds no entry. Requests answered with 404 count too, and a
  // hit shows before its route's delay is over.
  int Hits(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = hits_.find(path);
    return it == hits_.end() ? 0 : it->second;
  }

  std::string Url(const std::string& path) const {
    return "http://127.0.0.1:" + std::to_string(port_) + path;
  }

 private:
  // The 20 ms poll limit is what lets the loop see stop_; a bare accept would block until some
  // client came. Each client is handled to its end before the next is accepted.
  void Serve() {
    while (!stop_) {
      pollfd fd{listener_, POLLIN, 0};
      if (::poll(&fd, 1, 20) <= 0) continue;
      const int client = ::accept(listener_, nullptr, nullptr);
      if (client < 0) continue;
      Handle(client);
      ::close(client);
    }
  }

  void Handle(int client) {
    std::string request;
    char buffer[1024];
    // The end of the headers may arrive split over two reads, so the whole text is searched each
    // time. The size limit ends a request that never sends a blank line.
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 16384) {
      pollfd fd{client, POLLIN, 0};
      if (::poll(&fd, 1, 1000) <= 0) return;
      const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      request.append(buffer, static_cast<std::size_t>(n));
    }
    // "GET /a HTTP/1.0" has spaces at 3 and 6, so the path is the 2 characters from index 4, "/a".
    // A query string stays in the path, so Set and Hits must be given it as well.
    const std::size_t start = request.find(' ');
    const std::size_t end = request.find(' ', start + 1);
    const std::string path = request.substr(start + 1, end - start - 1);
    Route route{404, "not found", "", std::chrono::milliseconds(0)};
    {
      // The route is copied and the lock released before the delay, so Set and Hits never wait for
      // a slow reply.
      std::lock_guard<std::mutex> lock(mutex_);
      ++hits_[path];
      const auto it = routes_.find(path);
      if (it != routes_.end()) route = it->second;
    }
    // Sleep in small slices so a stopping server does not hang the test.
    const auto until = std::chrono::steady_clock::now() + route.delay;
    while (!stop_ && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::string head = "HTTP/1.0 " + std::to_string(route.status) + " X\r\n";
    head += "Content-Length: " + std::to_string(route.body.size()) + "\r\n";
    if (!route.location.empty()) head += "Location: " + route.location + "\r\n";
    head += "Connection: close\r\n\r\n";
    SendAll(client, head);
    SendAll(client, route.body);
  }

  // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a peer that hung up
  // into an error return instead of a SIGPIPE that would end the test process.
  static void SendAll(int client, const std::string& data) {
    std::size_t sent = 0;
    while (sent < data.size()) {
      const ssize_t n = ::send(client, data.data() + sent, data.size() - sent, MSG_NOSIGNAL);
      if (n <= 0) return;
      sent += static_cast<std::size_t>(n);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::thread thread_;
  // Guards routes_ and hits_, which the server thread and the tests share; mutable so that the
  // const Hits can lock it.
  mutable std::mutex mutex_;
  std::map<std::string, Route> routes_;
  std::map<std::string, int> hits_;
};

}  // namespace testing_http
