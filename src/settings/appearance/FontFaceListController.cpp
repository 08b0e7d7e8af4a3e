#include "settings/appearance/FontFaceListController.h"

#include "platform/ui/NavigationController.h"
#include "settings/appearance/FontFamilyListController.h"
#include "settings/appearance/FontList.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/drawing/FontNames.h"

#include <QAction>
#include <QCollator>
#include <QVBoxLayout>

#include <algorithm>

namespace settings {

FontFaceListController::FontFaceListController(QObject *parent)
    : platform::ViewController(parent) {}

void FontFaceListController::loadView() {
    auto *view = new QWidget();
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 0, 0, 0);
    m_table = new FontList(view);
    m_table->setObjectName(QStringLiteral("FontFaceList"));
    layout->addWidget(m_table);
    connect(m_table, &FontList::rowChosen, this, &FontFaceListController::didSelectRow);
    setView(view);
}

void FontFaceListController::viewDidLoad() {
    Q_ASSERT_X(!m_fontFamilyName.isEmpty(), "FontFaceListController", "no font family given");
    QStringList names = FontNames::fontNamesForFamilyName(m_fontFamilyName);
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(names.begin(), names.end(),
              [&collator](const QString &a, const QString &b) { return collator(a, b); });
    m_fontNames = names;
    // Titled by the family whose faces it lists, as the family list is by its row ("Font").
    setTitle(m_fontFamilyName);
    m_table->setAccessibleName(tr("%1 Faces").arg(m_fontFamilyName));
    m_table->setFonts(m_fontNames);
    reloadData();
    m_table->showRow(qMax(0, m_table->chosenRow()));
}

void FontFaceListController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    platform::NavigationController *navigation = platform::NavigationController::of(this);
    if (!navigation)
        return;
    auto *close = new QAction(tr("Close"), this);
    QFont bold = close->font();
    bold.setBold(true);
    close->setFont(bold);
    connect(close, &QAction::triggered, this,
            &FontFaceListController::dismissModalViewControllerAction);
    navigation->setRightBarButtonItem(this, close);
}

void FontFaceListController::dismissModalViewControllerAction() {
    if (platform::NavigationController *navigation = platform::NavigationController::of(this))
        navigation->dismissViewController(true);
}

FontList *FontFaceListController::tableView() {
    view();
    return m_table;
}

void FontFaceListController::reloadData() {
    if (!m_table)
        return;
    const QString chosen = m_selectedFont ? FontNames::fontName(*m_selectedFont) : QString();
    m_table->setChosenRow(chosen.isEmpty() ? -1 : int(m_fontNames.indexOf(chosen)));
}

int FontFaceListController::checkedRow() {
    view();
    return m_table->chosenRow();
}

void FontFaceListController::didSelectRow(int row) {
    view();
    if (row < 0 || row >= m_fontNames.size())
        return;
    const double size = m_selectedFont ? m_selectedFont->pointSizeF()
                                       : SettingsEnvironment::editorFont().pointSizeF();
    const std::optional<QFont> font = FontNames::fontWithName(m_fontNames.at(row), size);
    if (!font)
        return;
    m_selectedFont = font;
    if (m_delegate)
        m_delegate->fontFaceListController(this, *font);
    reloadData();
}

} // namespace settings
