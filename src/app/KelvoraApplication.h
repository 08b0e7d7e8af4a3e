#pragma once

#include "platform/instance/InstanceMessage.h"

#include <QObject>

#include <memory>

namespace platform {
class Application;
}
namespace shell {
class ApplicationController;
}

// The program as main starts it: its name, the wiring of the parts this build has, the application
// object on the window-scene road with the application delegate, the return from the Dropbox
// authorisation page, and the launch requests (its own command line and those handed over by
// later launches). Tests of the running application build this same object, so that they launch
// exactly what users launch.
class KelvoraApplication : public QObject {
    Q_OBJECT

public:
    explicit KelvoraApplication(QObject *parent = nullptr);
    ~KelvoraApplication() override;

    // Runs the delegate's launch and connects the first window scene. False when the launch
    // failed.
    bool launch();
    // Carries out the program's own launch request (URLs, files, activities).
    platform::LaunchReply dispatch(const platform::LaunchMessage &message);
    // A later launch's request: carried out, then the key window comes to the front.
    platform::LaunchReply dispatchLaterLaunch(const platform::LaunchMessage &message);
    // Every scene disconnects and the delegate's termination runs, once.
    void terminate();

    platform::Application &application() const { return *m_application; }
    shell::ApplicationController &delegate() const { return *m_delegate; }

private:
    void bringKeyWindowToFront();

    std::unique_ptr<platform::Application> m_application;
    std::unique_ptr<shell::ApplicationController> m_delegate;
};
