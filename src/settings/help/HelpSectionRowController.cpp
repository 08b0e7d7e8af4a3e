#include "settings/help/HelpSectionRowController.h"

#include "platform/ui/table/TableViewCell.h"
#include "settings/help/DocumentSectionController.h"
#include "settings/kit/SettingsEnvironment.h"

#include <QLabel>

HelpSectionRowController::HelpSectionRowController(DocumentSectionController *screen, int section)
    : IFCellController(screen)
    , m_screen(screen)
    , m_section(section) {}

platform::TableViewCell *
HelpSectionRowController::cellForRowAtIndexPath(platform::TableView *tableView,
                                                const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    Q_UNUSED(indexPath);
    auto *cell = new platform::TableViewCell(platform::TableViewCell::Style::Default,
                                             QStringLiteral("HeaderCellIdentifier"));
    cell->setAccessoryType(platform::TableViewCell::AccessoryType::DisclosureIndicator);
    cell->textLabel()->setFont(SettingsEnvironment::editorFont());
    if (m_screen)
        cell->textLabel()->setText(m_screen->sectionTitles().value(m_section));
    return cell;
}

void HelpSectionRowController::didSelectRowAtIndexPath(platform::TableView *tableView,
                                                       const platform::IndexPath &indexPath) {
    if (m_screen)
        m_screen->openSection(m_section);
    tableView->deselectRowAtIndexPath(indexPath, true);
}
