#include "folders/browser/DocumentBrowserViewController.h"

#include "folders/EncodedNames.h"
#include "folders/FolderImages.h"
#include "folders/PathModel.h"
#include "folders/browser/Document.h"
#include "platform/Device.h"
#include "platform/Sandbox.h"
#include "platform/UserDefaults.h"
#include "platform/gui/DefaultsColor.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowSceneDelegate.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ItemViewController.h"
#include "shell/ShellKeys.h"
#include "shell/ShellServices.h"
#include "shell/drawing/CurrentAppearance.h"
#include "shell/urls/UserActivityHandler.h"

#include <QApplication>
#include <QEvent>
#include <QFileInfo>
#include <QLayout>
#include <QPainter>
#include <QPointer>
#include <QToolButton>
#include <QUrl>

namespace {

const QStringList DocumentContentTypes = {QStringLiteral("com.fennick.brindle.brindle"),
                                          QStringLiteral("public.plain-text"),
                                          QStringLiteral("public.utf8-plain-text")};

QColor pairColor(const QColor &light, const QColor &dark) {
    return CurrentAppearance::isDark() && dark.isValid() ? dark : light;
}

QColor storedColor(const QString &key, const QColor &fallback) {
    const QColor color = platform::colorForKey(platform::UserDefaults::standard(), key);
    return color.isValid() ? color : fallback;
}

QIcon tintedIcon(const QImage &image, const QColor &color) {
    QImage tinted = image;
    QPainter painter(&tinted);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(tinted.rect(), color);
    painter.end();
    return QIcon(QPixmap::fromImage(tinted));
}

} // namespace

DocumentBrowserViewController::DocumentBrowserViewController(QObject *parent)
    : shell::DocumentBrowserScreen(parent) {}

DocumentBrowserViewController::~DocumentBrowserViewController() {
    if (isViewLoaded())
        browserView()->setDelegate(nullptr);
}

platform::DocumentBrowserView *DocumentBrowserViewController::browserView() {
    return static_cast<platform::DocumentBrowserView *>(view());
}

void DocumentBrowserViewController::loadView() {
    auto *browser = new platform::DocumentBrowserView(platform::Sandbox::documentsPath());
    browser->setAllowedContentTypes(DocumentContentTypes);
    browser->installEventFilter(this);
    setView(browser);
}

void DocumentBrowserViewController::viewDidLoad() {
    platform::DocumentBrowserView *browser = browserView();
    browser->setDelegate(this);
    browser->setAllowsDocumentCreation(true);
    browser->setAllowsPickingMultipleItems(false);

    shell::ApplicationController *application = shell::ApplicationController::shared();
    if (const shell::ApplicationViewController *settings =
            application ? application->applicationViewController() : nullptr) {
        QPalette palette = browser->palette();
        palette.setColor(QPalette::Window,
                         pairColor(settings->paperColor(), settings->darkPaperColor()));
        browser->setPalette(palette);
    }
    applyBrowserStyle();
    connect(&CurrentAppearance::instance(), &CurrentAppearance::appearanceChanged, this, [this] {
        applyBrowserStyle();
        updateTintColor();
    });

    auto *settingsButton = new QToolButton();
    settingsButton->setAutoRaise(true);
    settingsButton->setAccessibleName(tr("Settings"));
    settingsButton->setObjectName(QStringLiteral("showSettingsFromBrowser"));
    connect(settingsButton, &QToolButton::clicked, this, [this]() { showSettingsFromBrowser(); });
    browser->setAdditionalLeadingNavigationBarButtons({settingsButton});

    m_showStatusBarD =
        platform::UserDefaults::standard().boolForKey(shell::ShowStatusBarDefaultsKey);
    if (platform::Device::supportsMultipleWindows() && platform::Device::isPad())
        installNewWindowAction();
    viewWillAppear(false);
}

void DocumentBrowserViewController::installNewWindowAction() {
    platform::DocumentBrowserAction action;
    action.identifier = QString::fromLatin1(OpenInNewWindowActionIdentifier);
    action.localizedTitle = QStringLiteral("Open in a New Window");
    action.supportedContentTypes = {QStringLiteral("public.text"),
                                    QStringLiteral("public.plain-text")};
    action.supportsMultipleItems = false;
    action.handler = [this](const QList<QUrl> &urls) { openInNewWindow(urls); };
    browserView()->setCustomActions({action});
}

bool DocumentBrowserViewController::eventFilter(QObject *watched, QEvent *event) {
    if (event->type() == QEvent::Show && isViewLoaded() && watched == view())
        viewWillAppear(false);
    return shell::DocumentBrowserScreen::eventFilter(watched, event);
}

void DocumentBrowserViewController::applyBrowserStyle() {
    m_documentBrowserStyle = quint64(
        platform::UserDefaults::standard().integerForKey(shell::DocumentBrowserStyleDefaultsKey));
    using Style = platform::DocumentBrowserView::UserInterfaceStyle;
    // In the dark appearance the browser is dark, as the rest of the application is; the stored
    // style chooses among the light ones.
    const Style style = CurrentAppearance::isDark()   ? Style::Dark
                        : m_documentBrowserStyle == 0 ? Style::White
                        : m_documentBrowserStyle == 1 ? Style::Light
                                                      : Style::Dark;
    browserView()->setBrowserUserInterfaceStyle(style);
}

void DocumentBrowserViewController::viewWillAppear(bool animated) {
    Q_UNUSED(animated);
    updateTintColor();
    applyBrowserStyle();
    if (platform::UserDefaults::standard().boolForKey(shell::ShowFileExtensionsDefaultsKey)) {
        if (platform::Device::browserShowsFileExtensions())
            browserView()->setShouldShowFileExtensions(true);
        else
            qInfo("API_NOT_AVAILABLE");
    }
}

void DocumentBrowserViewController::updateTintColor() {
    if (!isViewLoaded())
        return;
    QColor tint;
    if (platform::UserDefaults::standard().boolForKey(shell::TintDocumentBrowserDefaultsKey))
        tint = pairColor(storedColor(shell::InkColorDefaultsKey, QColor(0, 0, 0)),
                         storedColor(shell::DarkInkColorDefaultsKey, QColor(0, 255, 0)));
    else
        tint = pairColor(QColor(8, 142, 58), QColor(0, 255, 0));
    platform::DocumentBrowserView *browser = browserView();
    browser->setTintColor(tint);
    for (QAbstractButton *button : browser->additionalLeadingNavigationBarButtons())
        button->setIcon(tintedIcon(FolderImages::image(QStringLiteral("showSettings.png")), tint));
}

void DocumentBrowserViewController::showSettingsFromBrowser(QObject *sender) {
    Q_UNUSED(sender);
    // The keyboard is taken away from any field (the focus comes back as the settings close).
    if (QWidget *focused = QApplication::focusWidget();
        focused && isViewLoaded() && view()->isAncestorOf(focused))
        focused->clearFocus();
    const auto &make = shell::ShellServices::shared().viewControllerForDisplayingSettings;
    if (platform::ViewController *settings = make ? make() : nullptr)
        presentViewController(settings, true);
}

void DocumentBrowserViewController::setShowStatusBarD(bool show) {
    // The setting belongs to the defaults alone: the screen applies it and stores nothing.
    const auto apply = [this, show]() {
        if (platform::Application *application = platform::Application::shared())
            application->setStatusBarHidden(!show);
        if (isViewLoaded() && view()->layout())
            view()->layout()->activate();
        m_showStatusBarD = !show;
    };
    apply();
}

QVariantMap DocumentBrowserViewController::openDetailUserActivity(const QUrl &url) {
    return {{QStringLiteral("activityType"), shell::UserActivityHandler::OpenFileActivityType},
            {QStringLiteral("title"), QStringLiteral("openFile")},
            {QStringLiteral("userInfo"), QVariantMap{{QStringLiteral("pathId"), url.path()}}}};
}

void DocumentBrowserViewController::openInNewWindow(const QList<QUrl> &urls) {
    if (urls.isEmpty())
        return;
    const QUrl url = urls.constFirst();
    platform::Application *application = platform::Application::shared();
    if (application && inWindowScene() &&
        application->connectScene(
            platform::WindowSceneSessionRoleApplication,
            {{shell::UserActivityHandler::ConnectionActivityOption, openDetailUserActivity(url)}}))
        return;
    presentDocumentToWriteIn(url);
}

void DocumentBrowserViewController::documentBrowserDidRequestDocumentCreation(
    platform::DocumentBrowserView *browser, platform::DocumentImportHandler handler) {
    Q_UNUSED(browser);
    const QPointer<DocumentBrowserViewController> self(this);
    Document::createDocumentWithCompletionBlock([self, handler](Document *document) {
        if (!document)
            return;
        const QUrl url = document->fileURL();
        delete document;
        if (self)
            self->m_newDocumentOpensNoEditor = true;
        handler(url, platform::DocumentImportMode::Move);
    });
}

void DocumentBrowserViewController::documentBrowserDidPickDocumentURLs(
    platform::DocumentBrowserView *browser, const QList<QUrl> &urls) {
    Q_UNUSED(browser);
    if (urls.isEmpty())
        return;
    // The document opened is there to be written in: the keys typed next go into its text.
    presentDocumentToWriteIn(urls.constFirst());
}

void DocumentBrowserViewController::documentBrowserDidImportDocument(
    platform::DocumentBrowserView *browser, const QUrl &source, const QUrl &destination) {
    Q_UNUSED(browser);
    Q_UNUSED(source);
    // A document the user has just made is there to be written in.
    presentDocumentToWriteIn(destination);
}

QList<platform::DocumentBrowserEntry>
DocumentBrowserViewController::documentBrowserEntriesWithoutTextNames(
    platform::DocumentBrowserView *browser, const QString &folder) {
    QList<platform::DocumentBrowserEntry> entries;
    for (const PathModel &model : PathModel::entriesWithoutTextNames(folder)) {
        const QString name = model.isDirectory() || browser->shouldShowFileExtensions()
                                 ? model.name()
                                 : QFileInfo(model.name()).completeBaseName();
        entries.append({model.encodedPath(), model.name(),
                        EncodedNames::shownName(name.isEmpty() ? model.name() : name),
                        model.isDirectory()});
    }
    return entries;
}

void DocumentBrowserViewController::documentBrowserDidPickEntryWithoutTextName(
    platform::DocumentBrowserView *browser, const platform::DocumentBrowserEntry &entry) {
    const QPointer<DocumentBrowserViewController> self(this);
    const QPointer<platform::DocumentBrowserView> view(browser);
    const bool folder = entry.isFolder;
    EncodedNames::offerTextName(
        this, entry.name, entry.encodedPath, true, [self, view, folder](const QString &renamed) {
            if (view)
                view->reloadEntriesWithoutTextNames();
            if (!self)
                return;
            if (folder && view)
                view->setCurrentFolder(renamed);
            else if (!folder)
                self->presentDocumentToWriteIn(QUrl::fromLocalFile(renamed));
        });
}

void DocumentBrowserViewController::documentBrowserFailedToOpenPlace(
    platform::DocumentBrowserView *browser, const platform::Error &error) {
    Q_UNUSED(browser);
    auto *alert = new platform::Alert(QString(), error.description());
    alert->addAction(QStringLiteral("OK"), platform::Alert::ActionStyle::Default);
    presentViewController(alert, true);
}

void DocumentBrowserViewController::documentBrowserFailedToImportDocument(
    platform::DocumentBrowserView *browser, const QUrl &url, const platform::Error &error) {
    Q_UNUSED(browser);
    // The new document could not be placed: the next document picked opens its editor as usual,
    // the empty file made for it goes, and the failure shows rather than the button doing
    // nothing.
    m_newDocumentOpensNoEditor = false;
    Document::removeUnplacedNewDocument(url);
    auto *alert = new platform::Alert(QString(), error.description());
    alert->addAction(QStringLiteral("OK"), platform::Alert::ActionStyle::Default);
    presentViewController(alert, true);
}
