#pragma once

#include "components/snippets/SnippetClient.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/table/TableView.h"

#include <QPointer>

#include <memory>

// The snippet expansion screen: a blank row, the "Use TextExpander" switch and a status row that
// fetches the snippets from the companion app (or opens the page where it can be had). It follows
// the user defaults and the application's return to the foreground.
class TextExpanderSettingsViewController : public platform::ViewController,
                                           public platform::TableViewDataSource,
                                           public platform::TableViewDelegate {
    Q_OBJECT

public:
    static const QString ClientAppName;
    static const QString SnippetCallbackScheme;

    // What the status row shows.
    struct StatusRow {
        QString title;
        bool titleEnabled = true;
        QString detail; // empty: none
        bool detailEnabled = true;
    };
    static StatusRow statusRow(bool installed, bool storedExpansionEnabled,
                               const snippets::SnippetLoadStatus &status);

    explicit TextExpanderSettingsViewController(QObject *parent = nullptr);
    ~TextExpanderSettingsViewController() override;

    platform::TableView *tableView();
    // The switch of the row now shown (null before the table is built).
    platform::Switch *textExpanderToggle() const { return m_textExpanderToggle; }
    // The client made at the first fetch.
    snippets::SnippetClient *textExpander() const { return m_textExpander.get(); }

    // Reads the companion's presence, the switches and the load status again.
    void updateCells();
    void switchAction(platform::Switch *sender);

    void viewDidAppear(bool animated) override;

    int numberOfRowsInSection(platform::TableView *tableView, int section) override;
    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &indexPath) override;

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    platform::TableViewCell *makeBlankCell();
    platform::TableViewCell *makeToggleCell();
    platform::TableViewCell *makeUpdateCell();
    void refresh();

    bool m_installed = false;
    bool m_on = false;
    StatusRow m_status;
    QPointer<platform::Switch> m_textExpanderToggle;
    std::unique_ptr<snippets::SnippetClient> m_textExpander;
};
