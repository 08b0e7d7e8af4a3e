#pragma once

#include "components/snippets/SnippetStore.h"
#include "platform/Error.h"

#include <QString>
#include <QUrl>

namespace snippets {

// The client side of the snippet exchange with the companion app. A fetch opens the companion
// through the desktop with a request naming this application and the callback scheme; the
// companion answers by opening a callback URL, which a (possibly different) client object handles.
// Only answers to a request this process made are taken: each request carries a random state
// that the answer must give back, once.
class SnippetClient {
public:
    static constexpr qsizetype MaximumFailureMessageLength = 200;

    SnippetClient(const QString &clientAppName, const QString &callbackScheme);

    QString clientAppName() const { return m_clientAppName; }
    QString callbackScheme() const { return m_callbackScheme; }

    static bool isCompanionAppInstalled();
    // The load status, without loading the snippets.
    static SnippetLoadStatus loadStatus();

    // Asks the companion app for the snippets. False, with the error (also recorded as the load
    // error), when it cannot be opened.
    bool getSnippets(platform::Error *error = nullptr);
    // Handles a callback URL: false when it is not an answer to a request of this process.
    // Otherwise true; the snippets are stored, or the failure (the companion's, or that of a
    // malformed answer, also set in error) is recorded as the load error.
    bool handleGetSnippetsURL(const QUrl &url, platform::Error *error = nullptr);

    // Opens the page where the companion app can be had.
    static bool openStorePage();

    // The request URL the companion is opened with for the given state.
    QUrl getSnippetsURL(const QString &state) const;

private:
    QString callbackURL(const QString &action, const QString &state) const;

    QString m_clientAppName;
    QString m_callbackScheme;
};

} // namespace snippets
