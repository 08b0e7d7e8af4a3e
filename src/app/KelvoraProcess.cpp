#include "app/KelvoraProcess.h"

#include "app/KelvoraApplication.h"
#include "platform/StartupTrace.h"
#include "platform/TerminationSignals.h"
#include "platform/instance/InstanceServer.h"
#include "platform/instance/SingleInstance.h"
#include "platform/ui/Application.h"
#include "platform/ui/FirstFrame.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <sys/prctl.h>

namespace KelvoraProcess {

namespace {

// How long a window that says its text could be kept nowhere stays after a termination signal.
constexpr int SessionEndNoticeMs = 20000;

void report(const QStringList &errors) {
    for (const QString &error : errors)
        std::fprintf(stderr, "kelvora: %s\n", qPrintable(error));
}

} // namespace

int run(QApplication &qtApplication) {
    // The Dropbox tokens, the passcode's hash and the documents' text pass through this process's
    // memory: it is never written to a core file (nor read by another process of the user's).
    if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0)
        report({QStringLiteral("could not opt out of core dumps: %1")
                    .arg(QString::fromLocal8Bit(std::strerror(errno)))});

    if (platform::StartupTrace::isEnabled()) {
        QTimer::singleShot(0, [] { platform::StartupTrace::mark("event loop runs"); });
        platform::FirstFrame::perform(&qtApplication,
                                      [] { platform::StartupTrace::mark("first frame drawn"); });
    }

    // Watched from the start: a signal during the launch is acted on once the loop runs. It ends
    // the loop without asking the windows: one that stays open because its text could be kept
    // nowhere must not hold back a logout. Every open document is kept first, while the windows
    // can still say what could not be kept; one that says so is given a while to be read (a
    // second signal ends the program at once).
    platform::TerminationSignals terminationSignals;
    QObject::connect(
        &terminationSignals, &platform::TerminationSignals::received, &qtApplication, [] {
            platform::Application *application = platform::Application::shared();
            if (!application || application->keepEverythingAsTheSessionEnds())
                QCoreApplication::exit(0);
            else
                QTimer::singleShot(SessionEndNoticeMs, [] { QCoreApplication::exit(0); });
        });

    // One Kelvora per user: a later launch hands its URLs, files and activities to the one
    // running and ends.
    const platform::LaunchMessage launch{QDir::currentPath(), QApplication::arguments().mid(1)};
    platform::InstanceServer instanceServer;
    const platform::SingleInstance::Election election = platform::SingleInstance::elect(
        platform::SingleInstance::defaultServerName(), instanceServer, launch);
    platform::StartupTrace::mark("instance elected");
    if (election.role == platform::SingleInstance::Role::Secondary) {
        report(election.reply.errors);
        return election.reply.handled ? 0 : 1;
    }
    if (election.role == platform::SingleInstance::Role::Failed)
        report({election.error.description()});

    KelvoraApplication kelvora;
    platform::StartupTrace::mark("application made");
    kelvora.launch();
    platform::StartupTrace::mark("launched");
    instanceServer.setHandler([&kelvora](const platform::LaunchMessage &message) {
        return kelvora.dispatchLaterLaunch(message);
    });
    report(kelvora.dispatch(launch).errors);
    platform::StartupTrace::mark("own launch request dispatched");

    const int result = QApplication::exec();
    kelvora.terminate();
    return result;
}

} // namespace KelvoraProcess
