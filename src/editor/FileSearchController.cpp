#include "editor/FileSearchController.h"

#include "components/matchcursor/MatchCursor.h"
#include "editor/EditorSettings.h"
#include "editor/FileView.h"
#include "editor/KeyCommands.h"
#include "editor/search/FileViewSearch.h"
#include "editor/search/SearchReplaceBar.h"
#include "folders/SearchView.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Searchbar.h"
#include "shell/views/Titlebar.h"

#include <QAction>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QTextEdit>

namespace editor {

FileSearchController::FileSearchController(shell::ItemViewController *item)
    : QObject(item)
    , m_item(item)
    , m_searchViewController(new SearchViewController(this)) {
    m_searchViewController->setDelegate(this);
    m_searchViewController->setSearchName(tr("Search Document"));
}

FileSearchController::~FileSearchController() {
    m_searchViewController->setDelegate(nullptr);
}

QLabel *FileSearchController::countLabel() const {
    return m_toolBar ? m_toolBar->countLabel() : nullptr;
}

void FileSearchController::buildSearchBar(FileView *view) {
    m_view = view;
    if (m_toolBar || !view)
        return;
    m_toolBar = new SearchReplaceBar(view);
    connect(m_toolBar, &SearchReplaceBar::previousRequested, this,
            &FileSearchController::searchPreviousMatch);
    connect(m_toolBar, &SearchReplaceBar::nextRequested, this,
            &FileSearchController::searchNextMatch);
    connect(m_toolBar, &SearchReplaceBar::replaceRequested, this,
            &FileSearchController::replaceCurrentMatch);
    m_item->setSearchTextField(m_toolBar->replaceField());
    QWidget *field = m_searchViewController->searchView();
    m_toolBar->setSearchField(field);
    // The search's key commands work from the search field too.
    for (const QByteArray name :
         {"keyCommandBeginSearch", "searchNextMatch", "searchPreviousMatch", "exitSearch"}) {
        if (QAction *action = view->keyCommands()->action(name))
            field->addAction(action);
    }
    // Escape ends the search from the search field and from the bar, as desktop search bars do.
    auto *escape = new QAction(this);
    escape->setShortcut(QKeySequence(Qt::Key_Escape));
    escape->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QAction::triggered, this, [this] { exitSearch(nullptr); });
    field->addAction(escape);
    m_toolBar->addAction(escape);
    view->textEdit()->installEventFilter(this);
    refreshFromDefaults();
    updateCountLabel();
}

void FileSearchController::refreshFromDefaults() {
    if (!m_toolBar)
        return;
    shell::ApplicationViewController &settings = rootSettings();
    const bool dark = settings.isDarkAppearance();
    const QColor ink = dark ? settings.darkInkColor() : settings.inkColor();
    const QColor dimmed =
        dark ? settings.darkInkColorByPercent(0.55) : settings.inkColorByPercent(0.55);
    const QColor field = dark ? QColor(54, 54, 54) : QColor(236, 236, 236);
    m_toolBar->setColors(ink, dimmed, field);
}

void FileSearchController::prepareForAppearance(FileView *view) {
    m_view = view;
    if (shell::BrowserViewController *pane = m_item->browserViewController()) {
        pane->browserView()->titlebar()->setRightButton(
            m_searchViewController->beginSearchButton());
        pane->browserView()->titlebar()->layoutNow();
    }
    if (m_view) {
        FileViewSearch *search = m_view->search();
        search->setCircularSearch(true);
        search->setScrollPosition(FileViewSearch::Middle);
        search->setSearchOptions(matchcursor::MatchCursor::CaseInsensitive);
    }
}

void FileSearchController::searchViewTextDidChange(SearchViewController *controller) {
    m_sectionSearchString = controller->searchText();
    searchNextMatch();
}

bool FileSearchController::searchViewStepsOnReturn(SearchViewController *controller,
                                                   bool backward) {
    m_sectionSearchString = controller->searchText();
    searchMatchInDirection(backward ? FileViewSearch::Previous : FileViewSearch::Next);
    return true;
}

void FileSearchController::searchNextMatch() {
    searchMatchInDirection(FileViewSearch::Next);
}

void FileSearchController::searchPreviousMatch() {
    searchMatchInDirection(FileViewSearch::Previous);
}

void FileSearchController::searchMatchInDirection(int direction) {
    if (!m_view)
        return;
    FileViewSearch *search = m_view->search();
    if (m_sectionSearchString.isEmpty())
        search->resetSearch();
    else if (search->scrollToString(m_sectionSearchString, FileViewSearch::Direction(direction)) &&
             !m_keepSelection)
        selectFoundMatch();
    m_keepSelection = false;
    updateCountLabel();
}

void FileSearchController::selectFoundMatch() {
    const platform::TextRange match = m_view->search()->rangeOfFoundString();
    if (match.location < 0)
        return;
    // The search has scrolled the match into view (or is on its way there).
    const bool scrolls = m_view->isScrollEnabled();
    m_view->setScrollEnabled(false);
    m_view->setSelectedRange(match);
    m_view->setScrollEnabled(scrolls);
}

void FileSearchController::updateCountLabel() {
    if (!m_toolBar || !m_view)
        return;
    const FileViewSearch *search = m_view->search();
    m_toolBar->setCount(search->indexOfFoundString(), search->numberOfMatches());
}

void FileSearchController::replaceCurrentMatch() {
    if (!m_view || !m_toolBar)
        return;
    FileViewSearch *search = m_view->search();
    const platform::TextRange match = search->rangeOfFoundString();
    if (m_view->textLength() == 0 || search->numberOfMatches() == 0 || match.location < 0)
        return;
    const QString replacement = m_toolBar->replaceField()->text();
    if (m_view->text().mid(match.location, match.length) == replacement)
        return;
    // An edit like typing: undoable, and the editor marks the document changed.
    m_view->replaceRange(match, replacement);
    const platform::TextRange replaced{match.location, replacement.size()};
    m_view->setSelectedRange(replaced);
    // The next match is the one after the replacement, never inside it; the replacement stays
    // selected.
    search->setSearchIndex(replaced.end());
    m_keepSelection = true;
    searchNextMatch();
}

bool FileSearchController::isSearchOpen() const {
    const shell::Searchbar *bar = m_searchViewController->searchbar();
    return bar && !bar->isHidden() && bar->searchView() == m_searchViewController->searchView();
}

void FileSearchController::keyCommandBeginSearch(QObject *sender) {
    if (isSearchOpen()) {
        // Open already: the keyboard goes back to the field, ready for new words.
        SearchView *field = m_searchViewController->searchViewField();
        field->setFocus(Qt::ShortcutFocusReason);
        field->selectAll();
        return;
    }
    m_searchViewController->beginSearch(sender);
    if (m_toolBar)
        m_toolBar->replaceField()->clear();
}

bool FileSearchController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::KeyPress && m_view && watched == m_view->textEdit()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier && isSearchOpen()) {
            exitSearch(nullptr);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void FileSearchController::exitSearch(QObject *sender) {
    Q_UNUSED(sender);
    SearchView *field = m_searchViewController->searchViewField();
    if (field->hasFocus())
        field->clearFocus();
    // Empty, and the search bar closed.
    m_searchViewController->updateSearchText(QString());
    if (m_toolBar)
        m_toolBar->replaceField()->clear();
    m_sectionSearchString.clear();
    if (m_view) {
        m_view->search()->resetSearch();
        updateCountLabel();
        m_view->becomeFirstResponder();
    }
}

} // namespace editor
