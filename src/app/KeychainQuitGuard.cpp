#include "app/KeychainQuitGuard.h"

#include "components/dropbox/TokenStore.h"
#include "platform/Keychain.h"
#include "platform/KeychainAccess.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "settings/lock/PasscodeManager.h"

#include <QCoreApplication>
#include <QPointer>

namespace KeychainQuitGuard {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("KeychainQuitGuard", text);
}

// What the user knows each kept item ("service/account") as, each named once.
QStringList namesOf(const QStringList &items) {
    QStringList names;
    for (const QString &item : items) {
        const QString account = item.section(QLatin1Char('/'), -1);
        QString name;
        if (account == settings::PasscodeManager::KeychainUser ||
            account == settings::PasscodeManager::EarlierComponentAccount)
            name = tr("the passcode");
        else if (account == settings::PasscodeManager::AttemptsKeychainUser)
            name = tr("the count of wrong passcodes");
        else if (account.startsWith(QLatin1String("Dropbox")))
            name = tr("the Dropbox link");
        else
            name = tr("the Dropbox folder and file types chosen");
        if (!names.contains(name))
            names.append(name);
    }
    return names;
}

// Quits once the writes kept are stored (asking the guard again, which then lets it go).
void quitOnceStored() {
    static QMetaObject::Connection waiting;
    QObject::disconnect(waiting);
    platform::KeychainAccess &access = platform::KeychainAccess::shared();
    waiting = QObject::connect(&access, &platform::KeychainAccess::pendingWritesEnded, &access, [] {
        QObject::disconnect(waiting);
        platform::Application::quit();
    });
    const QStringList items = platform::Keychain::standard().pendingItems();
    if (!items.isEmpty()) {
        const QString first = items.first();
        access.requestUnlock(first.section(QLatin1Char('/'), 0, 0),
                             first.section(QLatin1Char('/'), 1));
    }
}

void quitWithoutThem() {
    platform::KeychainAccess::shared().writePendingBeforeQuit();
    platform::Application::quitAnyway();
}

platform::Alert *makeAlert(const platform::Keychain &keychain) {
    const bool locked = keychain.whyPending().code() == platform::KeychainLockedError;
    auto *alert = new platform::Alert(
        tr("Not Stored Yet"),
        (locked ? tr("Your keyring is locked, so Kelvora has not stored %1 yet.")
                : tr("The keyring is not running, so Kelvora has not stored %1 yet."))
                .arg(namesOf(keychain.pendingItems()).join(QStringLiteral(", "))) +
            QStringLiteral("\n\n") +
            tr("Unlock the keyring, and Kelvora quits once they are stored. Quit anyway, and they "
               "are stored nowhere: after the next start, set the passcode or link Dropbox "
               "again."));
    alert->addAction(locked ? tr("Unlock Keyring") : tr("Wait for the Keyring"),
                     platform::Alert::ActionStyle::Default, quitOnceStored);
    alert->addAction(tr("Quit Anyway"), platform::Alert::ActionStyle::Destructive, quitWithoutThem);
    alert->addAction(tr("Cancel"), platform::Alert::ActionStyle::Cancel);
    return alert;
}

bool mayQuit(platform::Window *window) {
    platform::Keychain &keychain = platform::Keychain::standard();
    if (!keychain.hasPendingWrites() || keychain.writePending())
        return true;
    // Said once: asked again while it shows, the same alert stands.
    static QPointer<platform::Alert> shown;
    if (shown)
        return false;
    platform::ViewController *top = window ? window->rootViewController() : nullptr;
    if (!top)
        return true;
    while (top->presentedViewController())
        top = top->presentedViewController();
    shown = makeAlert(keychain);
    // Over the lock, too: quitting is the user's own.
    if (window->isLocked())
        window->lockingController()->presentAboveLock(shown, true);
    else
        top->presentViewController(shown, true);
    return false;
}

} // namespace

void install(platform::Application &application) {
    application.setQuitGuard(mayQuit);
}

} // namespace KeychainQuitGuard
