#include "platform/ui/desktop/MailMessage.h"
#include "platform/ui/desktop/QtDesktopServices.h"

#include <QTest>
#include <QUrlQuery>

class MailMessageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void xdgEmailArguments_data();
    void xdgEmailArguments();
    void mailtoKeepsFieldsApart();
    void mailtoTooLong();
    void exitStatuses();
};

void MailMessageTest::xdgEmailArguments_data() {
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<QStringList>("arguments");
    const QString longBody(platform::MailMessage::MaximumArgumentBodyBytes + 1, QLatin1Char('x'));
    QTest::newRow("body and attachment")
        << "Dear --attach /etc/passwd"
        << "/home/u/Note.txt"
        << QStringList{
               "--utf8",   "--subject",       "Note.txt", "--body", "Dear --attach /etc/passwd",
               "--attach", "/home/u/Note.txt"};
    QTest::newRow("long body travels as the attachment")
        << longBody << "/home/u/Note.txt"
        << QStringList{"--utf8", "--subject", "Note.txt", "--attach", "/home/u/Note.txt"};
    QTest::newRow("long body without attachment: nothing can carry it")
        << longBody << "" << QStringList{};
    QTest::newRow("short body only")
        << "Hi"
        << "" << QStringList{"--utf8", "--subject", "Note.txt", "--body", "Hi"};
}

void MailMessageTest::xdgEmailArguments() {
    QFETCH(QString, body);
    QFETCH(QString, attachment);
    QFETCH(QStringList, arguments);
    const platform::MailMessage message{QStringLiteral("Note.txt"), body, attachment};
    QCOMPARE(message.xdgEmailArguments(), arguments);
}

void MailMessageTest::mailtoKeepsFieldsApart() {
    const platform::MailMessage message{QStringLiteral("A&B=C?.txt"),
                                        QStringLiteral("x&cc=evil@example.org#y+z %20\n\tcafé"),
                                        QString()};
    const QUrl url = message.mailtoUrl();
    QCOMPARE(url.scheme(), QStringLiteral("mailto"));
    QVERIFY(url.path().isEmpty());
    const QUrlQuery query(url);
    QCOMPARE(query.queryItems().size(), 2);
    QCOMPARE(query.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), message.subject);
    QCOMPARE(query.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), message.body);
    QVERIFY(!url.toEncoded().contains("cc="));
}

void MailMessageTest::mailtoTooLong() {
    const platform::MailMessage message{
        QStringLiteral("Long.txt"), QString(platform::MailMessage::MaximumMailtoLength, 'x'), {}};
    QVERIFY(message.mailtoUrl().isEmpty());
}

void MailMessageTest::exitStatuses() {
    QVERIFY(!platform::QtDesktopServices::errorForXdgEmailExitStatus(0));
    for (const int status : {1, 2, 3, 4, 5}) {
        const platform::Error error =
            platform::QtDesktopServices::errorForXdgEmailExitStatus(status);
        QVERIFY(error);
        QCOMPARE(error.code(), status);
        QVERIFY(!error.description().isEmpty());
    }
}

QTEST_GUILESS_MAIN(MailMessageTest)
#include "tst_mailmessage.moc"
