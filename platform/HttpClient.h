#pragma once
// The one HTTPS client of every source. Certificate checks are always on; bodies are
// capped while they arrive; a request that carries a credential never follows a
// redirect. Replies arrive on the main thread.
#include <functional>
#include <map>
#include <optional>
#include <string>

namespace kestrune::platform {

struct HttpRequest {
  std::string url;  // https only
  std::string method = "GET";
  std::map<std::string, std::string> headers;
  std::optional<std::string> body;
  double timeoutSeconds = 15;
  std::size_t maxBodyBytes = 1'000'000;
  bool followRedirects = false;  // never honoured when a header carries a credential
};

struct HttpReply {
  int status = 0;  // 0 when no reply arrived
  std::string body;
  std::map<std::string, std::string> headers;  // names in lower case
  // Why the request failed (no connection, certificate, time-out, body over the cap,
  // refused redirect); nothing when a reply with a status arrived whole.
  std::optional<std::string> error;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Starts the request; `done` runs once on the main thread with the outcome.
  virtual void send(const HttpRequest& request, std::function<void(const HttpReply&)> done) = 0;
};

}  // namespace kestrune::platform
