#include "editor/WritingAids.h"

#include "editor/EditorSettings.h"
#include "editor/FileView.h"
#include "editor/search/TextRangeRects.h"
#include "platform/UserDefaults.h"
#include "platform/ui/MenuController.h"
#include "shell/ApplicationViewController.h"
#include "shell/LiveSettings.h"
#include "shell/ShellKeys.h"
#include "shell/support/StringAdditions.h"
#include "shell/views/TextViewAdditions.h"

#include <QApplication>
#include <QDesktopServices>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

namespace editor {

namespace {

const QByteArray WordCountAction = QByteArrayLiteral("showWordCount");

// The commands of the key commands: always performable while the view has the keyboard.
const QList<QByteArray> &keyCommandActions() {
    static const QList<QByteArray> actions = {"emailD",
                                              "showSettings",
                                              "print",
                                              "openIn",
                                              "export",
                                              "goDBVC",
                                              "rename",
                                              "syncDirectory",
                                              "keyCommandBeginSearch",
                                              "searchPreviousMatch",
                                              "searchNextMatch",
                                              "exitSearch",
                                              "toggleTypewriter",
                                              "increaseLineHeight",
                                              "decreaseLineHeight",
                                              "increaseSpaceMargin",
                                              "decreaseSpaceMargin",
                                              "toggleLiveWordCount",
                                              "increaseFontSize",
                                              "decreaseFontSize"};
    return actions;
}

QString trimmedLinkText(QString text) {
    static const QString trailing = QStringLiteral(".,;:!?'\")]}");
    while (!text.isEmpty() && trailing.contains(text.back()))
        text.chop(1);
    return text;
}

} // namespace

WritingAids::WritingAids(FileView *view)
    : QObject(nullptr)
    , m_view(view) {
    m_beginEditing.setSingleShot(true);
    m_beginEditing.setInterval(BeginEditingDelayMs);
    connect(&m_beginEditing, &QTimer::timeout, this,
            [this] { beginEditingAtPoint(m_beginEditingPoint); });
    view->textEdit()->installEventFilter(this);
    view->textEdit()->viewport()->installEventFilter(this);
    setDetectsLinks(rootSettings().detectLinks());
    shell::LiveSettings::onChange(this, {shell::DetectLinksDefaultsKey},
                                  [this] { setDetectsLinks(rootSettings().detectLinks()); });
}

WritingAids::~WritingAids() {
    m_beginEditing.stop();
    delete m_editMenu.data();
    if (m_view) {
        m_view->textEdit()->removeEventFilter(this);
        m_view->textEdit()->viewport()->removeEventFilter(this);
    }
}

// ---- Margins ----

qsizetype WritingAids::previousCharacter(qsizetype position) const {
    // Whole characters: never between the halves of a surrogate pair or inside a cluster.
    QTextCursor cursor(m_view->document());
    cursor.setPosition(m_view->documentPosition(position));
    cursor.movePosition(QTextCursor::PreviousCharacter);
    return m_view->textOffset(cursor.position());
}

qsizetype WritingAids::nextCharacter(qsizetype position) const {
    QTextCursor cursor(m_view->document());
    cursor.setPosition(m_view->documentPosition(position));
    cursor.movePosition(QTextCursor::NextCharacter);
    return m_view->textOffset(cursor.position());
}

void WritingAids::moveCaretWithoutScrolling(qsizetype position) {
    const bool scrolls = m_view->isScrollEnabled();
    m_view->setScrollEnabled(false);
    m_view->setSelectedRange({position, 0});
    m_view->setScrollEnabled(scrolls);
}

void WritingAids::singleTapInMarginLocation(double y, bool isLeftMargin) {
    if (!m_view)
        return;
    if (!m_view->isFirstResponder()) {
        beginEditingAtPoint(QPointF(0, y - m_view->contentOffset().y()));
        return;
    }
    const platform::TextRange selection = m_view->selectedRange();
    const qsizetype length = m_view->textLength();
    // Where there is nothing further right, the caret goes back to where the selection starts.
    qsizetype caret = selection.location;
    if (isLeftMargin)
        caret = selection.location == 0 ? 0 : previousCharacter(selection.location);
    else if (selection.end() < length)
        caret = nextCharacter(selection.end());
    moveCaretWithoutScrolling(caret);
}

void WritingAids::doubleTapInMarginLocation(double y, bool isLeftMargin) {
    if (!m_view)
        return;
    if (!m_view->isFirstResponder()) {
        beginEditingAtPoint(QPointF(0, y - m_view->contentOffset().y()));
        return;
    }
    const platform::TextRange selection = m_view->selectedRange();
    const qsizetype length = m_view->textLength();
    const QString text = m_view->text();
    qsizetype caret = selection.location;
    if (isLeftMargin) {
        caret = selection.location == 0
                    ? 0
                    : StringAdditions::nextWordFromIndex(text, selection.location, false);
    } else if (selection.end() < length) {
        caret = StringAdditions::nextWordFromIndex(text, selection.end(), true);
    }
    moveCaretWithoutScrolling(qBound(qsizetype(0), caret, length));
}

bool WritingAids::isEditMenuVisible() const {
    return (m_editMenu && m_editMenu->isVisible()) || QApplication::activePopupWidget();
}

void WritingAids::beginEditingAtPoint(const QPointF &point) {
    if (!m_view || isEditMenuVisible())
        return;
    if (!m_view->selectedRange().isEmpty())
        return;
    m_view->setEditable(true);
    QTextEdit *edit = m_view->textEdit();
    shell::TextViewAdditions::makeSelectionWithPoint(edit, edit->mapFrom(m_view, point.toPoint()));
    m_view->setSelectedRange(m_view->selectedRange());
    m_view->becomeFirstResponder();
}

// ---- Link mode ----

void WritingAids::setDetectsLinks(bool detect) {
    if (!m_view)
        return;
    m_linkMode = detect;
    m_view->setEditable(!detect);
    m_view->setNeedsDisplay();
}

QList<DetectedLink> WritingAids::detectLinks(const QString &text) {
    static const QRegularExpression web(
        QStringLiteral("(?<![\\w@.])(?:https?://|www\\.)[^\\s<>\"\\x{2028}\\x{2029}]+"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mail(QStringLiteral(
        "(?<![\\w.%+-])[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)*\\.[A-Za-z]{2,}"));
    QList<DetectedLink> links;
    for (auto it = web.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString linkText = trimmedLinkText(match.captured());
        QString address = linkText;
        if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
            address.prepend(QStringLiteral("http://"));
        const QUrl url(address, QUrl::StrictMode);
        if (url.isValid() && !url.host().isEmpty())
            links.append({{match.capturedStart(), linkText.size()}, url});
    }
    for (auto it = mail.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const platform::TextRange range{match.capturedStart(), match.capturedLength()};
        const bool insideWebLink = std::any_of(links.cbegin(), links.cend(), [&](const auto &l) {
            return range.location < l.range.end() && l.range.location < range.end();
        });
        if (!insideWebLink)
            links.append({range, QUrl(QStringLiteral("mailto:") + match.captured())});
    }
    std::sort(links.begin(), links.end(), [](const DetectedLink &a, const DetectedLink &b) {
        return a.range.location < b.range.location;
    });
    return links;
}

std::optional<DetectedLink> WritingAids::linkAt(qsizetype offset) const {
    if (!m_view || !m_linkMode)
        return std::nullopt;
    const QTextBlock block = m_view->document()->findBlock(m_view->documentPosition(offset));
    if (!block.isValid())
        return std::nullopt;
    const qsizetype blockStart = m_view->textOffset(block.position());
    for (const DetectedLink &link : detectLinks(block.text())) {
        if (offset >= blockStart + link.range.location && offset < blockStart + link.range.end())
            return DetectedLink{{blockStart + link.range.location, link.range.length}, link.url};
    }
    return std::nullopt;
}

void WritingAids::drawLinks(QPainter &painter, const QRectF &visibleRect) {
    if (!m_view || !m_linkMode)
        return;
    QTextDocument *document = m_view->document();
    const double offsetY = m_view->contentOffset().y();
    const qsizetype first = m_view->positionForPoint(QPointF(0, visibleRect.top() - offsetY));
    const qsizetype last =
        m_view->positionForPoint(QPointF(m_view->width(), visibleRect.bottom() - offsetY));
    const int lastPosition = m_view->documentPosition(last);
    painter.save();
    const QColor color = m_view->tintColor();
    for (QTextBlock block = document->findBlock(m_view->documentPosition(first));
         block.isValid() && block.position() <= lastPosition; block = block.next()) {
        const qsizetype blockStart = m_view->textOffset(block.position());
        for (const DetectedLink &link : detectLinks(block.text())) {
            const platform::TextRange range{blockStart + link.range.location, link.range.length};
            for (const QRectF &rect : TextRangeRects::selectionRects(*m_view, range))
                painter.fillRect(QRectF(rect.left(), rect.bottom() - 1.5, rect.width(), 1), color);
        }
    }
    painter.restore();
}

bool WritingAids::linkModeMouseRelease(const QPointF &viewPosition) {
    if (m_view->isEditable())
        return false;
    if (const auto link = linkAt(m_view->positionForPoint(viewPosition))) {
        Q_EMIT linkActivated(link->url);
        QDesktopServices::openUrl(link->url);
        return false;
    }
    if (isEditMenuVisible() || !m_view->selectedRange().isEmpty()) {
        if (m_editMenu)
            m_editMenu->hide();
        return false;
    }
    m_beginEditingPoint = viewPosition;
    m_beginEditing.start();
    return false;
}

void WritingAids::endEditingInLinkMode() {
    // Once editing ends the links are clickable again.
    if (m_linkMode && m_view->isEditable())
        m_view->setEditable(false);
}

// ---- Edit menu ----

QString WritingAids::wordCountTitle() const {
    const platform::TextRange selection = m_view->selectedRange();
    const qsizetype length = m_view->textLength();
    if (selection.length > LiveWordCountLimit ||
        (selection.isEmpty() && length > LiveWordCountLimit))
        return tr("Word Count");
    if (selection.end() > length)
        return tr("Bad Selection Range");
    const QString text = selection.isEmpty()
                             ? m_view->text()
                             : m_view->text().mid(selection.location, selection.length);
    quint64 words = 0;
    StringAdditions::statistics(text, nullptr, &words, nullptr);
    return tr("Words (%1)").arg(QLocale().toString(words));
}

bool WritingAids::canPerformAction(const QByteArray &action) const {
    if (!m_view)
        return false;
    if (action == WordCountAction) {
        const QString title = wordCountTitle();
        platform::MenuController &menu = platform::MenuController::shared();
        QList<platform::MenuItem> items = menu.menuItems();
        for (platform::MenuItem &item : items) {
            if (item.action == WordCountAction)
                item.title = title;
        }
        menu.setMenuItems(items);
        return true;
    }
    if (action == "replaceWord" || action == "replaceAntWord" || action == "replaceRhyWord") {
        const platform::TextRange selection = m_view->selectedRange();
        const QString text = selection.isEmpty()
                                 ? m_view->text()
                                 : m_view->text().mid(selection.location, selection.length);
        quint64 words = 0;
        StringAdditions::statistics(text, nullptr, &words, nullptr);
        return words == 1 &&
               platform::UserDefaults::standard().boolForKey(shell::EnableSynAntRhysKey);
    }
    return keyCommandActions().contains(action);
}

QMenu *WritingAids::createEditMenu(const QPoint &viewportPosition) {
    QMenu *menu = m_view->createStandardEditMenu(viewportPosition);
    m_editMenu = menu;
    bool separated = false;
    for (const platform::MenuItem &item : platform::MenuController::shared().menuItems()) {
        if (!canPerformAction(item.action))
            continue;
        if (!separated) {
            menu->addSeparator();
            separated = true;
        }
        // The word count's title was just brought up to date.
        QString title = item.title;
        for (const platform::MenuItem &current : platform::MenuController::shared().menuItems()) {
            if (current.action == item.action)
                title = current.title;
        }
        QAction *entry = menu->addAction(title);
        entry->setObjectName(QString::fromLatin1(item.action));
        QPointer<FileView> view = m_view;
        const QByteArray name = item.action;
        connect(entry, &QAction::triggered, menu, [view, name] {
            if (!view)
                return;
            // The item's action, with the view as sender where it takes one.
            const QByteArray withSender = name + QByteArrayLiteral("(QObject*)");
            if (view->metaObject()->indexOfMethod(withSender.constData()) >= 0)
                QMetaObject::invokeMethod(view, name.constData(), Q_ARG(QObject *, view));
            else if (view->metaObject()->indexOfMethod(
                         (name + QByteArrayLiteral("()")).constData()) >= 0)
                QMetaObject::invokeMethod(view, name.constData());
        });
    }
    return menu;
}

bool WritingAids::eventFilter(QObject *watched, QEvent *event) {
    if (!m_view)
        return false;
    QTextEdit *edit = m_view->textEdit();
    if (watched == edit && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            endEditingInLinkMode();
        return false;
    }
    if (!m_linkMode || watched != edit->viewport())
        return false;
    if (event->type() == QEvent::MouseButtonDblClick) {
        // The second click of a double click cancels the first one's begin-editing.
        m_beginEditing.stop();
    } else if (event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton)
            linkModeMouseRelease(edit->viewport()->mapTo(m_view, mouse->position()));
    }
    return false;
}

} // namespace editor
