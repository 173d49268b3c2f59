/*
 * Two constant tables turn the numbers of shortcut keys and media keys into X keysyms. Each table
 * is built on the first call of its function and only read after that, so neither function needs
 * an X connection or a call to the other. A number without a row gives an empty optional instead
 * of a keysym of zero.
 */
#include "platform/linux/X11KeySyms.h"

#include <map>

#define XK_MISCELLANY
#define XK_LATIN1
#include <X11/XF86keysym.h>
#include <X11/keysymdef.h>

namespace kestrune::platform {

// The rows follow key positions, so neighbours can look swapped: 22 is XK_6 and 23 is XK_5. Keypad
// keys have keysyms of their own: 29 gives XK_0, but 82 gives XK_KP_0. A code entered twice would
// compile, and the map would silently keep the first row.
std::optional<unsigned long> keysymForKeyCode(std::uint16_t keyCode) {
  // One row per key code of the grammar; the test walks the grammar's table against it.
  static const std::map<std::uint16_t, unsigned long> table = {
      // letters
      {0, XK_a},
      {1, XK_s},
      {2, XK_d},
      {3, XK_f},
      {4, XK_h},
      {5, XK_g},
      {6, XK_z},
      {7, XK_x},
      {8, XK_c},
      {9, XK_v},
      {11, XK_b},
      {12, XK_q},
      {13, XK_w},
      {14, XK_e},
      {15, XK_r},
      {16, XK_y},
      {17, XK_t},
      {31, XK_o},
      {32, XK_u},
      {34, XK_i},
      {35, XK_p},
      {37, XK_l},
      {38, XK_j},
      {40, XK_k},
      {45, XK_n},
      {46, XK_m},
      // digits
      {18, XK_1},
      {19, XK_2},
      {20, XK_3},
      {21, XK_4},
      {22, XK_6},
      {23, XK_5},
      {25, XK_9},
      {26, XK_7},
      {28, XK_8},
      {29, XK_0},
      // punctuation
      {24, XK_equal},
      {27, XK_minus},
      {30, XK_bracketright},
      {33, XK_bracketleft},
      {39, XK_apostrophe},
      {41, XK_semicolon},
      {42, XK_backslash},
      {43, XK_comma},
      {44, XK_slash},
      {47, XK_period},
      {50, XK_grave},
      // editing
      {36, XK_Return},
      {48, XK_Tab},
      {49, XK_space},
      {51, XK_BackSpace},  // the Mac's "delete" erases backwards
      {53, XK_Escape},
      {117, XK_Delete},  // forward delete
      // function keys
      {122, XK_F1},
      {120, XK_F2},
      {99, XK_F3},
      {118, XK_F4},
      {96, XK_F5},
      {97, XK_F6},
      {98, XK_F7},
      {100, XK_F8},
      {101, XK_F9},
      {109, XK_F10},
      {103, XK_F11},
      {111, XK_F12},
      {105, XK_F13},
      {107, XK_F14},
      {113, XK_F15},
      {106, XK_F16},
      {64, XK_F17},
      {79, XK_F18},
      {80, XK_F19},
      // navigation
      {123, XK_Left},
      {124, XK_Right},
      {125, XK_Down},
      {126, XK_Up},
      {115, XK_Home},
      {119, XK_End},
      {116, XK_Page_Up},
      {121, XK_Page_Down},
      // keypad
      {82, XK_KP_0},
      {83, XK_KP_1},
      {84, XK_KP_2},
      {85, XK_KP_3},
      {86, XK_KP_4},
      {87, XK_KP_5},
      {88, XK_KP_6},
      {89, XK_KP_7},
      {91, XK_KP_8},
      {92, XK_KP_9},
      {65, XK_KP_Decimal},
      {67, XK_KP_Multiply},
      {69, XK_KP_Add},
      {75, XK_KP_Divide},
      {78, XK_KP_Subtract},
      {81, XK_KP_Equal},
      {76, XK_KP_Enter},
  };
  // Gaps such as 10 and 90 end here as an empty result. Code 0 is a real key (XK_a), so callers
  // must test the optional and not the code.
  auto it = table.find(keyCode);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

// These numbers are a separate space from the key codes: 7 is mute here but XK_x in the other
// table, so a code must go to the function of its own kind.
std::optional<unsigned long> keysymForMediaCode(int code) {
  static const std::map<int, unsigned long> table = {
      {0, XF86XK_AudioRaiseVolume},  {1, XF86XK_AudioLowerVolume}, {2, XF86XK_MonBrightnessUp},
      {3, XF86XK_MonBrightnessDown}, {7, XF86XK_AudioMute},        {16, XF86XK_AudioPlay},
      {17, XF86XK_AudioNext},        {18, XF86XK_AudioPrev},
  };
  auto it = table.find(code);
  if (it == table.end()) return std::nullopt;
  return it->second;
}

}  // namespace kestrune::platform
