// The word tools and the extended keyboard row of the editing text view.

#include "editor/FileView.h"
#include "editor/FileViewDelegate.h"
#include "editor/keyboard/KeyboardAccessoryView.h"
#include "editor/wordtools/ApiStringDetection.h"
#include "folders/FolderServices.h"
#include "platform/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Window.h"
#include "platform/ui/accessory/InputAccessoryDock.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"
#include "shell/WindowHost.h"

namespace editor {

namespace {

// The longest selection looked up: anything longer is no single word.
constexpr qsizetype MaximumLookupLength = 100;

// Over what the view's own window shows topmost, else over its root controller.
platform::ViewController *alertPresenter(const QWidget *view) {
    if (shell::WindowHost *host = shell::WindowHost::of(view)) {
        if (platform::ViewController *top = host->topmostViewController())
            return top;
    }
    return FolderServices::rootController(view);
}

} // namespace

void FileView::replaceWord() {
    startWordLookup(SynonymWordsKind, WordHTTPRequest::Relation::Synonyms);
}

void FileView::replaceAntWord() {
    startWordLookup(AntonymWordsKind, WordHTTPRequest::Relation::Antonyms);
}

void FileView::replaceRhyWord() {
    startWordLookup(RhymeWordsKind, WordHTTPRequest::Relation::Rhymes);
}

void FileView::startWordLookup(const QString &kind, WordHTTPRequest::Relation relation) {
    const platform::TextRange selection = selectedRange();
    if (selection.isEmpty() || selection.length > MaximumLookupLength)
        return;
    ApiStringDetection = kind;
    const QString word = text().mid(selection.location, selection.length).toLower();
    // An earlier lookup still under way keeps going and is answered as well; each one goes
    // away once answered, unless it is the latest.
    const QPointer<WordHTTPRequest> previous = m_httpRequest;
    auto *request = new WordHTTPRequest(this);
    m_httpRequest = request;
    if (previous && previous->isFinished())
        previous->deleteLater();
    request->setDelegate(this);
    connect(request, &WordHTTPRequest::finished, this, [this, request] {
        if (request != m_httpRequest)
            request->deleteLater();
    });
    switch (relation) {
    case WordHTTPRequest::Relation::Synonyms:
        request->completeURLString(word);
        break;
    case WordHTTPRequest::Relation::Antonyms:
        request->completeURLAntString(word);
        break;
    case WordHTTPRequest::Relation::Rhymes:
        request->completeURLRhyString(word);
        break;
    }
}

void FileView::updateArrayOfWords(const QStringList &words) {
    m_apiWordArray = words;
    if (m_fileDelegate)
        m_fileDelegate->showSynonyms(nullptr);
}

void FileView::bringUIAlertController(const QString &message) {
    platform::ViewController *presenter = alertPresenter(this);
    if (!presenter)
        return;
    auto *alert = new platform::Alert(QStringLiteral("Error"), message);
    alert->addAction(QStringLiteral("OK"));
    presenter->presentViewController(alert, true);
}

// ---- Extended keyboard row ----

void FileView::setupExtendedKeyboard() {
    if (!m_accessoryDock)
        m_accessoryDock = new platform::InputAccessoryDock(this);
    if (!platform::UserDefaults::standard().boolForKey(shell::ExtendedKeyboardDefaultsKey)) {
        m_accessoryDock->setAccessoryView(nullptr);
        return;
    }
    auto *row = new KeyboardAccessoryView;
    row->setTarget(this);
    m_accessoryDock->setAccessoryView(row);
}

KeyboardAccessoryView *FileView::inputAccessoryView() const {
    return m_accessoryDock ? qobject_cast<KeyboardAccessoryView *>(m_accessoryDock->accessoryView())
                           : nullptr;
}

} // namespace editor
