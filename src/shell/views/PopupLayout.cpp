#include "shell/views/PopupLayout.h"

#include "shell/views/Geometry.h"

namespace shell {

PopupLayout PopupLayout::compute(const Input &in) {
    const QRectF a = in.anchor.translated(in.offset);
    QRectF p(a.topLeft(), QSizeF(in.contentSize.width(), in.contentSize.height() + 10));
    const auto centreX = [&] { p.moveLeft(a.center().x() - p.width() / 2); };
    const auto rightX = [&] { p.moveRight(a.right()); };
    const auto leftX = [&] { p.moveLeft(a.left()); };
    const auto above = [&] { p.moveBottom(a.top()); };
    const auto below = [&] { p.moveTop(a.bottom()); };
    switch (in.position) {
    case Above:
        centreX();
        above();
        break;
    case Below:
        centreX();
        below();
        break;
    case RightAlignedAbove:
        rightX();
        above();
        break;
    case RightAlignedBelow:
        rightX();
        below();
        break;
    case LeftAlignedAbove:
        leftX();
        above();
        break;
    case LeftAlignedBelow:
        leftX();
        below();
        break;
    case Centred:
        centreX();
        p.moveTop(a.center().y() - p.height() / 2);
        break;
    case CentredOnTopEdge:
        centreX();
        p.moveTop(in.bounds.top() - p.height() / 2);
        break;
    default:
        leftX();
        p.moveTop(a.top());
        break;
    }
    // The panel stays in the window: moved sideways rather than cut, with its border inside
    // too; only a panel wider than the window is cut at its sides.
    const double side = qMax(5.0, -in.borderInset.width());
    const QRectF room = in.bounds.adjusted(side, 0, -side, 0);
    if (p.width() <= room.width()) {
        if (p.left() < room.left())
            p.moveLeft(room.left());
        else if (p.right() > room.right())
            p.moveRight(room.right());
    }
    p = p.intersected(in.bounds.adjusted(5, 5, -5, -5));
    if (in.statusBarShown && p.top() < 20) {
        p.setTop(20);
    }
    p.adjust(0, 5, 0, -5);
    PopupLayout out;
    out.content = geometry::integral(p);
    out.border = out.content.adjusted(in.borderInset.width(), in.borderInset.height(),
                                      -in.borderInset.width(), -in.borderInset.height());
    return out;
}

} // namespace shell
