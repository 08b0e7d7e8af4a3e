#pragma once

#include "components/snippets/SnippetExpansionController.h"

#include <QLineEdit>
#include <QPointer>

namespace snippets {

// The expansion controller of a single-line text field. The field's controller keeps hearing the
// field's own signals, expansions included, as edits of the user's. Line breaks of a multi-line
// expansion become spaces, as a field holds one line. Undoing an expansion leaves the caret after
// what comes back, where the field would otherwise select it.
class TextFieldExpansionController : public SnippetExpansionController {
    Q_OBJECT

public:
    explicit TextFieldExpansionController(QLineEdit *field);

    QLineEdit *textField() const { return m_field; }

protected:
    bool hasSelection() const override;
    qsizetype caretPosition() const override;
    QString textBefore(qsizetype position, qsizetype length) const override;
    void replace(qsizetype start, qsizetype end, const QString &expansion) override;
    bool takesLineBreaks() const override { return false; }

    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool undoesExpansion(QObject *watched, QEvent *event) const;

    QPointer<QLineEdit> m_field;
    // The field's text right after the last expansion.
    QString m_expandedText;
};

} // namespace snippets
