#pragma once

#include "platform/ui/text/TextRange.h"

#include <QList>
#include <QRectF>

namespace platform {
class TextView;
}

namespace editor::TextRangeRects {

// The rectangles the text of range covers in view, one per line it lies on, in content
// coordinates (the way a selection of it is drawn). Lays the text out as far as needed.
QList<QRectF> selectionRects(const platform::TextView &view, platform::TextRange range);

} // namespace editor::TextRangeRects
