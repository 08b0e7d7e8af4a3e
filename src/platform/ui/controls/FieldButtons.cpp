#include "platform/ui/controls/FieldButtons.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>

namespace platform {

namespace FieldButtons {

namespace {

void addClearButton(QLineEdit *field) {
    field->setClearButtonEnabled(true);
    // The toolkit's clear action, known by its object name.
    auto *clear = field->findChild<QAction *>(QStringLiteral("_q_qlineeditclearaction"),
                                              Qt::FindDirectChildrenOnly);
    if (!clear)
        return;
    clear->setText(QCoreApplication::translate("FieldButtons", "Clear"));
    clear->setToolTip(QCoreApplication::translate("FieldButtons", "Empties the field"));
}

// Adds the clear button to its field as the field first shows.
class ClearButtonOnShow : public QObject {
public:
    explicit ClearButtonOnShow(QLineEdit *field)
        : QObject(field)
        , m_field(field) {
        field->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override {
        if (watched == m_field && event->type() == QEvent::Show) {
            m_field->removeEventFilter(this);
            addClearButton(m_field);
            deleteLater();
        }
        return false;
    }

private:
    QLineEdit *m_field;
};

} // namespace

void enableClearButton(QLineEdit *field) {
    // The toolkit takes the button's icon from the desktop's icon theme, whose first reading
    // costs the time of a frame or two: a field out of sight (a search bar made with its editor)
    // gets its button as it first shows, so that a launch never waits for it.
    if (field->isVisible())
        addClearButton(field);
    else
        new ClearButtonOnShow(field);
}

} // namespace FieldButtons

} // namespace platform
