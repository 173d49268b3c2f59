#pragma once
// An HTTPS client that sends nothing: each request is reported to the sink (method and
// address only: headers may carry a credential) and waits until the test answers it.
#include <deque>

#include "platform/HttpClient.h"
#include "testing/CallSink.h"

namespace kestrune::platform {

class FakeHttpClient : public HttpClient {
 public:
  explicit FakeHttpClient(CallSink sink = nullptr) : sink_(std::move(sink)) {}
  void send(const HttpRequest& request, std::function<void(const HttpReply&)> done) override;

  // The requests not answered yet, oldest first.
  std::vector<HttpRequest> pending() const;
  // Answers the oldest waiting request to that address; false when none waits.
  bool answer(const std::string& url, const HttpReply& reply);

 private:
  struct Waiting {
    HttpRequest request;
    std::function<void(const HttpReply&)> done;
  };
  CallSink sink_;
  std::deque<Waiting> waiting_;
};

}  // namespace kestrune::platform
