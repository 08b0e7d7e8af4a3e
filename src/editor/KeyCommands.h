#pragma once

#include <QByteArray>
#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QAction;

namespace editor {

class FileView;

// One key command: its title, its keys and the name of the action it sends; and, where the
// desktop keeps its keys for itself, the keys desktop applications use for the same command,
// which work beside them.
struct KeyCommand {
    QString title;
    QKeySequence keys;
    QByteArray action;
    QKeySequence desktopKeys = {};
};

// The hardware-key commands of the editing text view, as actions on the view that fire while the
// keyboard focus is in it. Document commands go to the view's file delegate; the writing
// switches, font size, line spacing and margin change in the user defaults.
//
// Keys: Command is Ctrl, Option is Alt and Control is Meta (the logo key), so that "Settings"
// (Control-S) and "Close & Save" (Command-S) stay apart as they were meant to. Desktops such as
// GNOME take Meta+S for themselves, so "Settings" also answers Ctrl+, as desktop applications'
// preferences do.
class KeyCommands : public QObject {
    Q_OBJECT

public:
    explicit KeyCommands(FileView *view);
    ~KeyCommands() override;

    // Every command in order, whatever the document kind.
    static QList<KeyCommand> allKeyCommands();
    // The commands offered now: "Rename" and "Sync This Folder" only for a document of the
    // Documents folder, "Close & Save" only for one kept outside it.
    QList<KeyCommand> keyCommands() const;
    // The action of a command, by its action name; offered or not.
    QAction *action(const QByteArray &name) const;
    // Enables the actions of the commands offered now.
    void updateOfferedCommands();

    // Runs a command's action as its keys would.
    void perform(const QByteArray &action, QObject *sender = nullptr);

    // Steps a stored float setting by step towards bound: raised only while below it (or
    // lowered only while above it). Returns whether a value was stored.
    static bool stepStoredSetting(const QString &key, double step, double bound, bool increase);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isOffered(const QByteArray &action) const;
    void cycleFirstResponder();
    void changeFontSize(bool increase);
    void showSettings(QObject *sender);

    QPointer<FileView> m_view;
    QList<QAction *> m_actions;
};

} // namespace editor
