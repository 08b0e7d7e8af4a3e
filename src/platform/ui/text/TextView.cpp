#include "platform/ui/text/TextView.h"

#include "platform/ui/text/TextDocumentMapping.h"
#include "platform/ui/text/TextEditSurface.h"
#include "platform/ui/text/TextHistory.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>

#include <cmath>

namespace platform {

namespace {

constexpr double SystemCaretWidth = 2;

bool settlingAfterPaintHeld = false;

class CodeChange {
public:
    explicit CodeChange(int &depth)
        : m_depth(depth) {
        ++m_depth;
    }
    ~CodeChange() { --m_depth; }

private:
    int &m_depth;
};

} // namespace

TextView::TextView(QWidget *parent)
    : ScrollView(parent)
    , m_surface(new TextEditSurface(this))
    , m_mapping(std::make_unique<TextDocumentMapping>(m_surface->document()))
    , m_shapedParagraph(m_surface->document()) {
    setContentKind(ContentKind::Text);
    setFocusProxy(m_surface);
    m_font = m_surface->font();
    QTextDocument *doc = m_surface->document();
    doc->setDocumentMargin(0);
    m_history = std::make_unique<TextHistory>(this);
    refreshAppearance();
    applyPalette();

    connect(model(), &ScrollModel::contentOffsetChanged, this, &TextView::applyOffset);
    connect(model(), &ScrollModel::geometryChanged, this, &TextView::applyOffset);
    connect(m_surface->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &TextView::scrollBarMoved);
    connect(m_surface->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &TextView::documentSizeChanged);
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            &TextView::documentSizeChanged);
    // The height laid out so far comes with the signal: asking the layout for its size would lay
    // the whole text out at once.
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this](const QSizeF &size) { laidOutHeightChanged(size.height()); });
    connect(doc, &QTextDocument::contentsChange, this, &TextView::forgetCaretRect);
    connect(doc->documentLayout(), &QAbstractTextDocumentLayout::update, this,
            &TextView::forgetCaretRect);
    connect(m_surface, &QTextEdit::textChanged, this, &TextView::contentsChanged);
    connect(m_surface, &QTextEdit::cursorPositionChanged, this, &TextView::selectionMoved);
    connect(m_surface, &QTextEdit::selectionChanged, this, &TextView::selectionMoved);

    const int flash = QApplication::cursorFlashTime();
    m_caretBlink.setInterval(flash > 0 ? flash / 2 : 500);
    connect(&m_caretBlink, &QTimer::timeout, this, [this] {
        m_caretOn = !m_caretOn;
        updateCaret();
    });
}

TextView::~TextView() {
    m_delegate = nullptr;
    m_caretBlink.stop();
    // The text edit outlives this part of the object; nothing it sends may reach it any more.
    disconnect(m_surface, nullptr, this, nullptr);
    disconnect(m_surface->verticalScrollBar(), nullptr, this, nullptr);
    disconnect(m_surface->document()->documentLayout(), nullptr, this, nullptr);
    disconnect(model(), nullptr, this, nullptr);
    delete m_surface;
}

// ---- Text ----

QString TextView::text() const {
    return m_mapping->text();
}

void TextView::setText(const QString &text) {
    settle();
    CodeChange change(m_codeChange);
    {
        // A new text, with no history.
        const TextHistory::Refill refill(m_history.get());
        // The text goes in and the caret to its top in one edit: the layout then meets a
        // document that is new as a whole and lays it out lazily from the top, and nothing asks
        // where a caret carried to the end stands (which would lay all of it out at once).
        QTextCursor edit(m_surface->document());
        edit.beginEditBlock();
        m_mapping->load(text, blockFormat(), rootFrameFormat());
        m_surface->setTextCursor(QTextCursor(m_surface->document()));
        edit.endEditBlock();
    }
    // The history's copy of a long text waits until it shows (settle()).
    if (text.size() < LongText)
        m_history->catchUp();
    textDidChange();
    setNeedsDisplay();
}

void TextView::readTextInPieces(qsizetype minimumLength,
                                const std::function<void(const QString &piece)> &take) const {
    m_mapping->readInPieces(minimumLength, take);
}

qsizetype TextView::textLength() const {
    return m_mapping->textLength();
}

bool TextView::textEquals(const QString &other) const {
    return m_mapping->textEquals(other);
}

void TextView::settleLater(std::function<void()> work) {
    m_owed.push_back(std::move(work));
}

bool TextView::isSettling() const {
    return !m_owed.empty() || m_history->isBehind();
}

void TextView::settle() {
    doOwedWork();
    // The history's copy of a text set anew is made only once the text is about to change: a
    // text only read never needs it. It comes last, once what the owed work kept has gone.
    m_history->catchUp();
}

void TextView::doOwedWork() {
    // Work done here may ask for more; it is done too, once.
    while (!m_owed.empty()) {
        const std::function<void()> work = std::move(m_owed.front());
        m_owed.erase(m_owed.begin());
        work();
    }
}

void TextView::holdSettlingAfterPaint(bool hold) {
    settlingAfterPaintHeld = hold;
}

void TextView::userEditMayBegin() {
    settle();
}

void TextView::replaceRange(TextRange range, const QString &text) {
    settle();
    if (m_editingLocked)
        return;
    editRunEnds();
    const qsizetype length = textLength();
    const qsizetype start = qBound(qsizetype(0), range.location, length);
    const qsizetype end = qBound(start, range.end(), length);
    QTextCursor cursor(m_surface->document());
    cursor.setPosition(documentPosition(start));
    cursor.setPosition(documentPosition(end), QTextCursor::KeepAnchor);
    cursor.insertText(text);
    m_surface->setTextCursor(cursor);
}

void TextView::applyReplacements(const QList<TextReplacement> &replacements) {
    settle();
    if (replacements.isEmpty())
        return;
    CodeChange change(m_codeChange);
    const TextHistory::ChangeFromElsewhere elsewhere(m_history.get());
    editRunEnds();
    const QTextCursor selection = m_surface->textCursor();
    QTextCursor cursor(m_surface->document());
    // From the end backwards, so that the ranges still to come keep their offsets; each on its
    // own, so that the history carries the user's steps across each one apart.
    for (auto it = replacements.crbegin(); it != replacements.crend(); ++it) {
        cursor.setPosition(documentPosition(it->range.location));
        cursor.setPosition(documentPosition(it->range.end()), QTextCursor::KeepAnchor);
        if (it->text.isEmpty())
            cursor.removeSelectedText();
        else
            cursor.insertText(it->text);
    }
    m_surface->setTextCursor(selection);
}

void TextView::changeText(const QList<TextReplacement> &replacements, const QString &result) {
    settle();
    applyReplacements(replacements);
    if (textEquals(result))
        return;
    CodeChange change(m_codeChange);
    const TextHistory::ChangeFromElsewhere elsewhere(m_history.get());
    // One edit, so that the history sees only what differs.
    QTextCursor edit(m_surface->document());
    edit.beginEditBlock();
    putWholeText(result);
    edit.endEditBlock();
}

bool TextView::canUndo() const {
    return m_history->canUndo();
}

bool TextView::canRedo() const {
    return m_history->canRedo();
}

void TextView::undo() {
    settle();
    if (m_editingLocked || m_surface->isReadOnly())
        return;
    editRunEnds();
    m_history->undo();
}

void TextView::redo() {
    settle();
    if (m_editingLocked || m_surface->isReadOnly())
        return;
    editRunEnds();
    m_history->redo();
}

TextView::EditRun TextView::editRunOf(const QKeyEvent *event) {
    if (event->key() == Qt::Key_Backspace && event->modifiers() == Qt::NoModifier)
        return EditRun::Erasing;
    const QString typed = event->text();
    const Qt::KeyboardModifiers commands = Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
    if (!typed.isEmpty() && typed.front().isPrint() && !(event->modifiers() & commands))
        return EditRun::Typing;
    return EditRun::None;
}

void TextView::keyEditBegins(const QKeyEvent *event) {
    const EditRun run = editRunOf(event);
    const QTextCursor cursor = m_surface->textCursor();
    m_history->editBegins(run != EditRun::None && run == m_editRun && !cursor.hasSelection() &&
                          cursor.position() == m_editRunEnd);
}

void TextView::keyEditEnded(const QKeyEvent *event) {
    m_editRun = editRunOf(event);
    m_editRunEnd = m_surface->textCursor().position();
}

void TextView::editRunEnds() {
    m_editRun = EditRun::None;
    m_history->editBegins(false);
}

TextRange TextView::selectedRange() const {
    const QTextCursor cursor = m_surface->textCursor();
    const qsizetype start = textOffset(cursor.selectionStart());
    const qsizetype end = textOffset(cursor.selectionEnd());
    return {start, end - start};
}

void TextView::setSelectedRange(TextRange range) {
    CodeChange change(m_codeChange);
    const qsizetype length = textLength();
    const qsizetype start = qBound(qsizetype(0), range.location, length);
    const qsizetype end = qBound(start, range.end(), length);
    QTextCursor cursor(m_surface->document());
    cursor.setPosition(documentPosition(start));
    cursor.setPosition(documentPosition(end), QTextCursor::KeepAnchor);
    if (!m_scrollEnabled) {
        // Keep the text edit from scrolling to the new caret.
        const int value = m_surface->verticalScrollBar()->value();
        m_surface->setTextCursor(cursor);
        m_syncingScroll = true;
        m_surface->verticalScrollBar()->setValue(value);
        m_syncingScroll = false;
    } else {
        m_surface->setTextCursor(cursor);
    }
    restartCaretBlink();
}

int TextView::documentPosition(qsizetype textOffset) const {
    return m_mapping->documentPosition(textOffset);
}

qsizetype TextView::textOffset(int documentPosition) const {
    return m_mapping->textOffset(documentPosition);
}

QTextDocument *TextView::document() const {
    return m_surface->document();
}

QTextEdit *TextView::textEdit() const {
    return m_surface;
}

QMenu *TextView::createStandardEditMenu(const QPoint &viewportPosition) {
    QMenu *menu = m_surface->createStandardContextMenu(viewportPosition);
    for (QAction *action : menu->actions()) {
        const bool undo = action->objectName() == QLatin1String("edit-undo");
        if (!undo && action->objectName() != QLatin1String("edit-redo"))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        action->setEnabled(undo ? canUndo() : canRedo());
        connect(action, &QAction::triggered, this, undo ? &TextView::undo : &TextView::redo);
    }
    return menu;
}

QMenu *TextView::createEditMenu(const QPoint &viewportPosition) {
    return createStandardEditMenu(viewportPosition);
}

void TextView::contentsChanged() {
    // The text edit repaints what the change moved, the caret included (it is drawn with the
    // text); a caret that moves is repainted when the selection reports it.
    textDidChange();
    if (m_codeChange == 0 && m_delegate)
        m_delegate->textViewDidChange(this);
}

void TextView::selectionMoved() {
    restartCaretBlink();
    if (m_codeChange == 0)
        keepCaretInSight();
    if (m_codeChange == 0 && m_delegate)
        m_delegate->textViewDidChangeSelection(this);
}

// The text edit keeps its caret inside its own scroll range, but the offset may lie beyond that
// range (above the top, past the end) and the insets cover part of the view: a caret the user
// moves out of sight is brought back.
void TextView::keepCaretInSight() {
    if (m_scrollEnabled)
        model()->scrollRectToVisible(systemCaretRect(m_surface->textCursor()), false);
}

// ---- Appearance ----

QTextBlockFormat TextView::blockFormat() const {
    QTextBlockFormat format;
    format.setLineHeight(m_lineSpacing, QTextBlockFormat::LineDistanceHeight);
    format.setAlignment(m_alignment);
    return format;
}

void TextView::refreshAppearance() {
    CodeChange change(m_codeChange);
    const TextHistory::FormatsOnly formats(m_history.get());
    applyAppearanceToDocument();
}

void TextView::applyAppearanceToDocument() {
    QTextDocument *doc = m_surface->document();
    QTextFrame *root = doc->rootFrame();
    const QTextFrameFormat frame = rootFrameFormat();
    if (root->frameFormat() != frame)
        root->setFrameFormat(frame);
    const QTextBlockFormat wanted = blockFormat();
    const auto lacks = [&wanted](const QTextBlock &block) {
        const QTextBlockFormat format = block.blockFormat();
        return format.lineHeightType() != wanted.lineHeightType() ||
               format.lineHeight() != wanted.lineHeight() ||
               format.alignment() != wanted.alignment();
    };
    if (lacks(doc->firstBlock())) {
        // A new appearance: every block at once.
        QTextCursor all(doc);
        all.select(QTextCursor::Document);
        all.mergeBlockFormat(wanted);
    } else {
        // Paragraphs that came in with a format of their own.
        for (QTextBlock block = doc->firstBlock().next(); block.isValid(); block = block.next()) {
            if (lacks(block))
                QTextCursor(block).mergeBlockFormat(wanted);
        }
    }
    forgetCaretRect();
}

QTextFrameFormat TextView::rootFrameFormat() const {
    QTextFrameFormat frame = m_surface->document()->rootFrame()->frameFormat();
    frame.setLeftMargin(m_inset.left());
    frame.setRightMargin(m_inset.right());
    frame.setTopMargin(m_inset.top());
    frame.setBottomMargin(m_inset.bottom());
    return frame;
}

void TextView::putWholeText(const QString &text) {
    m_mapping->replaceAll(text, blockFormat());
}

void TextView::applyPalette() {
    QPalette palette = m_surface->palette();
    palette.setColor(QPalette::Base, m_backgroundColor);
    palette.setColor(QPalette::Text, m_textColor);
    QColor highlight = m_tintColor;
    highlight.setAlphaF(0.25f);
    palette.setColor(QPalette::Highlight, highlight);
    palette.setColor(QPalette::HighlightedText, m_textColor);
    m_surface->setPalette(palette);
    m_surface->viewport()->setPalette(palette);
    // The surface fills what it repaints with the background first; when that covers, nothing
    // behind it needs drawing and scrolling can move pixels instead of repainting.
    m_surface->viewport()->setAttribute(Qt::WA_OpaquePaintEvent, m_backgroundColor.alpha() == 255);
}

void TextView::setFont(const QFont &font) {
    if (font == m_font && m_surface->document()->defaultFont() == font)
        return;
    m_font = font;
    m_surface->document()->setDefaultFont(font);
    m_surface->setFont(font);
    forgetCaretRect();
}

void TextView::setTextColor(const QColor &color) {
    if (color == m_textColor)
        return;
    m_textColor = color;
    applyPalette();
}

void TextView::setBackgroundColor(const QColor &color) {
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    applyPalette();
    setNeedsDisplay();
}

void TextView::setTintColor(const QColor &color) {
    if (color == m_tintColor)
        return;
    m_tintColor = color;
    applyPalette();
    setNeedsDisplay();
}

void TextView::setTextAlignment(Qt::Alignment alignment) {
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    refreshAppearance();
}

void TextView::setLineSpacing(double points) {
    if (points == m_lineSpacing)
        return;
    m_lineSpacing = points;
    refreshAppearance();
}

void TextView::setTextContainerInset(const QMarginsF &inset) {
    if (inset == m_inset)
        return;
    m_inset = inset;
    refreshAppearance();
}

bool TextView::isEditable() const {
    return !m_surface->isReadOnly();
}

void TextView::setEditable(bool editable) {
    m_editable = editable;
    applyEditable();
}

void TextView::setEditingLocked(bool locked) {
    m_editingLocked = locked;
    applyEditable();
}

void TextView::applyEditable() {
    const bool editable = m_editable && !m_editingLocked;
    m_surface->setReadOnly(!editable);
    // A read-only text edit still lets the text be selected by mouse and keys.
    m_surface->setTextInteractionFlags(editable ? Qt::TextEditorInteraction
                                                : Qt::TextSelectableByMouse |
                                                      Qt::TextSelectableByKeyboard);
}

void TextView::setNeedsDisplay() {
    m_surface->viewport()->update();
}

// ---- Scrolling ----

void TextView::setScrollEnabled(bool enabled) {
    m_scrollEnabled = enabled;
}

QPointF TextView::contentOffset() const {
    return model()->contentOffset();
}

void TextView::setContentOffset(const QPointF &offset, bool animated) {
    if (!m_scrollEnabled)
        return;
    model()->setContentOffset(QPointF(0, offset.y()), animated);
}

void TextView::scrollRangeToVisible(TextRange range) {
    if (!m_scrollEnabled)
        return;
    const QRectF first = systemCaretRectForPosition(range.location);
    const QRectF last = systemCaretRectForPosition(range.end());
    model()->scrollRectToVisible(first.united(last), false);
}

double TextView::contentHeight() const {
    // What the text edit knows so far: it lays long texts out bit by bit, and asking the layout
    // for its full size would lay all of it out at once.
    const QScrollBar *bar = m_surface->verticalScrollBar();
    return bar->maximum() + bar->pageStep();
}

void TextView::documentSizeChanged() {
    forgetCaretRect();
    model()->setContentSize(QSizeF(width(), contentHeight()));
}

void TextView::laidOutHeightChanged(double height) {
    // The layout reports the height of what it has laid out so far, a step at a time, so a text
    // too tall shows first as a height past the limit or wrapped round below zero.
    const bool tooTall = height < 0 || height > TallestMeasurableText;
    if (tooTall == m_tooTallToMeasure)
        return;
    m_tooTallToMeasure = tooTall;
    if (tooTall)
        Q_EMIT tooTallToMeasure();
}

void TextView::applyOffset() {
    QScrollBar *bar = m_surface->verticalScrollBar();
    const double y = model()->contentOffset().y();
    const int value = qBound(bar->minimum(), int(std::lround(y)), bar->maximum());
    m_syncingScroll = true;
    bar->setValue(value);
    m_syncingScroll = false;
    // Offsets the text edit cannot reach (above the top, past the end) move the surface.
    const int shift = value - int(std::lround(y));
    if (m_surface->geometry() != QRect(0, shift, width(), height()))
        m_surface->setGeometry(0, shift, width(), height());
}

void TextView::scrollBarMoved(int value) {
    if (m_syncingScroll)
        return;
    if (!m_scrollEnabled) {
        // The text edit followed its caret; put it back.
        applyOffset();
        return;
    }
    model()->setContentOffset(QPointF(0, value));
}

void TextView::resizeEvent(QResizeEvent *event) {
    ScrollView::resizeEvent(event);
    forgetCaretRect();
    applyOffset();
    documentSizeChanged();
}

QRectF TextView::visibleContentRect() const {
    const QPointF offset = contentOffset();
    return QRectF(QPointF(0, offset.y()), QSizeF(width(), height()));
}

// ---- Geometry ----

QRectF TextView::systemCaretRectForPosition(qsizetype position) const {
    QTextCursor cursor(m_surface->document());
    cursor.setPosition(documentPosition(position));
    return systemCaretRect(cursor);
}

QRectF TextView::systemCaretRect(const QTextCursor &cursor) const {
    // The text edit lays text out lazily; make sure the caret's line has its place.
    m_surface->document()->documentLayout()->blockBoundingRect(cursor.block());
    const QRect rect = m_surface->cursorRect(cursor);
    const double y = rect.y() + m_surface->verticalScrollBar()->value();
    double x = rect.x();
    // Keep a caret at the right edge inside the text.
    if (x + SystemCaretWidth > width())
        x = width() - SystemCaretWidth;
    return QRectF(x, y, SystemCaretWidth, rect.height());
}

QRectF TextView::caretRectForPosition(qsizetype position) const {
    return systemCaretRectForPosition(position);
}

qsizetype TextView::positionForPoint(const QPointF &point) const {
    const QPoint inSurface = m_surface->mapFrom(this, point.toPoint());
    const QPoint inViewport = m_surface->viewport()->mapFrom(m_surface, inSurface);
    const QTextCursor cursor = m_surface->cursorForPosition(inViewport);
    return textOffset(cursor.position());
}

// ---- Responder ----

bool TextView::isFirstResponder() const {
    return m_surface->hasFocus();
}

bool TextView::becomeFirstResponder() {
    m_surface->setFocus(Qt::OtherFocusReason);
    return true;
}

bool TextView::resignFirstResponder() {
    if (m_surface->hasFocus())
        m_surface->clearFocus();
    return true;
}

void TextView::surfaceFocusChanged(bool focused) {
    restartCaretBlink();
    editRunEnds();
    if (focused) {
        if (m_delegate)
            m_delegate->textViewDidBeginEditing(this);
        return;
    }
    if (m_delegate)
        m_delegate->textViewDidEndEditing(this);
    Q_EMIT editingEnded();
}

bool TextView::canHandleDrop(const QMimeData *data) {
    return m_delegate && m_delegate->textViewCanHandleDrop(this, data);
}

void TextView::performDrop(const QMimeData *data) {
    if (m_delegate)
        m_delegate->textViewPerformDrop(this, data);
}

void TextView::userInputBegins() {
    restartCaretBlink();
}

void TextView::restartCaretBlink() {
    m_caretOn = true;
    if (m_surface->hasFocus())
        m_caretBlink.start();
    else
        m_caretBlink.stop();
    updateCaret();
}

QRectF TextView::currentCaretRect() const {
    const int position = m_surface->textCursor().position();
    if (position != m_cachedCaretPosition) {
        keepCaretParagraphShaped();
        m_cachedCaretRect = caretRectForPosition(textOffset(position));
        m_cachedCaretPosition = position;
    }
    return m_cachedCaretRect;
}

void TextView::keepCaretParagraphShaped() const {
    const QTextBlock current = m_surface->textCursor().block();
    const QTextBlock kept = m_shapedParagraph.block();
    if (kept == current && current.layout() && current.layout()->cacheEnabled())
        return;
    if (kept.isValid() && kept.layout())
        kept.layout()->setCacheEnabled(false);
    if (current.isValid() && current.layout())
        current.layout()->setCacheEnabled(true);
    m_shapedParagraph = QTextCursor(current);
}

void TextView::forgetCaretRect() {
    m_cachedCaretPosition = -1;
}

void TextView::caretShapeChanged() {
    forgetCaretRect();
    updateCaret();
}

void TextView::updateCaret() {
    // Where the caret was drawn last and where it goes now.
    const int scroll = m_surface->verticalScrollBar()->value();
    const QRectF now = currentCaretRect();
    const QRect dirty = m_lastCaretRect.united(now).toAlignedRect().adjusted(-1, -1, 1, 1);
    m_lastCaretRect = now;
    m_surface->viewport()->update(dirty.translated(0, -scroll));
}

// ---- Drawing ----

void TextView::drawBehindText(QPainter &painter, const QRectF &visibleRect) {
    Q_UNUSED(painter);
    Q_UNUSED(visibleRect);
}

void TextView::drawInFrontOfText(QPainter &painter, const QRectF &visibleRect) {
    Q_UNUSED(painter);
    Q_UNUSED(visibleRect);
}

void TextView::paintLayer(QPainter &painter, const QRect &viewportRect, bool inFront) {
    const int scroll = m_surface->verticalScrollBar()->value();
    if (!inFront)
        painter.fillRect(viewportRect, m_backgroundColor);
    painter.translate(0, -scroll);
    const QRectF visible = QRectF(viewportRect).translated(0, scroll);
    if (!inFront) {
        drawBehindText(painter, visible);
        return;
    }
    drawInFrontOfText(painter, visible);
    // The text is on screen: what is owed on it follows on the next turn of the loop.
    if (!m_owed.empty() && !m_settleScheduled && !settlingAfterPaintHeld) {
        m_settleScheduled = true;
        QTimer::singleShot(0, this, [this] {
            m_settleScheduled = false;
            doOwedWork();
        });
    }
    const QTextCursor cursor = m_surface->textCursor();
    if (m_caretOn && m_surface->hasFocus() && !cursor.hasSelection() && isEditable()) {
        const QRectF caret = currentCaretRect();
        if (caret.intersects(visible))
            painter.fillRect(caret, m_tintColor);
    }
}

} // namespace platform
