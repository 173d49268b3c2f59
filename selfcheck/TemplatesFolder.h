#pragma once
// The self-check's scratch folder for user templates: "kestrune-templates-" and a UUID in
// the temporary directory. It does not exist until a template is saved into it; the end
// of a successful run removes it with everything in it.
#include <filesystem>

namespace kestrune::selfcheck {

const std::filesystem::path& templatesFolder();

}  // namespace kestrune::selfcheck
