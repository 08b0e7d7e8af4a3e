#pragma once

#include <QList>
#include <QString>

class QWidget;

namespace platform {
class ScrollView;
}

namespace shell {

// What a browser pane shows of its current item (a folder list or an editing screen). The item
// controllers implement it; the pane calls nothing else on them.
class PaneItem {
public:
    virtual ~PaneItem() = default;

    // The item's scrolling content (a text view or a table), shown in the pane.
    virtual platform::ScrollView *paneContentView() = 0;
    // The title view hosted in the title bar, and the search field hosted in the search bar.
    virtual QWidget *paneTitleView() = 0;
    virtual QWidget *paneSearchView() = 0;
    virtual QString paneSearchText() const = 0;
    // A fresh list of tool-bar items (buttons and flexible spaces), or an empty one.
    virtual QList<QWidget *> paneToolbarItems() = 0;

    virtual void viewWillAppear(bool animated) = 0;
    virtual void viewWillDisappear(bool animated) = 0;
    virtual void viewDidLoad() = 0;
    // Remembers the item's path as the open folder or file.
    virtual void saveOpenPathsState() = 0;
};

// Implemented by a content view that reacts to taps in the pane's margins (the editor's text
// view moves its caret or starts editing at that height).
class MarginTapReceiver {
public:
    virtual ~MarginTapReceiver() = default;
    virtual void singleTapInMarginLocation(double y, bool isLeftMargin) = 0;
    virtual void doubleTapInMarginLocation(double y, bool isLeftMargin) = 0;
};

// Implemented by a text content view that knows its reading time.
class ReadingTimeSource {
public:
    virtual ~ReadingTimeSource() = default;
    // Words counted when the text was last set as a whole (0 before).
    virtual int readingTimeWordCount() const = 0;
    // Whole minutes left to read from the first visible character to the end.
    virtual int remainingReadingMinutes() const = 0;
};

} // namespace shell
