#pragma once

#include <QColor>

#include <functional>

class IFGenericTableViewController;
class QObject;

// What a colour row's screen does each time the colour wheel reports a colour: the wheel's colour
// goes into one part of the wheel's preview (its text or its background), the screen is marked
// for a re-theme, and then the preview's other part takes the matching colour of the application
// (read after the mark, so that a re-theme at once shows in it).
namespace ColorRowHandlers {

enum class PreviewPart { Text, Background };

// sender is the colour wheel screen; other answers the colour for the preview's other part.
void colorChanged(IFGenericTableViewController *screen, QObject *sender, PreviewPart wheelPart,
                  const std::function<QColor()> &other);

} // namespace ColorRowHandlers
