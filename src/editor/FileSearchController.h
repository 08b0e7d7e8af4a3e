#pragma once

#include "editor/search/SearchReplaceBar.h"
#include "folders/SearchViewController.h"
#include "shell/views/Button.h"

#include <QObject>
#include <QPointer>

class QLabel;

namespace shell {
class ItemViewController;
}

namespace editor {

class FileView;

// The editing screen's side of the search: it owns the screen's search field controller, takes
// the field's text when it settles, steps through the matches of the text view, replaces the
// current match from the bar's replace field and keeps the match count.
//
// The keyboard, as in a desktop editor's search bar: each match a step finds is selected in the
// text, so that leaving the search (Escape, from the field or from the text) puts the keyboard
// there, at the match; Return and Shift+Return in the field step forward and back while the
// field keeps the keyboard; the search command with the search open takes the keyboard back to
// the field with its text selected.
class FileSearchController : public QObject, public SearchViewControllerDelegate {
    Q_OBJECT

public:
    explicit FileSearchController(shell::ItemViewController *item);
    ~FileSearchController() override;

    SearchViewController *searchViewController() const { return m_searchViewController; }
    SearchReplaceBar *toolBar() const { return m_toolBar; }
    QLabel *countLabel() const;
    // The search text the steps look for.
    QString sectionSearchString() const { return m_sectionSearchString; }

    // Makes the bar over view (once the view is loaded).
    void buildSearchBar(FileView *view);
    // Before the screen shows: the search button in the title bar, the search options.
    void prepareForAppearance(FileView *view);
    // Re-reads the bar's colours.
    void refreshFromDefaults();

    void searchNextMatch();
    void searchPreviousMatch();
    // 0: forward, 1: backward.
    void searchMatchInDirection(int direction);
    void updateCountLabel();
    // The replace field's return key: the current match becomes the field's text.
    void replaceCurrentMatch();
    void keyCommandBeginSearch(QObject *sender);
    void exitSearch(QObject *sender);
    // Whether the pane shows the search bar with the editor's field.
    bool isSearchOpen() const;

    // SearchViewControllerDelegate
    void searchViewTextDidChange(SearchViewController *controller) override;
    shell::ItemViewController *searchItem() override { return m_item; }
    bool searchViewStepsOnReturn(SearchViewController *controller, bool backward) override;

protected:
    // Escape in the text leaves an open search.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // The match found last becomes the text's selection, where the text stays scrolled.
    void selectFoundMatch();

    shell::ItemViewController *m_item;
    SearchViewController *m_searchViewController;
    QPointer<FileView> m_view;
    QPointer<SearchReplaceBar> m_toolBar;
    QString m_sectionSearchString;
    // The step after a replacement keeps the replacement selected.
    bool m_keepSelection = false;
};

} // namespace editor
