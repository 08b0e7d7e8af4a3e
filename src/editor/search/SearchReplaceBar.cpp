#include "editor/search/SearchReplaceBar.h"

#include "platform/ui/ConcealedAccessible.h"
#include "platform/ui/FocusProxyAccessible.h"
#include "platform/ui/controls/FieldButtons.h"

#include <QApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QToolButton>

namespace editor {

namespace {

QToolButton *barButton(const QString &title, QWidget *parent) {
    auto *button = new QToolButton(parent);
    button->setText(title);
    button->setAutoRaise(true);
    // Pressing it leaves the keyboard in the search field, as a bar above the keyboard would.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// The bar reads as a tool bar to a screen reader.
QAccessibleInterface *barAccessible(const QString &className, QObject *object) {
    auto *bar = qobject_cast<SearchReplaceBar *>(object);
    if (bar && className == QLatin1String(SearchReplaceBar::staticMetaObject.className()))
        return new platform::FocusProxyAccessible(bar, QAccessible::ToolBar);
    return nullptr;
}

} // namespace

SearchReplaceBar::SearchReplaceBar(QWidget *parent)
    : QWidget(parent)
    , m_previous(barButton(QStringLiteral("Prev"), this))
    , m_next(barButton(QStringLiteral("Next"), this))
    , m_replaceField(new QLineEdit(this))
    , m_countLabel(new QLabel(this)) {
    static const bool barAccessibleInstalled = [] {
        QAccessible::installFactory(&barAccessible);
        platform::ConcealedAccessible::takePrecedence();
        return true;
    }();
    Q_UNUSED(barAccessibleInstalled);
    setAutoFillBackground(true);
    setAccessibleName(tr("Search and Replace"));
    m_replaceField->setPlaceholderText(tr("Replace"));
    m_replaceField->setAccessibleName(tr("Replace"));
    m_replaceField->setAccessibleDescription(tr("The text that Return puts in the match's place"));
    platform::FieldButtons::enableClearButton(m_replaceField);
    m_replaceField->installEventFilter(this);
    m_replaceField->setFixedHeight(FieldHeight);
    m_countLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(m_previous);
    layout->addWidget(m_next);
    layout->addStretch(1);
    layout->addWidget(m_replaceField);
    layout->addStretch(1);
    layout->addWidget(m_countLabel);

    connect(m_previous, &QToolButton::clicked, this, &SearchReplaceBar::previousRequested);
    connect(m_next, &QToolButton::clicked, this, &SearchReplaceBar::nextRequested);
    connect(m_replaceField, &QLineEdit::returnPressed, this, [this] {
        // An empty field would replace a match by nothing: its return key does nothing.
        if (!m_replaceField->text().isEmpty())
            Q_EMIT replaceRequested();
    });

    setCount(-1, 0);
    hide();
    connect(qApp, &QApplication::focusChanged, this, &SearchReplaceBar::followSearchField);
    if (parent) {
        parent->installEventFilter(this);
        followParent();
    }
}

SearchReplaceBar::~SearchReplaceBar() {
    // The focus moves while the widgets below go; this bar follows it no longer.
    disconnect(qApp, &QApplication::focusChanged, this, nullptr);
    if (m_searchField)
        m_searchField->removeEventFilter(this);
}

void SearchReplaceBar::setSearchField(QWidget *field) {
    if (m_searchField)
        m_searchField->removeEventFilter(this);
    m_searchField = field;
    if (field)
        field->installEventFilter(this);
    // A click on the bar outside the replace field (its buttons take no focus) would hand the
    // keyboard to the first ancestor that takes clicks, the root view, and the bar would go: the
    // bar passes such a click on to the search field instead.
    setFocusPolicy(field ? Qt::ClickFocus : Qt::NoFocus);
    setFocusProxy(field);
    followSearchField();
}

QString SearchReplaceBar::countText(qsizetype index, qsizetype count) {
    if (count <= 0 || index < 0 || index >= count)
        return count > 0 ? QStringLiteral("0/%1").arg(count) : QStringLiteral("0/0");
    return QStringLiteral("%1/%2").arg(index + 1).arg(count);
}

void SearchReplaceBar::setCount(qsizetype index, qsizetype count) {
    m_countLabel->setText(countText(index, count));
    m_countLabel->adjustSize();
}

void SearchReplaceBar::setColors(const QColor &ink, const QColor &dimmedInk,
                                 const QColor &fieldBackground) {
    QPalette bar = palette();
    bar.setColor(QPalette::ButtonText, ink);
    bar.setColor(QPalette::WindowText, ink);
    setPalette(bar);
    QPalette field = m_replaceField->palette();
    field.setColor(QPalette::Base, fieldBackground);
    field.setColor(QPalette::Text, ink);
    m_replaceField->setPalette(field);
    QPalette count = m_countLabel->palette();
    count.setColor(QPalette::WindowText, dimmedInk);
    m_countLabel->setPalette(count);
}

void SearchReplaceBar::followParent() {
    QWidget *parent = parentWidget();
    if (!parent)
        return;
    setGeometry(0, parent->height() - Height, parent->width(), Height);
    m_replaceField->setFixedWidth(parent->width() / 2);
    raise();
}

void SearchReplaceBar::followSearchField() {
    // Like a bar above the keyboard: there while the search field (or the bar itself) has the
    // keyboard.
    QWidget *focus = QApplication::focusWidget();
    const bool typing = focus && (focus == m_searchField || isAncestorOf(focus));
    setVisible(m_searchField && m_searchField->isVisible() && typing);
    if (isVisible())
        followParent();
}

bool SearchReplaceBar::tabsBetweenFields(QObject *watched, const QKeyEvent *key) {
    const bool forward = key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier;
    const bool backward = key->key() == Qt::Key_Backtab;
    if (forward && watched == m_searchField && isVisible()) {
        m_replaceField->setFocus(Qt::TabFocusReason);
        return true;
    }
    if (backward && watched == m_replaceField && m_searchField) {
        m_searchField->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    return false;
}

bool SearchReplaceBar::eventFilter(QObject *watched, QEvent *event) {
    // Tab goes from the search field to the replace field, Shift+Tab back: the bar shows only
    // while one of them has the keyboard, so the focus chain would pass the replace field by.
    if (event->type() == QEvent::KeyPress &&
        tabsBetweenFields(watched, static_cast<QKeyEvent *>(event)))
        return true;
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        followParent();
    else if (watched == m_searchField &&
             (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        followSearchField();
    return QWidget::eventFilter(watched, event);
}

} // namespace editor
