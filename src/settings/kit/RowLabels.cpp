#include "settings/kit/RowLabels.h"

#include "settings/kit/IFControlTableViewCell.h"
#include "settings/kit/SettingsEnvironment.h"

#include <QFontMetrics>
#include <QLabel>

namespace RowLabels {

int valueLabelWidth(const IFControlTableViewCell *cell, float indent) {
    const QLabel *label = cell->textLabel();
    const int labelWidth = QFontMetrics(label->font()).horizontalAdvance(label->text());
    return qMax(40, int(255.0f - (float(labelWidth) + indent)));
}

QLabel *makeValueLabel(const QString &text, const QFont &font, int width) {
    auto *label = new QLabel(text);
    // Never narrower than the value itself, so that a long value is not cut.
    const QFontMetrics metrics(font);
    label->resize(qMax(width, metrics.horizontalAdvance(text) + 4), qMax(22, metrics.height()));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFont(font);
    label->setAttribute(Qt::WA_TranslucentBackground);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, SettingsEnvironment::valueColor());
    label->setPalette(palette);
    label->setMinimumHeight(22);
    return label;
}

} // namespace RowLabels
