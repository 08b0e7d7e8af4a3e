#include "settings/help/PrivacySectionControllerTableViewController.h"

PrivacySectionControllerTableViewController::PrivacySectionControllerTableViewController(
    QObject *parent)
    : PrivacySectionControllerTableViewController(tr("Privacy Policy"), QStringLiteral("<h1>"),
                                                  documentHTML(QStringLiteral("Privacy")), parent) {
}

PrivacySectionControllerTableViewController::PrivacySectionControllerTableViewController(
    const QString &title, const QString &prefix, const QString &html, QObject *parent)
    : DocumentSectionController(title, prefix, html, parent) {}

DocumentSectionController *PrivacySectionControllerTableViewController::makeSectionController(
    const QString &title, const QString &prefix, const QString &html) {
    return new PrivacySectionControllerTableViewController(title, prefix, html);
}
