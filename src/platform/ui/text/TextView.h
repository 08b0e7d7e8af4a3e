#pragma once

#include "platform/ui/scroll/ScrollView.h"
#include "platform/ui/text/TextRange.h"

#include <QColor>
#include <QFont>
#include <QList>
#include <QMarginsF>
#include <QTextCursor>
#include <QTimer>

#include <functional>
#include <limits>
#include <memory>
#include <vector>

class QMenu;

class QKeyEvent;
class QMimeData;
class QPainter;
class QTextDocument;
class QTextBlockFormat;
class QTextEdit;

namespace platform {

class TextDocumentMapping;
class TextEditSurface;
class TextHistory;
class TextView;

// What a text view tells its delegate. Only edits made by the user (typing, pasting, dropping,
// undo, replaceRange()) count as changes; text set by code with setText() does not.
class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual void textViewDidBeginEditing(TextView *) {}
    virtual void textViewDidChange(TextView *) {}
    virtual void textViewDidChangeSelection(TextView *) {}
    virtual void textViewDidEndEditing(TextView *) {}
    // Drops: whether the data can be taken, and taking it. Without a delegate that accepts,
    // nothing can be dropped.
    virtual bool textViewCanHandleDrop(TextView *, const QMimeData *) { return false; }
    virtual void textViewPerformDrop(TextView *, const QMimeData *) {}
};

// One change of a text: the text that takes the place of a range.
struct TextReplacement {
    TextRange range;
    QString text;
};

// An editable plain-text view that scrolls by pixels through its ScrollModel.
//
// It gives back exactly the text it was given (line breaks of every kind, U+2028, U+00A0),
// counts ranges and offsets in UTF-16 units of that text, leaves space after every line, keeps
// its text inside a container inset and lets subclasses draw behind and in front of the text
// and shape the caret. Content coordinates have their origin at the top left of the text
// container's outer edge (the inset lies inside).
class TextView : public ScrollView {
    Q_OBJECT

public:
    // A text this long (in UTF-16 units) set with setText() shows before the undo history's copy
    // of it is made, which waits for its first change (settle()).
    static constexpr qsizetype LongText = 256 * 1024;

    explicit TextView(QWidget *parent = nullptr);
    ~TextView() override;

    TextViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(TextViewDelegate *delegate) { m_delegate = delegate; }

    // ---- Text ----
    QString text() const;
    // Replaces the text as code: no change is reported, the undo history is cleared and the
    // caret goes to the start.
    void setText(const QString &text);
    qsizetype textLength() const;
    // Hands text() to take in pieces of whole lines, each at least minimumLength units long but
    // the last, without a copy of the whole text.
    void readTextInPieces(qsizetype minimumLength,
                          const std::function<void(const QString &piece)> &take) const;
    // The same as text() == other, compared a paragraph at a time rather than through a copy of
    // the whole text.
    bool textEquals(const QString &other) const;
    // Replaces a range as if the user had typed the text: reported as a change, undoable.
    // Ignored while editing is locked.
    void replaceRange(TextRange range, const QString &text);
    // Makes replacements (ranges of the current text, ascending, not overlapping) that came from
    // elsewhere (a merge, another window): no change is reported and undo never takes them
    // away; the user's own steps are carried across them. New line breaks take the text's most
    // common kind.
    void applyReplacements(const QList<TextReplacement> &replacements);
    // Changes the text to result, a change from elsewhere as above: by the replacements, or,
    // where they cannot give result (line breaks of a kind the text does not commonly use), by
    // putting result in place of the whole text.
    void changeText(const QList<TextReplacement> &replacements, const QString &result);

    // Work owed on the text as it was given (a check of it, counts kept with its paragraphs),
    // which its first sight need not wait for: done on the turn of the loop after the next paint,
    // and at the latest before the text next changes, whoever changes it (typing, pasting,
    // dropping, undo, the edit menu, code), so that it always meets the text as it was given.
    // Owed work is done once, in the order it was given. The undo history's copy of a long text
    // set anew waits for its first change alone.
    void settleLater(std::function<void()> work);
    // Does the owed work now, and makes the undo history's copy of the text.
    void settle();
    bool isSettling() const;
    // For tests: while held, owed work waits for the text to change or for settle(), not for a
    // paint, so that a test acts while it is owed.
    static void holdSettlingAfterPaint(bool hold);

    // The user's undo history: the user's own edits alone (TextHistory).
    bool canUndo() const;
    bool canRedo() const;
    // Ignored while editing is locked.
    void undo();
    void redo();

    TextRange selectedRange() const;
    // Clamped to the text; a range that would split a CR LF is widened over it.
    void setSelectedRange(TextRange range);

    // ---- Appearance ----
    QFont font() const { return m_font; }
    void setFont(const QFont &font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    // Caret and selection colour.
    QColor tintColor() const { return m_tintColor; }
    void setTintColor(const QColor &color);
    Qt::Alignment textAlignment() const { return m_alignment; }
    void setTextAlignment(Qt::Alignment alignment);
    // Points of space after every line, wrapped lines included.
    double lineSpacing() const { return m_lineSpacing; }
    void setLineSpacing(double points);
    QMarginsF textContainerInset() const { return m_inset; }
    void setTextContainerInset(const QMarginsF &inset);

    bool isEditable() const;
    // While editing is locked the view stays read-only whatever is asked here; it takes the
    // asked state up again once unlocked.
    void setEditable(bool editable);
    // Locks out every edit (typing, pasting, dropping, undo, replaceRange()), whoever asks for
    // editing meanwhile: for a document that is shown but must not change.
    void setEditingLocked(bool locked);
    bool isEditingLocked() const { return m_editingLocked; }

    // ---- Scrolling ----
    bool isScrollEnabled() const { return m_scrollEnabled; }
    // While off, the view does not scroll (programmatic requests are ignored and the caret may
    // leave the visible area).
    void setScrollEnabled(bool enabled);
    QPointF contentOffset() const;
    virtual void setContentOffset(const QPointF &offset, bool animated = false);
    virtual void scrollRangeToVisible(TextRange range);
    // Height of the laid-out text including the insets.
    double contentHeight() const;
    // The tallest text the layout can measure: it counts in 64ths of a pixel in an int, and the
    // positions of a text taller than this wrap round, below zero.
    static constexpr double TallestMeasurableText = std::numeric_limits<int>::max() / 64;

    // ---- Geometry ----
    // The caret at a text offset, in content coordinates. Subclasses may reshape it; the view
    // draws what this returns.
    virtual QRectF caretRectForPosition(qsizetype position) const;
    // The rectangle the text system itself gives the caret: two points wide, one line high.
    QRectF systemCaretRectForPosition(qsizetype position) const;
    // The text offset nearest to a point in the view's own coordinates.
    qsizetype positionForPoint(const QPointF &point) const;
    // The visible part of the content, in content coordinates.
    QRectF visibleContentRect() const;

    // ---- Responder ----
    bool isFirstResponder() const;
    bool becomeFirstResponder();
    bool resignFirstResponder();

    // Offsets between the text and the document laid out for it.
    int documentPosition(qsizetype textOffset) const;
    qsizetype textOffset(int documentPosition) const;
    QTextDocument *document() const;
    // The editing widget, for input tests and for the platform's edit actions.
    QTextEdit *textEdit() const;
    // The text edit's standard menu for a point of its viewport, its Undo and Redo stepping the
    // view's history as the keys do (the document's own steps the appearance kept there too).
    QMenu *createStandardEditMenu(const QPoint &viewportPosition);
    // The edit menu, whatever opens it (a right click, the Menu key, Shift+F10): the standard
    // menu here; subclasses add their own items.
    virtual QMenu *createEditMenu(const QPoint &viewportPosition);

    // Marks the view for redrawing.
    void setNeedsDisplay();

Q_SIGNALS:
    // Editing ended: the view lost the keyboard (after the delegate heard of it).
    void editingEnded();
    // The layout, laying the text out from the top, found it taller than it can measure (a
    // long text, a narrow view, a large font); it says so again only after it fitted.
    void tooTallToMeasure();

protected:
    // Called around the text system's drawing with the painter in content coordinates;
    // visibleRect is the part being drawn.
    virtual void drawBehindText(QPainter &painter, const QRectF &visibleRect);
    virtual void drawInFrontOfText(QPainter &painter, const QRectF &visibleRect);
    // Called after every change of the text, whoever made it.
    virtual void textDidChange() {}
    // Subclasses that reshape the caret call this when its shape changes.
    void caretShapeChanged();

    void resizeEvent(QResizeEvent *event) override;

private:
    friend class TextEditSurface;
    friend class TextHistory;

    // Keys that type go on in one step of the history with the typing before them, and erasing
    // keys with the erasing, while each continues where the last one left off.
    enum class EditRun { None, Typing, Erasing };
    static EditRun editRunOf(const QKeyEvent *event);
    void keyEditBegins(const QKeyEvent *event);
    void keyEditEnded(const QKeyEvent *event);
    void editRunEnds();

    void paintLayer(QPainter &painter, const QRect &viewportRect, bool inFront);
    void surfaceFocusChanged(bool focused);
    bool canHandleDrop(const QMimeData *data);
    void performDrop(const QMimeData *data);
    void userInputBegins();

    void applyOffset();
    void scrollBarMoved(int value);
    void documentSizeChanged();
    void laidOutHeightChanged(double height);
    void contentsChanged();
    void selectionMoved();
    void keepCaretInSight();
    // Where the caret of cursor stands, in content coordinates.
    QRectF systemCaretRect(const QTextCursor &cursor) const;
    // Gives the document the insets and every block the spacing and alignment it lacks.
    void refreshAppearance();
    void applyAppearanceToDocument();
    // Puts text in place of the whole text, its line breaks as they are.
    void putWholeText(const QString &text);
    void applyPalette();
    void applyEditable();
    void restartCaretBlink();
    void updateCaret();
    // The caret rectangle at the current position, kept until the layout changes: finding it
    // shapes the caret's line again, which is costly for long paragraphs.
    QRectF currentCaretRect() const;
    void forgetCaretRect();
    // Keeps the shaped glyphs of the caret's paragraph between layout, drawing and caret
    // queries, which otherwise shape it anew each time; only that paragraph keeps them.
    void keepCaretParagraphShaped() const;
    QTextBlockFormat blockFormat() const;
    // The root frame's format with the view's insets as its margins.
    QTextFrameFormat rootFrameFormat() const;

    // Settles when the user is about to change the text: keys, input methods, mouse presses
    // (a drag or a middle-click paste), the edit menu.
    void userEditMayBegin();
    void doOwedWork();

    TextEditSurface *m_surface;
    std::vector<std::function<void()>> m_owed;
    bool m_settleScheduled = false;
    std::unique_ptr<TextDocumentMapping> m_mapping;
    std::unique_ptr<TextHistory> m_history;
    EditRun m_editRun = EditRun::None;
    int m_editRunEnd = -1;
    TextViewDelegate *m_delegate = nullptr;

    QFont m_font;
    QColor m_textColor = Qt::black;
    QColor m_backgroundColor = Qt::white;
    QColor m_tintColor = Qt::black;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    double m_lineSpacing = 0;
    QMarginsF m_inset;
    bool m_scrollEnabled = true;
    bool m_editable = true;
    bool m_editingLocked = false;
    // The text as laid out so far is taller than the layout can measure: past that height its
    // lines cannot be placed, scrolled to or drawn.
    bool m_tooTallToMeasure = false;

    // Set while code changes the text or the selection, so the delegate hears only the user.
    int m_codeChange = 0;
    bool m_syncingScroll = false;
    QTimer m_caretBlink;
    bool m_caretOn = true;
    QRectF m_lastCaretRect;
    mutable int m_cachedCaretPosition = -1;
    mutable QRectF m_cachedCaretRect;
    mutable QTextCursor m_shapedParagraph;
};

} // namespace platform
