#include "folders/SearchViewController.h"

#include "folders/FolderImages.h"
#include "folders/SearchView.h"
#include "platform/ui/scroll/ScrollView.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Searchbar.h"

SearchViewController::SearchViewController(QObject *parent)
    : TextFieldViewController(parent)
    , m_searchName(tr("Search")) {}

SearchViewController::~SearchViewController() {
    m_calls->cancelAll();
    m_timers.cancelAll();
}

void SearchViewController::loadView() {
    auto *field = new SearchView;
    field->setController(this);
    field->setAccessibleName(m_searchName);
    field->setText(title());
    setView(field);
    TextFieldViewController::loadView();
}

void SearchViewController::setSearchName(const QString &name) {
    m_searchName = name;
    if (isViewLoaded())
        searchViewField()->setAccessibleName(name);
    if (m_beginSearchButton)
        m_beginSearchButton->setAccessibleName(name);
}

SearchView *SearchViewController::searchViewField() {
    return static_cast<SearchView *>(view());
}

QWidget *SearchViewController::searchView() {
    return view();
}

QString SearchViewController::searchText() const {
    return isViewLoaded() ? const_cast<SearchViewController *>(this)->searchViewField()->text()
                          : QString();
}

shell::Button *SearchViewController::beginSearchButton() {
    const bool active = !searchText().isEmpty();
    m_beginSearchButton = shell::Button::withImage(
        FolderImages::image(active ? QStringLiteral("search_small_active.png")
                                   : QStringLiteral("search_small.png")),
        m_searchName, QString(),
        [self = QPointer<SearchViewController>(this)] {
            if (self)
                self->beginSearch();
        },
        QMarginsF(15, 0, 15, 0));
    return m_beginSearchButton;
}

void SearchViewController::setButtonImage(bool active) {
    if (!m_beginSearchButton)
        return;
    m_beginSearchButton->setImage(FolderImages::image(
        active ? QStringLiteral("search_small_active.png") : QStringLiteral("search_small.png")));
    m_beginSearchButton->update();
}

shell::Searchbar *SearchViewController::searchbar() const {
    shell::ItemViewController *item = m_delegate ? m_delegate->searchItem() : nullptr;
    shell::BrowserViewController *pane = item ? item->browserViewController() : nullptr;
    return pane ? pane->browserView()->searchbar() : nullptr;
}

void SearchViewController::setSearchbarHidden(bool hidden) {
    shell::ItemViewController *item = m_delegate ? m_delegate->searchItem() : nullptr;
    if (shell::BrowserViewController *pane = item ? item->browserViewController() : nullptr) {
        pane->browserView()->searchbar()->setHidden(hidden);
        pane->browserView()->layoutNow();
    }
    if (item) {
        if (auto *other = qobject_cast<QLineEdit *>(item->searchTextField()))
            other->clear();
    }
}

void SearchViewController::updateSearchText(const QString &text) {
    searchViewField()->setText(text);
    setSearchbarHidden(text.isEmpty());
    setButtonImage(!text.isEmpty());
}

void SearchViewController::beginSearch(QObject *sender) {
    Q_UNUSED(sender);
    shell::Searchbar *bar = searchbar();
    const bool hidden = !bar || bar->isHidden();
    if (hidden) {
        shell::ItemViewController *item = m_delegate ? m_delegate->searchItem() : nullptr;
        if (platform::ScrollView *scroller = item ? item->scrollView() : nullptr) {
            platform::ScrollModel *model = scroller->model();
            model->setContentOffset(QPointF(0, -model->contentInset().top()), false);
        }
        if (bar)
            m_focusReturn.remember(bar->window(), searchViewField());
        setSearchbarHidden(false);
        searchViewField()->setFocus(Qt::OtherFocusReason);
        return;
    }
    endSearch();
}

void SearchViewController::endSearch() {
    giveFocusBack();
    updateSearchText(QString());
    notifiySearchFieldChangedAfterDelay(nextTurnDelay);
    setSearchbarHidden(true);
}

void SearchViewController::giveFocusBack() {
    SearchView *field = searchViewField();
    if (field->hasFocus() && !m_focusReturn.giveBack(field))
        field->clearFocus();
}

void SearchViewController::notifiySearchFieldChangedAfterDelay(double seconds) {
    m_calls->cancelAll();
    if (!searchText().isEmpty())
        setButtonImage(true);
    if (seconds != 0) {
        m_calls->schedule(seconds, [self = QPointer<SearchViewController>(this)] {
            if (self)
                self->notifiySearchFieldChangedAfterDelay(0);
        });
        return;
    }
    if (m_delegate)
        m_delegate->searchViewTextDidChange(this);
}

void SearchViewController::textDidChangeByEditing(const QString &text) {
    searchViewField()->setClearButtonShown(!text.isEmpty());
    notifiySearchFieldChangedAfterDelay(typingDelay);
}

bool SearchViewController::textFieldShouldClear(QLineEdit *field) {
    Q_UNUSED(field);
    notifiySearchFieldChangedAfterDelay(nextTurnDelay);
    return true;
}

void SearchViewController::textFieldShouldReturn(bool backward) {
    // The return key overtakes a pending change.
    m_calls->cancelAll();
    if (m_delegate && m_delegate->searchViewStepsOnReturn(this, backward)) {
        setButtonImage(!searchText().isEmpty());
        return;
    }
    notifiySearchFieldChangedAfterDelay(0);
    giveFocusBack();
}
