#include "server/PairingFlow.h"

#include <QString>
#include <QTextBoundaryFinder>

#include "platform/Logging.h"

namespace kestrune {

namespace {

constexpr int kMaxDeviceIdChars = 128;
constexpr int kMaxNameChars = 128;

// Counts user-perceived characters, stopping once more than limit are seen.
int graphemesUpTo(const QString& text, int limit, int* cutAt = nullptr) {
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
  int count = 0;
  int pos = 0;
  while (pos < text.size()) {
    int next = finder.toNextBoundary();
    if (next < 0) break;
    ++count;
    if (count == limit && cutAt) *cutAt = next;
    if (count > limit) break;
    pos = next;
  }
  return count;
}

std::string firstGraphemes(const std::string& text, int limit) {
  QString q = QString::fromStdString(text);
  int cut = q.size();
  if (graphemesUpTo(q, limit, &cut) <= limit) return text;
  return q.left(cut).toStdString();
}

// The name an iPad gives, as it can be stored and shown: control characters (a NUL
// among them) dropped, bytes that are no UTF-8 replaced, so a right code never fails
// on the name that came with it.
std::string deviceName(const std::optional<std::string>& given) {
  const std::string text = given.value_or("");
  QString kept;
  for (char32_t c : QString::fromUtf8(QByteArray(text.data(), static_cast<qsizetype>(text.size()))).toUcs4())
    if (QChar::category(c) != QChar::Other_Control) kept += QString::fromUcs4(&c, 1);
  return kept.isEmpty() ? "Unknown device" : kept.toStdString();
}

void refuse(Connection& c) { c.sendLineThenClose(Message("unpaired")); }

}  // namespace

PairingFlow::PairingFlow(platform::SecretStore& secrets, platform::SettingsStore& settings, ShellService& shell,
                         platform::Clock& clock)
    : paired_(secrets), settings_(settings), shell_(shell), clock_(clock) {
  if (auto pending = settings_.value(kForgetPendingKey); pending && pending->is_object()) {
    forgetPending_ = true;
    if (auto since = pending->find("pairedSince"); since != pending->end() && since->is_array())
      for (const auto& id : *since)
        if (id.is_string()) pairedSinceForget_.insert(id.get<std::string>());
  }
  // After a refused "forget all", only the iPads paired since then are let in.
  paired_.admits = [this](const std::string& deviceId) {
    return !forgetPending_ || pairedSinceForget_.count(deviceId) > 0;
  };
  // The first returning iPad should not wait for the keyring.
  paired_.load();
}

bool PairingFlow::open() {
  if (shown_) shell_.pairingEnded();
  shown_ = false;
  window_.reset();
  auto code = makePairCode();
  if (!code) {
    logWarning(lcPairing(), "the secure random source failed; no pairing code was made");
    return false;
  }
  window_.emplace(*code, clock_.monotonic());
  shown_ = true;
  shell_.pairingOpened(*window_);
  return true;
}

void PairingFlow::closed() {
  shown_ = false;
  window_.reset();
}

bool PairingFlow::hello(Connection& c, const Message& m) {
  if (c.authorized || !m.deviceId || m.deviceId->empty()) return false;
  if (graphemesUpTo(QString::fromStdString(*m.deviceId), kMaxDeviceIdChars) > kMaxDeviceIdChars) return false;
  // A connection whose first hello is still being answered is not answered twice.
  if (saving_ && savingFor_ == &c) return false;
  for (const auto& w : waiting_)
    if (w == &c) return false;
  const std::string& deviceId = *m.deviceId;
  std::string name = firstGraphemes(deviceName(m.name), kMaxNameChars);

  if (m.code) {
    // The token is made before the code is looked at, so a wrong code costs the same.
    auto token = makePairToken();
    if (!token) {
      logWarning(lcPairing(), "the secure random source failed; pairing refused");
      refuse(c);
      return false;
    }
    if (saving_ || !window_ || !window_->attempt(*m.code, clock_.monotonic())) {
      refuse(c);
      return false;
    }
    // The iPad hears "paired" once its token is in the secret store.
    saving_ = true;
    QPointer<Connection> connection(&c);
    savingFor_ = connection;
    paired_.save(deviceId, name, *token,
                 [this, connection, deviceId, name, token = *token](PairedKeyring::Saved saved) {
                   pairingSaved(connection, deviceId, name, token, saved);
                 });
    return false;
  }
  if (m.token) {
    if (!paired_.loaded() || paired_.unread(deviceId)) {
      // The paired list is still on its way (or the store failed before), or the keyring
      // was locked when this iPad's token was read: the answer waits for the store,
      // within the hello deadline.
      waitForStore(c, deviceId, *m.token);
      return false;
    }
    if (!tokenAccepted(deviceId, *m.token)) {
      refuse(c);
      return false;
    }
    return true;
  }
  c.sendLineThenClose(Message("denied"));
  return false;
}

void PairingFlow::pairingSaved(QPointer<Connection> connection, const std::string& deviceId, const std::string& name,
                               const Token& token, PairedKeyring::Saved saved) {
  saving_ = false;
  savingFor_ = nullptr;
  if (saved == PairedKeyring::Saved::forgotten) {
    // Every iPad was forgotten while this one's token was being stored: that pairing is
    // forgotten too (its connection was cancelled then).
    if (connection && !connection->isCancelled()) refuse(*connection);
    return;
  }
  const bool stored = saved == PairedKeyring::Saved::stored;
  if (stored && forgetPending_ && pairedSinceForget_.insert(deviceId).second) saveForgetPending();
  // The right code was given: the window says why it did not pair even if that iPad went.
  if (!stored && shown_) shell_.pairingNotStored();
  if (!connection || connection->isCancelled()) return;
  if (!stored) {
    refuse(*connection);
    return;
  }
  Message paired("paired");
  paired.token = encodeToken(token);
  connection->sendLine(paired);
  window_.reset();
  if (shown_) shell_.pairingSucceeded(name);
  if (authorized) authorized(*connection, deviceId);
}

void PairingFlow::waitForStore(Connection& c, const std::string& deviceId, const std::string& token) {
  QPointer<Connection> connection(&c);
  waiting_.push_back(connection);
  auto answer = [this, connection, deviceId, token] { answerWaiting(connection, deviceId, token); };
  if (paired_.loaded())
    paired_.reread(deviceId, std::move(answer));
  else
    paired_.load(std::move(answer));
}

void PairingFlow::answerWaiting(QPointer<Connection> connection, const std::string& deviceId,
                                const std::string& token) {
  // Connections that went meanwhile are dropped with it.
  std::erase_if(waiting_, [&](const QPointer<Connection>& w) { return !w || w == connection; });
  if (!connection || connection->isCancelled()) return;
  // Still not read (the keyring stays locked) is a refusal: the iPad tries again later.
  if (!paired_.loaded() || !tokenAccepted(deviceId, token)) {
    refuse(*connection);
    return;
  }
  if (authorized) authorized(*connection, deviceId);
}

bool PairingFlow::tokenAccepted(const std::string& deviceId, const std::string& text) {
  if (forgetPending_ && !pairedSinceForget_.count(deviceId)) {
    // The user forgot every iPad but the secret store kept some: a token from before
    // that moment never gets back in. While nobody has paired since, forgetting can
    // simply be tried again; not while a pairing is being stored, which the deletion
    // would take with it.
    if (pairedSinceForget_.empty() && !saving_) retryForget();
    return false;
  }
  return paired_.tokenMatches(deviceId, text);
}

void PairingFlow::retryForget() {
  if (retryingForget_) return;
  retryingForget_ = true;
  paired_.forgetAll([this](bool forgotten) {
    retryingForget_ = false;
    if (!forgotten || !forgetPending_ || !pairedSinceForget_.empty()) return;
    forgetPending_ = false;
    saveForgetPending();
  });
}

void PairingFlow::saveForgetPending() {
  if (!forgetPending_) {
    settings_.remove(kForgetPendingKey);
    return;
  }
  settings_.set(kForgetPendingKey, Json{{"pairedSince", pairedSinceForget_}});
}

void PairingFlow::forgetAll() {
  // Written down before the store is asked: when the program ends before the store
  // answered, the old tokens stay out at the next start.
  forgetPending_ = true;
  pairedSinceForget_.clear();
  saveForgetPending();
  settings_.remove(kLegacyAllowedDevicesKey);
  // An iPad whose pairing is being stored is forgotten with the others: its token is
  // deleted right after it is stored, so it must not be let in when the save answers.
  if (savingFor_) savingFor_->cancel();
  paired_.forgetAll([this](bool forgotten) {
    if (forgotten) {
      // Whoever paired since then was stored after the deletion.
      forgetPending_ = false;
      pairedSinceForget_.clear();
      saveForgetPending();
      return;
    }
    // None of the iPads may come back with its old token while the store still holds it.
    logWarning(lcPairing(), "the paired iPads could not be removed from the secret store");
    shell_.showAlert(
        "Kestrune could not remove the paired iPads from the secret store. They are disconnected and cannot reconnect "
        "until they pair again.");
  });
}

void PairingFlow::whenPairedKnown(std::function<void(bool)> known) {
  paired_.load([this, known = std::move(known)] { known(paired_.hasPairedIPad()); });
}

}  // namespace kestrune
