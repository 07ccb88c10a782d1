// The default push client is let go when the application object ends, with a poll still in
// flight, rather than at the process's exit, when Qt's networking has gone and the call's
// objects can only leak. Its own program, because the test programs' application object lives
// until their end. Exits with 0 when the client was let go.

#include "backend/App.h"
#include "backend/Messaging.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8());
    std::weak_ptr<backend::Messaging> client;
    bool polled = false;
    {
        QCoreApplication app(argc, argv);
        // A gateway that hands out a token and then holds every poll open.
        QTcpServer gateway;
        if (!gateway.listen(QHostAddress::LocalHost))
            return 2;
        QObject::connect(&gateway, &QTcpServer::newConnection, [&] {
            while (QTcpSocket* socket = gateway.nextPendingConnection()) {
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &polled, &app] {
                    const QByteArray request = socket->readAll();
                    if (request.contains("/registrations")) {
                        const QByteArray body = R"({"token":"held-poll-token"})";
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: "
                                      + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    } else if (request.contains("messages:poll")) {
                        polled = true;
                        QTimer::singleShot(100, &app, &QCoreApplication::quit);
                    }
                });
            }
        });
        backend::Options options;
        options.projectId = QStringLiteral("probe");
        options.apiKey = QStringLiteral("probe-key");
        options.appId = QStringLiteral("probe-app");
        options.senderId = QStringLiteral("1");
        options.pushGatewayUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(gateway.serverPort()));
        if (!backend::App::configure(options))
            return 2;
        const auto messaging = backend::Messaging::messaging();
        client = messaging;
        messaging->registerForRemoteNotifications();
        QTimer::singleShot(10000, &app, &QCoreApplication::quit);
        app.exec();
    }
    if (!polled) {
        std::fprintf(stderr, "the client never polled the gateway\n");
        return 2;
    }
    if (!client.expired()) {
        std::fprintf(stderr, "the default push client outlived the application object\n");
        return 1;
    }
    return 0;
}
