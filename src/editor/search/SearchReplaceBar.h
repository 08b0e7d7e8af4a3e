#pragma once

#include <QPointer>
#include <QWidget>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QToolButton;

namespace editor {

// The bar of the editor's search: "Prev" and "Next", a replace field and the match count. It
// lies along the bottom of the view it is put in, and shows while the search field it serves
// (or the bar) has the keyboard.
class SearchReplaceBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int Height = 46;
    static constexpr int FieldHeight = 40;

    explicit SearchReplaceBar(QWidget *parent = nullptr);
    ~SearchReplaceBar() override;

    QToolButton *previousButton() const { return m_previous; }
    QToolButton *nextButton() const { return m_next; }
    QLineEdit *replaceField() const { return m_replaceField; }
    QLabel *countLabel() const { return m_countLabel; }

    // The field the bar serves.
    void setSearchField(QWidget *field);
    // "3/17" for the third of seventeen matches, "0/0" without matches.
    void setCount(qsizetype index, qsizetype count);
    static QString countText(qsizetype index, qsizetype count);
    // ink: the bar's tint and the field's text; dimmedInk: the count; fieldBackground: the
    // replace field's background.
    void setColors(const QColor &ink, const QColor &dimmedInk, const QColor &fieldBackground);

Q_SIGNALS:
    void previousRequested();
    void nextRequested();
    // The return key of the replace field, only while it holds text.
    void replaceRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void followParent();
    void followSearchField();
    // Moves the keyboard between the search and the replace field for Tab and Shift+Tab; false
    // when the key is no such move.
    bool tabsBetweenFields(QObject *watched, const QKeyEvent *key);

    QToolButton *m_previous;
    QToolButton *m_next;
    QLineEdit *m_replaceField;
    QLabel *m_countLabel;
    QPointer<QWidget> m_searchField;
};

} // namespace editor
