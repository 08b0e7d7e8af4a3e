#include "folders/TextFieldViewController.h"

#include "components/snippets/TextFieldExpansionController.h"
#include "folders/FolderServices.h"
#include "shell/ApplicationViewController.h"
#include "shell/LiveSettings.h"
#include "shell/ShellKeys.h"

#include <QLineEdit>

TextFieldViewController::TextFieldViewController(QObject *parent)
    : shell::ViewController(parent) {}

TextFieldViewController::~TextFieldViewController() {
    detachTextExpander();
}

QLineEdit *TextFieldViewController::textField() {
    return qobject_cast<QLineEdit *>(view());
}

void TextFieldViewController::loadView() {
    textExpanderEnabledChanged();
    shell::LiveSettings::onChange(this, {shell::TextExpanderEnabledDefaultsKey},
                                  [this] { textExpanderEnabledChanged(); });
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
