#pragma once

#include "settings/help/DocumentSectionController.h"

// The privacy policy.
class PrivacySectionControllerTableViewController : public DocumentSectionController {
    Q_OBJECT

public:
    // The top screen of the privacy document.
    explicit PrivacySectionControllerTableViewController(QObject *parent = nullptr);
    PrivacySectionControllerTableViewController(const QString &title, const QString &prefix,
                                                const QString &html, QObject *parent = nullptr);

protected:
    DocumentSectionController *makeSectionController(const QString &title, const QString &prefix,
                                                     const QString &html) override;
};
