#pragma once

#include <QFont>
#include <QString>

class QLabel;
class IFControlTableViewCell;

// The value texts shown at the right of the rows.
namespace RowLabels {

// 255 less the row label's text width (in the cell label's font) and the indent.
int valueLabelWidth(const IFControlTableViewCell *cell, float indent);
// A right-aligned label of height 22 in the value colour.
QLabel *makeValueLabel(const QString &text, const QFont &font, int width);

} // namespace RowLabels
