#include "shell/ItemViewController.h"

#include "platform/UserDefaults.h"
#include "platform/ui/Window.h"
#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextView.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BasicPathViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/PathServices.h"
#include "shell/ScrollOffsets.h"
#include "shell/ShellServices.h"
#include "shell/WindowHost.h"
#include "shell/WindowTitles.h"

#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace shell {

namespace {

std::unique_ptr<TitleFieldController> makeTitleController() {
    if (const auto &make = ShellServices::shared().makePathViewController) {
        if (TitleFieldController *controller = make())
            return std::unique_ptr<TitleFieldController>(controller);
    }
    return std::make_unique<BasicPathViewController>();
}

bool hasLastComponent(const QString &path) {
    return !QFileInfo(path).fileName().isEmpty();
}

} // namespace

ItemViewController::ItemViewController(Kind kind, const QString &path, QObject *parent)
    : ViewController(parent)
    , m_kind(kind)
    , m_pathViewController(makeTitleController()) {
    m_pathViewController->setDelegate(this);
    // The view does not exist yet, so the kind is the one seen from no window.
    const bool isDirectory =
        WindowHost::documentKindSeenFrom(nullptr) != WindowHost::DocumentKind::Outside &&
        isFolderViewController();
    m_pathViewController->setPath(path, isDirectory);
}

void ItemViewController::loadView() {
    setView(new platform::ScrollView());
}

ItemViewController::~ItemViewController() {
    if (m_pathViewController && m_pathViewController->delegate() == this)
        m_pathViewController->setDelegate(nullptr);
}

WindowHost *ItemViewController::windowHost() {
    return WindowHost::of(isViewLoaded() ? view() : nullptr);
}

PathServices *ItemViewController::pathServices() {
    ApplicationController *application = ApplicationController::shared();
    return application ? application->pathController() : nullptr;
}

ApplicationViewController *ItemViewController::applicationViewController() const {
    BrowserViewController *pane = browserViewController();
    return pane ? qobject_cast<ApplicationViewController *>(pane->parent()) : nullptr;
}

QString ItemViewController::path() const {
    return m_pathViewController->path();
}

void ItemViewController::setPath(const QString &path) {
    const QString oldPath = this->path();
    PathViewControllerDelegate *delegate = m_pathViewController->delegate();
    m_pathViewController->setDelegate(nullptr);
    m_pathViewController->setPath(path, isFolderViewController());
    m_pathViewController->setDelegate(delegate);
    if (const WindowHost *host = windowHost(); host && host->localDocumentShown())
        saveOpenPathsState();
    if (oldPath != this->path())
        itemMoved(oldPath);
    WindowTitles::refreshSoon();
}

void ItemViewController::saveOpenPathsState() {
    PathServices *services = pathServices();
    if (!services)
        return;
    if (isFileViewController()) {
        services->setOpenFilePath(path());
        return;
    }
    const WindowHost *host = windowHost();
    services->setOpenFolderPath(path(), host ? host->rememberingWindow() : RememberingWindow());
}

void ItemViewController::viewWillAppear(bool animated) {
    ViewController::viewWillAppear(animated);
    WindowTitles::refreshSoon();
    syncViewWithDisk(animated);
}

void ItemViewController::viewWillDisappear(bool animated) {
    ViewController::viewWillDisappear(animated);
    WindowTitles::refreshSoon();
}

void ItemViewController::syncViewWithDisk(bool animated) {
    Q_UNUSED(animated);
    const QFileInfo info(path());
    m_lastModificationDate = info.exists() ? info.lastModified() : QDateTime();
}

void ItemViewController::rename(QObject *sender) {
    Q_UNUSED(sender);
    m_pathViewController->beginRenaming();
}

void ItemViewController::sync(QObject *sender) {
    Q_UNUSED(sender);
    PathServices *services = pathServices();
    if (!services)
        return;
    // The progress alert shows in the window the command came from.
    services->beginFullSync(windowHost());
}

void ItemViewController::syncDirectory(QObject *sender) {
    Q_UNUSED(sender);
    if (PathServices *services = pathServices())
        services->enqueueFolderSyncPathOperationRequest(path());
}

platform::ScrollView *ItemViewController::scrollView() {
    return qobject_cast<platform::ScrollView *>(view());
}

QWidget *ItemViewController::paneTitleView() {
    return m_pathViewController->pathViewWrapper();
}

QWidget *ItemViewController::paneSearchView() {
    return m_searchViewController ? m_searchViewController->searchView() : nullptr;
}

QString ItemViewController::paneSearchText() const {
    return m_searchViewController ? m_searchViewController->searchText() : QString();
}

void ItemViewController::saveContentOffset() {
    platform::ScrollView *scroller = scrollView();
    if (!scroller || !hasLastComponent(path()))
        return;
    ScrollOffsets(platform::UserDefaults::standard())
        .save(path(), scroller->model()->contentOffset());
}

void ItemViewController::restoreContentOffset() {
    platform::ScrollView *scroller = scrollView();
    if (!scroller || !hasLastComponent(path()))
        return;
    const std::optional<QPointF> stored =
        ScrollOffsets(platform::UserDefaults::standard()).offsetForPath(path());
    if (!stored)
        return;
    platform::ScrollModel *model = scroller->model();
    const double maximumX = model->contentSize().width() - model->viewportSize().width();
    const QPointF offset = ScrollOffsets::clamped(*stored, QPointF(0, model->minimumOffsetY()),
                                                  QPointF(maximumX, model->maximumOffsetY()));
    model->setContentOffset(offset, true);
}

void ItemViewController::pathViewReturnKeypressed(TitleFieldController *controller) {
    Q_UNUSED(controller);
    moveKeyboardIntoContent();
}

void ItemViewController::moveKeyboardIntoContent() {
    // The keyboard goes where the content takes it: a text view's own field, say.
    QWidget *content = view();
    // A text view is made editable through its own call, which a locked text view refuses.
    if (auto *text = qobject_cast<platform::TextView *>(content)) {
        text->setEditable(true);
        text->becomeFirstResponder();
        return;
    }
    while (content->focusProxy())
        content = content->focusProxy();
    if (content->focusPolicy() == Qt::NoFocus)
        return;
    if (auto *edit = qobject_cast<QTextEdit *>(content))
        edit->setReadOnly(false);
    else if (auto *plain = qobject_cast<QPlainTextEdit *>(content))
        plain->setReadOnly(false);
    content->setFocus(Qt::OtherFocusReason);
}

void ItemViewController::pathViewChangedTitle(TitleFieldController *controller) {
    if (controller)
        setTitle(controller->title());
}

void ItemViewController::pathViewPopupMenuView(TitleFieldController *controller) {
    Q_UNUSED(controller);
}

void ItemViewController::pathViewWillChangePath(TitleFieldController *controller,
                                                const QString &from, const QString &to) {
    Q_UNUSED(controller);
    Q_UNUSED(from);
    Q_UNUSED(to);
}

void ItemViewController::pathViewDidChangePath(TitleFieldController *controller,
                                               const QString &from, const QString &to) {
    Q_UNUSED(controller);
    WindowTitles::refreshSoon();
    const WindowHost *host = windowHost();
    if (from.isEmpty() || !host || !host->localDocumentShown())
        return;
    PathServices *services = pathServices();
    if (!services)
        return;
    if (services->openFolderPath() == from)
        services->setOpenFolderPath(to, host->rememberingWindow());
    if (services->openFilePath() == from)
        services->setOpenFilePath(to);
}

} // namespace shell
