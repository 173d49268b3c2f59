#pragma once
// A python-dbusmock service on a private bus for one test, and the calls that set it up
// and ask what the program called.
#include <memory>
#include <string>
#include <vector>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

#include "tests/platform/TestProcess.h"

namespace kestrune::test {

class DBusMock {
 public:
  // `arguments` go to `python3 -m dbusmock` (a template, or name, path and interface).
  // system: the mock takes the system bus, which is then `busAddress` too.
  DBusMock(const std::string& busAddress, const QDBusConnection& bus, const std::string& service,
           std::string objectPath, std::vector<std::string> arguments, bool system = false)
      : bus_(bus), service_(QString::fromStdString(service)), path_(QString::fromStdString(objectPath)) {
    std::vector<std::string> argv{"/usr/bin/python3", "-m", "dbusmock"};
    if (system) argv.push_back("--system");
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    process_ = std::make_unique<TestProcess>(
        argv, TestProcess::Environment{{system ? "DBUS_SYSTEM_BUS_ADDRESS" : "DBUS_SESSION_BUS_ADDRESS", busAddress}});
    ready_ = eventually([&] { return bus_.interface()->isServiceRegistered(service_).value(); });
  }
  bool ready() const { return ready_; }

  // Calls a method of the mock's interface on its object (or another path).
  QDBusMessage call(const QString& iface, const QString& method, const QList<QVariant>& args = {},
                    const QString& path = {}) {
    auto msg = QDBusMessage::createMethodCall(service_, path.isEmpty() ? path_ : path, iface, method);
    msg.setArguments(args);
    return bus_.call(msg, QDBus::Block, 5000);
  }
  QDBusMessage mock(const QString& method, const QList<QVariant>& args = {}, const QString& path = {}) {
    return call("org.freedesktop.DBus.Mock", method, args, path);
  }
  void addMethod(const QString& iface, const QString& name, const QString& in, const QString& out,
                 const QString& code) {
    mock("AddMethod", {iface, name, in, out, code});
  }
  // How many times the program called that method, and the first argument of the last
  // call as text.
  int calls(const QString& method, QString* lastArgument = nullptr) {
    auto reply = mock("GetMethodCalls", {method});
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return -1;
    const auto arg = reply.arguments().first().value<QDBusArgument>();
    int count = 0;
    arg.beginArray();
    while (!arg.atEnd()) {
      qulonglong time;
      QVariantList args;
      arg.beginStructure();
      arg >> time >> args;
      arg.endStructure();
      if (lastArgument && !args.isEmpty()) *lastArgument = args.first().toString();
      ++count;
    }
    arg.endArray();
    return count;
  }

 private:
  QDBusConnection bus_;
  QString service_, path_;
  std::unique_ptr<TestProcess> process_;
  bool ready_ = false;
};

}  // namespace kestrune::test
