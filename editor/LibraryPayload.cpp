/*
 * Packs a module template into drag data as JSON and unpacks it on the drop side. Both directions
 * use the same per-process token: writing puts it beside the template, reading compares it before
 * looking at the template. Reading either yields the complete map or nothing, never a part of it.
 */
#include "editor/LibraryPayload.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMimeData>

#include "editor/core/Theme.h"
#include "platform/Logging.h"
#include "platform/SecureRandom.h"

namespace kestrune::editor {

namespace {

// Empty when the random source failed: then no payload is ever accepted, since a guessable
// token would let another program's drop through.
const QByteArray& processToken() {
  // Runs once, at the first drag or drop that needs the token. A failure is kept as well, so it is
  // not retried before the next start.
  static const QByteArray token = [] {
    const auto bytes = platform::randomBytes(16);
    if (!bytes) {
      logWarning(lcEditor(), "no random bytes for the library drag token; library drops are refused");
      return QByteArray();
    }
    // The 16 bytes become 32 hex digits, plain ASCII that passes through JSON text unchanged.
    return QByteArray(reinterpret_cast<const char*>(bytes->data()), static_cast<qsizetype>(bytes->size())).toHex();
  }();
  return token;
}

}  // namespace

QString libraryMimeType() { return QString::fromLatin1(libraryItemType); }

QMimeData* libraryMimeData(const ModuleTemplate& info) {
  QJsonObject fields;
  for (const auto& [key, value] : info) fields.insert(QString::fromStdString(key), QString::fromStdString(value));
  QJsonObject payload;
  payload.insert(QStringLiteral("token"), QString::fromLatin1(processToken()));
  payload.insert(QStringLiteral("info"), fields);
  auto* data = new QMimeData;
  data->setData(libraryMimeType(), QJsonDocument(payload).toJson(QJsonDocument::Compact));
  return data;
}

std::optional<ModuleTemplate> readLibraryPayload(const QMimeData* data) {
  if (!data || !data->hasFormat(libraryMimeType())) return std::nullopt;
  const QByteArray& token = processToken();
  // Has to come before the comparison: after a random failure libraryMimeData() writes an empty
  // token too, and the two would match.
  if (token.isEmpty()) return std::nullopt;
  QJsonParseError error;
  const QJsonDocument doc = QJsonDocument::fromJson(data->data(libraryMimeType()), &error);
  if (error.error != QJsonParseError::NoError || !doc.isObject()) return std::nullopt;
  const QJsonObject payload = doc.object();
  const QJsonValue given = payload.value(QStringLiteral("token"));
  if (!given.isString() || given.toString().toLatin1() != token) return std::nullopt;
  const QJsonValue info = payload.value(QStringLiteral("info"));
  if (!info.isObject()) return std::nullopt;
  ModuleTemplate result;
  const QJsonObject fields = info.toObject();
  for (auto it = fields.begin(); it != fields.end(); ++it) {
    if (!it.value().isString()) return std::nullopt;  // only a map of text to text is a template
    // Keys in a JSON object are unique, so no entry is lost here. An object without fields gives
    // an empty template, not a refusal.
    result.emplace(it.key().toStdString(), it.value().toString().toStdString());
  }
  return result;
}

}  // namespace kestrune::editor
