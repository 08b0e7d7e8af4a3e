#pragma once

#include "platform/ui/text/TextRange.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <QTimer>
#include <QUrl>

class QMenu;
class QPainter;

namespace editor {

class FileView;

// A link found in the text: where it stands and where it leads.
struct DetectedLink {
    platform::TextRange range;
    QUrl url;
};

// What the editing text view adds to plain editing: clicks in the pane's side margins move the
// caret without scrolling, a link mode in which detected links stay clickable while a click on
// plain text still begins editing, and the edit menu with the word count in its title and the
// word tools offered for a single word.
class WritingAids : public QObject {
    Q_OBJECT

public:
    static constexpr int BeginEditingDelayMs = 300;
    static constexpr qsizetype LiveWordCountLimit = 10000;

    explicit WritingAids(FileView *view);
    ~WritingAids() override;

    // ---- Margins ----
    void singleTapInMarginLocation(double y, bool isLeftMargin);
    void doubleTapInMarginLocation(double y, bool isLeftMargin);
    // Places the caret at point (in the view's coordinates) and begins editing, unless the
    // edit menu shows or text is selected.
    void beginEditingAtPoint(const QPointF &point);

    // ---- Link mode ----
    bool needsDetectLinksHack() const { return m_linkMode; }
    void setDetectsLinks(bool detect);
    bool hasPendingBeginEditing() const { return m_beginEditing.isActive(); }
    // Web addresses and mail addresses in text; only http, https and mailto links.
    static QList<DetectedLink> detectLinks(const QString &text);
    // The link at a text offset, when one is shown there.
    std::optional<DetectedLink> linkAt(qsizetype offset) const;
    void drawLinks(QPainter &painter, const QRectF &visibleRect);

    // ---- Edit menu ----
    bool canPerformAction(const QByteArray &action) const;
    // "Words (1,024)" for the selection (or the whole text when nothing is selected), "Word
    // Count" beyond 10000 characters.
    QString wordCountTitle() const;
    // The view's edit menu, whatever opens it: the standard entries and the edit-menu items it
    // can perform. The menu made last is the one link mode hides.
    QMenu *createEditMenu(const QPoint &viewportPosition);

Q_SIGNALS:
    // A detected link was clicked (it is opened through the desktop as well).
    void linkActivated(const QUrl &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool isEditMenuVisible() const;
    void moveCaretWithoutScrolling(qsizetype position);
    qsizetype previousCharacter(qsizetype position) const;
    qsizetype nextCharacter(qsizetype position) const;
    bool linkModeMouseRelease(const QPointF &viewPosition);
    void endEditingInLinkMode();

    QPointer<FileView> m_view;
    bool m_linkMode = false;
    QTimer m_beginEditing;
    QPointF m_beginEditingPoint;
    QPointer<QMenu> m_editMenu;
};

} // namespace editor
