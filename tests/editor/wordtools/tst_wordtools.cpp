#include "TestSandbox.h"
#include "WordServiceStub.h"

#include "editor/wordtools/ApiStringDetection.h"
#include "editor/wordtools/WordHTTPRequest.h"
#include "editor/wordtools/WordToolsMenu.h"
#include "platform/UserDefaults.h"

#include <QSignalSpy>
#include <QTest>

#include <optional>

namespace {

// What a lookup told its delegate.
struct Answers : editor::WordHTTPRequestDelegate {
    std::optional<QStringList> words;
    QStringList alerts;
    void updateArrayOfWords(const QStringList &list) override { words = list; }
    void bringUIAlertController(const QString &message) override { alerts << message; }
};

QByteArray entries(int count) {
    QByteArray json = "[";
    for (int i = 0; i < count; ++i)
        json += (i ? "," : "") + QByteArray("{\"word\":\"w") + QByteArray::number(i) +
                "\",\"score\":" + QByteArray::number(1000 - i) + "}";
    return json + "]";
}

} // namespace

class WordToolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void requestAddress_data();
    void requestAddress();
    void wordTravelsWhole_data();
    void wordTravelsWhole();
    void replies_data();
    void replies();
    void silentServiceTimesOut();
    void unreachableService();
    void badServiceAddress_data();
    void badServiceAddress();
    void resultsMenu_data();
    void resultsMenu();
};

void WordToolsTest::requestAddress_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("relation");
    QTest::addColumn<QString>("word");
    QTest::addColumn<QString>("url");
    using R = editor::WordHTTPRequest::Relation;
    QTest::newRow("synonyms") << "https://api.datamuse.com" << int(R::Synonyms) << "happy"
                              << "https://api.datamuse.com/words?rel_syn=happy";
    QTest::newRow("antonyms, trailing slash")
        << "https://api.datamuse.com/" << int(R::Antonyms) << "hot"
        << "https://api.datamuse.com/words?rel_ant=hot";
    QTest::newRow("rhymes under a path") << "http://127.0.0.1:8080/api" << int(R::Rhymes) << "moon"
                                         << "http://127.0.0.1:8080/api/words?rel_rhy=moon";
    QTest::newRow("query and fragment of the setting dropped")
        << "https://example.org/?x=1#top" << int(R::Synonyms) << "sad"
        << "https://example.org/words?rel_syn=sad";
    QTest::newRow("not a web address") << "ftp://example.org" << int(R::Synonyms) << "sad"
                                       << "";
    QTest::newRow("no host") << "https://" << int(R::Synonyms) << "sad"
                             << "";
}

void WordToolsTest::requestAddress() {
    QFETCH(QString, base);
    QFETCH(int, relation);
    QFETCH(QString, word);
    QFETCH(QString, url);
    const QUrl made = editor::WordHTTPRequest::requestUrl(
        QUrl(base), editor::WordHTTPRequest::Relation(relation), word);
    QCOMPARE(made.isValid() ? made.toString(QUrl::FullyEncoded) : QString(), url);
}

void WordToolsTest::wordTravelsWhole_data() {
    QTest::addColumn<QString>("word");
    QTest::addColumn<QByteArray>("target");
    QTest::newRow("plain") << "happy" << QByteArray("/words?rel_syn=happy");
    QTest::newRow("delimiters stay inside the value")
        << "a&rel_ant=b#c+d e%" << QByteArray("/words?rel_syn=a%26rel_ant%3Db%23c%2Bd%20e%25");
    QTest::newRow("non-ASCII") << QStringLiteral("café") << QByteArray("/words?rel_syn=caf%C3%A9");
    QTest::newRow("path characters") << "../x/?y" << QByteArray("/words?rel_syn=..%2Fx%2F%3Fy");
}

void WordToolsTest::wordTravelsWhole() {
    QFETCH(QString, word);
    QFETCH(QByteArray, target);
    TestSandbox sandbox;
    WordServiceStub service;
    service.answer(200, "[]");
    platform::UserDefaults::standard().setString(editor::WordServiceURLDefaultsKey,
                                                 service.baseUrl().toString());
    Answers answers;
    editor::WordHTTPRequest request;
    request.setDelegate(&answers);
    QSignalSpy finished(&request, &editor::WordHTTPRequest::finished);
    request.completeURLString(word);
    QVERIFY(finished.wait(10000));
    QCOMPARE(service.targets, QList<QByteArray>{target});
}

void WordToolsTest::replies_data() {
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QStringList>("words");
    QTest::addColumn<bool>("answered");
    QTest::addColumn<QString>("alert");
    const QString unreadable = editor::WordHTTPRequest::unreadableReplyMessage();
    QTest::newRow("words in the service's order")
        << 200 << QByteArray(R"([{"word":"glad","score":9},{"word":"content"}])")
        << QStringList{"glad", "content"} << true << QString();
    QTest::newRow("entries without a string word are skipped")
        << 200 << QByteArray(R"([{"word":"glad"},{"word":7},"joyful",{"score":1},[],{"word":""}])")
        << QStringList{"glad"} << true << QString();
    QTest::newRow("empty list") << 200 << QByteArray("[]") << QStringList{} << true << QString();
    QTest::newRow("no data: nothing") << 200 << QByteArray() << QStringList{} << false << QString();
    QTest::newRow("not JSON") << 200 << QByteArray("<html>busy</html>") << QStringList{} << false
                              << unreadable;
    QTest::newRow("an object, not a list")
        << 200 << QByteArray(R"({"word":"glad"})") << QStringList{} << false << unreadable;
    QTest::newRow("too large") << 200 << entries(40000) << QStringList{} << false << unreadable;
    QTest::newRow("server error")
        << 500 << QByteArray("[]") << QStringList{} << false
        << "The word service could not answer (HTTP status 500). Please try again later.";
}

void WordToolsTest::replies() {
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QStringList, words);
    QFETCH(bool, answered);
    QFETCH(QString, alert);
    TestSandbox sandbox;
    WordServiceStub service;
    service.answer(status, body);
    platform::UserDefaults::standard().setString(editor::WordServiceURLDefaultsKey,
                                                 service.baseUrl().toString());
    Answers answers;
    editor::WordHTTPRequest request;
    request.setDelegate(&answers);
    QSignalSpy finished(&request, &editor::WordHTTPRequest::finished);
    request.completeURLRhyString(QStringLiteral("moon"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(answers.words.has_value(), answered);
    if (answered)
        QCOMPARE(*answers.words, words);
    QCOMPARE(answers.alerts, alert.isEmpty() ? QStringList() : QStringList{alert});
    QVERIFY(request.isFinished());
}

void WordToolsTest::silentServiceTimesOut() {
    TestSandbox sandbox;
    WordServiceStub service;
    service.beSilent();
    platform::UserDefaults::standard().setString(editor::WordServiceURLDefaultsKey,
                                                 service.baseUrl().toString());
    Answers answers;
    editor::WordHTTPRequest request;
    request.setTimeoutMs(300);
    request.setDelegate(&answers);
    QSignalSpy finished(&request, &editor::WordHTTPRequest::finished);
    request.completeURLAntString(QStringLiteral("hot"));
    QVERIFY(finished.wait(10000));
    QVERIFY(!answers.words);
    QCOMPARE(answers.alerts, QStringList{editor::WordHTTPRequest::offlineMessage()});
}

void WordToolsTest::unreachableService() {
    TestSandbox sandbox;
    quint16 port = 0;
    {
        WordServiceStub closed;
        port = closed.serverPort();
    }
    platform::UserDefaults::standard().setString(editor::WordServiceURLDefaultsKey,
                                                 QStringLiteral("http://127.0.0.1:%1").arg(port));
    Answers answers;
    editor::WordHTTPRequest request;
    request.setDelegate(&answers);
    QSignalSpy finished(&request, &editor::WordHTTPRequest::finished);
    request.completeURLString(QStringLiteral("happy"));
    QVERIFY(finished.wait(10000));
    QCOMPARE(answers.alerts, QStringList{editor::WordHTTPRequest::offlineMessage()});
}

void WordToolsTest::badServiceAddress_data() {
    QTest::addColumn<QString>("address");
    QTest::newRow("another scheme") << "file:///etc";
    QTest::newRow("not an address") << "api datamuse com";
    QTest::newRow("empty") << "";
}

void WordToolsTest::badServiceAddress() {
    QFETCH(QString, address);
    TestSandbox sandbox;
    platform::UserDefaults::standard().setString(editor::WordServiceURLDefaultsKey, address);
    Answers answers;
    editor::WordHTTPRequest request;
    request.setDelegate(&answers);
    request.completeURLString(QStringLiteral("happy"));
    QVERIFY(request.isFinished());
    QVERIFY(!answers.words);
    QCOMPARE(answers.alerts.size(), 1);
}

void WordToolsTest::resultsMenu_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("words");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("position");
    QTest::newRow("five synonyms")
        << editor::SynonymWordsKind << 5
        << QStringList{"-Synonyms...", "w0", "w1", "w2", "w3", "w4"} << 8;
    QStringList fifty{"-Rhymes..."};
    for (int i = 0; i < 32; ++i)
        fifty << QStringLiteral("w%1").arg(i);
    QTest::newRow("fifty rhymes: the first 32") << editor::RhymeWordsKind << 50 << fifty << 9;
    QTest::newRow("no antonyms") << editor::AntonymWordsKind << 0
                                 << QStringList{"-Antonyms...", "-No Antonyms Found"} << 8;
    QTest::newRow("no kind: words only")
        << QStringLiteral("ApiStringDetection") << 1 << QStringList{"w0"} << 8;
}

void WordToolsTest::resultsMenu() {
    QFETCH(QString, kind);
    QFETCH(int, words);
    QFETCH(QStringList, rows);
    QFETCH(int, position);
    QStringList list;
    for (int i = 0; i < words; ++i)
        list << QStringLiteral("w%1").arg(i);
    const QList<shell::MenuViewItem> items = editor::WordToolsMenu::items(kind, list);
    QStringList seen;
    for (const shell::MenuViewItem &item : items) {
        QCOMPARE(item.indentationLevel, 0);
        seen << (item.enabled ? QString() : QStringLiteral("-")) + item.text;
    }
    QCOMPARE(seen, rows);
    QCOMPARE(editor::WordToolsMenu::anchorRelativePosition(items.size()), position);
}

QTEST_GUILESS_MAIN(WordToolsTest)
#include "tst_wordtools.moc"
