#pragma once
// Where test doubles report the calls they receive: a name ("KeyPoster.postHotkey") and
// the arguments as a JSON list. An empty sink hears nothing.
#include <functional>
#include <string>

#include "model/JsonCoding.h"

namespace kestrune {

using CallSink = std::function<void(const std::string& name, const Json& args)>;

// True while this thread makes calls that are not to be reported (QuietCalls).
inline thread_local bool callsQuiet = false;

// Keeps the calls this thread makes meanwhile out of the reports: for readers that run
// on every refresh, whose calls would drown the ones a test looks for.
class QuietCalls {
 public:
  QuietCalls() : was_(callsQuiet) { callsQuiet = true; }
  ~QuietCalls() { callsQuiet = was_; }
  QuietCalls(const QuietCalls&) = delete;
  QuietCalls& operator=(const QuietCalls&) = delete;

 private:
  bool was_;
};

inline void reportCall(const CallSink& sink, const std::string& name, Json args = Json::array()) {
  if (sink && !callsQuiet) sink(name, args);
}

}  // namespace kestrune
