#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace editor {

// Where the answers of a word lookup go; called on the main thread.
class WordHTTPRequestDelegate {
public:
    virtual ~WordHTTPRequestDelegate() = default;
    // The words of a reply, in the service's order (possibly none).
    virtual void updateArrayOfWords(const QStringList &words) = 0;
    // The lookup failed; message says why, for the user.
    virtual void bringUIAlertController(const QString &message) = 0;
};

// The address of the word service (scheme, host and an optional path the service lives under).
inline const QString WordServiceURLDefaultsKey = QStringLiteral("WordServiceURLDefaultsKey");

// One lookup of synonyms, antonyms or rhymes of a word in the Datamuse word service: a GET of
// "/words" with one query parameter whose value is the word. The reply is read as untrusted
// input: it must arrive within the time limit, be no larger than MaximumReplyBytes and be a
// JSON array; entries that are not objects with a string "word" are skipped.
class WordHTTPRequest : public QObject {
    Q_OBJECT

public:
    enum class Relation { Synonyms, Antonyms, Rhymes };

    static constexpr qint64 MaximumReplyBytes = 1024 * 1024;
    static constexpr int DefaultTimeoutMs = 15000;

    explicit WordHTTPRequest(QObject *parent = nullptr);
    ~WordHTTPRequest() override;

    WordHTTPRequestDelegate *delegate() const { return m_delegate; }
    void setDelegate(WordHTTPRequestDelegate *delegate) { m_delegate = delegate; }
    void setTimeoutMs(int timeoutMs) { m_timeoutMs = timeoutMs; }

    // Start the lookup of word (already lower-cased by the caller).
    void completeURLString(const QString &word) { start(Relation::Synonyms, word); }
    void completeURLAntString(const QString &word) { start(Relation::Antonyms, word); }
    void completeURLRhyString(const QString &word) { start(Relation::Rhymes, word); }

    // Sends the GET; the answer goes to the delegate.
    void postHttpRequest(const QUrl &url);

    bool isFinished() const { return m_finished; }

    // The request address for a word under the service address base; an invalid URL when base
    // is no http or https address.
    static QUrl requestUrl(const QUrl &base, Relation relation, const QString &word);
    // The service address from the settings.
    static QUrl serviceUrl();
    // The words of a reply, or none when it is not a JSON array.
    static std::optional<QStringList> parseJSON(const QByteArray &data);

    // Messages for the user.
    static QString offlineMessage();
    static QString unreadableReplyMessage();

Q_SIGNALS:
    // After the delegate has heard the outcome.
    void finished();

private:
    void start(Relation relation, const QString &word);
    void replyFinished();
    void fail(const QString &message);
    void finish();

    WordHTTPRequestDelegate *m_delegate = nullptr;
    QNetworkAccessManager *m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    QByteArray m_data;
    bool m_tooLarge = false;
    bool m_finished = false;
    int m_timeoutMs = DefaultTimeoutMs;
};

} // namespace editor
