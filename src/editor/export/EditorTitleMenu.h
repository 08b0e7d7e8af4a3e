#pragma once

#include "shell/views/MenuViewItem.h"

#include <QList>
#include <QString>

namespace editor {

// The rows of the editor's title menu. Each row carries its tag as user data; the editor runs
// the command of the chosen row's tag.
class EditorTitleMenu {
public:
    static inline const QString PrintTag = QStringLiteral("print");
    static inline const QString EmailTag = QStringLiteral("email");
    static inline const QString RenameTag = QStringLiteral("rename");
    static inline const QString WordCountTag = QStringLiteral("wordCount");
    static inline const QString ExportTag = QStringLiteral("export");
    static inline const QString ExportAsPdfTag = QStringLiteral("exportAsPDF");
    static inline const QString OpenInTag = QStringLiteral("openIn");
    static inline const QString SyncTag = QStringLiteral("sync");

    // Renaming and syncing are offered for documents of the Documents folder only.
    static QList<shell::MenuViewItem> items(bool localDocument, bool canPrint);
};

} // namespace editor
