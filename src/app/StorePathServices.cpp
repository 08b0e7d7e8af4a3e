#include "app/StorePathServices.h"

#include "app/AlertSyncPresenter.h"
#include "components/dropbox/ClientsManager.h"
#include "editor/DocumentFiles.h"
#include "platform/DamagedFile.h"
#include "platform/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/FirstFrame.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "shell/ApplicationController.h"
#include "shell/WindowHost.h"
#include "store/PathController.h"
#include "store/SyncController.h"

#include <QApplication>
#include <QFileInfo>
#include <QScopedValueRollback>
#include <QTimer>
#include <QWidget>

namespace {

QString quotedNames(const QStringList &paths) {
    QStringList names;
    for (const QString &path : paths)
        names.append(QStringLiteral("“%1”").arg(QFileInfo(path).fileName()));
    return names.join(QStringLiteral(", "));
}

// Text an earlier run could keep only outside Documents (the disk was full as it quit) is out of
// the user's sight there, and the runtime folder is emptied at logout: it is brought back into
// Documents, and the user is told where it is.
void announceRecoveredTexts(const DocumentFiles::RecoveredTexts &recovered,
                            AlertSyncPresenter &presenter) {
    QStringList paragraphs;
    if (!recovered.broughtIn.isEmpty()) {
        paragraphs.append(
            QCoreApplication::translate(
                "StorePathServices",
                "Text that could not be saved in its place when %1 last quit was "
                "kept aside. It is now in Documents as %2.")
                .arg(QCoreApplication::applicationName(), quotedNames(recovered.broughtIn)));
    }
    for (const QString &path : recovered.leftOutside) {
        paragraphs.append(QCoreApplication::translate(
                              "StorePathServices",
                              "Text that could not be saved in its place is kept in “%1”: there "
                              "was no room to bring it into Documents.")
                              .arg(path));
    }
    if (!paragraphs.isEmpty()) {
        presenter.presentSyncNotice(
            QCoreApplication::translate("StorePathServices", "Unsaved Text Recovered"),
            paragraphs.join(QStringLiteral("\n\n")));
    }
    // What stood where room for unsaved text is kept (a folder that is not the user's alone, from
    // which nothing is brought in) and where it is kept instead.
    for (const platform::Error &news : recovered.news) {
        presenter.presentSyncNotice(
            QCoreApplication::translate("StorePathServices", "Room for Unsaved Text"),
            news.description());
    }
}

// A settings file that could not be read whole was copied aside and written anew: said once for
// each, as soon as a window can show it.
void announceDamagedSettings(AlertSyncPresenter &presenter) {
    for (const platform::DamagedFile::Kept &kept : platform::DamagedFile::takeReports()) {
        const QFileInfo copy(kept.copy);
        presenter.presentSyncNotice(
            QCoreApplication::translate("StorePathServices", "Settings Damaged"),
            QCoreApplication::translate(
                "StorePathServices",
                "“%1” could not be read whole: it was damaged on the disk. A copy of it is kept "
                "as “%2” in the folder %3, and it was written anew from the settings that could "
                "be read.")
                .arg(QFileInfo(kept.file).fileName(), copy.fileName(), copy.absolutePath()));
    }
}

} // namespace

StorePathServices::StorePathServices(std::unique_ptr<PathController> controller)
    : m_controller(std::move(controller))
    , m_sync(new SyncController(*m_controller, PathController::dropboxClientsManager(), nullptr,
                                &platform::FirstFrame::perform))
    , m_presenter(std::make_unique<AlertSyncPresenter>([this] { return alertWindow(); })) {
    m_sync->setPresenter(m_presenter.get());
    announceRecoveredTexts(DocumentFiles::bringRecoveredTextsIntoDocuments(), *m_presenter);
    announceDamagedSettings(*m_presenter);
    platform::NotificationCenter::defaultCenter().addObserver(
        m_controller.get(), platform::DamagedFileKeptNotification,
        [this](const platform::Notification &) { announceDamagedSettings(*m_presenter); });
    // Text editing ends before an item is made, whoever asks for it (a toolbar button, a key
    // command, a URL, an activity): the editor stores its last keystrokes first.
    QObject::connect(m_controller.get(), &PathController::willCreateItem, m_controller.get(), [] {
        if (QWidget *editing = QApplication::focusWidget())
            editing->clearFocus();
    });
}

StorePathServices::~StorePathServices() {
    m_sync->setPresenter(nullptr);
}

QString StorePathServices::localRoot() const {
    return m_controller->localRoot();
}

bool StorePathServices::ensureLocalRoot(platform::Error *error) {
    return m_controller->ensureLocalRoot(error);
}

QString StorePathServices::defaultTextFileType() const {
    return PathController::defaultTextFileType();
}

QString StorePathServices::openFolderPath() const {
    return m_controller->openFolderPath();
}

void StorePathServices::setOpenFolderPath(const QString &path, const RememberingWindow &window) {
    m_controller->setOpenFolderPath(path, window);
}

QString StorePathServices::openFilePath() const {
    return m_controller->openFilePath();
}

void StorePathServices::setOpenFilePath(const QString &path) {
    m_controller->setOpenFilePath(path);
}

QString StorePathServices::createItemAtPath(const QString &path, bool folder,
                                            platform::Error *error) {
    return m_controller->createItemAtPath(path, folder, error);
}

bool StorePathServices::isLinked() const {
    return m_sync->isLinked();
}

bool StorePathServices::mayBeLinked() const {
    return isLinked() || bool(PathController::dropboxClientsManager().storedLinkUnreadable());
}

bool StorePathServices::syncAutomatically() const {
    return m_controller->syncAutomatically();
}

bool StorePathServices::isSyncInProgress() const {
    return m_sync->isSyncInProgress();
}

void StorePathServices::notifyWhenSyncIdle(QObject *context, std::function<void()> callback) {
    if (!m_sync->isSyncInProgress()) {
        QTimer::singleShot(0, context, std::move(callback));
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(m_sync, &SyncController::syncIdle, context,
                                   [connection, callback = std::move(callback)] {
                                       QObject::disconnect(*connection);
                                       callback();
                                   });
}

void StorePathServices::enqueueFolderSyncPathOperationRequest(const QString &path) {
    m_sync->enqueueFolderSyncPathOperationRequest(path);
}

void StorePathServices::enqueueSyncOperationsForVisiblePaths() {
    m_sync->enqueueSyncOperationsForVisiblePaths();
}

void StorePathServices::beginFullSync(shell::WindowHost *askedFrom) {
    // Its alerts come while it begins: not linked, unreachable, or the progress.
    const QScopedValueRollback<shell::DelegateContext> asking(
        m_askedFrom, shell::DelegateContext::forHost(askedFrom));
    m_sync->beginFullSync(SyncController::FullSyncAlert::Progress);
}

void StorePathServices::beginFullSyncWithoutAlert() {
    m_sync->beginFullSync(SyncController::FullSyncAlert::None);
}

void StorePathServices::observeSyncSpinnerView(QObject *context,
                                               std::function<void(bool bring)> observer) {
    QObject::connect(m_sync, &SyncController::syncSpinnerViewAnnounced, context,
                     std::move(observer));
}

void StorePathServices::loginSuccess() {
    m_sync->loginSuccess();
}

void StorePathServices::loginFailed() {
    m_sync->loginFailed();
}

shell::WindowHost *StorePathServices::alertWindow() const {
    platform::Application *application = platform::Application::shared();
    if (!application || !application->usesScenes())
        return shell::ApplicationController::shared();
    // The application delegate's window is never shown on this road.
    const auto shown = [](shell::WindowHost *host) {
        return host && host->window() && host->window()->isVisible();
    };
    if (shown(m_askedFrom.host()))
        return m_askedFrom.host();
    // The window the user works in: the active one, else the key window.
    for (const QWidget *window :
         {QApplication::activeWindow(), static_cast<QWidget *>(application->keyWindow())}) {
        if (shell::WindowHost *host = window ? shell::WindowHost::of(window) : nullptr; shown(host))
            return host;
    }
    for (platform::WindowScene *scene : application->connectedScenes()) {
        if (auto *host = dynamic_cast<shell::WindowHost *>(scene->delegate()); shown(host))
            return host;
    }
    return nullptr;
}
