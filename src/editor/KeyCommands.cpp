#include "editor/KeyCommands.h"

#include "editor/EditorSettings.h"
#include "editor/FileView.h"
#include "editor/FileViewDelegate.h"
#include "folders/FolderServices.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Window.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/BrowserViewController.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/BrowserView.h"
#include "shell/views/Button.h"
#include "shell/views/Titlebar.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QTextEdit>

namespace editor {

namespace {

constexpr double FontSizeStep = 1;
constexpr double FontSizeMaximum = 40;
constexpr double FontSizeMinimum = 8;
constexpr double LineHeightStep = 1;
constexpr double LineHeightMaximum = 50;
constexpr double LineHeightMinimum = 1.3;
constexpr double SpaceMarginStep = 2;
constexpr double SpaceMarginMaximum = 199;
constexpr double SpaceMarginMinimum = 5;

QString title(const char *text) {
    return QCoreApplication::translate("KeyCommands", text);
}

} // namespace

QList<KeyCommand> KeyCommands::allKeyCommands() {
    const auto keys = [](QKeyCombination combination) { return QKeySequence(combination); };
    return {
        {title("Print"), keys(Qt::CTRL | Qt::Key_P), "print"},
        {title("Email"), keys(Qt::CTRL | Qt::ALT | Qt::Key_3), "emailD"},
        {title("Open In..."), keys(Qt::CTRL | Qt::ALT | Qt::Key_4), "openIn"},
        {title("Statistics"), keys(Qt::CTRL | Qt::ALT | Qt::Key_5), "showWordCount"},
        {title("Export"), keys(Qt::CTRL | Qt::ALT | Qt::Key_6), "export"},
        {title("Begin Search"), keys(Qt::CTRL | Qt::Key_F), "keyCommandBeginSearch"},
        {title("Previous Search"), keys(Qt::CTRL | Qt::SHIFT | Qt::Key_G), "searchPreviousMatch"},
        {title("Next Search"), keys(Qt::CTRL | Qt::Key_G), "searchNextMatch"},
        {title("Exit Search"), keys(Qt::CTRL | Qt::META | Qt::Key_F), "exitSearch"},
        {title("Rename"), keys(Qt::CTRL | Qt::ALT | Qt::Key_2), "rename"},
        {title("Settings"), keys(Qt::META | Qt::Key_S), "showSettings",
         keys(Qt::CTRL | Qt::Key_Comma)},
        {title("Toggle Typewriter"), keys(Qt::CTRL | Qt::ALT | Qt::Key_T), "toggleTypewriter"},
        {title("Toggle Word Count"), keys(Qt::CTRL | Qt::ALT | Qt::Key_L), "toggleLiveWordCount"},
        {title("Increase Font"), keys(Qt::CTRL | Qt::Key_1), "increaseFontSize"},
        {title("Decrease Font"), keys(Qt::CTRL | Qt::Key_2), "decreaseFontSize"},
        {title("Increase Line Height"), keys(Qt::CTRL | Qt::Key_3), "increaseLineHeight"},
        {title("Decrease Line Height"), keys(Qt::CTRL | Qt::Key_4), "decreaseLineHeight"},
        {title("Increase Margin"), keys(Qt::CTRL | Qt::Key_5), "increaseSpaceMargin"},
        {title("Decrease Margin"), keys(Qt::CTRL | Qt::Key_6), "decreaseSpaceMargin"},
        {title("Close & Save"), keys(Qt::CTRL | Qt::Key_S), "goDBVC"},
        {title("Sync This Folder"), keys(Qt::CTRL | Qt::ALT | Qt::Key_1), "syncDirectory"},
    };
}

KeyCommands::KeyCommands(FileView *view)
    : QObject(nullptr)
    , m_view(view) {
    for (const KeyCommand &command : allKeyCommands()) {
        auto *action = new QAction(command.title, view);
        action->setObjectName(QString::fromLatin1(command.action));
        if (command.desktopKeys.isEmpty())
            action->setShortcut(command.keys);
        else
            action->setShortcuts({command.keys, command.desktopKeys});
        // Only while the keyboard focus is in the text view (or its bars).
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        connect(action, &QAction::triggered, this,
                [this, name = command.action, action] { perform(name, action); });
        view->addAction(action);
        m_actions.append(action);
    }
    view->textEdit()->installEventFilter(this);
    updateOfferedCommands();
}

KeyCommands::~KeyCommands() {
    if (m_view) {
        m_view->textEdit()->removeEventFilter(this);
        for (QAction *action : std::as_const(m_actions)) {
            m_view->removeAction(action);
            delete action;
        }
    }
}

bool KeyCommands::isOffered(const QByteArray &action) const {
    if (action == "rename" || action == "syncDirectory")
        return shell::WindowHost::documentKindSeenFrom(m_view) ==
               shell::WindowHost::DocumentKind::Local;
    if (action == "goDBVC")
        return shell::WindowHost::documentKindSeenFrom(m_view) ==
               shell::WindowHost::DocumentKind::Outside;
    return true;
}

QList<KeyCommand> KeyCommands::keyCommands() const {
    QList<KeyCommand> offered;
    for (const KeyCommand &command : allKeyCommands()) {
        if (isOffered(command.action))
            offered.append(command);
    }
    return offered;
}

QAction *KeyCommands::action(const QByteArray &name) const {
    for (QAction *action : m_actions) {
        if (action->objectName() == QLatin1String(name))
            return action;
    }
    return nullptr;
}

void KeyCommands::updateOfferedCommands() {
    if (!m_view)
        return;
    for (QAction *action : std::as_const(m_actions))
        action->setEnabled(isOffered(action->objectName().toLatin1()));
}

bool KeyCommands::eventFilter(QObject *watched, QEvent *event) {
    // The document kind can change while the view is away; it is read as the keyboard comes.
    if (event->type() == QEvent::FocusIn)
        updateOfferedCommands();
    // Tab writes a tab in the text; Ctrl+Tab (Ctrl+Shift+Tab) goes on to the next (previous)
    // control, as it leaves a text area on the desktop.
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        shell::ApplicationView *root =
            m_view ? shell::ApplicationView::rootViewOf(m_view) : nullptr;
        if (tab && (key->modifiers() & Qt::ControlModifier) && root) {
            const bool back =
                key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            root->moveFocus(!back);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

bool KeyCommands::stepStoredSetting(const QString &key, double step, double bound, bool increase) {
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    const float value = float(defaults.doubleForKey(key));
    if (increase ? double(value) < bound : double(value) > bound) {
        defaults.setDouble(key, double(increase ? value + float(step) : value - float(step)));
        return true;
    }
    return false;
}

void KeyCommands::perform(const QByteArray &action, QObject *sender) {
    if (!m_view || !isOffered(action))
        return;
    FileViewDelegate *delegate = m_view->fileDelegate();
    platform::UserDefaults &defaults = platform::UserDefaults::standard();
    if (action == "showWordCount") {
        m_view->showWordCount(m_view);
    } else if (action == "showSettings") {
        showSettings(sender);
    } else if (action == "toggleTypewriter") {
        defaults.setBool(shell::EnableTypewriterMode,
                         !defaults.boolForKey(shell::EnableTypewriterMode));
    } else if (action == "toggleLiveWordCount") {
        defaults.setBool(shell::EnableLiveWordCountMode,
                         !defaults.boolForKey(shell::EnableLiveWordCountMode));
        cycleFirstResponder();
    } else if (action == "increaseLineHeight" || action == "decreaseLineHeight") {
        const bool increase = action.startsWith("increase");
        stepStoredSetting(shell::LineHeightMultipleDefaultsKey, LineHeightStep,
                          increase ? LineHeightMaximum : LineHeightMinimum, increase);
        cycleFirstResponder();
    } else if (action == "increaseSpaceMargin" || action == "decreaseSpaceMargin") {
        const bool increase = action.startsWith("increase");
        stepStoredSetting(shell::SpaceMarginMultipleDefaultsKey, SpaceMarginStep,
                          increase ? SpaceMarginMaximum : SpaceMarginMinimum, increase);
        cycleFirstResponder();
    } else if (action == "increaseFontSize" || action == "decreaseFontSize") {
        changeFontSize(action.startsWith("increase"));
    } else if (!delegate) {
        return;
    } else if (action == "print") {
        delegate->print(sender);
    } else if (action == "emailD") {
        delegate->emailD(sender);
    } else if (action == "openIn") {
        delegate->openIn(sender);
    } else if (action == "export") {
        delegate->exportDocument(sender);
    } else if (action == "keyCommandBeginSearch") {
        delegate->keyCommandBeginSearch(sender);
    } else if (action == "searchPreviousMatch") {
        delegate->searchPreviousMatch();
    } else if (action == "searchNextMatch") {
        delegate->searchNextMatch();
    } else if (action == "exitSearch") {
        delegate->exitSearch(sender);
        m_view->becomeFirstResponder();
    } else if (action == "rename") {
        delegate->rename(sender);
    } else if (action == "goDBVC") {
        delegate->goDBVC(sender);
    } else if (action == "syncDirectory") {
        delegate->syncDirectory(sender);
    }
}

void KeyCommands::cycleFirstResponder() {
    // Editing ends (a local document saves) and begins anew with the new setting.
    m_view->resignFirstResponder();
    m_view->becomeFirstResponder();
}

void KeyCommands::changeFontSize(bool increase) {
    stepStoredSetting(shell::FontSizeDefaultsKey, FontSizeStep,
                      increase ? FontSizeMaximum : FontSizeMinimum, increase);
    // Every window follows the stored size; this editor and its pane's button take it at once.
    const QFont font = rootSettings().font();
    m_view->setFont(font);
    FileViewDelegate *delegate = m_view->fileDelegate();
    shell::BrowserViewController *pane = delegate ? delegate->browserViewController() : nullptr;
    if (pane) {
        if (shell::Button *left = pane->browserView()->titlebar()->leftButton())
            left->setFont(font);
    }
}

void KeyCommands::showSettings(QObject *sender) {
    // The settings open in the editor's own window, also over an outside document.
    if (shell::ApplicationViewController *root = FolderServices::rootController(m_view))
        root->showSettings(sender);
}

} // namespace editor
