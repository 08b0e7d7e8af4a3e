// The editor's title menu, its document commands (carried out by DocumentExporter), the word
// count and the word tools' results menu.

#include "editor/DocumentExporter.h"
#include "editor/FileView.h"
#include "editor/FileViewController.h"
#include "editor/export/EditorTitleMenu.h"
#include "editor/export/WordCountMessage.h"
#include "editor/wordtools/ApiStringDetection.h"
#include "editor/wordtools/WordToolsMenu.h"
#include "folders/FolderServices.h"
#include "shell/ApplicationViewController.h"
#include "shell/WindowHost.h"
#include "shell/views/ApplicationView.h"
#include "shell/views/MenuView.h"

namespace editor {

// ---- Title menu ----

void FileViewController::pathViewPopupMenuView(shell::TitleFieldController *controller) {
    Q_UNUSED(controller);
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    const bool local = shell::WindowHost::documentKindSeenFrom(isViewLoaded() ? view() : nullptr) ==
                       shell::WindowHost::DocumentKind::Local;
    menu->setItems(EditorTitleMenu::items(local, true));
    menu->setTarget(this);
    menu->setAction([this](shell::MenuView *chosen) {
        const QList<shell::MenuViewItem> &selected = chosen->selectedItems();
        const QString tag = selected.isEmpty() ? QString() : selected.last().userData.toString();
        chosen->close();
        pathViewPopupMenuViewChoice(tag);
    });
}

void FileViewController::pathViewPopupMenuViewChoice(const QString &tag) {
    if (tag == EditorTitleMenu::PrintTag)
        print(nullptr);
    else if (tag == EditorTitleMenu::EmailTag)
        emailD(nullptr);
    else if (tag == EditorTitleMenu::RenameTag)
        rename(nullptr);
    else if (tag == EditorTitleMenu::WordCountTag)
        showWordCount(isViewLoaded() ? fileView() : nullptr);
    else if (tag == EditorTitleMenu::ExportTag)
        exportDocument(nullptr);
    else if (tag == EditorTitleMenu::ExportAsPdfTag)
        m_exporter->exportAsPDF();
    else if (tag == EditorTitleMenu::OpenInTag)
        openIn(nullptr);
    else if (tag == EditorTitleMenu::SyncTag)
        sync(nullptr);
}

// ---- Document commands ----

void FileViewController::print(QObject *sender) {
    Q_UNUSED(sender);
    m_exporter->print();
}

void FileViewController::emailD(QObject *sender) {
    Q_UNUSED(sender);
    m_exporter->emailD();
}

void FileViewController::exportDocument(QObject *sender) {
    Q_UNUSED(sender);
    m_exporter->exportDocument();
}

void FileViewController::openIn(QObject *sender) {
    Q_UNUSED(sender);
    m_exporter->openIn();
}

// ---- Word count ----

void FileViewController::showWordCount(QObject *sender) {
    auto *textView = qobject_cast<platform::TextView *>(sender);
    if (!textView && isViewLoaded())
        textView = fileView();
    if (!textView)
        return;
    const platform::TextRange selection = textView->selectedRange();
    const QString text = selection.isEmpty()
                             ? textView->text()
                             : textView->text().mid(selection.location, selection.length);
    DocumentExporter::presentAlert(isViewLoaded() ? view() : nullptr, QString(),
                                   WordCountMessage::forText(text, !selection.isEmpty()));
}

// ---- Word tools ----

void FileViewController::showSynonyms(QObject *sender) {
    Q_UNUSED(sender);
    shell::MenuView *menu = buildSynonymsMenuView();
    shell::ApplicationViewController *root =
        FolderServices::rootController(isViewLoaded() ? view() : nullptr);
    if (menu && root && root->isViewLoaded())
        menu->show(root->applicationView());
}

shell::MenuView *FileViewController::buildSynonymsMenuView() {
    if (!isViewLoaded())
        return nullptr;
    shell::MenuView *menu = shell::MenuView::sharedInstance();
    const QList<shell::MenuViewItem> rows =
        WordToolsMenu::items(ApiStringDetection, fileView()->apiWordArray());
    menu->setItems(rows);
    menu->setTarget(this);
    menu->setAction([this](shell::MenuView *chosen) { replaceWordBySynonym(chosen); });
    menu->setAnchorView(nullptr);
    menu->setOffsetPosition(QPointF());
    menu->setAnchorRelativePosition(WordToolsMenu::anchorRelativePosition(rows.size()));
    return menu;
}

void FileViewController::replaceWordBySynonym(shell::MenuView *menu) {
    const QList<shell::MenuViewItem> selected = menu->selectedItems();
    menu->close();
    if (selected.isEmpty() || !selected.last().enabled || !isViewLoaded())
        return;
    const QString word = selected.last().text;
    FileView *textView = fileView();
    const platform::TextRange selection = textView->selectedRange();
    // As typing: the editor hears of the change, marks the document changed and saves later.
    textView->replaceRange(selection, word);
    textView->setSelectedRange({selection.location, word.size()});
    textView->scrollRangeToVisible({selection.location, word.size()});
}

} // namespace editor
