#pragma once

#include "RunningKelvora.h"

#include "app/KelvoraApplication.h"
#include "app/StorePathServices.h"
#include "editor/FileViewController.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowScene.h"
#include "settings/kit/SettingsEnvironment.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/SceneController.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"
#include "store/PathController.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <memory>

// Kelvora as main launches it (RunningKelvora), in a private sandbox, with its first window showing
// the folder lists at a desktop size and the controllers behind that window at hand. The window
// is a scene's on the window-scene road, the application delegate's below system version 13.
class RunningApplication {
public:
    // False when the application could not start or has no document store.
    bool launch() {
        // The run before goes first: each sandbox puts back the home it found, so the one made
        // last must go first, or the new run is left with no home of its own.
        m_running.reset();
        m_running = std::make_unique<RunningKelvora>();
        m_launched = m_running->launch();
        if (!m_launched || !store() || !window() || !root())
            return false;
        // From the document browser to the folder lists, as the user goes: the browser marks the
        // window as showing the documents of Documents when it hands it to the folder lists.
        if (shell::SceneController *shown = scene())
            shown->setDocumentKind(shell::WindowHost::DocumentKind::Local);
        if (window()->rootViewController() != root())
            window()->setRootViewController(root());
        window()->resize(1024, 700);
        return showWindow();
    }

    // The application ends as quitting ends it; the sandbox stays for the test to look at.
    void quit() {
        m_launched = false;
        if (m_running)
            m_running->terminate();
    }

    void terminate() {
        quit();
        m_running.reset();
    }

    RunningKelvora &running() const { return *m_running; }
    TestSandbox &sandbox() const { return m_running->sandbox(); }
    shell::SceneController *scene() const {
        platform::WindowScene *scene =
            m_launched ? m_running->kelvora().application().connectedScenes().value(0) : nullptr;
        return scene ? dynamic_cast<shell::SceneController *>(scene->delegate()) : nullptr;
    }
    platform::Window *window() const {
        if (!m_launched)
            return nullptr;
        return scene() ? scene()->window() : m_running->kelvora().delegate().window();
    }
    shell::ApplicationViewController *root() const {
        if (!m_launched)
            return nullptr;
        return scene() ? scene()->applicationViewController()
                       : m_running->kelvora().delegate().applicationViewController();
    }
    PathController *store() const {
        auto *services = m_launched ? dynamic_cast<StorePathServices *>(
                                          m_running->kelvora().delegate().pathController())
                                    : nullptr;
        return services ? services->pathController() : nullptr;
    }

    // Shows the window and gives it the keyboard, as when the user brings it to the front.
    bool showWindow() const {
        window()->show();
        window()->activateWindow();
        return QTest::qWaitForWindowActive(window());
    }

    // The editor shown in one of the window's panes, and that pane.
    editor::FileViewController *
    shownEditor(shell::BrowserViewController **shownIn = nullptr) const {
        for (shell::BrowserViewController *pane :
             {root()->secondaryBrowser(), root()->primaryBrowser()}) {
            if (auto *item = qobject_cast<editor::FileViewController *>(
                    pane ? pane->currentItemViewController() : nullptr)) {
                if (shownIn)
                    *shownIn = pane;
                return item;
            }
        }
        return nullptr;
    }

    // Keys typed into the focus window, and a click at a point of a widget, as the user makes them.
    void type(const QString &text) const { m_running->type(text); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) const {
        m_running->press(key, modifiers);
    }
    void clickAt(QWidget *widget, const QPoint &point) const {
        m_running->clickAt(widget->window(), widget->mapTo(widget->window(), point));
    }

    // The "Detect Links" switch of the settings, as its row sets it.
    static void switchLinkDetection(bool on) {
        platform::UserDefaults::standard().setBool(shell::DetectLinksDefaultsKey, on);
    }

    static QByteArray readBytes(const QString &path) {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // Writes a whole file, its folders made as needed.
    static bool writeBytes(const QString &path, const QByteArray &bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
               file.write(bytes) == bytes.size();
    }

private:
    std::unique_ptr<RunningKelvora> m_running;
    bool m_launched = false;
};
