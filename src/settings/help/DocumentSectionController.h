#pragma once

#include "settings/kit/IFGenericTableViewController.h"

#include <QPointer>
#include <QTextBrowser>

// A help or privacy document as a settings screen: the text before the first heading of this
// screen's level is shown in the first row, and each heading becomes a row that opens its section
// on a screen of the same kind, one heading level down. Links in the text are not followed.
class DocumentSectionController : public IFGenericTableViewController {
    Q_OBJECT

public:
    DocumentSectionController(const QString &title, const QString &subheaderPrefix,
                              const QString &htmlTextContent, QObject *parent = nullptr);

    QString subheaderPrefix() const { return m_subheaderPrefix; }
    QStringList sectionTitles() const;
    QString sectionHTML(int index) const;
    bool hasIntro() const { return !m_introPage.isEmpty(); }
    // The page shown in the intro row (empty when there is no intro).
    QString introPage() const { return m_introPage; }
    // The intro row's view as last made (null when none is shown).
    QTextBrowser *sectionWebView() const { return m_sectionWebView; }
    void setSectionWebView(QTextBrowser *view) { m_sectionWebView = view; }

    // A page of HTML in the given font and text colour.
    static QString htmlFromBodyString(const QString &body, const QFont &font, const QColor &color);
    // The bundled document of that name ("Help", "Privacy") as HTML; a null string when it
    // cannot be read.
    static QString documentHTML(const QString &name);
    // The page template filled with title and body.
    static QString pageFromTemplate(const QString &title, const QString &body);

    void constructTableGroups() override;
    void viewWillAppear(bool animated) override;
    void dismissModalViewControllerAction(QObject *sender = nullptr) override;

    // Pushes a new screen for the section.
    void openSection(int index);

protected:
    virtual DocumentSectionController *
    makeSectionController(const QString &title, const QString &prefix, const QString &html) = 0;
    virtual QList<QAction *> makeToolbarItems() { return {}; }

private:
    QString m_subheaderPrefix;
    QList<std::pair<QString, QString>> m_subheaders;
    QString m_introPage;
    QPointer<QTextBrowser> m_sectionWebView;
};
