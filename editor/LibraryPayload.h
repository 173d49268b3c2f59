#pragma once
// The payload of a library item dragged onto the canvas: the item's module template
// (text keys to text values) under the library's own type. A drop is taken only from
// this process: the payload carries a random token made once per process, and a payload
// with another token, a missing one or any other shape is refused.
#include <QByteArray>
#include <QString>
#include <map>
#include <optional>
#include <string>

class QMimeData;

namespace kestrune::editor {

using ModuleTemplate = std::map<std::string, std::string>;

// The drag type of library items, as a Qt MIME format.
QString libraryMimeType();

// New drag data holding the template; the caller owns it (a QDrag takes it over).
QMimeData* libraryMimeData(const ModuleTemplate& info);

// The template of a dragged library item, or nothing when the data holds none, holds it
// in another shape, or comes from another process.
std::optional<ModuleTemplate> readLibraryPayload(const QMimeData* data);

}  // namespace kestrune::editor
