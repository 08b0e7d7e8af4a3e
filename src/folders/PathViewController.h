#pragma once

#include "folders/TextFieldViewController.h"
#include "platform/Error.h"
#include "shell/TitleFieldController.h"
#include "store/PathController.h"

class PathView;
class PathViewWrapper;

// The title of an item: shows its display name, opens its menu when tapped and renames the item
// when an edit of the title ends. Items inside the Documents folder are renamed through the
// document store; others directly on disk. No rename ever replaces an existing entry.
class PathViewController : public TextFieldViewController, public shell::TitleFieldController {
    Q_OBJECT

public:
    explicit PathViewController(QObject *parent = nullptr);

    // shell::TitleFieldController
    QString path() const override { return m_path; }
    bool isDirectory() const override { return m_isDirectory; }
    void setPath(const QString &path, bool isDirectory) override;
    QString title() const override { return shell::ViewController::title(); }
    shell::PathViewControllerDelegate *delegate() const override { return m_delegate; }
    void setDelegate(shell::PathViewControllerDelegate *delegate) override {
        m_delegate = delegate;
    }
    QWidget *pathViewWrapper() override;
    void beginRenaming() override;

    void setTitle(const QString &title) override;
    QLineEdit *textField() override;
    PathView *pathView();

    // The full path a typed title names (Untitled for a blank one, unsafe characters replaced,
    // the extension rules of files applied).
    QString pathFromTitle(const QString &title) const;
    // Whether a rename to path would neither replace nor shadow another entry of its folder.
    bool isValidPath(const QString &path) const;

    void showPopupMenu();
    void updateTextColorForNewTitle(const QString &title);

    // The field's messages.
    bool textChangeAllowed(const QString &newText);
    void textFieldDidBeginEditing(QLineEdit *field) override;
    void textFieldShouldReturn();
    // Escape: the rename is given up. The field shows the item's title again, and the keyboard
    // goes where Return takes it.
    void textFieldShouldCancel();
    void textFieldDidEndEditing();
    // Renames a document outside the Documents folder (never a folder); false with the error when
    // refused.
    bool renameFileWithName(const QString &oldPath, const QString &newPath,
                            platform::Error *error = nullptr);

protected:
    void loadView() override;

private:
    // Where the item lies against the Documents folder, as the store judges it.
    PathController::Placement placement() const;
    // The field shows the item's title again (no change is told).
    void restoreTitle();
    void presentError(const platform::Error &error);

    QString m_path;
    bool m_isDirectory = false;
    bool m_hasTitle = false;
    shell::PathViewControllerDelegate *m_delegate = nullptr;
};
