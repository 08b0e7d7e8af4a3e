#include "folders/SearchView.h"

#include "folders/FolderImages.h"
#include "folders/SearchViewController.h"
#include "shell/views/InterfaceImages.h"
#include "shell/views/ViewSettings.h"

#include <QAction>
#include <QFocusEvent>
#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>

namespace {

QIcon tintedIcon(const QString &name, const QColor &colour) {
    return QIcon(
        QPixmap::fromImage(shell::InterfaceImages::colorize(FolderImages::image(name), colour)));
}

} // namespace

SearchView::SearchView(QWidget *parent)
    : QLineEdit(parent) {
    setFrame(false);
    setAttribute(Qt::WA_MacShowFocusRect, false);
    setAccessibleName(tr("Search"));
    m_searchAction = addAction(QIcon(), QLineEdit::LeadingPosition);
    m_searchAction->setText(tr("Begin Search"));
    connect(m_searchAction, &QAction::triggered, this, [this] { setFocus(Qt::OtherFocusReason); });
    m_clearAction = addAction(QIcon(), QLineEdit::TrailingPosition);
    m_clearAction->setText(tr("Clear"));
    connect(m_clearAction, &QAction::triggered, this, &SearchView::clearAndBecomeFirstResponder);
    // Said after each button's name, and after the field's in place of its placeholder (a second
    // "Search").
    m_searchAction->setToolTip(tr("Puts the keyboard in the field"));
    m_clearAction->setToolTip(tr("Empties the field"));
    setAccessibleDescription(tr("The words to look for"));
    connect(this, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_controller)
            m_controller->textDidChangeByEditing(text);
    });
    connect(this, &QLineEdit::returnPressed, this, [this] {
        if (m_controller)
            m_controller->textFieldShouldReturn();
    });
    refreshFromDefaults();
}

void SearchView::refreshFromDefaults() {
    const shell::ViewSettings &settings = shell::ViewSettings::shared();
    setFont(settings.font());
    QPalette colours = palette();
    colours.setColor(QPalette::Text, settings.ink());
    colours.setColor(QPalette::PlaceholderText, settings.inkByPercent(0.5));
    colours.setColor(QPalette::Base, Qt::transparent);
    colours.setColor(QPalette::Highlight, settings.inkByPercent(0.25));
    colours.setColor(QPalette::HighlightedText, settings.ink());
    setPalette(colours);
    setPlaceholderText(tr("Search"));
    m_clearAction->setIcon(tintedIcon(QStringLiteral("clear.png"), settings.ink()));
    updateLeftRightViews();
}

void SearchView::updateLeftRightViews() {
    const QColor ink = shell::ViewSettings::shared().ink();
    m_searchAction->setIcon(tintedIcon(text().isEmpty() ? QStringLiteral("search_small.png")
                                                        : QStringLiteral("search_small_active.png"),
                                       ink));
    setClearButtonShown(!text().isEmpty());
}

void SearchView::setClearButtonShown(bool shown) {
    m_clearAction->setVisible(shown);
}

bool SearchView::isClearButtonShown() const {
    return m_clearAction->isVisible();
}

void SearchView::clearAndBecomeFirstResponder() {
    if (m_controller && !m_controller->textFieldShouldClear(this))
        return;
    clear();
    setClearButtonShown(false);
    setFocus(Qt::OtherFocusReason);
}

void SearchView::keyPressEvent(QKeyEvent *event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_controller) {
        m_controller->endSearch();
        event->accept();
        return;
    }
    // Shift+Return goes back, where the controller's delegate steps through matches.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & Qt::ShiftModifier) && m_controller) {
        m_controller->textFieldShouldReturn(true);
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void SearchView::focusOutEvent(QFocusEvent *event) {
    // Leaving an empty field closes the search bar, without a new notification.
    if (text().isEmpty() && m_controller)
        m_controller->updateSearchText(QString());
    QLineEdit::focusOutEvent(event);
}
