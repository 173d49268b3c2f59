/*
 * Converts requests and replies to and from a frame: one line of JSON, a newline, then the raw
 * body. Both encoders put the body's size in the head and join the parts through frame; both
 * decoders start with split, which checks that size before any field is read. Decoding is strict
 * about the fields a message cannot do without and falls back to defaults for a request's others.
 * Malformed input gives an empty result.
 */
#include "platform/linux/FetchProtocol.h"

#include <cstdint>
#include <map>
#include <type_traits>
#include <utility>

#include <nlohmann/json.hpp>

namespace kestrune::platform {

namespace {

using nlohmann::json;

// The head's text stays valid UTF-8 whatever a header held: a byte that is not is
// written as U+FFFD. The body goes as it is.
std::string frame(const json& head, const std::string& body) {
  // The indent of -1 keeps the JSON on one line, and newlines inside strings are escaped, so the
  // first raw newline is always the end of the head.
  auto text = head.dump(-1, ' ', false, json::error_handler_t::replace);
  text += '\n';
  text += body;
  return text;
}

// The head and the body of a frame: nothing unless the first line is a JSON object and
// exactly the number of bytes it gives follows.
std::optional<std::pair<json, std::string_view>> split(std::string_view frame) {
  const auto end = frame.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  // With exceptions turned off, bad JSON gives a discarded value, which the object test refuses.
  auto head = json::parse(frame.substr(0, end), nullptr, false);
  if (!head.is_object()) return std::nullopt;
  // Still a view into the caller's text, so that text must outlive the result; the decoders copy
  // the body out.
  const auto body = frame.substr(end + 1);
  const auto length = head.find("bodyBytes");
  // A head with bodyBytes 5 needs exactly five bytes after the newline: four mean a cut frame, six
  // mean trailing data, and both are refused. Negative and fractional lengths fail the unsigned
  // test.
  if (length == head.end() || !length->is_number_unsigned() || length->get<std::uint64_t>() != body.size())
    return std::nullopt;
  return std::make_pair(std::move(head), body);
}

// A value of the wrong type is treated like a missing one. A double also accepts a whole number
// such as 30, while an unsigned field refuses -1.
template <typename T>
std::optional<T> field(const json& head, const char* name) {
  const auto it = head.find(name);
  if (it == head.end()) return std::nullopt;
  if constexpr (std::is_same_v<T, std::string>) {
    if (it->is_string()) return it->get<std::string>();
  } else if constexpr (std::is_same_v<T, bool>) {
    if (it->is_boolean()) return it->get<bool>();
  } else if constexpr (std::is_same_v<T, double>) {
    if (it->is_number()) return it->get<double>();
  } else {
    if (it->is_number_unsigned()) return it->get<T>();
  }
  return std::nullopt;
}

// Missing headers give an empty map, but a wrong type, even of a single value, gives nothing and
// makes the decoder refuse the frame.
std::optional<std::map<std::string, std::string>> headers(const json& head) {
  std::map<std::string, std::string> out;
  const auto it = head.find("headers");
  if (it == head.end()) return out;
  if (!it->is_object()) return std::nullopt;
  for (const auto& [name, value] : it->items()) {
    if (!value.is_string()) return std::nullopt;
    out[name] = value.get<std::string>();
  }
  return out;
}

}  // namespace

std::string encodeFetchRequest(const HttpRequest& request, const FetchTestRoute& route) {
  // hasBody tells an empty body from none, as bodyBytes is 0 for both.
  json head = {
      {"url", request.url},
      {"method", request.method},
      {"headers", request.headers},
      {"hasBody", request.body.has_value()},
      {"bodyBytes", request.body ? request.body->size() : 0},
      {"timeoutSeconds", request.timeoutSeconds},
      {"maxBodyBytes", request.maxBodyBytes},
      {"followRedirects", request.followRedirects},
  };
  if (!route.authoritiesPem.empty()) head["authorities"] = route.authoritiesPem;
  if (!route.origin.empty()) head["origin"] = route.origin;
  return frame(head, request.body.value_or(""));
}

std::optional<FetchOrder> decodeFetchRequest(std::string_view text) {
  auto parts = split(text);
  if (!parts) return std::nullopt;
  const auto& [head, body] = *parts;
  auto url = field<std::string>(head, "url");
  auto method = field<std::string>(head, "method");
  auto names = headers(head);
  if (!url || !method || !names) return std::nullopt;
  FetchOrder order;
  order.request.url = *url;
  order.request.method = *method;
  order.request.headers = std::move(*names);
  // Without hasBody the request keeps no body, even if bytes followed the head.
  if (field<bool>(head, "hasBody").value_or(false)) order.request.body = std::string(body);
  // A missing or mistyped limit leaves the value a new HttpRequest starts with.
  order.request.timeoutSeconds = field<double>(head, "timeoutSeconds").value_or(order.request.timeoutSeconds);
  order.request.maxBodyBytes = field<std::size_t>(head, "maxBodyBytes").value_or(order.request.maxBodyBytes);
  order.request.followRedirects = field<bool>(head, "followRedirects").value_or(false);
  order.route.authoritiesPem = field<std::string>(head, "authorities").value_or("");
  order.route.origin = field<std::string>(head, "origin").value_or("");
  return order;
}

std::string encodeFetchReply(const HttpReply& reply) {
  json head = {{"status", reply.status}, {"headers", reply.headers}, {"bodyBytes", reply.body.size()}};
  if (reply.error) head["error"] = *reply.error;
  return frame(head, reply.body);
}

std::optional<HttpReply> decodeFetchReply(std::string_view text) {
  auto parts = split(text);
  if (!parts) return std::nullopt;
  const auto& [head, body] = *parts;
  const auto status = head.find("status");
  auto names = headers(head);
  if (status == head.end() || !status->is_number_integer() || !names) return std::nullopt;
  const auto code = status->get<std::int64_t>();
  // The range is checked before narrowing to int, where 4294967496 could otherwise turn into 200.
  // Zero is accepted.
  if (code < 0 || code > 999) return std::nullopt;
  HttpReply reply;
  reply.status = static_cast<int>(code);
  reply.headers = std::move(*names);
  reply.body = std::string(body);
  if (auto error = head.find("error"); error != head.end()) {
    // Unlike the optional request fields, an error that is not a string refuses the whole reply,
    // so a failure is not mistaken for a success.
    if (!error->is_string()) return std::nullopt;
    reply.error = error->get<std::string>();
  }
  return reply;
}

}  // namespace kestrune::platform
