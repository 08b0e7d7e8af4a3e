#pragma once

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace platform {
class ViewController;
}

namespace shell {

class DocumentBrowserScreen;
class ItemViewController;
class PasscodeScreen;
class PathServices;
class SearchFieldController;
class TitleFieldController;

// The screens and services of other parts of the program that the shell makes or asks, filled in
// once by the application's wiring (tests fill in doubles). An empty entry means the part is not
// part of this build: the shell then does without it (documented at each use).
struct ShellServices {
    static ShellServices &shared();
    // Empties every entry.
    void clear();

    // The application-wide path controller (made once, by the application delegate).
    std::function<std::unique_ptr<PathServices>()> makePathController;

    // The folder list and the editing screen for a path.
    std::function<ItemViewController *(const QString &path)> makeFolderViewController;
    std::function<ItemViewController *(const QString &path)> makeFileViewController;
    // The title-field controller of a new item.
    std::function<TitleFieldController *()> makePathViewController;

    // The document browser screen (the same screen whether asked for at launch or by a pane).
    std::function<DocumentBrowserScreen *()> makeDocumentBrowserViewController;

    // Settings: the three screens ready to present, and whether settings are showing.
    std::function<platform::ViewController *()> viewControllerForDisplayingSettings;
    std::function<platform::ViewController *()> viewControllerForDisplayingFCSettings;
    std::function<platform::ViewController *()> viewControllerForDisplayingADSettings;
    std::function<bool()> settingsShowing;

    // The application's own passcode: whether one is stored, and its screen.
    std::function<bool()> hasPasscode;
    std::function<PasscodeScreen *()> makePasscodeViewController;

    // The lock component: whether it holds a passcode, and a new splash screen that asks for it.
    std::function<bool()> lockComponentHasPasscode;
    std::function<platform::ViewController *()> makeLockSplashViewController;

    // A callback URL of the snippet companion: a fresh snippet client for the URL (client name
    // "Kelvora", callback scheme "kelvora-get-snippets-xc") handles it; true when it took it.
    std::function<bool(const QUrl &url)> handleSnippetCallbackURL;
    // The Dropbox client's redirect handling: false when url is not the redirect of a waiting
    // link; otherwise true, and completion runs later, on the main thread, with whether the
    // account is now linked.
    std::function<bool(const QUrl &url, std::function<void(bool linked)> completion)>
        handleDropboxRedirectURL;

    // The lock component's set-up (where biometrics can be used) and the rating prompt's start.
    std::function<void()> configureLockComponent;
    std::function<void()> startRatingPrompt;
};

} // namespace shell
