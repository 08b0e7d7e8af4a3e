#pragma once

#include <QList>
#include <QRect>

namespace editor {

// The geometry of the extended keyboard row: its height and where each key goes. Whatever the
// window's size every key stands whole inside the row: a character key is never wider than leaves
// room for the tab key at its share and each caret key at least a character key wide, and no key
// reaches past the row's right edge.
class KeyboardRowLayout {
public:
    enum class Orientation { Unknown, Portrait, Landscape };
    enum class Key { Tab, Character, Left, Divider, Right };

    struct Inputs {
        double width = 0;
        double height = 0;
        // Keys in order, the divider included.
        QList<Key> keys;
        bool isPad = true;
        // A pad whose screen measures 2732 pixels or more on its longer side.
        bool largePad = false;
        bool windowFillsScreen = true;
        Orientation orientation = Orientation::Landscape;
        // Width of the divider's picture.
        double dividerWidth = 1;
    };

    struct Widths {
        double character = 0;
        double tab = 0;
        double caret = 0;
    };

    static double height(bool isPad, bool windowFillsScreen, Orientation orientation);
    static Widths widths(const Inputs &inputs);
    // One frame per key, left to right.
    static QList<QRect> frames(const Inputs &inputs);
    // Rounds as the layout does: to single precision, then to the nearest whole number with
    // halves away from zero.
    static double rounded(double value);

private:
    // The widest character key with which the keys fit the row, the tab key tabShare times as
    // wide as a character key and each caret key as wide as one.
    static double widestFitting(const Inputs &inputs, double tabShare);
};

} // namespace editor
