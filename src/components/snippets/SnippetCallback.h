#pragma once

#include "components/snippets/Snippet.h"
#include "platform/Error.h"

#include <QMap>
#include <QString>
#include <QUrl>

namespace snippets {

// One answer of the companion app on the callback scheme, read strictly:
//   <scheme>://x-callback-url/snippets?state=S&snippets=<JSON object abbreviation -> snippet>
//   <scheme>://x-callback-url/error?state=S[&errorCode=N][&errorMessage=text]
//   <scheme>://x-callback-url/cancel?state=S
// Every parameter is percent-encoded UTF-8 and appears once. A snippet is its expansion or an
// object with its expansion and case rule (see Snippet).
class SnippetCallback {
public:
    enum class Kind { NotACallback, Snippets, Failure, Cancel };

    static constexpr qsizetype MaximumURLLength = 4 * 1024 * 1024;
    static constexpr qsizetype MaximumAbbreviationLength = 256;

    // A URL of another scheme, host or action is NotACallback (no error). A callback whose
    // parameters are malformed keeps its kind and state where they could be read, and sets error.
    static SnippetCallback parse(const QUrl &url, const QString &callbackScheme,
                                 platform::Error *error = nullptr);
    // Whether an abbreviation can be typed as one word: not empty, not too long, without white
    // space or control characters.
    static bool isUsableAbbreviation(const QString &abbreviation);

    Kind kind() const { return m_kind; }
    QString state() const { return m_state; }
    // Abbreviation (NFC) -> snippet.
    const QMap<QString, Snippet> &snippets() const { return m_snippets; }
    // The companion's own description of a failure, empty when it gave none.
    QString failureMessage() const { return m_failureMessage; }

private:
    bool readParameters(const QByteArray &query, QMap<QString, QString> *parameters,
                        platform::Error *error);
    bool readSnippets(const QString &json, platform::Error *error);

    Kind m_kind = Kind::NotACallback;
    QString m_state;
    QMap<QString, Snippet> m_snippets;
    QString m_failureMessage;
};

} // namespace snippets
