#pragma once

#include <QAbstractButton>
#include <QImage>

namespace editor {

// One key of the extended keyboard row: a stretchable key face (another one while pressed),
// a title or a picture. Keys never take the keyboard focus from the text being edited.
class KeyboardButton : public QAbstractButton {
    Q_OBJECT

public:
    enum Tag { CharacterKey = 0, TabKey = 1, LeftKey = 2, RightKey = 3 };

    explicit KeyboardButton(QWidget *parent = nullptr);

    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    void setBackgroundImages(const QImage &normal, const QImage &pressed);
    void setPicture(const QImage &picture) { m_picture = picture; }
    void setDark(bool dark) { m_dark = dark; }
    bool isDark() const { return m_dark; }

    // The font the row gives the key; used as it is only while the secondary keyboard font
    // switch is on.
    void setKeyFont(const QFont &font) { m_keyFont = font; }
    // What the title is drawn in and with.
    QFont titleFont() const;
    QColor titleColor() const;
    // How far the title sits above the key's middle.
    int titleLift() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_tag = CharacterKey;
    bool m_dark = false;
    QImage m_normal;
    QImage m_pressed;
    QImage m_picture;
    QFont m_keyFont;
};

} // namespace editor
