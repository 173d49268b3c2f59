/*
 * Requests queue up with their callbacks in order of arrival until the test answers one by its
 * address.
 */
#include "testing/FakeHttpClient.h"

#include <algorithm>

namespace kestrune::platform {

void FakeHttpClient::send(const HttpRequest& request, std::function<void(const HttpReply&)> done) {
  reportCall(sink_, "HttpClient.send", nlohmann::json::array({request.method, request.url}));
  waiting_.push_back(Waiting{request, std::move(done)});
}

std::vector<HttpRequest> FakeHttpClient::pending() const {
  std::vector<HttpRequest> out;
  for (const auto& w : waiting_) out.push_back(w.request);
  return out;
}

bool FakeHttpClient::answer(const std::string& url, const HttpReply& reply) {
  auto it = std::find_if(waiting_.begin(), waiting_.end(), [&](const Waiting& w) { return w.request.url == url; });
  if (it == waiting_.end()) return false;
  // The callback is moved out and its entry erased before it runs, so it may call send() again
  // without disturbing an iterator still in use.
  auto done = std::move(it->done);
  waiting_.erase(it);
  if (done) done(reply);
  return true;
}

}  // namespace kestrune::platform
