// kestrune-devtool place JSON: the grid placement rule. JSON is
// {"others": [faces], "target": face, "origin": face, "kept": [faces], "swap": bool}.
// Prints the resulting faces as a JSON list, or nothing (status 1) when the change
// cannot be made.
#include <iostream>

#include "model/DeckFaces.h"
#include "model/GridPlacement.h"
#include "model/JsonCoding.h"
#include "tools/devtool/DevTool.h"

namespace kestrune::devtool {
namespace {

int placeCommand(const Args& args) {
  if (args.size() != 1) {
    std::cerr << "usage: place JSON\n";
    return 2;
  }
  auto j = parseJson(args[0]);
  if (!j || !j->is_object()) {
    std::cerr << "place: not a JSON object\n";
    return 2;
  }
  auto others = optional<std::vector<ModuleFace>>(*j, "others").value_or(std::vector<ModuleFace>{});
  auto target = required<ModuleFace>(*j, "target");
  auto origin = optional<ModuleFace>(*j, "origin").value_or(target);
  auto kept = optional<std::vector<ModuleFace>>(*j, "kept").value_or(std::vector<ModuleFace>{});
  bool swap = optional<bool>(*j, "swap").value_or(false);
  auto result = placeModule(others, target, origin, kept, swap);
  if (!result) return 1;
  std::cout << *dumpCompact(encodeAs(*result)) << "\n";
  return 0;
}

}  // namespace

KESTRUNE_DEVTOOL_COMMAND("place",
                         "  place JSON        the grid placement rule over {\"others\", \"target\", \"origin\",\n"
                         "                    \"kept\", \"swap\"}; prints the faces, or nothing when it fails\n",
                         placeCommand);

}  // namespace kestrune::devtool
