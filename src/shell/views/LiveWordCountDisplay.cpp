#include "shell/views/LiveWordCountDisplay.h"

#include "shell/views/ViewSettings.h"

#include <QCoreApplication>

namespace shell {

LiveWordCountDisplay::LiveWordCountDisplay(QWidget *parent)
    : QLabel(parent) {
    setAlignment(Qt::AlignCenter);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleDescription(QCoreApplication::translate("Kelvora", "Live word count"));
    refreshFromDefaults();
}

void LiveWordCountDisplay::setCount(const QString &shown, const QString &reading) {
    setText(shown);
    setAccessibleName(reading);
}

void LiveWordCountDisplay::refreshFromDefaults() {
    const ViewSettings &settings = ViewSettings::of(this);
    QColor ink = settings.ink();
    ink.setAlphaF(0.25F);
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, ink);
    setPalette(palette);
    setFont(settings.font());
}

} // namespace shell
