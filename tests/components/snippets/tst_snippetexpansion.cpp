// The expansion controllers on a single-line field and on a text view: what typing leaves in
// them, the caret, undo, Return in a field, the delegate behind a text view, the switches that
// stop expansion and the reload on the return to the foreground.

#include "SnippetTestSupport.h"
#include "TestSandbox.h"
#include "components/snippets/SnippetStore.h"
#include "components/snippets/TextFieldExpansionController.h"
#include "components/snippets/TextViewExpansionController.h"
#include "platform/ui/Application.h"
#include "platform/ui/text/TextView.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <memory>

using namespace snippets;

namespace {

const QMap<QString, Snippet> TestSnippets{
    {QStringLiteral("sig"), Snippet{QStringLiteral("Best regards")}},
    {QStringLiteral("addr"), Snippet{QStringLiteral("1 Main St\r\nSpringfield")}},
    {QStringLiteral("ty"), Snippet{QStringLiteral("thank you"), AbbreviationCase::Adapt}},
};

// A field or a text view with its expansion controller, typed into as a keyboard does.
class Target {
public:
    virtual ~Target() = default;
    virtual QWidget *keyboardTarget() const = 0;
    virtual QString text() const = 0;
    virtual int caret() const = 0;
    virtual void detach() = 0;

    void type(const QString &keys) {
        for (const QChar key : keys) {
            if (key == QLatin1Char('\n'))
                QTest::keyClick(keyboardTarget(), Qt::Key_Return);
            else
                QTest::keyClicks(keyboardTarget(), QString(key));
        }
    }
    void undo() { QTest::keyClick(keyboardTarget(), Qt::Key_Z, Qt::ControlModifier); }
};

class FieldTarget : public Target {
public:
    FieldTarget()
        : controller(std::make_unique<TextFieldExpansionController>(&field)) {}
    QWidget *keyboardTarget() const override { return const_cast<QLineEdit *>(&field); }
    QString text() const override { return field.text(); }
    int caret() const override { return field.cursorPosition(); }
    void detach() override { controller.reset(); }

    QLineEdit field;
    std::unique_ptr<TextFieldExpansionController> controller;
};

// Hears the view's messages behind the expansion controller.
class RecordingDelegate : public platform::TextViewDelegate {
public:
    void textViewDidChange(platform::TextView *view) override {
        ++changes;
        lastText = view->text();
    }
    int changes = 0;
    QString lastText;
};

class ViewTarget : public Target {
public:
    ViewTarget()
        : controller(std::make_unique<TextViewExpansionController>(&view)) {
        view.setDelegate(&owner);
        controller->setNextDelegate(view.delegate());
        view.setDelegate(controller.get());
    }
    QWidget *keyboardTarget() const override { return view.textEdit(); }
    QString text() const override { return view.text(); }
    int caret() const override { return int(view.selectedRange().location); }
    void detach() override {
        view.setDelegate(&owner);
        controller.reset();
    }

    platform::TextView view;
    RecordingDelegate owner;
    std::unique_ptr<TextViewExpansionController> controller;
};

std::unique_ptr<Target> makeTarget(const QString &kind) {
    if (kind == QLatin1String("field"))
        return std::make_unique<FieldTarget>();
    return std::make_unique<ViewTarget>();
}

void storeTestSnippets() {
    QVERIFY(SnippetStore::storeSnippets(TestSnippets, QDateTime::currentDateTime()));
}

} // namespace

class SnippetExpansionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() { SnippetStore::setExpansionEnabled(true); }
    void cleanup() { SnippetStore::setExpansionEnabled(true); }
    void typing_data();
    void typing();
    void undoGivesBackWhatWasTyped_data();
    void undoGivesBackWhatWasTyped();
    void fieldExpandsBeforeItActsOnReturn();
    void delegateBehindTheViewHearsEveryEdit();
    void nothingExpands_data();
    void nothingExpands();
    void snippetsAreReloadedOnReturnToTheForeground();
};

void SnippetExpansionTest::typing_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");

    for (const char *kind : {"field", "view"}) {
        const auto row = [&](const char *name) -> QTestData & {
            return QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(kind, name))) << kind;
        };
        row("space") << "sig "
                     << "Best regards " << 13;
        row("punctuation") << "(sig) ok"
                           << "(Best regards) ok" << 17;
        row("inside a word") << "design "
                             << "design " << 7;
        row("capitalised, adapted") << "Ty."
                                    << "Thank you." << 10;
        row("capitalised, sensitive") << "Sig "
                                      << "Sig " << 4;
    }
    QTest::newRow("field: multi-line") << "field"
                                       << "addr,"
                                       << "1 Main St Springfield," << 22;
    QTest::newRow("view: multi-line") << "view"
                                      << "addr\n"
                                      << "1 Main St\nSpringfield\n"
                                      << 22;
}

void SnippetExpansionTest::typing() {
    QFETCH(QString, kind);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(int, caret);
    TestSandbox sandbox;
    storeTestSnippets();
    const std::unique_ptr<Target> target = makeTarget(kind);
    target->type(typed);
    QCOMPARE(target->text(), text);
    QCOMPARE(target->caret(), caret);
}

void SnippetExpansionTest::undoGivesBackWhatWasTyped_data() {
    QTest::addColumn<QString>("kind");
    QTest::newRow("field") << "field";
    QTest::newRow("view") << "view";
}

void SnippetExpansionTest::undoGivesBackWhatWasTyped() {
    QFETCH(QString, kind);
    TestSandbox sandbox;
    storeTestSnippets();
    const std::unique_ptr<Target> target = makeTarget(kind);
    target->type(QStringLiteral("Yes sig "));
    QCOMPARE(target->text(), QStringLiteral("Yes Best regards "));
    target->undo();
    QCOMPARE(target->text(), QStringLiteral("Yes sig "));
    QCOMPARE(target->caret(), 8);
    // Typing goes on after it, and expands at the next delimiter.
    target->type(QStringLiteral("ty "));
    QCOMPARE(target->text(), QStringLiteral("Yes sig thank you "));
}

void SnippetExpansionTest::fieldExpandsBeforeItActsOnReturn() {
    TestSandbox sandbox;
    storeTestSnippets();
    FieldTarget target;
    QString textOnReturn;
    QObject::connect(&target.field, &QLineEdit::returnPressed, &target.field,
                     [&] { textOnReturn = target.field.text(); });
    QSignalSpy edits(&target.field, &QLineEdit::textEdited);
    target.type(QStringLiteral("sig\n"));
    QCOMPARE(textOnReturn, QStringLiteral("Best regards"));
    QCOMPARE(target.field.text(), QStringLiteral("Best regards"));
    // The field's owner hears the expansion as an edit, the last one.
    QCOMPARE(edits.constLast().constFirst().toString(), QStringLiteral("Best regards"));
}

void SnippetExpansionTest::delegateBehindTheViewHearsEveryEdit() {
    TestSandbox sandbox;
    storeTestSnippets();
    ViewTarget target;
    target.type(QStringLiteral("sig "));
    QCOMPARE(target.owner.changes, 5);
    QCOMPARE(target.owner.lastText, QStringLiteral("Best regards "));
}

void SnippetExpansionTest::nothingExpands_data() {
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("why");
    for (const char *kind : {"field", "view"}) {
        for (const char *why : {"switched off", "detached", "no snippets", "selection"})
            QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(kind, why))) << kind << why;
    }
}

void SnippetExpansionTest::nothingExpands() {
    QFETCH(QString, kind);
    QFETCH(QString, why);
    TestSandbox sandbox;
    if (why != QLatin1String("no snippets"))
        storeTestSnippets();
    const std::unique_ptr<Target> target = makeTarget(kind);
    if (why == QLatin1String("switched off"))
        SnippetStore::setExpansionEnabled(false);
    if (why == QLatin1String("detached"))
        target->detach();
    target->type(QStringLiteral("sig"));
    if (why == QLatin1String("selection"))
        QTest::keyClick(target->keyboardTarget(), Qt::Key_Left, Qt::ShiftModifier);
    target->type(QStringLiteral(" "));
    const QString expected =
        why == QLatin1String("selection") ? QStringLiteral("si ") : QStringLiteral("sig ");
    QCOMPARE(target->text(), expected);
}

void SnippetExpansionTest::snippetsAreReloadedOnReturnToTheForeground() {
    TestSandbox sandbox;
    storeTestSnippets();
    platform::Application application;
    application.launch();
    FieldTarget target;
    target.controller->observeWillEnterForeground();
    target.type(QStringLiteral("sig "));
    // The stored snippets change under the running application.
    QSaveFile file(SnippetStore::snippetsFilePath());
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(
        QJsonDocument(QJsonObject{{QStringLiteral("snippets"),
                                   QJsonObject{{QStringLiteral("sig"), QStringLiteral("Cheers")}}}})
            .toJson());
    QVERIFY(file.commit());
    target.type(QStringLiteral("sig "));
    QCOMPARE(target.field.text(), QStringLiteral("Best regards Best regards "));

    application.moveToState(platform::Application::State::Background);
    application.moveToState(platform::Application::State::Active);
    target.type(QStringLiteral("sig "));
    QCOMPARE(target.field.text(), QStringLiteral("Best regards Best regards Cheers "));

    // Without the observation the return changes nothing.
    target.controller->stopObservingWillEnterForeground();
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"snippets": {"sig": "Yours"}})");
    QVERIFY(file.commit());
    application.moveToState(platform::Application::State::Background);
    application.moveToState(platform::Application::State::Active);
    target.type(QStringLiteral("sig "));
    QCOMPARE(target.field.text(), QStringLiteral("Best regards Best regards Cheers Cheers "));
}

QTEST_MAIN(SnippetExpansionTest)
#include "tst_snippetexpansion.moc"
