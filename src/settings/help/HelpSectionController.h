#pragma once

#include "settings/help/DocumentSectionController.h"

// The help: its screens also print the whole help and show it as one page.
class HelpSectionController : public DocumentSectionController {
    Q_OBJECT

public:
    static constexpr double PrintInset = 72;

    // The top screen of the help document.
    explicit HelpSectionController(QObject *parent = nullptr);
    HelpSectionController(const QString &title, const QString &prefix, const QString &html,
                          QObject *parent = nullptr);

    // Prints the whole help, in grey scale, through the print dialog.
    void printContent();
    // Shows the whole help as one page.
    void showHelp();

protected:
    DocumentSectionController *makeSectionController(const QString &title, const QString &prefix,
                                                     const QString &html) override;
    QList<QAction *> makeToolbarItems() override;
};
