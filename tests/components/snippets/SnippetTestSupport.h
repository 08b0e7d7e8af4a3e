#pragma once

#include "components/snippets/Snippet.h"
#include "platform/ui/desktop/DesktopServices.h"
#include "platform/ui/desktop/MailMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QUrl>
#include <QUrlQuery>

// Records the URLs the program asks the desktop to open (and installs itself meanwhile).
class RecordingURLOpener : public platform::DesktopServices {
public:
    RecordingURLOpener() { platform::DesktopServices::install(this); }
    ~RecordingURLOpener() override { platform::DesktopServices::install(nullptr); }

    void chooseSaveLocation(QWidget *, const SaveRequest &,
                            std::function<void(const QString &)> done) override {
        done({});
    }
    void choosePrinter(QWidget *, QPrinter *, std::function<void(bool)> done) override {
        done(false);
    }
    bool openUrl(const QUrl &url) override {
        opened << url;
        return opens;
    }
    bool canSendMail() override { return false; }
    void sendMail(const platform::MailMessage &,
                  std::function<void(const platform::Error &)> done) override {
        done(platform::Error(QStringLiteral("test"), 1, QStringLiteral("no mail")));
    }

    QList<QUrl> opened;
    bool opens = true;
};

// What the companion app does with a request: the callback of the given kind ("x-success",
// "x-error" or "x-cancel") with its parameters appended as they would be sent.
inline QString companionAnswer(const QUrl &request, const QString &kind,
                               const QString &encodedParameters = {}) {
    const QString callback = QUrlQuery(request).queryItemValue(kind, QUrl::FullyDecoded);
    return encodedParameters.isEmpty() ? callback : callback + QLatin1Char('&') + encodedParameters;
}

// The snippets parameter of an answer: abbreviation -> expansion, or -> {"expansion", "case"}.
inline QString encodedSnippetObject(const QJsonObject &snippets) {
    return QStringLiteral("snippets=") + QString::fromLatin1(QUrl::toPercentEncoding(
                                             QString::fromUtf8(QJsonDocument(snippets).toJson())));
}

inline QString encodedSnippets(const QMap<QString, QString> &snippets) {
    QJsonObject object;
    for (auto it = snippets.begin(); it != snippets.end(); ++it)
        object.insert(it.key(), it.value());
    return encodedSnippetObject(object);
}

// Case-sensitive snippets with these expansions.
inline QMap<QString, snippets::Snippet> plainSnippets(const QMap<QString, QString> &expansions) {
    QMap<QString, snippets::Snippet> snippets;
    for (auto it = expansions.begin(); it != expansions.end(); ++it)
        snippets.insert(it.key(), snippets::Snippet{it.value()});
    return snippets;
}

inline QMap<QString, QString> numberedSnippets(int count) {
    QMap<QString, QString> snippets;
    for (int i = 0; i < count; ++i)
        snippets.insert(QStringLiteral("ab%1").arg(i), QStringLiteral("expansion %1").arg(i));
    return snippets;
}
