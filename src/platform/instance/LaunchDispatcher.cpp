#include "platform/instance/LaunchDispatcher.h"

#include "platform/instance/FileHandOver.h"
#include "platform/instance/LaunchArguments.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>
#include <QPointer>

namespace platform {

namespace {

QString tr(const char *text) {
    return QCoreApplication::translate("LaunchDispatcher", text);
}

// URLs are shown without their query, which may carry text or codes.
QString shown(const QUrl &url) {
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo | QUrl::RemoveFragment);
}

} // namespace

QStringList LaunchDispatcher::handOver(const QString &filePath, Application &application) {
    Error error;
    const QString copy = FileHandOver::copyIntoInbox(filePath, &error);
    if (copy.isEmpty())
        return {error.description()};
    if (!application.openURL(QUrl::fromLocalFile(copy)))
        return {tr("Kelvora did not open \"%1\".").arg(filePath)};
    return {};
}

void LaunchDispatcher::handOverAfterUnlock(const QString &filePath, Application &application) {
    // Not even copied into the Inbox, which the window behind the lock shows, before the unlock;
    // what goes wrong then is told in the window.
    QPointer<Application> guard(&application);
    application.performWhenUnlocked(
        [guard, filePath]() {
            if (!guard)
                return;
            const QStringList errors = handOver(filePath, *guard);
            Window *window = guard->targetWindow();
            ViewController *root = window ? window->rootViewController() : nullptr;
            if (errors.isEmpty() || !root)
                return;
            auto *alert = new Alert(QString(), errors.join(QLatin1Char('\n')));
            alert->addAction(tr("OK"));
            root->presentViewController(alert, true);
        },
        QStringLiteral("file ") + filePath);
}

LaunchReply LaunchDispatcher::dispatch(const LaunchMessage &message, Application &application) {
    const LaunchArguments::Result parsed =
        LaunchArguments::parse(message.arguments, message.workingDirectory);
    LaunchReply reply;
    reply.errors = parsed.errors;
    for (const LaunchRequest &request : parsed.requests) {
        switch (request.kind) {
        case LaunchRequest::Kind::URL:
            if (!application.openURL(request.url))
                reply.errors << tr("Kelvora did not act on %1.").arg(shown(request.url));
            break;
        case LaunchRequest::Kind::File:
            if (Window *window = application.targetWindow(); window && window->isLocked())
                handOverAfterUnlock(request.filePath, application);
            else
                reply.errors << handOver(request.filePath, application);
            break;
        case LaunchRequest::Kind::Activity:
            if (!application.continueUserActivity(UserActivity{request.activityType}))
                reply.errors
                    << tr("Kelvora did not act on the activity \"%1\".").arg(request.activityType);
            break;
        }
    }
    reply.handled = reply.errors.isEmpty();
    return reply;
}

} // namespace platform
