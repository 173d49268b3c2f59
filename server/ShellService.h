#pragma once
// The app shell's side of the seam. The server reports what happened and what it needs
// (a pairing window opened or was used, an iPad watches the permission list, a newly
// needed permission was never asked); the shell decides whether and how a window shows
// it. Questions and notices go the same way: the server says what it asks, the shell
// decides how to ask.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "server/PairingCodes.h"
#include "services/Interfaces.h"

namespace kestrune {

// What the shell may tell the server back. The server gives them when it is made; the
// shell calls them on the main thread.
struct ShellReplies {
  // The user closed the pairing window: its code no longer pairs.
  std::function<void()> pairingClosed;
  // The user asked for a fresh code.
  std::function<void()> pairingRenew;
  // The user asked for a permission row; done is called once the system answered.
  std::function<void(const std::string& row, std::function<void()> done)> requestPermission;
  // The state of a permission row may have changed: the watching iPads get the list.
  std::function<void()> permissionsChanged;
};

class ShellService : public QuestionAsker {
 public:
  virtual ~ShellService() = default;

  void setReplies(ShellReplies replies) { replies_ = std::move(replies); }

  // Pairing. A new window replaces any earlier one, which is reported ended first.
  virtual void pairingOpened(const PairWindow& window) = 0;
  // An iPad paired with the window's code; the window no longer pairs.
  virtual void pairingSucceeded(const std::string& name) = 0;
  // The server dropped the window (not reported for one the user closed).
  virtual void pairingEnded() = 0;
  // An iPad gave the right code but the secret store did not keep its pairing, so it was
  // refused; the window stays open.
  virtual void pairingNotStored() {}

  // Permissions. An iPad started watching the list of needed rows.
  virtual void permissionsWatched(const std::vector<std::string>& rows) = 0;
  // The last watching iPad stopped watching.
  virtual void permissionsUnwatched() = 0;
  // The deck now needs these rows; neverAsked is the first of the newly needed rows the
  // user was never asked for (only after a reload that was not the first).
  virtual void permissionsNeeded(const std::vector<std::string>& rows,
                                 const std::optional<std::string>& neverAsked) = 0;

  virtual void showAlert(const std::string& text) = 0;
  // ask (a question with two buttons) comes from QuestionAsker.
  // An alert with a message and an informative text, as a warning or not. Returns once
  // dismissed.
  virtual void showMessage(const std::string& message, const std::string& info, bool warning) = 0;

 protected:
  const ShellReplies& replies() const { return replies_; }

 private:
  ShellReplies replies_;
};

}  // namespace kestrune
