#pragma once

#include <cstdint>

namespace kestrune::editor {

// One colour of the editor's fixed palette, as sRGB bytes. The drawing side converts it to
// whatever its toolkit needs; every component divided by 255 is exact (alpha is always 255).
struct Rgba {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
  std::uint8_t alpha = 255;

  constexpr bool operator==(const Rgba&) const = default;
};

// The editor's look is fixed: a dark palette shared by the canvas, tiles, faces, the library
// and the editor window.
struct Theme {
  static constexpr Rgba window{30, 30, 30};        // editor window background and root view
  static constexpr Rgba panel{37, 37, 37};         // library background; screenshot backdrop
  static constexpr Rgba inspector{32, 32, 32};     // inspector background
  static constexpr Rgba divider{51, 51, 51};       // divider before the library, above the inspector
  static constexpr Rgba text{237, 234, 227};       // primary text and glyph strokes
  static constexpr Rgba muted{154, 149, 140};      // secondary text, library item glyphs, back cell
  static constexpr Rgba accent{255, 176, 32};      // amber: big numbers, bar fills, recording
  static constexpr Rgba keyTop{47, 45, 42};        // key tile gradient top; chips inside faces
  static constexpr Rgba keyBottom{37, 35, 33};     // key tile gradient bottom
  static constexpr Rgba appKeyTop{64, 61, 58};     // application key gradient top; recorder caps
  static constexpr Rgba appKeyBottom{52, 50, 47};  // application key gradient bottom
  static constexpr Rgba widget{12, 13, 12};        // widget tile fill
  static constexpr Rgba emptyCell{42, 40, 38};     // empty grid cell; recorder box
  static constexpr Rgba hairline{58, 56, 52};      // tile outline, back cell dashes, idle recorder
};

// The drag payload type of library items; the canvas accepts drops only under it.
inline constexpr const char* libraryItemType = "com.kestrune.library-item";

}  // namespace kestrune::editor
