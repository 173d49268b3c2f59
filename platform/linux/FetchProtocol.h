#pragma once
// What the program and its fetch program (kestrune-fetch) say to each other over the
// child's standard input and output: one request in, one reply out. Each is a line of
// JSON with the fields and the length of the body, then the body's bytes as they are (a
// body may hold any bytes, which JSON text cannot carry).
#include <optional>
#include <string>
#include <string_view>

#include "platform/HttpClient.h"

namespace kestrune::platform {

// Where a test sends the fetch program's requests: certificate authorities of its own
// (PEM) and the https origin of its local server, as QtHttpClient's constructor takes
// them. Empty in the program, which has no way to set them.
struct FetchTestRoute {
  std::string authoritiesPem;
  std::string origin;
};

struct FetchOrder {
  HttpRequest request;
  FetchTestRoute route;
};

std::string encodeFetchRequest(const HttpRequest& request, const FetchTestRoute& route = {});
// Nothing unless `frame` is one whole request.
std::optional<FetchOrder> decodeFetchRequest(std::string_view frame);

std::string encodeFetchReply(const HttpReply& reply);
// Nothing unless `frame` is one whole reply.
std::optional<HttpReply> decodeFetchReply(std::string_view frame);

}  // namespace kestrune::platform
