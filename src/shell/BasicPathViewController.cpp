#include "shell/BasicPathViewController.h"

#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"

#include <QFileInfo>

namespace shell {

BasicPathViewController::~BasicPathViewController() {
    delete m_label.data();
}

QWidget *BasicPathViewController::pathViewWrapper() {
    if (!m_label) {
        m_label = new QLabel(m_title);
        m_label->setAlignment(Qt::AlignCenter);
    }
    return m_label;
}

void BasicPathViewController::setPath(const QString &path, bool isDirectory) {
    m_isDirectory = isDirectory;
    const QString old = m_path;
    const bool changed = path != old;
    if (changed && m_delegate)
        m_delegate->pathViewWillChangePath(this, old, path);
    m_path = path;
    if (changed && m_delegate)
        m_delegate->pathViewDidChangePath(this, old, path);

    QString title;
    ApplicationController *application = ApplicationController::shared();
    if (application && application->applicationViewController())
        title = application->applicationViewController()->displayNameForPath(path, isDirectory);
    else
        title = QFileInfo(path).fileName();
    if (title != m_title) {
        m_title = title;
        if (m_label)
            m_label->setText(title);
        if (m_delegate)
            m_delegate->pathViewChangedTitle(this);
    }
}

} // namespace shell
