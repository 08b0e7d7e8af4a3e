#pragma once

#include "folders/DelayedCalls.h"
#include "folders/TextFieldViewController.h"
#include "platform/ui/FocusReturn.h"
#include "shell/TitleFieldController.h"

#include <QPointer>

#include <memory>

class SearchView;
class SearchViewController;

namespace shell {
class Button;
class ItemViewController;
class Searchbar;
} // namespace shell

// The item that owns a search field and acts on its text.
class SearchViewControllerDelegate {
public:
    virtual ~SearchViewControllerDelegate() = default;
    virtual void searchViewTextDidChange(SearchViewController *controller) = 0;
    // The item whose pane shows the search bar.
    virtual shell::ItemViewController *searchItem() = 0;
    // Return in the field (backward: Shift+Return), before the field's text is handed on as
    // usual. True when the item took it for a step of its own through what it searches, which
    // then has the field's text; the field keeps the keyboard for the next step.
    virtual bool searchViewStepsOnReturn(SearchViewController *controller, bool backward) {
        Q_UNUSED(controller);
        Q_UNUSED(backward);
        return false;
    }
};

// The search field of an item: shown in the pane's search bar while the item is on top, opened
// and closed by a toolbar button (or closed by Escape in the field). Typing reaches the delegate
// half a second after the last change; clearing, closing and the shell's search command on the
// next turn of the main loop; the return key at once. Closing the search, and the return key,
// give the keyboard back to the control that had it when the search was opened, unless the
// delegate steps through what it searches on Return (the editor's matches).
class SearchViewController : public TextFieldViewController, public shell::SearchFieldController {
    Q_OBJECT

public:
    explicit SearchViewController(QObject *parent = nullptr);
    ~SearchViewController() override;

    SearchViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(SearchViewControllerDelegate *delegate) { m_delegate = delegate; }
    // Where the debounce schedules its calls (default: the main loop's timers). Not owned.
    void setDelayedCalls(DelayedCalls *calls) { m_calls = calls; }

    SearchView *searchViewField();
    // shell::SearchFieldController
    QWidget *searchView() override;
    QString searchText() const override;
    void updateSearchText(const QString &text) override;
    void notifiySearchFieldChangedAfterDelay(double seconds) override;

    // What a screen reader calls the field and the button that opens it ("Search" until set):
    // one name for each item's search, where a window shows two.
    void setSearchName(const QString &name);
    QString searchName() const { return m_searchName; }
    // A new toolbar button at every call.
    shell::Button *beginSearchButton();
    shell::Searchbar *searchbar() const;
    void setSearchbarHidden(bool hidden);
    void beginSearch(QObject *sender = nullptr);
    // Empties the field and closes the search (Escape), as the toolbar button does.
    void endSearch();

    // The field's messages.
    void textDidChangeByEditing(const QString &text);
    bool textFieldShouldClear(QLineEdit *field) override;
    // Return (backward: Shift+Return) in the field.
    void textFieldShouldReturn(bool backward = false);

    static constexpr double typingDelay = 0.5;
    static constexpr double nextTurnDelay = double(0.0000001f);

protected:
    void loadView() override;

private:
    void setButtonImage(bool active);
    // Out of the field, back where it was when the search opened (nowhere when nothing was
    // remembered), before the bar hides: hiding a focused field would hand the focus to
    // whatever follows it.
    void giveFocusBack();

    SearchViewControllerDelegate *m_delegate = nullptr;
    TimerDelayedCalls m_timers;
    DelayedCalls *m_calls = &m_timers;
    QPointer<shell::Button> m_beginSearchButton;
    QString m_searchName;
    platform::FocusReturn m_focusReturn;
};
