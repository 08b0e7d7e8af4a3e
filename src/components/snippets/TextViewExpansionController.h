#pragma once

#include "components/snippets/SnippetExpansionController.h"
#include "platform/ui/text/TextView.h"

#include <QPointer>

namespace snippets {

// The expansion controller of a text view, placed in front of the view's delegate: it passes
// every delegate message on to its next delegate (the view's own delegate before it came), so
// the owner hears typing and expansions alike as edits of the user's.
class TextViewExpansionController : public SnippetExpansionController,
                                    public platform::TextViewDelegate {
    Q_OBJECT

public:
    explicit TextViewExpansionController(platform::TextView *view);

    platform::TextView *textView() const { return m_view; }
    platform::TextViewDelegate *nextDelegate() const { return m_nextDelegate; }
    void setNextDelegate(platform::TextViewDelegate *delegate) { m_nextDelegate = delegate; }

    // platform::TextViewDelegate, passed on.
    void textViewDidBeginEditing(platform::TextView *view) override;
    void textViewDidChange(platform::TextView *view) override;
    void textViewDidChangeSelection(platform::TextView *view) override;
    void textViewDidEndEditing(platform::TextView *view) override;
    bool textViewCanHandleDrop(platform::TextView *view, const QMimeData *data) override;
    void textViewPerformDrop(platform::TextView *view, const QMimeData *data) override;

protected:
    // Offsets are positions in the view's document, where every line break is one character.
    bool hasSelection() const override;
    qsizetype caretPosition() const override;
    QString textBefore(qsizetype position, qsizetype length) const override;
    void replace(qsizetype start, qsizetype end, const QString &expansion) override;
    bool takesLineBreaks() const override { return true; }

private:
    QPointer<platform::TextView> m_view;
    platform::TextViewDelegate *m_nextDelegate = nullptr;
};

} // namespace snippets
