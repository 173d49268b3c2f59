#include "app/Startup.h"

#include <QCoreApplication>

#include "model/Log.h"
#include "platform/AppFolder.h"

namespace kestrune::app {

int runApplication(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  logLine("application folder " + platform::currentAppFolder().string());
  logLine("the desktop shell is not part of this build yet");
  return 0;
}

}  // namespace kestrune::app
