#pragma once

#include "platform/Error.h"

#include <QObject>
#include <QPointer>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace dropbox {

// A one-shot HTTP listener on 127.0.0.1 for the browser's return from the authorisation page.
// It answers the first GET of its path with a short page telling the user to return to Kelvora,
// reports the full URL it received and stops listening. Other paths get a 404.
class RedirectListener : public QObject {
    Q_OBJECT

public:
    explicit RedirectListener(QObject *parent = nullptr);
    ~RedirectListener() override;

    // Listens on a free port; redirectUri() is then http://127.0.0.1:<port>/oauth-redirect.
    bool listen(platform::Error *error = nullptr);
    void close();
    bool isListening() const;
    QUrl redirectUri() const;

Q_SIGNALS:
    void redirectReceived(const QUrl &url);

private:
    void acceptConnections();
    void readRequest(QTcpSocket *socket);
    void respond(QTcpSocket *socket, const QByteArray &status, const QByteArray &html);

    QTcpServer *m_server;
};

} // namespace dropbox
