#pragma once

#include "shell/TitleFieldController.h"

#include <QLabel>
#include <QPointer>

namespace shell {

// The title controller an item uses when the program has no title field of its own: it keeps the
// path, shows the display name in a plain label and tells the delegate about path changes.
class BasicPathViewController : public TitleFieldController {
public:
    ~BasicPathViewController() override;

    QString path() const override { return m_path; }
    bool isDirectory() const override { return m_isDirectory; }
    void setPath(const QString &path, bool isDirectory) override;
    QString title() const override { return m_title; }

    PathViewControllerDelegate *delegate() const override { return m_delegate; }
    void setDelegate(PathViewControllerDelegate *delegate) override { m_delegate = delegate; }

    QWidget *pathViewWrapper() override;
    void beginRenaming() override {}

private:
    QString m_path;
    bool m_isDirectory = false;
    QString m_title;
    PathViewControllerDelegate *m_delegate = nullptr;
    QPointer<QLabel> m_label;
};

} // namespace shell
