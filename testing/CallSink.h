#pragma once
// Where test doubles report the calls they receive: a name ("KeyPoster.postHotkey") and
// the arguments as a JSON list. An empty sink hears nothing.
#include <functional>
#include <string>

#include "model/JsonCoding.h"

namespace kestrune {

using CallSink = std::function<void(const std::string& name, const Json& args)>;

inline void reportCall(const CallSink& sink, const std::string& name, Json args = Json::array()) {
  if (sink) sink(name, args);
}

}  // namespace kestrune
