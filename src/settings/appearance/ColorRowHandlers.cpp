#include "settings/appearance/ColorRowHandlers.h"

#include "settings/appearance/HexColorView.h"
#include "settings/appearance/HexColorViewController.h"
#include "settings/kit/IFGenericTableViewController.h"

namespace ColorRowHandlers {

void colorChanged(IFGenericTableViewController *screen, QObject *sender, PreviewPart wheelPart,
                  const std::function<QColor()> &other) {
    auto *wheelScreen = qobject_cast<settings::HexColorViewController *>(sender);
    settings::HexColorView *wheel = wheelScreen ? wheelScreen->wheelView() : nullptr;
    QColor text = wheel ? wheel->previewTextColor() : QColor();
    QColor background = wheel ? wheel->previewBackgroundColor() : QColor();
    if (wheel) {
        (wheelPart == PreviewPart::Text ? text : background) = wheel->color();
        wheel->setPreviewColors(text, background);
    }
    screen->setClearDefaultsCaches(true);
    if (!wheel)
        return;
    const QColor otherColor = other();
    if (!otherColor.isValid())
        return;
    (wheelPart == PreviewPart::Text ? background : text) = otherColor;
    wheel->setPreviewColors(text, background);
}

} // namespace ColorRowHandlers
