#pragma once

#include "settings/kit/IFCellController.h"

#include <QPointer>

class DocumentSectionController;

// A row naming one section of a document; tapping it opens the section.
class HelpSectionRowController : public IFCellController {
    Q_OBJECT

public:
    HelpSectionRowController(DocumentSectionController *screen, int section);

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(platform::TableView *tableView,
                                 const platform::IndexPath &indexPath) override;

private:
    QPointer<DocumentSectionController> m_screen;
    int m_section;
};
