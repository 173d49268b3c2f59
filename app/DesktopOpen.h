#pragma once
// Starts a desktop helper (xdg-open, a settings program) without a shell and keeps what
// it prints to itself: the output is read, never passed through to the program's
// standard error, and a failure is one log line.
#include <QString>
#include <QStringList>

#include <functional>

namespace kestrune::app {

// Runs program with args; onFinished (optional) gets true when it ended with status 0.
// A failure to start or a non-zero end logs "could not open <what>: <reason>".
void runDesktopHelper(const QString& program, const QStringList& args, const QString& what,
                      std::function<void(bool)> onFinished = {});

// xdg-open with the one argument.
void openWithDesktop(const QString& target);

}  // namespace kestrune::app
