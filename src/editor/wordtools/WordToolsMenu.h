#pragma once

#include "shell/views/MenuViewItem.h"

#include <QList>
#include <QStringList>

namespace editor {

// The rows of the word tools' results menu: a header after the kind of the lookup, then one
// enabled row per word (at most MaximumWords), or one disabled row when there are none.
class WordToolsMenu {
public:
    static constexpr int MaximumWords = 32;
    // Popup positions: centred over the anchor, or hanging from its top for long menus.
    static constexpr int CentredPosition = 8;
    static constexpr int HangingPosition = 9;

    // kind: one of the ApiStringDetection values; another value gives no header and no empty
    // row.
    static QList<shell::MenuViewItem> items(const QString &kind, const QStringList &words);
    static int anchorRelativePosition(qsizetype rowCount);
};

} // namespace editor
