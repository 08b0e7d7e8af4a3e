#include "shell/views/PopupLayout.h"

#include "shell/views/Geometry.h"

namespace shell {

namespace {

bool opensBelow(int position) {
    return position == PopupLayout::Below || position == PopupLayout::RightAlignedBelow ||
           position == PopupLayout::LeftAlignedBelow;
}

bool opensAbove(int position) {
    return position == PopupLayout::Above || position == PopupLayout::RightAlignedAbove ||
           position == PopupLayout::LeftAlignedAbove;
}

} // namespace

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
    const QRectF across = in.bounds.adjusted(side, 0, -side, 0);
    if (p.width() <= across.width()) {
        if (p.left() < across.left())
            p.moveLeft(across.left());
        else if (p.right() > across.right())
            p.moveRight(across.right());
    }
    // Up and down alike it opens whole: past the top or the bottom, it goes to the other side of
    // its anchor where it fits there, else it is moved inside. A panel taller than the window
    // starts at its top and is cut at its bottom.
    QRectF room = in.bounds.adjusted(5, 5, -5, -5);
    if (in.statusBarShown && room.top() < 20)
        room.setTop(20);
    if (opensBelow(in.position) && p.bottom() > room.bottom()) {
        const double flippedTop = in.anchor.top() - in.offset.y() - p.height();
        if (flippedTop >= room.top())
            p.moveTop(flippedTop);
    } else if (opensAbove(in.position) && p.top() < room.top()) {
        const double flippedTop = in.anchor.bottom() - in.offset.y();
        if (flippedTop + p.height() <= room.bottom())
            p.moveTop(flippedTop);
    }
    if (p.top() < room.top() || p.height() > room.height())
        p.moveTop(room.top());
    else if (p.bottom() > room.bottom())
        p.moveBottom(room.bottom());
    p = p.intersected(room);
    p.adjust(0, 5, 0, -5);
    PopupLayout out;
    out.content = geometry::integral(p);
    out.border = out.content.adjusted(in.borderInset.width(), in.borderInset.height(),
                                      -in.borderInset.width(), -in.borderInset.height());
    return out;
}

} // namespace shell
