#include "settings/appearance/FontFamilyListController.h"

#include "platform/ui/NavigationController.h"
#include "settings/appearance/FontFaceListController.h"
#include "settings/appearance/FontListRows.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/drawing/FontNames.h"

#include <QCollator>
#include <QFontDatabase>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace settings {

namespace {

QStringList sortedCaseInsensitively(QStringList names) {
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(),
              [&collator](const QString &a, const QString &b) { return collator(a, b); });
    return names;
}

} // namespace

FontFamilyListController::FontFamilyListController(QObject *parent)
    : platform::ViewController(parent) {}

void FontFamilyListController::loadView() {
    auto *view = new QWidget();
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new QListWidget(view);
    m_table->setObjectName(QStringLiteral("FontFamilyList"));
    m_table->setItemDelegate(new FontListRows(m_table));
    m_table->setUniformItemSizes(true);
    layout->addWidget(m_table);
    connect(m_table, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const QPoint cursor = m_table->viewport()->mapFromGlobal(QCursor::pos());
        if (FontListRows::isDetailHit(m_table, item, cursor.x()))
            accessoryButtonTappedForRow(m_table->row(item));
        else
            didSelectRow(m_table->row(item));
    });
    setView(view);
}

void FontFamilyListController::viewDidLoad() {
    m_fontFamilyNames = sortedCaseInsensitively(QFontDatabase::families());
    reloadData();
}

QListWidget *FontFamilyListController::tableView() {
    view();
    return m_table;
}

void FontFamilyListController::reloadData() {
    if (!m_table)
        return;
    const QString chosen = m_selectedFont ? m_selectedFont->family() : QString();
    m_table->clear();
    for (const QString &family : std::as_const(m_fontFamilyNames)) {
        const bool faces = QFontDatabase::styles(family).size() > 1;
        m_table->addItem(FontListRows::makeRow(family, family == chosen, faces));
    }
}

int FontFamilyListController::checkedRow() {
    view();
    for (int row = 0; row < m_table->count(); ++row) {
        if (m_table->item(row)->data(FontListRows::CheckedRole).toBool())
            return row;
    }
    return -1;
}

void FontFamilyListController::didSelectRow(int row) {
    view();
    if (row < 0 || row >= m_fontFamilyNames.size())
        return;
    const double size = m_selectedFont ? m_selectedFont->pointSizeF()
                                       : SettingsEnvironment::editorFont().pointSizeF();
    m_selectedFont = FontNames::fontWithName(m_fontFamilyNames.at(row), size);
    if (m_delegate)
        m_delegate->fontFamilyListController(this, m_selectedFont);
    reloadData();
}

void FontFamilyListController::accessoryButtonTappedForRow(int row) {
    view();
    if (row < 0 || row >= m_fontFamilyNames.size())
        return;
    platform::NavigationController *navigation = platform::NavigationController::of(this);
    if (!navigation)
        return;
    auto *faces = new FontFaceListController();
    faces->setFontFamilyName(m_fontFamilyNames.at(row));
    faces->setSelectedFont(m_selectedFont);
    faces->setDelegate(this);
    navigation->pushViewController(faces, true);
}

void FontFamilyListController::fontFaceListController(FontFaceListController *list,
                                                      const QFont &font) {
    Q_UNUSED(list);
    m_selectedFont = font;
    if (m_delegate)
        m_delegate->fontFamilyListController(this, m_selectedFont);
    reloadData();
}

} // namespace settings
