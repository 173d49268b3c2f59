#pragma once
// SIGINT and SIGTERM end the event loop, so the program closes down the ordinary way:
// the advertisement withdrawn, the connections closed, every save already whole.
#include <QObject>
#include <QSocketNotifier>

#include <memory>

namespace kestrune::app {

class QuitSignals : public QObject {
  Q_OBJECT
 public:
  QuitSignals();
  ~QuitSignals() override;

 private:
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace kestrune::app
