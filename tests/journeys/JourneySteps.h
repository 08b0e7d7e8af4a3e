#pragma once

#include "RunningKelvora.h"

#include "folders/FolderView.h"
#include "platform/ui/Window.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QTextEdit>

// Steps and readings that several journeys share.
namespace JourneySteps {

inline QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

inline QString textOf(QWidget *field) {
    if (auto *plain = qobject_cast<QPlainTextEdit *>(field))
        return plain->toPlainText();
    if (auto *rich = qobject_cast<QTextEdit *>(field))
        return rich->toPlainText();
    return {};
}

// The editor's text as shown in window (empty when no editor is shown).
inline QString editorText(RunningKelvora &kelvora, platform::Window *window = nullptr) {
    return textOf(RunningKelvora::widgetOf(
        kelvora.find(QAccessible::EditableText, QStringLiteral("Document contents"), window)));
}

// The folder list of window's primary pane.
inline FolderView *folderList(RunningKelvora &kelvora, platform::Window *window = nullptr) {
    QAccessibleInterface *list =
        kelvora.find(QAccessible::Client, QStringLiteral("Folder contents"), window);
    return qobject_cast<FolderView *>(RunningKelvora::widgetOf(list));
}

// The names the folder list shows, top to bottom.
inline QStringList folderRowNames(RunningKelvora &kelvora, platform::Window *window = nullptr) {
    QStringList names;
    if (FolderView *list = folderList(kelvora, window)) {
        for (int row = 0; row < list->numberOfRows(); ++row)
            names.append(list->row(row).name);
    }
    return names;
}

// Presses the folder list's row named name. The rows are drawn, so until they answer a screen
// reader the row is found by its place in the list.
inline bool clickFolderRow(RunningKelvora &kelvora, const QString &name,
                           Qt::MouseButton button = Qt::LeftButton,
                           platform::Window *window = nullptr) {
    FolderView *list = folderList(kelvora, window);
    if (!list)
        return false;
    for (int row = 0; row < list->numberOfRows(); ++row) {
        if (list->row(row).name != name)
            continue;
        QWidget *rows = list->documentWidget();
        const QPoint middle = rows->mapTo(rows->window(), list->rectForRow(row).center());
        if (!rows->window()->rect().contains(middle))
            return false;
        kelvora.clickAt(rows->window(), middle, button);
        return true;
    }
    return false;
}

} // namespace JourneySteps
