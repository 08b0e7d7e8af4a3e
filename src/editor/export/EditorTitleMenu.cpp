#include "editor/export/EditorTitleMenu.h"

#include <QCoreApplication>

namespace editor {

namespace {

shell::MenuViewItem row(const char *title, const QString &tag) {
    return shell::MenuViewItem::menuViewItem(
        QCoreApplication::translate("FileViewController", title), 1, true, false, tag);
}

} // namespace

QList<shell::MenuViewItem> EditorTitleMenu::items(bool localDocument, bool canPrint) {
    QList<shell::MenuViewItem> rows;
    if (canPrint)
        rows << row("Print", PrintTag);
    rows << row("Email", EmailTag);
    if (localDocument)
        rows << row("Rename", RenameTag);
    rows << row("Word Count", WordCountTag);
    rows << shell::MenuViewItem::separatorItem();
    rows << row("Export To Cloud Storage", ExportTag);
    rows << row("Export As PDF", ExportAsPdfTag);
    rows << shell::MenuViewItem::separatorItem();
    rows << row("Open In...", OpenInTag);
    if (localDocument) {
        rows << shell::MenuViewItem::separatorItem();
        rows << row("Sync All Now", SyncTag);
    }
    return rows;
}

} // namespace editor
