/*
 * Posting a key reports it first and then returns `posts`, so a refused post reaches the sink too.
 */
#include "testing/FakeKeyPoster.h"

namespace kestrune::platform {

bool FakeKeyPoster::postHotkey(std::uint16_t keyCode, EventFlags flags) {
  reportCall(sink_, "KeyPoster.postHotkey", Json::array({keyCode, flags}));
  return posts;
}

bool FakeKeyPoster::postMediaKey(int code) {
  reportCall(sink_, "KeyPoster.postMediaKey", Json::array({code}));
  return posts;
}

}  // namespace kestrune::platform
