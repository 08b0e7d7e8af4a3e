#pragma once

#include "editor/wordtools/WordHTTPRequest.h"
#include "platform/ui/text/TextView.h"
#include "shell/views/PaneItem.h"
#include "shell/views/ViewAdditions.h"

#include <QList>
#include <QPointer>
#include <QSizeF>

#include <memory>

namespace platform {
class InputAccessoryDock;
}

namespace editor {

class FileViewDelegate;
class FileViewSearch;
class KeyboardAccessoryView;
class KeyCommands;
class WritingAids;
class ParagraphNumberLayoutManager;
class ParagraphWordCount;

// The text view in which a document is edited. It themes itself from the live settings (paper,
// ink, cursor tint, font, alignment, line spacing after every line), draws lined paper and the
// paragraph-number gutter behind the text and shows a block caret when asked to. The writing
// aids, key commands, search highlighting and word tools are further operations of this view
// that come with the editor tools.
class FileView : public platform::TextView,
                 public WordHTTPRequestDelegate,
                 public shell::Refreshable,
                 public shell::ReadingTimeSource,
                 public shell::MarginTapReceiver,
                 public platform::ScrollModelDelegate {
    Q_OBJECT

public:
    explicit FileView(QWidget *parent = nullptr);
    ~FileView() override;

    FileViewDelegate *fileDelegate() const { return m_fileDelegate; }
    void setFileDelegate(FileViewDelegate *delegate) { m_fileDelegate = delegate; }

    ParagraphNumberLayoutManager *lineNumberLayoutManager() const { return m_layoutManager.get(); }
    // The in-text search and its highlights.
    FileViewSearch *search() const { return m_search.get(); }
    // Margin clicks, link mode and the edit menu.
    WritingAids *writingAids() const { return m_writingAids.get(); }
    // The hardware-key commands.
    KeyCommands *keyCommands() const { return m_keyCommands.get(); }

    // shell::MarginTapReceiver: clicks in the pane's side margins move the caret.
    void singleTapInMarginLocation(double y, bool isLeftMargin) override;
    void doubleTapInMarginLocation(double y, bool isLeftMargin) override;
    // Link mode: with detection on, links found in the text can be clicked and a click on
    // plain text begins editing.
    void setDataDetectorTypes(bool detectLinks);
    bool needsDetectLinksHack() const;
    // Whether the edit menu or the key commands can perform an action now.
    bool canPerformAction(const QByteArray &action) const;
    // The edit menu with the word count and the word tools (WritingAids).
    QMenu *createEditMenu(const QPoint &viewportPosition) override;
    // The "Word Count" item and the "Statistics" command: asks the delegate to show the counts.
    Q_INVOKABLE void showWordCount(QObject *sender);
    bool lineCursorEnabled() const { return m_lineCursorEnabled; }

    // The pane tells the view when a drag of its text or of a margin beside it begins or ends:
    // the lined paper and the gutter are drawn anew.
    void scrollViewWillBeginDragging(platform::ScrollModel *model) override;
    void scrollViewDidEndDragging(platform::ScrollModel *model, bool willDecelerate) override;

    // Shell::Refreshable: re-reads font, colours, insets, alignment and spacing.
    void refreshFromDefaults() override;

    // The block caret when BlockCursorEnabled is on, else the system caret.
    QRectF caretRectForPosition(qsizetype position) const override;

    // Points of space after every line, as stored (the key's name says multiple, the value is
    // a distance).
    static double storedLineSpacing();
    // Width and height of the block caret for a font of pointSize.
    static QSizeF blockCaretSize(double pointSize, bool phone);
    // The vertical positions of the lines of lined paper that can be visible at contentOffsetY
    // in a view of height, for lines step apart below a top inset, on a screen of scale.
    static QList<double> linedPaperRows(double contentOffsetY, double height, double step,
                                        double topInset, double lineSpacing, double scale);
    // The height of one line of text in font, without the spacing after it.
    static double lineHeight(const QFont &font);
    // The distance from one line of text lineHeight high to the next, with lineSpacing after
    // each, as the text system lays them out.
    static double linePitch(double lineHeight, double lineSpacing);

    // Reading time (the pane's remaining-time label).
    void setEnableReadingTime(bool enabled) { m_readingTimeEnabled = enabled; }
    int readingTimeWordCount() const override;
    int remainingReadingMinutes() const override;
    // setText(), with the words of a long text counted meanwhile on another thread; the counts
    // reach its paragraphs when the view settles.
    void loadText(const QString &text);
    // The words of the text, and of a range of it; counted a paragraph at a time as it changes.
    quint64 wordCount() const;
    quint64 wordCount(platform::TextRange range) const;

    bool becomeFirstResponderAndRedraw();

    // Word tools: the latest lookup and the words of the last reply.
    WordHTTPRequest *httpRequest() const { return m_httpRequest; }
    QStringList apiWordArray() const { return m_apiWordArray; }
    void updateArrayOfWords(const QStringList &words) override;
    void bringUIAlertController(const QString &message) override;

    // Installs the extended keyboard row as the input accessory view when the setting is on,
    // and removes it otherwise.
    void setupExtendedKeyboard();
    KeyboardAccessoryView *inputAccessoryView() const;

public Q_SLOTS:
    // Look up synonyms, antonyms or rhymes of the selected word (edit-menu items).
    void replaceWord();
    void replaceAntWord();
    void replaceRhyWord();

protected:
    void drawBehindText(QPainter &painter, const QRectF &visibleRect) override;
    void drawInFrontOfText(QPainter &painter, const QRectF &visibleRect) override;
    void textDidChange() override;

private:
    bool isPhone() const;
    bool isDark() const;
    void drawLinedPaper(QPainter &painter, const QRectF &visibleRect) const;
    void handCurrentParagraphToGutter();
    // Re-reads the drawing switches kept below; they change only by their settings.
    void readDrawingSettings();
    void startWordLookup(const QString &kind, WordHTTPRequest::Relation relation);

    FileViewDelegate *m_fileDelegate = nullptr;
    std::unique_ptr<ParagraphNumberLayoutManager> m_layoutManager;
    std::unique_ptr<FileViewSearch> m_search;
    std::unique_ptr<WritingAids> m_writingAids;
    std::unique_ptr<KeyCommands> m_keyCommands;
    std::unique_ptr<ParagraphWordCount> m_paragraphWords;
    bool m_lineCursorEnabled = false;
    bool m_readingTimeEnabled = false;
    bool m_blockCaretEnabled = false;
    bool m_linedPaperEnabled = false;
    bool m_paragraphNumbersEnabled = false;
    mutable QFont m_lineHeightFont;
    mutable double m_fontLineHeight = 0;
    QPointer<WordHTTPRequest> m_httpRequest;
    QStringList m_apiWordArray;
    platform::InputAccessoryDock *m_accessoryDock = nullptr;
};

} // namespace editor
