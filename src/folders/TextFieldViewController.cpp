#include "folders/TextFieldViewController.h"

#include "components/snippets/TextFieldExpansionController.h"
#include "folders/FolderServices.h"
#include "platform/NotificationCenter.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"

#include <QLineEdit>

TextFieldViewController::TextFieldViewController(QObject *parent)
    : shell::ViewController(parent) {}

TextFieldViewController::~TextFieldViewController() {
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    detachTextExpander();
}

QLineEdit *TextFieldViewController::textField() {
    return qobject_cast<QLineEdit *>(view());
}

void TextFieldViewController::loadView() {
    textExpanderEnabledChanged();
    platform::NotificationCenter::defaultCenter().addObserver(
        this, shell::TextExpanderEnabledChangedNotification,
        [this](const platform::Notification &) { textExpanderEnabledChanged(); });
}

void TextFieldViewController::textExpanderEnabledChanged() {
    detachTextExpander();
    // The setting is the application's, read from the application delegate's root controller.
    const shell::ApplicationViewController *settings = FolderServices::rootController(nullptr);
    QLineEdit *field = isViewLoaded() ? textField() : nullptr;
    if (!field || !settings || !settings->textExpanderEnabled())
        return;
    m_textExpander = std::make_unique<snippets::TextFieldExpansionController>(field);
    m_textExpander->observeWillEnterForeground();
}

void TextFieldViewController::detachTextExpander() {
    if (!m_textExpander)
        return;
    m_textExpander->stopObservingWillEnterForeground();
    m_textExpander.reset();
}
