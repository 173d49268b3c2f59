// The floor of the idle benchmark: the least a Qt program must do for one connected iPad
// with the processor and memory widget, and nothing else. It answers every line from the
// iPad (a hello with "paired", anything else with "pong") and reads /proc/stat and
// /proc/meminfo every 3 s, as the program does for that widget, without parsing them.
// Prints "listening for iPads on port N" on stderr once it listens on loopback.
#include <fcntl.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int stat = ::open("/proc/stat", O_RDONLY | O_CLOEXEC);
  const int meminfo = ::open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  long bytesRead = 0;
  QTimer meters;
  meters.setTimerType(Qt::CoarseTimer);
  QObject::connect(&meters, &QTimer::timeout, [&] {
    char buffer[8192];
    for (int fd : {stat, meminfo}) bytesRead += ::pread(fd, buffer, sizeof buffer, 0);
  });
  meters.start(3000);
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        while (socket->canReadLine()) {
          const QByteArray line = socket->readLine();
          socket->write(line.contains("\"hello\"") ? "{\"type\":\"paired\",\"token\":\"floor\"}\n"
                                                   : "{\"type\":\"pong\"}\n");
        }
        socket->flush();
      });
    }
  });
  std::fprintf(stderr, "listening for iPads on port %d\n", server.serverPort());
  return app.exec();
}
