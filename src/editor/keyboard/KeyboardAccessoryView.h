#pragma once

#include "editor/keyboard/KeyboardRowLayout.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include "platform/ui/text/TextView.h"

namespace editor {

class KeyboardButton;

// The extended keyboard row shown while a document is edited: a tab key, one key for each
// character of the list in the settings and, on a pad, a left and a right caret key split by a
// thin divider. Which keys exist and their pictures are fixed when the row is made; widths,
// fonts and title colours follow each layout. Over a hardware keyboard the row's host turns
// transparent and lets clicks through.
class KeyboardAccessoryView : public QWidget {
    Q_OBJECT

public:
    explicit KeyboardAccessoryView(QWidget *parent = nullptr);
    ~KeyboardAccessoryView() override;

    // The text view that receives the keys (not owned).
    platform::TextView *target() const { return m_target; }
    void setTarget(platform::TextView *target) { m_target = target; }

    // The row's size for an orientation: the width as given, the height of the row.
    QSize sizeThatFits(const QSize &size, KeyboardRowLayout::Orientation orientation) const;
    void layoutSubviews();

    // Keys and divider in order from left to right.
    QList<QWidget *> rowViews() const { return m_rowViews; }
    QList<KeyboardButton *> keys() const;
    bool isDark() const { return m_dark; }

    // A new key with title; cropping takes 10 points off the left or right of its face, so that
    // two keys can join.
    KeyboardButton *buttonWith(const QString &title, bool cropLeft, bool cropRight);
    // What a released key does to the target.
    void keyUp(KeyboardButton *key);
    // Inserts string at the start of the selection of textView, keeping the selected text (now
    // after it) selected. Counts as typing.
    static void insertString(const QString &string, platform::TextView *textView);

    // The key titles of a key list: one per character (a character outside the Basic
    // Multilingual Plane is one key).
    static QStringList keyTitles(const QString &list);
    // Whether rows are drawn dark now.
    static bool darkKeyboardWanted();

    KeyboardRowLayout::Orientation orientation() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool event(QEvent *event) override;

private:
    void moveCaret(bool forward);
    void typeCharacter(const QString &character);
    KeyboardRowLayout::Inputs layoutInputs() const;
    bool isHardwareKeyboard() const;
    // Makes the host transparent over a hardware keyboard and opaque otherwise.
    void followHardwareKeyboard();
    static void setHostVisible(QWidget *host, bool visible);
    void rotate(KeyboardRowLayout::Orientation orientation);

    QPointer<platform::TextView> m_target;
    QPointer<QWidget> m_host;
    QList<QWidget *> m_rowViews;
    QImage m_background;
    bool m_dark = false;
};

} // namespace editor
