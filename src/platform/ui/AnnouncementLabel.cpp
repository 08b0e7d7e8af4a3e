#include "platform/ui/AnnouncementLabel.h"

#include "platform/ui/AccessibleFactory.h"

#include <QAccessibleWidget>

namespace platform {

namespace {

class AnnouncementAccessible : public QAccessibleWidget {
public:
    explicit AnnouncementAccessible(AnnouncementLabel *label)
        : QAccessibleWidget(label, QAccessible::AlertMessage) {}

    QString text(QAccessible::Text which) const override {
        if (which == QAccessible::Name)
            return static_cast<const QLabel *>(widget())->text();
        return QAccessibleWidget::text(which);
    }
};

} // namespace

AnnouncementLabel::AnnouncementLabel(QWidget *parent)
    : QLabel(parent) {
    installAccessibleInterface<AnnouncementLabel, AnnouncementAccessible>();
    setWordWrap(true);
    setVisible(false);
}

void AnnouncementLabel::announce(const QString &text) {
    // Hidden first: a screen reader reads an alert as it is shown.
    setVisible(false);
    setText(text);
    if (!text.isEmpty())
        setVisible(true);
}

} // namespace platform
