// The snippet client: the request to the companion app, its answers on the callback scheme, the
// stored snippets and load status, and the installed probe.

#include "SnippetTestSupport.h"
#include "TestSandbox.h"
#include "components/snippets/CompanionAppProbe.h"
#include "components/snippets/SnippetCallback.h"
#include "components/snippets/SnippetClient.h"
#include "components/snippets/SnippetKeys.h"
#include "components/snippets/SnippetStore.h"
#include "platform/UserDefaults.h"

#include <QFileInfo>
#include <QJsonObject>
#include <QTest>

using namespace snippets;

namespace {

const QString Scheme = QStringLiteral("kelvora-get-snippets-xc");

SnippetClient newClient() {
    return SnippetClient(QStringLiteral("Kelvora"), Scheme);
}

// Makes a request through a fresh client and returns the URL the companion was opened with.
QUrl request(RecordingURLOpener &opener) {
    SnippetClient client = newClient();
    if (!client.getSnippets())
        return {};
    return opener.opened.isEmpty() ? QUrl() : opener.opened.last();
}

} // namespace

class SnippetClientTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestNamesTheApplicationAndTheCallbacks();
    void answerIsStoredOnceWithItsLoadDate();
    void answers_data();
    void answers();
    void caseRulesAreStoredWithTheirSnippets();
    void failedAnswerKeepsEarlierSnippets();
    void unsolicitedCallbacksAreRefused();
    void companionThatCannotBeOpenedIsAnError();
    void installedProbe();
    void expansionSwitches();
};

void SnippetClientTest::requestNamesTheApplicationAndTheCallbacks() {
    TestSandbox sandbox;
    RecordingURLOpener opener;
    const QUrl url = request(opener);
    QCOMPARE(url.scheme(), SnippetCompanionURLScheme);
    QCOMPARE(url.host(), QStringLiteral("x-callback-url"));
    QCOMPARE(url.path(), QStringLiteral("/getSnippets"));
    const QUrlQuery query(url);
    QCOMPARE(query.queryItemValue(QStringLiteral("x-source")), QStringLiteral("Kelvora"));
    for (const char *kind : {"x-success", "x-error", "x-cancel"}) {
        const QUrl callback(companionAnswer(url, QString::fromLatin1(kind)));
        QCOMPARE(callback.scheme(), Scheme);
        QCOMPARE(callback.host(), QStringLiteral("x-callback-url"));
        QVERIFY(QUrlQuery(callback).queryItemValue(QStringLiteral("state")).size() >= 32);
    }
    // Every request has its own state.
    const QUrl second = request(opener);
    QVERIFY(companionAnswer(url, QStringLiteral("x-success")) !=
            companionAnswer(second, QStringLiteral("x-success")));
}

void SnippetClientTest::answerIsStoredOnceWithItsLoadDate() {
    TestSandbox sandbox;
    RecordingURLOpener opener;
    const QUrl url = request(opener);
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QUrl answer(
        companionAnswer(url, QStringLiteral("x-success"), encodedSnippets(numberedSnippets(12))));
    platform::Error error;
    // A fresh client takes the answer, as the shell makes one per URL.
    QVERIFY(newClient().handleGetSnippetsURL(answer, &error));
    QVERIFY(!error);
    const SnippetLoadStatus status = SnippetClient::loadStatus();
    QVERIFY(status.loaded);
    QCOMPARE(status.count, 12);
    QVERIFY(!status.error);
    QVERIFY(status.loadDate >= before && status.loadDate <= QDateTime::currentDateTime());
    QCOMPARE(SnippetStore::snippets(), plainSnippets(numberedSnippets(12)));
    QCOMPARE(QFileInfo(SnippetStore::snippetsFilePath()).permissions() &
                 (QFile::ReadGroup | QFile::ReadOther),
             QFile::Permissions());
    // The same answer again answers no request.
    QVERIFY(!newClient().handleGetSnippetsURL(answer));
}

void SnippetClientTest::answers_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parameters");
    QTest::addColumn<bool>("loaded");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("error"); // a part of the recorded error, empty for none

    const QString one = encodedSnippets({{QStringLiteral("sig"), QStringLiteral("Best, Ann")}});
    QTest::newRow("snippets") << "x-success" << one << true << 1 << QString();
    QTest::newRow("no snippets") << "x-success" << encodedSnippets({}) << true << 0 << QString();
    QTest::newRow("companion failure")
        << "x-error"
        << "errorCode=3&errorMessage=Locked%20out" << false << 0 << "Locked out";
    QTest::newRow("failure without text")
        << "x-error" << QString() << false << 0 << "could not send the snippets";
    QTest::newRow("cancel") << "x-cancel" << QString() << false << 0 << QString();
    QTest::newRow("missing snippets") << "x-success" << QString() << false << 0 << "cannot be read";
    QTest::newRow("not JSON") << "x-success"
                              << "snippets=%7Bsig" << false << 0 << "cannot be used";
    QTest::newRow("a list") << "x-success"
                            << "snippets=%5B%5D" << false << 0 << "cannot be used";
    QTest::newRow("expansion not text")
        << "x-success"
        << "snippets=%7B%22sig%22%3A5%7D" << false << 0 << "cannot be used";
    const auto withCase = [](const QJsonValue &expansion, const QJsonValue &rule) {
        QJsonObject snippet{{QStringLiteral("expansion"), expansion}};
        if (!rule.isUndefined())
            snippet.insert(QStringLiteral("case"), rule);
        return encodedSnippetObject(QJsonObject{{QStringLiteral("sig"), snippet}});
    };
    QTest::newRow("snippet with a case rule")
        << "x-success" << withCase(QStringLiteral("Best"), QStringLiteral("adapt")) << true << 1
        << QString();
    QTest::newRow("snippet object without a case rule")
        << "x-success" << withCase(QStringLiteral("Best"), QJsonValue::Undefined) << true << 1
        << QString();
    QTest::newRow("unknown case rule")
        << "x-success" << withCase(QStringLiteral("Best"), QStringLiteral("upper")) << false << 0
        << "cannot be used";
    QTest::newRow("snippet object without text")
        << "x-success" << withCase(QJsonValue(3), QStringLiteral("ignore")) << false << 0
        << "cannot be used";
    QTest::newRow("empty abbreviation")
        << "x-success" << encodedSnippets({{QString(), QStringLiteral("x")}}) << false << 0
        << "unusable abbreviation";
    QTest::newRow("abbreviation with a line break")
        << "x-success" << encodedSnippets({{QStringLiteral("a\nb"), QStringLiteral("x")}}) << false
        << 0 << "unusable abbreviation";
    QTest::newRow("decomposed and composed twins")
        << "x-success"
        << encodedSnippets({{QStringLiteral("caf\u00e9"), QStringLiteral("1")},
                            {QStringLiteral("cafe\u0301"), QStringLiteral("2")}})
        << false << 0 << "repeated abbreviation";
    QTest::newRow("not UTF-8") << "x-success"
                               << "snippets=%7B%22s%FF%22%3A%22x%22%7D" << false << 0
                               << "not UTF-8";
    QTest::newRow("repeated parameter")
        << "x-success" << one + QLatin1Char('&') + one << false << 0 << "repeated parameter";
    QTest::newRow("huge") << "x-success"
                          << QStringLiteral("snippets=") +
                                 QString(SnippetCallback::MaximumURLLength, QLatin1Char('a'))
                          << false << 0 << "more snippets";
}

void SnippetClientTest::answers() {
    QFETCH(QString, kind);
    QFETCH(QString, parameters);
    QFETCH(bool, loaded);
    QFETCH(int, count);
    QFETCH(QString, error);
    TestSandbox sandbox;
    RecordingURLOpener opener;
    const QUrl answer(companionAnswer(request(opener), kind, parameters));
    platform::Error handled;
    QVERIFY(newClient().handleGetSnippetsURL(answer, &handled));
    const SnippetLoadStatus status = SnippetClient::loadStatus();
    QCOMPARE(status.loaded, loaded);
    QCOMPARE(status.count, count);
    if (error.isEmpty()) {
        QVERIFY(!status.error);
        QVERIFY(!handled);
    } else {
        QVERIFY2(status.error.description().contains(error),
                 qPrintable(status.error.description()));
        QCOMPARE(handled, status.error);
    }
}

void SnippetClientTest::caseRulesAreStoredWithTheirSnippets() {
    TestSandbox sandbox;
    RecordingURLOpener opener;
    const QJsonObject delivered{
        {QStringLiteral("sig"), QStringLiteral("Best regards")},
        {QStringLiteral("addr"),
         QJsonObject{{QStringLiteral("expansion"), QStringLiteral("1 Main St")},
                     {QStringLiteral("case"), QStringLiteral("ignore")}}},
        {QStringLiteral("ty"),
         QJsonObject{{QStringLiteral("expansion"), QStringLiteral("thank you")},
                     {QStringLiteral("case"), QStringLiteral("adapt")}}},
        {QStringLiteral("cu"), QJsonObject{{QStringLiteral("expansion"), QStringLiteral("see you")},
                                           {QStringLiteral("case"), QStringLiteral("sensitive")}}}};
    QVERIFY(newClient().handleGetSnippetsURL(QUrl(companionAnswer(
        request(opener), QStringLiteral("x-success"), encodedSnippetObject(delivered)))));
    const QMap<QString, Snippet> expected{
        {QStringLiteral("sig"), Snippet{QStringLiteral("Best regards")}},
        {QStringLiteral("addr"), Snippet{QStringLiteral("1 Main St"), AbbreviationCase::Ignore}},
        {QStringLiteral("ty"), Snippet{QStringLiteral("thank you"), AbbreviationCase::Adapt}},
        {QStringLiteral("cu"), Snippet{QStringLiteral("see you")}}};
    QCOMPARE(SnippetStore::snippets(), expected);
}

void SnippetClientTest::failedAnswerKeepsEarlierSnippets() {
    TestSandbox sandbox;
    RecordingURLOpener opener;
    QVERIFY(newClient().handleGetSnippetsURL(QUrl(companionAnswer(
        request(opener), QStringLiteral("x-success"), encodedSnippets(numberedSnippets(3))))));
    QVERIFY(newClient().handleGetSnippetsURL(
        QUrl(companionAnswer(request(opener), QStringLiteral("x-success"), "snippets=%7B"))));
    SnippetLoadStatus status = SnippetClient::loadStatus();
    QVERIFY(status.loaded);
    QCOMPARE(status.count, 3);
    QVERIFY(status.error);
    QCOMPARE(SnippetStore::snippets(), plainSnippets(numberedSnippets(3)));
    // A later good answer clears the error.
    QVERIFY(newClient().handleGetSnippetsURL(QUrl(companionAnswer(
        request(opener), QStringLiteral("x-success"), encodedSnippets(numberedSnippets(5))))));
    status = SnippetClient::loadStatus();
    QCOMPARE(status.count, 5);
    QVERIFY(!status.error);
}

void SnippetClientTest::unsolicitedCallbacksAreRefused() {
    TestSandbox sandbox;
    RecordingURLOpener opener;
    const QString payload = encodedSnippets(numberedSnippets(2));
    const QString forged = Scheme + QStringLiteral("://x-callback-url/snippets?state=") +
                           QString(32, QLatin1Char('0')) + QLatin1Char('&') + payload;
    // Nothing asked for, or no state to tie it to a request: refused.
    QVERIFY(!newClient().handleGetSnippetsURL(QUrl(forged)));
    QVERIFY(!newClient().handleGetSnippetsURL(
        QUrl(Scheme + QStringLiteral("://x-callback-url/snippets?snippets=%FF"))));
    // A request is waiting, but the state is not its own.
    const QUrl url = request(opener);
    QVERIFY(!newClient().handleGetSnippetsURL(QUrl(forged)));
    // Not answers at all.
    for (const QString &other :
         {Scheme + QStringLiteral("://x-callback-url/other?state=1"),
          Scheme + QStringLiteral("://elsewhere/snippets?state=1"),
          QStringLiteral("kelvora://x-callback-url/snippets?state=1"), QStringLiteral("::")})
        QVERIFY2(!newClient().handleGetSnippetsURL(QUrl(other)), qPrintable(other));
    QVERIFY(!SnippetClient::loadStatus().loaded);
    QVERIFY(!SnippetClient::loadStatus().error);
    // The real answer still counts.
    QVERIFY(newClient().handleGetSnippetsURL(
        QUrl(companionAnswer(url, QStringLiteral("x-success"), payload))));
    QCOMPARE(SnippetClient::loadStatus().count, 2);
}

void SnippetClientTest::companionThatCannotBeOpenedIsAnError() {
    TestSandbox sandbox;
    RecordingURLOpener opener;
    opener.opens = false;
    platform::Error error;
    SnippetClient client = newClient();
    QVERIFY(!client.getSnippets(&error));
    QVERIFY(error);
    QCOMPARE(SnippetClient::loadStatus().error, error);
    // Its request is withdrawn.
    QVERIFY(!newClient().handleGetSnippetsURL(
        QUrl(companionAnswer(opener.opened.last(), QStringLiteral("x-cancel")))));
    // The store page is a setting.
    opener.opens = true;
    QVERIFY(SnippetClient::openStorePage());
    QCOMPARE(opener.opened.last().scheme(), QStringLiteral("https"));
    platform::UserDefaults::standard().setString(SnippetCompanionStorePageDefaultsKey,
                                                 QStringLiteral("https://example.org/get"));
    QVERIFY(SnippetClient::openStorePage());
    QCOMPARE(opener.opened.last(), QUrl(QStringLiteral("https://example.org/get")));
    // Only a web page is opened from it.
    platform::UserDefaults::standard().setString(SnippetCompanionStorePageDefaultsKey,
                                                 QStringLiteral("file:///etc/passwd"));
    QVERIFY(SnippetClient::openStorePage());
    QCOMPARE(opener.opened.last().scheme(), QStringLiteral("https"));
}

void SnippetClientTest::installedProbe() {
    CompanionAppProbe::setProbeForTesting([]() { return true; });
    QVERIFY(SnippetClient::isCompanionAppInstalled());
    CompanionAppProbe::setProbeForTesting([]() { return false; });
    QVERIFY(!SnippetClient::isCompanionAppInstalled());
    CompanionAppProbe::setProbeForTesting({});
    // The desktop knows no handler of a scheme nobody registers (or cannot be asked).
    QCOMPARE(
        CompanionAppProbe::defaultHandlerForScheme(QStringLiteral("kelvora-test-no-such-scheme")),
        QString());
}

void SnippetClientTest::expansionSwitches() {
    TestSandbox sandbox;
    // The process-wide switch starts on; the stored one off.
    QVERIFY(SnippetStore::expansionEnabled());
    QVERIFY(!SnippetStore::storedExpansionEnabled());
    SnippetStore::setStoredExpansionEnabled(true);
    QVERIFY(platform::UserDefaults::standard().boolForKey(SnippetExpansionEnabledDefaultsKey));
    SnippetStore::setExpansionEnabled(false);
    QVERIFY(!SnippetStore::expansionEnabled());
    SnippetStore::setExpansionEnabled(true);
}

QTEST_GUILESS_MAIN(SnippetClientTest)
#include "tst_snippetclient.moc"
