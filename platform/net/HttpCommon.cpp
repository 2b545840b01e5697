// What both HTTP clients (curl natively, fetch in the browser) share.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

#include "platform/net/HttpClient.h"

namespace net {
namespace {

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != prefix[i]) return false;
  }
  return true;
}

}  // namespace

bool IsFetchableUrl(std::string_view url) {
  std::size_t rest = 0;
  if (StartsWithNoCase(url, "http://")) {
    rest = 7;
  } else if (StartsWithNoCase(url, "https://")) {
    rest = 8;
  } else {
    return false;
  }
  // A space, control byte or DEL anywhere refuses the whole URL. Without the unsigned cast, bytes
  // from 0x80 up would be negative where char is signed and would be refused too.
  for (const char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (u <= 0x20 || u == 0x7f) return false;
  }
  // A host must follow: something before the first '/', '?' or '#'.
  const std::size_t end = url.find_first_of("/?#", rest);
  const std::string_view authority =
      url.substr(rest, end == std::string_view::npos ? std::string_view::npos : end - rest);
  const std::size_t at = authority.rfind('@');
  const std::string_view host = at == std::string_view::npos ? authority : authority.substr(at + 1);
  return !host.empty() && host[0] != ':';
}

PictureResult DecodeResponse(HttpResponse response) {
  PictureResult result;
  if (response.ok) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(response.body.data());
    result.picture = DecodePicture({data, response.body.size()}, &result.error);
  } else {
    result.error = std::move(response.error);
  }
  return result;
}

}  // namespace net
