#pragma once

#include "Notices.h"
#include "RunningKelvora.h"

#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>

#include <functional>

// Steps and readings that several journeys share.
namespace JourneySteps {

inline QString readText(const QString &path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// Writes a whole file, as another program does, its folders made as needed.
inline bool writeText(const QString &path, const QByteArray &text) {
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).path()) && file.open(QIODevice::WriteOnly) &&
           file.write(text) == text.size();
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

// The folder list of window's primary pane, as a screen reader finds it.
inline QAccessibleInterface *folderList(RunningKelvora &kelvora,
                                        platform::Window *window = nullptr) {
    return kelvora.find(QAccessible::List, QStringLiteral("Folder contents"), window);
}

// The names the folder list shows, top to bottom (its rows read "name, folder" or "name,
// document").
inline QStringList folderRowNames(RunningKelvora &kelvora, platform::Window *window = nullptr) {
    QStringList names;
    if (QAccessibleInterface *list = folderList(kelvora, window)) {
        for (int index = 0; index < list->childCount(); ++index) {
            const QString label = list->child(index)->text(QAccessible::Name);
            names.append(label.section(QStringLiteral(", "), 0, -2));
        }
    }
    return names;
}

// The folder list's row named name (a document or a folder).
inline QAccessibleInterface *folderRow(RunningKelvora &kelvora, const QString &name,
                                       platform::Window *window = nullptr) {
    QAccessibleInterface *list = folderList(kelvora, window);
    if (!list)
        return nullptr;
    for (const QString &kind : {QStringLiteral("document"), QStringLiteral("folder")}) {
        if (QAccessibleInterface *row = RunningKelvora::findInside(
                list, QAccessible::ListItem, name + QStringLiteral(", ") + kind))
            return row;
    }
    return nullptr;
}

// The paper colour of window, what a blank part of the screen shows.
inline QColor paperOf(QWidget *window) {
    return window->palette().color(QPalette::Window);
}

// How many pixels of the shot stand out from the paper within widget (or the part of it given
// in its coordinates).
inline int inkIn(const QImage &shot, const QWidget *widget, QRect area = QRect()) {
    if (area.isNull())
        area = widget->rect();
    return RunningKelvora::inkPixels(shot, RunningKelvora::placeInWindow(widget, area),
                                     paperOf(widget->window()));
}

// The title of a pane as it shows: its title field named name ("Folder title" or "Document
// title") with the button beside it that opens the title's menu.
inline QAccessibleInterface *titleOf(RunningKelvora &kelvora, const QString &name,
                                     platform::Window *window = nullptr) {
    QAccessibleInterface *field = kelvora.find(QAccessible::EditableText, name, window);
    return field ? field->parent() : nullptr;
}

// The button of the folder list's title that opens its menu.
inline QAccessibleInterface *folderMenuButton(RunningKelvora &kelvora,
                                              platform::Window *window = nullptr) {
    QAccessibleInterface *title = titleOf(kelvora, QStringLiteral("Folder title"), window);
    return title ? RunningKelvora::findInside(title, QAccessible::Button,
                                              QStringLiteral("Folder Menu"))
                 : nullptr;
}

// Imports the file at path into the folder the folder list shows, with the title menu's row and
// the picker, as a user does; false when a step finds nothing to press.
inline bool importThroughThePicker(RunningKelvora &kelvora, const QString &path) {
    if (!kelvora.click(folderMenuButton(kelvora)) ||
        !kelvora.click(kelvora.waitForControl(QAccessible::MenuItem,
                                              QStringLiteral("Import From Cloud Storage"))))
        return false;
    QAccessibleInterface *name =
        kelvora.waitForControl(QAccessible::EditableText, QStringLiteral("File name:"));
    if (!name || !RunningKelvora::waitFor([name] {
            return RunningKelvora::focusWidget() == RunningKelvora::widgetOf(name);
        }))
        return false;
    kelvora.type(path + QLatin1Char('\n'));
    return true;
}

// The control an action opened once it shows and, with focused, holds the keyboard; null when
// that does not come to pass.
inline QAccessibleInterface *waitForOpened(RunningKelvora &kelvora, QAccessible::Role role,
                                           const QString &name, bool focused) {
    QAccessibleInterface *control = nullptr;
    const bool opened = RunningKelvora::waitFor([&] {
        control = kelvora.find(role, name);
        return control &&
               (!focused || RunningKelvora::focusWidget() == RunningKelvora::widgetOf(control));
    });
    return opened ? control : nullptr;
}

// The settings opened with the Settings button of what the window shows, and the screen of
// their row named row; false when a step finds nothing to press.
inline bool openSettingsScreen(RunningKelvora &kelvora, const QString &row) {
    return kelvora.click(kelvora.find(QAccessible::Button, QStringLiteral("Settings"))) &&
           kelvora.click(kelvora.waitForControl(QAccessible::ListItem, row));
}

// The folder list's row named name once the list shows it: a folder is listed a moment after it
// opens. Null when it does not show.
inline QAccessibleInterface *waitForFolderRow(RunningKelvora &kelvora, const QString &name,
                                              platform::Window *window = nullptr) {
    QAccessibleInterface *row = nullptr;
    RunningKelvora::waitFor([&] { return (row = folderRow(kelvora, name, window)) != nullptr; });
    return row;
}

// A click on the folder list's row named name, once the list shows it.
inline bool clickFolderRow(RunningKelvora &kelvora, const QString &name,
                           Qt::MouseButton button = Qt::LeftButton,
                           platform::Window *window = nullptr) {
    return RunningKelvora::waitFor(
        [&] { return kelvora.click(folderRow(kelvora, name, window), button); });
}

// The panel of the alert whose button is given.
inline QWidget *alertPanel(QAccessibleInterface *button) {
    QWidget *widget = RunningKelvora::widgetOf(button);
    return widget && widget->parentWidget() ? widget->parentWidget()->parentWidget() : nullptr;
}

// The texts an alert shows, given its button; empty unless every text and every button has the
// room it needs (a label cut after some lines, a button squeezed to a sliver) and the panel lies
// inside its window.
inline QStringList alertShownWhole(QAccessibleInterface *button) {
    QWidget *panel = alertPanel(button);
    if (!panel ||
        !panel->window()->rect().contains(RunningKelvora::placeInWindow(panel, panel->rect())))
        return {};
    QStringList texts;
    for (const QLabel *label : panel->findChildren<QLabel *>()) {
        if (label->height() < label->heightForWidth(label->width()))
            return {};
        texts.append(label->text());
    }
    for (const QPushButton *push : panel->findChildren<QPushButton *>()) {
        if (push->width() < push->sizeHint().width() || push->height() < push->sizeHint().height())
            return {};
    }
    return texts;
}

// The label of the alert whose button is given that shows text.
inline QLabel *alertLabel(QAccessibleInterface *button, const QString &text) {
    QWidget *panel = alertPanel(button);
    for (QLabel *label : panel ? panel->findChildren<QLabel *>() : QList<QLabel *>()) {
        if (label->text() == text)
            return label;
    }
    return nullptr;
}

// What a screen reader reads out of the alert titled title: its title, then each text shown in
// it; empty unless it reads as an alert.
inline QString readOutAsAlert(RunningKelvora &kelvora, const QString &title) {
    QAccessibleInterface *alert = kelvora.find(QAccessible::AlertMessage, title);
    if (!alert)
        return {};
    QStringList texts{alert->text(QAccessible::Name)};
    const std::function<void(QAccessibleInterface *)> readTexts =
        [&](QAccessibleInterface *container) {
            for (int index = 0; index < container->childCount(); ++index) {
                QAccessibleInterface *child = container->child(index);
                if (!child || child->state().invisible)
                    continue;
                if (child->role() == QAccessible::StaticText)
                    texts.append(child->text(QAccessible::Name));
                readTexts(child);
            }
        };
    readTexts(alert);
    return texts.join(u'\n');
}

// The notice that tells of a conflict over document (a file name), once it shows (no row when
// none shows).
inline Notices::Shown conflictNotice(const QString &document) {
    return Notices::waitFor(QStringLiteral("“%1” Has a Conflict").arg(document), 30000);
}

// The notice that tells of a conflict over document (a file name), once it shows, answered with
// a click as a user does once they have read it; its message, or an empty string when none
// showed.
inline QString answerConflictNotice(const QString &document) {
    const Notices::Shown notice = conflictNotice(document);
    if (!notice.row || !Notices::answer(notice, QStringLiteral("OK")))
        return {};
    return notice.message;
}

} // namespace JourneySteps
