#pragma once

#include "shell/views/Button.h"
#include "shell/views/InterfaceImages.h"
#include "shell/views/PaneItem.h"
#include "shell/views/StandardViewSettings.h"
#include "shell/views/Toolbar.h"

#include "platform/ui/scroll/ScrollView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QStringList>

// Installs view settings for one test and takes them away again.
class SettingsScope {
public:
    SettingsScope() { shell::ViewSettings::install(&settings); }
    ~SettingsScope() { shell::ViewSettings::install(nullptr); }
    SettingsScope(const SettingsScope &) = delete;
    SettingsScope &operator=(const SettingsScope &) = delete;

    shell::StandardViewSettings settings;
};

inline shell::DeviceTraits padTraits(bool fills = true) {
    shell::DeviceTraits traits;
    traits.isPad = true;
    traits.windowFillsScreen = fills;
    traits.landscape = true;
    return traits;
}

inline shell::DeviceTraits phoneTraits() {
    shell::DeviceTraits traits;
    traits.isPad = false;
    traits.landscape = false;
    return traits;
}

// A text content view that answers margin taps and knows a reading time.
class TestTextView : public platform::ScrollView,
                     public shell::MarginTapReceiver,
                     public shell::ReadingTimeSource {
public:
    explicit TestTextView(const QString &text = QString()) {
        setContentKind(ContentKind::Text);
        auto *editor = new QPlainTextEdit(text);
        editor->setFrameShape(QFrame::NoFrame);
        editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        editor->setFont(shell::ViewSettings::shared().font());
        QPalette palette = editor->palette();
        palette.setColor(QPalette::Base, Qt::transparent);
        palette.setColor(QPalette::Text, shell::ViewSettings::shared().ink());
        editor->setPalette(palette);
        editor->resize(400, 2000);
        setDocumentWidget(editor);
        words = int(text.split(QLatin1Char(' '), Qt::SkipEmptyParts).size());
    }
    void singleTapInMarginLocation(double y, bool isLeft) override {
        taps << QStringLiteral("single %1 %2").arg(y).arg(isLeft ? "left" : "right");
    }
    void doubleTapInMarginLocation(double y, bool isLeft) override {
        taps << QStringLiteral("double %1 %2").arg(y).arg(isLeft ? "left" : "right");
    }
    int readingTimeWordCount() const override { return words; }
    int remainingReadingMinutes() const override { return 3; }

    QStringList taps;
    int words = 0;
};

// A list-like content view.
class TestTableView : public platform::ScrollView {
public:
    TestTableView() {
        setContentKind(ContentKind::Table);
        auto *rows = new QWidget;
        rows->resize(300, 1500);
        setDocumentWidget(rows);
    }
};

// An item that records what the pane tells it.
class TestItem : public shell::PaneItem {
public:
    TestItem(const QString &name, platform::ScrollView *content, int toolbarButtons,
             const QString &searchText = QString())
        : m_name(name)
        , m_content(content)
        , m_title(new QLineEdit(name))
        , m_search(new QLineEdit(searchText))
        , m_toolbarButtons(toolbarButtons) {
        m_search->resize(200, 30);
    }
    ~TestItem() override {
        delete m_content.data();
        delete m_title.data();
        delete m_search.data();
    }

    platform::ScrollView *paneContentView() override { return m_content; }
    QWidget *paneTitleView() override { return m_title; }
    QWidget *paneSearchView() override { return m_search; }
    QString paneSearchText() const override { return m_search->text(); }
    QList<QWidget *> paneToolbarItems() override {
        QList<QWidget *> items;
        for (int i = 0; i < m_toolbarButtons; ++i) {
            if (i > 0) {
                items << shell::Toolbar::flexibleSpace();
            }
            items << shell::Button::withImage(
                shell::InterfaceImages::image(QStringLiteral("back.png")), QString(), QString(), {},
                QMarginsF(10, 0, 10, 0));
        }
        return items;
    }
    void viewWillAppear(bool animated) override {
        calls << QStringLiteral("willAppear %1").arg(animated);
    }
    void viewWillDisappear(bool animated) override {
        calls << QStringLiteral("willDisappear %1").arg(animated);
    }
    void viewDidLoad() override { calls << QStringLiteral("didLoad"); }
    void saveOpenPathsState() override { calls << QStringLiteral("saveOpenPaths"); }

    QLineEdit *title() const { return m_title; }
    QStringList calls;

private:
    QString m_name;
    QPointer<platform::ScrollView> m_content;
    QPointer<QLineEdit> m_title;
    QPointer<QLineEdit> m_search;
    int m_toolbarButtons;
};
