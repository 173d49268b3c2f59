#pragma once
// A strict and fast reader of one JSON text (RFC 8259) into a Json value, for the lines
// of the link. It reads what parseJson reads (same numbers, same refusals of invalid
// UTF-8 and lone surrogates, the last of two equal keys wins), several times faster,
// with two differences: it refuses nesting deeper than kJsonDepthLimit rather than
// building it, and it refuses anything after the value, a NUL byte included (the
// general reader takes a NUL for the end of the text).
#include <optional>
#include <string_view>

#include "model/JsonCoding.h"
#include "model/JsonScanner.h"

namespace kestrune {

// The value of text (whitespace around it allowed), or nothing. Never throws.
std::optional<Json> readJson(std::string_view text);

}  // namespace kestrune
