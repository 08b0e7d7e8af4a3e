#pragma once

#include "shell/views/ViewAdditions.h"

#include <QLineEdit>

class SearchViewController;

// The search field: the editor's font, the ink colour, a dimmed placeholder, a clear button on
// the right while it holds text and a search icon on the left. Escape empties it and closes the
// search, as it does a desktop's search bar.
class SearchView : public QLineEdit, public shell::Refreshable {
    Q_OBJECT

public:
    explicit SearchView(QWidget *parent = nullptr);

    void setController(SearchViewController *controller) { m_controller = controller; }

    void refreshFromDefaults() override;
    void updateLeftRightViews();
    void setClearButtonShown(bool shown);
    bool isClearButtonShown() const;
    // The clear button: asks the controller, empties the field and keeps the keyboard.
    void clearAndBecomeFirstResponder();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    SearchViewController *m_controller = nullptr;
    QAction *m_clearAction = nullptr;
    QAction *m_searchAction = nullptr;
};
