#include "shell/views/PaneLayout.h"

#include "shell/views/Geometry.h"

#include <algorithm>
#include <cmath>

namespace shell {

using geometry::insets;
using geometry::integral;

PaneLayout PaneLayout::compute(const Input &in) {
    PaneLayout out;
    const DeviceTraits &t = in.traits;
    const bool np = t.notchedPortrait();
    const bool nl = t.notchedLandscape();
    const double s = in.statusBarHeight;
    const QMarginsF &pad = in.padding;

    QRectF a(0, s, in.size.width(), in.size.height() - 2 * s);
    const double k = in.keyboardHeight;
    if (k > 0) {
        a.setHeight(a.height() - (np ? k - 50 : k));
        if (!t.fullScreenPad() && in.toolbarShown) {
            a.setHeight(a.height() + in.toolbarCurrentHeight);
        }
    }
    out.working = a;

    double top = 0;
    double bottom = 0;
    if (in.hasContent && in.contentIsText) {
        top = std::trunc(in.leading * 0.25);
        bottom = 32;
    }

    out.titleShown = !in.searchShown;
    const double barBottomPadding = np ? -s : (in.statusBarHidden ? 0 : -s);
    const double headerHeight = in.barHeight + pad.top();
    const QMarginsF headerPadding = insets(pad.top(), pad.left(), barBottomPadding, pad.right());
    if (out.titleShown) {
        out.titlePadding = headerPadding;
    } else {
        out.searchPadding = headerPadding;
    }
    top += headerHeight;

    double toolH = 0;
    if (in.toolbarShown) {
        toolH = in.toolbarHeight + pad.bottom();
        out.toolbarPadding = insets(0, pad.left(), pad.bottom() + (np ? 0 : 5), pad.right());
        bottom += toolH;
    }
    out.contentInsets = insets(top, 0, bottom, 0);

    double y0 = 0;
    if (in.hasContent) {
        y0 = in.contentOffsetY;
        out.contentInsetsChanged = out.contentInsets != in.currentContentInsets;
        if (out.contentInsetsChanged && y0 <= 0) {
            out.resetOffset = true;
            y0 = -out.contentInsets.top();
        }
        QRectF wrapper;
        if (nl) {
            wrapper = QRectF(pad.left() + 25, a.y(), a.width() - pad.left() - pad.right() - 40,
                             a.height());
        } else {
            wrapper = QRectF(pad.left(), a.y(), a.width() - pad.left() - pad.right(), a.height());
            if (t.isPad && t.faceIdLargePad) {
                wrapper.setY(a.y() + s);
                wrapper.setHeight(a.height() - 20);
            }
        }
        if (in.contentIsText) {
            wrapper.adjust(-8, 0, 8, 0);
            if (in.keptClear > 0)
                wrapper.setBottom(std::min(wrapper.bottom(), in.size.height() - in.keptClear));
        }
        out.wrapper = integral(wrapper);
        out.leftMargin = integral(QRectF(0, a.y(), pad.left(), a.height()));
        out.rightMargin = integral(QRectF(a.right() - pad.right(), a.y(), pad.right(), a.height()));
    }
    out.contentOffsetY = y0;

    double bandTop = a.y();
    double bandHeight = a.height();
    const double width = a.width();
    const auto headerFadeFrame = [&](double y) {
        return integral(QRectF(pad.left(), y, in.size.width() - pad.left() - pad.right(), 8));
    };
    if (!out.titleShown) {
        double x = 0;
        double w = width;
        double h = headerHeight;
        if (nl) {
            x = 30;
            w = width - 40;
        } else if (np || !in.statusBarHidden) {
            h = headerHeight + s;
        }
        if (!in.headerBarsScroll) {
            out.headerFade = {Fade::Action::Show, headerFadeFrame(h)};
            const double d = np ? h - s : h;
            bandTop += d;
            bandHeight -= d;
        }
        out.searchFrame = integral(QRectF(x, 0, w, h));
    } else {
        double x = 0;
        double w = width;
        double h = headerHeight;
        if (nl) {
            x = 30;
            w = width - 40;
        } else if (np) {
            h = headerHeight + s;
        }
        double y = 0;
        if (in.headerBarsScroll) {
            y = ridingTitleY(y0, out.contentInsets.top());
            out.headerFade = {Fade::Action::Hide, {}};
        } else {
            out.headerFade = {Fade::Action::Show, headerFadeFrame(h)};
            const double d = np ? h - s : h;
            bandTop += d;
            bandHeight -= d;
        }
        out.titleFrame = integral(QRectF(x, y, w, h));
    }

    if (!in.toolbarShown) {
        out.toolbarFade = {Fade::Action::Hide, {}};
    } else {
        QRectF f;
        if (nl) {
            f = QRectF(25, a.bottom() - toolH - 15, width - 40, toolH + 15);
        } else if (np) {
            f = QRectF(0, a.bottom() - toolH, width, toolH);
        } else {
            f = QRectF(0, a.bottom() - toolH - 5, width, toolH + 5);
        }
        f = integral(f);
        out.toolbarFrame = f;
        bandHeight -= f.height();
        if (!in.searchShown) {
            out.toolbarFade = {Fade::Action::Show,
                               integral(QRectF(f.x() + pad.left(), f.y() - 8,
                                               f.width() - pad.left() - pad.right(), 8))};
        }
    }

    out.scrollerFrame = integral(QRectF(a.right() - 10, bandTop, 10, bandHeight));
    return out;
}

} // namespace shell
