#include "settings/help/DocumentSectionController.h"

#include "platform/UserDefaults.h"
#include "platform/ui/NavigationController.h"
#include "settings/help/HelpDocumentSplit.h"
#include "settings/help/HelpIntroCellController.h"
#include "settings/help/HelpSectionRowController.h"
#include "shell/ShellKeys.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/support/StringAdditions.h"

#include <QFile>
#include <QFontDatabase>

static void initHelpResources() {
    Q_INIT_RESOURCE(help);
}

namespace {

QString readResource(const QString &path) {
    initHelpResources();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

} // namespace

DocumentSectionController::DocumentSectionController(const QString &title,
                                                     const QString &subheaderPrefix,
                                                     const QString &htmlTextContent,
                                                     QObject *parent)
    : IFGenericTableViewController(parent)
    , m_subheaderPrefix(subheaderPrefix) {
    setTitle(title);
    const HelpDocumentSplit split = HelpDocumentSplit::split(htmlTextContent, subheaderPrefix);
    for (const HelpDocumentSplit::Section &section : split.sections)
        m_subheaders.append({section.title, section.htmlText});
    if (split.intro.isEmpty())
        return;
    QString page = pageFromTemplate(title, split.intro);
    const bool dark = CurrentAppearance::isDark() &&
                      platform::UserDefaults::standard().boolForKey(shell::SystemDarkModeOption);
    if (dark) {
        // At the system font's own size: eight points is too small to read on a desktop.
        const QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        page = htmlFromBodyString(page, font, Qt::white);
    }
    m_introPage = page;
}

QString DocumentSectionController::documentHTML(const QString &name) {
    const QString markdown = readResource(QStringLiteral(":/help/%1.md").arg(name));
    if (markdown.isNull())
        return {};
    return StringAdditions::markdownToHTML(markdown);
}

QString DocumentSectionController::pageFromTemplate(const QString &title, const QString &body) {
    QString page = readResource(QStringLiteral(":/help/HelpPageTemplate.html"));
    if (page.isNull())
        return body;
    page.replace(QStringLiteral("PAGE_TITLE"), title.toHtmlEscaped());
    page.replace(QStringLiteral("PAGE_BODY"), body);
    return page;
}

QString DocumentSectionController::htmlFromBodyString(const QString &body, const QFont &font,
                                                      const QColor &color) {
    const QColor rgb = color.toRgb();
    const QString hex = QStringLiteral("%1%2%3")
                            .arg(int(rgb.redF() * 255), 2, 16, QLatin1Char('0'))
                            .arg(int(rgb.greenF() * 255), 2, 16, QLatin1Char('0'))
                            .arg(int(rgb.blueF() * 255), 2, 16, QLatin1Char('0'))
                            .toUpper();
    const QStringList lines{QStringLiteral("<html>"),
                            QStringLiteral("<head>"),
                            QStringLiteral("<style type=\"text/css\">"),
                            QStringLiteral("body {font-family: \"%1\"; font-size: %2; color:#%3;}")
                                .arg(font.family(), QString::number(font.pointSizeF()), hex),
                            QStringLiteral("</style>"),
                            QStringLiteral("</head>"),
                            QStringLiteral("<body>%1</body>").arg(body),
                            QStringLiteral("</html>")};
    return lines.join(QLatin1Char('\n'));
}

QStringList DocumentSectionController::sectionTitles() const {
    QStringList titles;
    for (const auto &section : m_subheaders)
        titles.append(section.first);
    return titles;
}

QString DocumentSectionController::sectionHTML(int index) const {
    return index >= 0 && index < m_subheaders.size() ? m_subheaders.at(index).second : QString();
}

void DocumentSectionController::constructTableGroups() {
    QList<IFCellController *> rows;
    if (hasIntro())
        rows.append(new HelpIntroCellController(this));
    for (int index = 0; index < m_subheaders.size(); ++index)
        rows.append(new HelpSectionRowController(this, index));
    tableGroups = {rows};
    tableHeaders.reset();
    tableFooters.reset();
}

void DocumentSectionController::viewWillAppear(bool animated) {
    if (toolbarItems().isEmpty()) {
        const QList<QAction *> items = makeToolbarItems();
        if (!items.isEmpty())
            setToolbarItems(items, false);
    }
    IFGenericTableViewController::viewWillAppear(animated);
}

void DocumentSectionController::dismissModalViewControllerAction(QObject *sender) {
    Q_UNUSED(sender);
    if (platform::NavigationController *navigation = navigationController())
        navigation->dismissViewController(true);
}

void DocumentSectionController::openSection(int index) {
    if (index < 0 || index >= m_subheaders.size())
        return;
    platform::NavigationController *navigation = navigationController();
    if (!navigation)
        return;
    const QString prefix = m_subheaderPrefix == QLatin1String("<h1>") ? QStringLiteral("<h2>")
                                                                      : QStringLiteral("none");
    DocumentSectionController *section =
        makeSectionController(m_subheaders.at(index).first, prefix, m_subheaders.at(index).second);
    section->setModel(model());
    navigation->pushViewController(section, true);
}
