#pragma once
// The fields that a deck module (`Module`) and its face on the iPad (`ModuleFace`) have
// in common, each with its JSON key, listed once for writing, reading, comparing and
// copying either record. What only one of them has (a module's `action`; a face's `app`
// and `menu`) each record handles itself.
namespace kestrune {

// Calls f(key, field…) for each shared field, in the records' order, with that field of
// every record given: one record to write or read it, two to compare or copy.
template <class F, class... Records>
void forEachSharedModuleField(F&& f, Records&... r) {
  f("id", r.id...);
  f("type", r.type...);
  f("x", r.x...);
  f("y", r.y...);
  f("w", r.w...);
  f("h", r.h...);
  f("title", r.title...);
  f("hint", r.hint...);
  f("state", r.state...);
  f("page", r.page...);
  f("icon", r.icon...);
  f("agent", r.agent...);
  f("display", r.display...);
  f("every", r.every...);
  f("length", r.length...);
  f("zone", r.zone...);
  f("seconds", r.seconds...);
  f("start", r.start...);
}

}  // namespace kestrune
