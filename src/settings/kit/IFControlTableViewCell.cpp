#include "settings/kit/IFControlTableViewCell.h"

#include "settings/kit/SettingsEnvironment.h"

#include <QLabel>

#include <cmath>

IFControlTableViewCell::IFControlTableViewCell(const QString &reuseIdentifier, QWidget *parent)
    : platform::TableViewCell(Style::Default, reuseIdentifier, parent) {
    textLabel()->setFont(SettingsEnvironment::editorFont());
}

void IFControlTableViewCell::setView(QWidget *view) {
    if (m_view == view)
        return;
    if (m_view) {
        m_view->hide();
        m_view->deleteLater();
    }
    m_view = view;
    if (view) {
        view->setParent(contentView());
        view->show();
    }
    layoutSubviews();
}

void IFControlTableViewCell::setViewStretches(bool stretches) {
    m_stretches = stretches;
    layoutSubviews();
}

void IFControlTableViewCell::layoutSubviews() {
    textLabel()->adjustSize();
    const int labelWidth = textLabel()->width();
    platform::TableViewCell::layoutSubviews();
    if (!m_view)
        return;
    const QRect content = contentView()->rect();
    const QSize own = m_view->size();
    const int width = m_stretches ? content.width() - (labelWidth + 30) : own.width();
    const int x = content.width() - width - 8;
    const int y = int(std::floor(float(content.height() - own.height()) * 0.5f));
    m_view->setGeometry(x, y, qMax(0, width), own.height());
}
