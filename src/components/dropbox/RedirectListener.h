#pragma once

#include "platform/Error.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

namespace dropbox {

// A one-shot HTTP listener on 127.0.0.1 for the browser's return from the authorisation page.
// It answers the first GET of its path that carries the expected state with a short page telling
// the user to return to Kelvora, reports the full URL it received and stops listening. Any local
// program can reach the port, so a GET without that state gets a 400 page and changes nothing:
// the listener goes on waiting for the browser. Other paths get a 404.
class RedirectListener : public QObject {
    Q_OBJECT

public:
    explicit RedirectListener(QObject *parent = nullptr);
    ~RedirectListener() override;

    // Listens on a free port; redirectUri() is then http://127.0.0.1:<port>/oauth-redirect.
    bool listen(platform::Error *error = nullptr);
    // The state the authorisation request carries; only a redirect that returns it counts.
    void setExpectedState(const QString &state) { m_expectedState = state; }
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
    QString m_expectedState;
};

} // namespace dropbox
