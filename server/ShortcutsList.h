#pragma once
// The shortcuts widget's list: the front application's menu commands worth a key, or
// the deck's favorites while the file manager shows only the desktop. It follows the
// front application; only the latest read counts.
#include "server/ServerContext.h"

namespace kestrune {

class ShortcutsList {
 public:
  explicit ShortcutsList(ServerContext& server) : s_(server) {}
  // Reads the list for the application in front and sends it to every iPad.
  void send();
  // While the favorites (or the file manager's own menus) show, checks whether the file
  // manager opened or closed its last window, and sends the list again when it did.
  void checkFileManagerDesktop();

 private:
  ServerContext& s_;
};

}  // namespace kestrune
