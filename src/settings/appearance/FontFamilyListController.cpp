#include "settings/appearance/FontFamilyListController.h"

#include "platform/ui/NavigationController.h"
#include "settings/appearance/FontFaceListController.h"
#include "settings/appearance/FontList.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/drawing/FontNames.h"

#include <QCollator>
#include <QFontDatabase>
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
    m_table = new FontList(view);
    m_table->setObjectName(QStringLiteral("FontFamilyList"));
    SettingsEnvironment::nameTableByTitle(m_table, this);
    layout->addWidget(m_table);
    connect(m_table, &FontList::rowChosen, this, &FontFamilyListController::didSelectRow);
    connect(m_table, &FontList::detailRequested, this,
            &FontFamilyListController::accessoryButtonTappedForRow);
    setView(view);
}

void FontFamilyListController::viewDidLoad() {
    m_fontFamilyNames = sortedCaseInsensitively(QFontDatabase::families());
    QList<bool> faces;
    for (const QString &family : std::as_const(m_fontFamilyNames))
        faces.append(QFontDatabase::styles(family).size() > 1);
    m_table->setFonts(m_fontFamilyNames, faces);
    reloadData();
    m_table->showRow(qMax(0, m_table->chosenRow()));
}

FontList *FontFamilyListController::tableView() {
    view();
    return m_table;
}

void FontFamilyListController::reloadData() {
    if (!m_table)
        return;
    const QString chosen = m_selectedFont ? m_selectedFont->family() : QString();
    m_table->setChosenRow(chosen.isEmpty() ? -1 : int(m_fontFamilyNames.indexOf(chosen)));
}

int FontFamilyListController::checkedRow() {
    view();
    return m_table->chosenRow();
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
