/*
 * Runs an outside program as an asynchronous child process and reports how it ended through
 * onFinished. The process object has no parent: whichever of the two end handlers runs logs a
 * failure, calls back and then frees it with deleteLater().
 */
#include "app/DesktopOpen.h"

#include <QProcess>

#include "platform/Logging.h"

namespace kestrune::app {

void runDesktopHelper(const QString& program, const QStringList& args, const QString& what,
                      std::function<void(bool)> onFinished) {
  auto* process = new QProcess;
  process->setProgram(program);
  process->setArguments(args);
  // readAll() below reads standard output, so error output has to be merged into it to reach the
  // log line.
  process->setProcessChannelMode(QProcess::MergedChannels);
  process->setStandardInputFile(QProcess::nullDevice());
  // Read as it comes so a talkative helper never fills the pipe; only the first line is
  // kept for the log.
  auto first = std::make_shared<QString>();
  QObject::connect(process, &QProcess::readyRead, process, [process, first] {
    const QString chunk = QString::fromLocal8Bit(process->readAll());
    if (first->isEmpty()) *first = chunk.section('\n', 0, 0, QString::SectionSkipEmpty).trimmed();
  });
  QObject::connect(process, &QProcess::errorOccurred, process, [process, what, onFinished](QProcess::ProcessError e) {
    // Qt emits no finished() after FailedToStart, so this path ends the run itself. A crash also
    // arrives here but is followed by finished(); handling it in both places would call onFinished
    // twice.
    if (e != QProcess::FailedToStart) return;
    logWarning(lcApp(),
               "could not open " + what.toStdString() + ": " + process->program().toStdString() + " did not start");
    if (onFinished) onFinished(false);
    process->deleteLater();
  });
  QObject::connect(
      process, &QProcess::finished, process, [process, what, first, onFinished](int code, QProcess::ExitStatus status) {
        // A crash fails whatever its code is. A silent xdg-open that ends with 3 is logged as
        // "xdg-open ended with status 3"; one that printed something is logged with its first line
        // instead.
        const bool ok = status == QProcess::NormalExit && code == 0;
        if (!ok)
          logWarning(lcApp(), "could not open " + what.toStdString() + ": " +
                                  (first->isEmpty()
                                       ? process->program().toStdString() + " ended with status " + std::to_string(code)
                                       : first->toStdString()));
        if (onFinished) onFinished(ok);
        process->deleteLater();
      });
  // Started last, so that no signal is emitted before its handler is connected.
  process->start();
}

void openWithDesktop(const QString& target) { runDesktopHelper("xdg-open", {target}, target); }

}  // namespace kestrune::app
