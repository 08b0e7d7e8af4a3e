#pragma once

#include "settings/kit/IFCellController.h"

#include <QPointer>

class DocumentSectionController;

// The first row of a document screen: the text before the first section, as tall as it needs.
class HelpIntroCellController : public IFCellController {
    Q_OBJECT

public:
    explicit HelpIntroCellController(DocumentSectionController *screen);

    platform::TableViewCell *cellForRowAtIndexPath(platform::TableView *tableView,
                                                   const platform::IndexPath &indexPath) override;
    double heightForRowAtIndexPath(platform::TableView *tableView,
                                   const platform::IndexPath &indexPath) override;

private:
    QPointer<DocumentSectionController> m_screen;
};
