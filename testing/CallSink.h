#pragma once
// Where test doubles report the calls they receive: a name and the arguments as JSON.
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

namespace kestrune {

using CallSink = std::function<void(const std::string& name, const nlohmann::json& args)>;

// Reports one call when there is a sink.
inline void reportCall(const CallSink& sink, const std::string& name,
                       const nlohmann::json& args = nlohmann::json::array()) {
  if (sink) sink(name, args);
}

}  // namespace kestrune
