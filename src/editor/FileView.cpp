#include "editor/FileView.h"

#include "editor/EditorSettings.h"
#include "editor/FileViewDelegate.h"
#include "editor/KeyCommands.h"
#include "editor/ParagraphNumberLayoutManager.h"
#include "editor/ParagraphWordCount.h"
#include "editor/WritingAids.h"
#include "editor/search/FileViewSearch.h"
#include "platform/UserDefaults.h"
#include "shell/ApplicationViewController.h"
#include "shell/ShellKeys.h"
#include "shell/views/ViewSettings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <cmath>

namespace editor {

namespace {

// Space between the gutter and the text.
constexpr double PadGutterGap = 7;
constexpr double PhoneGutterGap = 4;
constexpr int WordsPerMinute = 200;

} // namespace

FileView::FileView(QWidget *parent)
    : platform::TextView(parent)
    , m_layoutManager(std::make_unique<ParagraphNumberLayoutManager>())
    , m_search(std::make_unique<FileViewSearch>(this))
    , m_writingAids(std::make_unique<WritingAids>(this))
    , m_keyCommands(std::make_unique<KeyCommands>(this))
    , m_paragraphWords(std::make_unique<ParagraphWordCount>(document())) {
    refreshFromDefaults();
    model()->setAlwaysBounceVertical(true);
    setScrollsToTop(true);
    refreshFromDefaults();
    // The line spacing and the caret shape follow their settings at once; the rest waits for
    // the next re-theming.
    connect(&platform::UserDefaults::standard(), &platform::UserDefaults::valueChanged, this,
            [this](const QString &key) {
                if (key == shell::LineHeightMultipleDefaultsKey) {
                    setLineSpacing(storedLineSpacing());
                } else if (key == shell::BlockCursorEnabled || key == shell::EnableLinedPaperKey ||
                           key == shell::EnableParagraphNumberKey) {
                    readDrawingSettings();
                    caretShapeChanged();
                    setNeedsDisplay();
                }
            });
}

void FileView::readDrawingSettings() {
    const platform::UserDefaults &defaults = platform::UserDefaults::standard();
    m_blockCaretEnabled = defaults.boolForKey(shell::BlockCursorEnabled);
    m_linedPaperEnabled = defaults.boolForKey(shell::EnableLinedPaperKey);
    m_paragraphNumbersEnabled = defaults.boolForKey(shell::EnableParagraphNumberKey);
}

FileView::~FileView() {
    // Whoever takes the view down first, its controller may still keep the text.
    if (FileViewDelegate *delegate = m_fileDelegate) {
        m_fileDelegate = nullptr;
        delegate->fileViewWillBeDestroyed(this);
    }
}

bool FileView::isPhone() const {
    return shell::ViewSettings::shared().deviceTraits(this).isPhone();
}

bool FileView::isDark() const {
    return rootSettings().isDarkAppearance();
}

double FileView::storedLineSpacing() {
    return double(float(
        platform::UserDefaults::standard().doubleForKey(shell::LineHeightMultipleDefaultsKey)));
}

double FileView::lineHeight(const QFont &font) {
    // The height the text system gives a line of this font (it rounds up to whole points).
    QTextLayout layout(QStringLiteral("x"), font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(1000);
    layout.endLayout();
    return line.isValid() ? line.height() : QFontMetricsF(font).height();
}

double FileView::linePitch(double lineHeight, double lineSpacing) {
    // The text system places each line a whole number of 64ths of a pixel below the last,
    // cutting the distance down; rules spaced by the exact sum drift off the text, by a whole
    // line every few thousand lines.
    return std::floor((lineHeight + lineSpacing) * 64) / 64;
}

void FileView::scrollViewWillBeginDragging(platform::ScrollModel *model) {
    Q_UNUSED(model);
    setNeedsDisplay();
}

void FileView::scrollViewDidEndDragging(platform::ScrollModel *model, bool willDecelerate) {
    Q_UNUSED(model);
    Q_UNUSED(willDecelerate);
    setNeedsDisplay();
}

void FileView::refreshFromDefaults() {
    shell::ApplicationViewController &settings = rootSettings();
    const bool dark = isDark();
    setBackgroundColor(dark ? settings.darkPaperColor() : settings.paperColor());
    setTextColor(dark ? settings.darkInkColor() : settings.inkColor());
    setFont(settings.font());
    const double gap = isPhone() ? PhoneGutterGap : PadGutterGap;
    setTextContainerInset(QMarginsF(m_layoutManager->gutterWidth() + gap, 0, 0, 0));
    m_lineCursorEnabled = true;
    setTextAlignment(settings.textRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    setLineSpacing(storedLineSpacing());
    setupExtendedKeyboard();
    setTintColor(dark ? settings.darkCursorTintColor() : settings.cursorTintColor());
    m_search->setHighlightColors(dark ? settings.darkCursorTintColorByPercent(0.5)
                                      : settings.cursorTintColorByPercent(0.5),
                                 dark ? settings.darkCursorTintColorByPercent(0.25)
                                      : settings.cursorTintColorByPercent(0.25));
    readDrawingSettings();
    caretShapeChanged();
    setNeedsDisplay();
}

QSizeF FileView::blockCaretSize(double pointSize, bool phone) {
    return QSizeF(pointSize / 3.2, pointSize * (phone ? 1.8 : 1.9));
}

QRectF FileView::caretRectForPosition(qsizetype position) const {
    const QRectF system = systemCaretRectForPosition(position);
    if (!m_blockCaretEnabled)
        return system;
    return QRectF(system.topLeft(), blockCaretSize(rootSettings().font().pointSizeF(), isPhone()));
}

QList<double> FileView::linedPaperRows(double contentOffsetY, double height, double step,
                                       double topInset, double lineSpacing, double scale) {
    QList<double> rows;
    if (step <= 0 || scale <= 0)
        return rows;
    const double firstExact = contentOffsetY / step;
    const qint64 first = firstExact < 1 ? 1 : qint64(firstExact);
    const qint64 last = qint64(std::ceil(float((contentOffsetY + height) / step)));
    for (qint64 i = first; i <= last; ++i) {
        const float exact = float(scale * (topInset + step * double(i)));
        rows.append(double(std::round(exact)) / scale - lineSpacing / 2);
    }
    return rows;
}

void FileView::drawLinedPaper(QPainter &painter, const QRectF &visibleRect) const {
    const double scale = devicePixelRatioF();
    const double spacing = lineSpacing();
    if (m_lineHeightFont != font()) {
        m_lineHeightFont = font();
        m_fontLineHeight = lineHeight(m_lineHeightFont);
    }
    const double step = linePitch(m_fontLineHeight, spacing);
    const QMarginsF inset = textContainerInset();
    const QList<double> rows =
        linedPaperRows(visibleRect.top(), visibleRect.height(), step, inset.top(), spacing, scale);
    shell::ApplicationViewController &settings = rootSettings();
    const QColor color = isDark() ? settings.darkLinedPaperColor() : settings.linedPaperColor();
    // Each line is a hairline one device pixel thick with square ends; filling that rectangle
    // gives the same pixels as stroking it, without the general path stroker.
    const double thickness = 1 / scale;
    const double left = inset.left() - thickness / 2;
    const double length = width() - inset.right() - inset.left() + thickness;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (const double y : rows)
        painter.fillRect(QRectF(left, y - thickness / 2, length, thickness), color);
    painter.restore();
}

void FileView::handCurrentParagraphToGutter() {
    const QTextBlock block = document()->findBlock(documentPosition(selectedRange().location));
    if (block.isValid())
        m_layoutManager->setSelectedRange(block.position(), block.length());
}

void FileView::drawBehindText(QPainter &painter, const QRectF &visibleRect) {
    const double spacing = lineSpacing();
    if (m_linedPaperEnabled)
        drawLinedPaper(painter, visibleRect);
    m_search->drawHighlights(painter, visibleRect);
    if (!m_paragraphNumbersEnabled)
        return;
    if (m_lineCursorEnabled)
        handCurrentParagraphToGutter();
    const QMarginsF inset = textContainerInset();
    m_layoutManager->drawBackgroundForGlyphRange(
        painter, document(), visibleRect, QPointF(inset.left(), inset.top()), spacing, isDark());
}

void FileView::drawInFrontOfText(QPainter &painter, const QRectF &visibleRect) {
    m_writingAids->drawLinks(painter, visibleRect);
}

void FileView::singleTapInMarginLocation(double y, bool isLeftMargin) {
    m_writingAids->singleTapInMarginLocation(y, isLeftMargin);
}

void FileView::doubleTapInMarginLocation(double y, bool isLeftMargin) {
    m_writingAids->doubleTapInMarginLocation(y, isLeftMargin);
}

void FileView::setDataDetectorTypes(bool detectLinks) {
    m_writingAids->setDetectsLinks(detectLinks);
}

bool FileView::needsDetectLinksHack() const {
    return m_writingAids->needsDetectLinksHack();
}

bool FileView::canPerformAction(const QByteArray &action) const {
    return m_writingAids->canPerformAction(action);
}

QMenu *FileView::createEditMenu(const QPoint &viewportPosition) {
    return m_writingAids->createEditMenu(viewportPosition);
}

void FileView::showWordCount(QObject *sender) {
    Q_UNUSED(sender);
    if (m_fileDelegate)
        m_fileDelegate->showWordCount(this);
}

void FileView::textDidChange() {
    m_search->textChanged();
}

bool FileView::becomeFirstResponderAndRedraw() {
    setNeedsDisplay();
    return becomeFirstResponder();
}

int FileView::readingTimeWordCount() const {
    if (!m_readingTimeEnabled)
        return 0;
    return int(qMin<quint64>(m_paragraphWords->words(), INT_MAX));
}

void FileView::loadText(const QString &text) {
    m_paragraphWords->countWhileLoading(text, [this, &text] { setText(text); });
    // The counts reach the paragraphs once the text shows.
    settleLater([this] { m_paragraphWords->finishCounting(); });
}

quint64 FileView::wordCount() const {
    return m_paragraphWords->words();
}

quint64 FileView::wordCount(platform::TextRange range) const {
    return m_paragraphWords->wordsBetween(documentPosition(range.location),
                                          documentPosition(range.end()));
}

int FileView::remainingReadingMinutes() const {
    if (!m_readingTimeEnabled)
        return 0;
    // The words from the first visible character on: the rest of its paragraph, then the
    // paragraphs after it.
    const int first = documentPosition(positionForPoint(QPointF(textContainerInset().left(), 0)));
    const quint64 words = m_paragraphWords->wordsFrom(first);
    return int((words + WordsPerMinute - 1) / WordsPerMinute);
}

} // namespace editor
