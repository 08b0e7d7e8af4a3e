#include "settings/extras/TextExpanderSettingsViewController.h"

#include "components/snippets/SnippetStore.h"
#include "platform/Device.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/controls/Switch.h"
#include "platform/ui/table/TableViewCell.h"
#include "settings/extras/SubtitleTableViewCell.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/ShellKeys.h"

#include <QLabel>
#include <QLocale>

namespace {

constexpr int SwitchXPad = 480;
constexpr int SwitchXPhone = 260;
constexpr int SwitchY = 6;
constexpr int StatusRowRow = 2;

QString shortDateTime(const QDateTime &date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

} // namespace

const QString TextExpanderSettingsViewController::ClientAppName = QStringLiteral("Kelvora");
const QString TextExpanderSettingsViewController::SnippetCallbackScheme =
    QStringLiteral("kelvora-get-snippets-xc");

TextExpanderSettingsViewController::TextExpanderSettingsViewController(QObject *parent)
    : platform::ViewController(parent) {}

TextExpanderSettingsViewController::~TextExpanderSettingsViewController() = default;

TextExpanderSettingsViewController::StatusRow
TextExpanderSettingsViewController::statusRow(bool installed, bool storedExpansionEnabled,
                                              const snippets::SnippetLoadStatus &status) {
    if (!installed)
        return {QStringLiteral("Get TextExpander"), true, {}, false};
    if (!storedExpansionEnabled)
        return {QStringLiteral("Expansion disabled"), false, {}, false};
    const QString error = QStringLiteral("Error: %1").arg(status.error.description());
    if (!status.loaded) {
        if (status.error)
            return {QStringLiteral("Fetch Snippets"), true, error, true};
        return {QStringLiteral("Fetch Snippets"), true, QStringLiteral("(no snippets loaded yet)"),
                true};
    }
    const QString update = QStringLiteral("Update Snippets");
    if (status.error)
        return {update, true, error, true};
    if (!status.loadDate.isValid())
        return {update, true, {}, true};
    if (status.count > 0)
        return {update, true,
                QStringLiteral("%1 snippets modified: %2")
                    .arg(status.count)
                    .arg(shortDateTime(status.loadDate)),
                true};
    return {update, true, QStringLiteral("Modified: %1").arg(shortDateTime(status.loadDate)), true};
}

void TextExpanderSettingsViewController::loadView() {
    auto *table = new platform::TableView(platform::TableView::Style::Plain);
    table->setColors(SettingsEnvironment::tableColors());
    table->setDataSource(this);
    table->setDelegate(this);
    setView(table);
    SettingsEnvironment::nameTableByTitle(table, this);
}

platform::TableView *TextExpanderSettingsViewController::tableView() {
    return static_cast<platform::TableView *>(view());
}

void TextExpanderSettingsViewController::viewDidLoad() {
    updateCells();
    tableView()->reloadData();
    // Queued when a change comes from another thread, so the table is only touched here.
    connect(&platform::UserDefaults::standard(), &platform::UserDefaults::valueChanged, this,
            [this]() { refresh(); });
    if (platform::Application *application = platform::Application::shared())
        connect(application, &platform::Application::didBecomeActive, this,
                [this]() { refresh(); });
}

void TextExpanderSettingsViewController::viewDidAppear(bool animated) {
    platform::ViewController::viewDidAppear(animated);
    updateCells();
    tableView()->reloadData();
}

void TextExpanderSettingsViewController::refresh() {
    // Asking for the companion starts a process: a screen out of sight waits for its appearance.
    if (!view()->isVisible())
        return;
    updateCells();
    tableView()->reloadData();
}

void TextExpanderSettingsViewController::updateCells() {
    m_installed = snippets::SnippetClient::isCompanionAppInstalled();
    const bool stored = snippets::SnippetStore::storedExpansionEnabled();
    m_on = stored && m_installed;
    m_status = statusRow(m_installed, stored, snippets::SnippetClient::loadStatus());
}

int TextExpanderSettingsViewController::numberOfRowsInSection(platform::TableView *tableView,
                                                              int section) {
    Q_UNUSED(tableView);
    Q_UNUSED(section);
    return 3;
}

platform::TableViewCell *
TextExpanderSettingsViewController::cellForRowAtIndexPath(platform::TableView *tableView,
                                                          const platform::IndexPath &indexPath) {
    Q_UNUSED(tableView);
    switch (indexPath.row) {
    case 0:
        return makeBlankCell();
    case 1:
        return makeToggleCell();
    case StatusRowRow:
        return makeUpdateCell();
    default:
        return new platform::TableViewCell();
    }
}

platform::TableViewCell *TextExpanderSettingsViewController::makeBlankCell() {
    auto *cell = new platform::TableViewCell(platform::TableViewCell::Style::Default,
                                             QStringLiteral("blankCell"));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    cell->textLabel()->setEnabled(false);
    cell->setEnabled(false);
    return cell;
}

platform::TableViewCell *TextExpanderSettingsViewController::makeToggleCell() {
    auto *cell = new platform::TableViewCell(platform::TableViewCell::Style::Default,
                                             QStringLiteral("textExpanderToggleCell"));
    cell->textLabel()->setText(QStringLiteral("Use TextExpander"));
    cell->textLabel()->setFont(SettingsEnvironment::editorFont());
    cell->textLabel()->setEnabled(m_installed);
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::None);
    auto *toggle = new platform::Switch(cell->contentView());
    toggle->setAccessibleName(cell->textLabel()->text());
    toggle->setGeometry(platform::Device::isPad() ? SwitchXPad : SwitchXPhone, SwitchY,
                        platform::Switch::Width, platform::Switch::Height);
    toggle->setOn(m_on);
    toggle->setEnabled(m_installed);
    connect(toggle, &platform::Switch::valueChanged, this,
            [this, toggle]() { switchAction(toggle); });
    cell->setEnabled(m_installed);
    m_textExpanderToggle = toggle;
    return cell;
}

platform::TableViewCell *TextExpanderSettingsViewController::makeUpdateCell() {
    auto *cell = new SubtitleTableViewCell(QStringLiteral("textExpanderUpdateCell"));
    cell->setSelectionStyle(platform::TableViewCell::SelectionStyle::Default);
    cell->textLabel()->setText(m_status.title);
    cell->textLabel()->setFont(SettingsEnvironment::editorFont());
    cell->textLabel()->setEnabled(m_status.titleEnabled);
    cell->detailTextLabel()->setText(m_status.detail);
    cell->detailTextLabel()->setEnabled(m_status.detailEnabled);
    return cell;
}

void TextExpanderSettingsViewController::switchAction(platform::Switch *sender) {
    if (!sender || sender != m_textExpanderToggle)
        return;
    // The snippet client's own switch and the application's: every editor and title field
    // follows the latter.
    const bool on = sender->isOn();
    snippets::SnippetStore::setStoredExpansionEnabled(on);
    platform::UserDefaults::standard().setBool(shell::TextExpanderEnabledDefaultsKey, on);
}

void TextExpanderSettingsViewController::didSelectRowAtIndexPath(
    platform::TableView *tableView, const platform::IndexPath &indexPath) {
    if (indexPath.row != StatusRowRow || !snippets::SnippetStore::storedExpansionEnabled())
        return;
    if (snippets::SnippetClient::isCompanionAppInstalled()) {
        if (!m_textExpander)
            m_textExpander =
                std::make_unique<snippets::SnippetClient>(ClientAppName, SnippetCallbackScheme);
        // A failure to open the companion is recorded as the load error, which the row shows.
        m_textExpander->getSnippets();
    } else {
        snippets::SnippetClient::openStorePage();
    }
    tableView->deselectRowAtIndexPath(indexPath, true);
}
