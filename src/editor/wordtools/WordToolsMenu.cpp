#include "editor/wordtools/WordToolsMenu.h"

#include "editor/wordtools/ApiStringDetection.h"

#include <QCoreApplication>

namespace editor {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("FileViewController", text);
}

} // namespace

QList<shell::MenuViewItem> WordToolsMenu::items(const QString &kind, const QStringList &words) {
    QList<shell::MenuViewItem> rows;
    QString header;
    QString empty;
    if (kind == SynonymWordsKind) {
        header = tr("Synonyms...");
        empty = tr("No Synonyms Found");
    } else if (kind == AntonymWordsKind) {
        header = tr("Antonyms...");
        empty = tr("No Antonyms Found");
    } else if (kind == RhymeWordsKind) {
        header = tr("Rhymes...");
        empty = tr("No Rhymes Found");
    }
    if (!header.isEmpty())
        rows << shell::MenuViewItem::menuViewItem(header, 0, false);
    for (const QString &word : words.mid(0, MaximumWords))
        rows << shell::MenuViewItem::menuViewItem(word, 0, true, false, word);
    if (words.isEmpty() && !empty.isEmpty())
        rows << shell::MenuViewItem::menuViewItem(empty, 0, false);
    return rows;
}

int WordToolsMenu::anchorRelativePosition(qsizetype rowCount) {
    return rowCount >= 10 ? HangingPosition : CentredPosition;
}

} // namespace editor
