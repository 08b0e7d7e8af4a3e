#pragma once

#include <QString>

class QWidget;

namespace shell {

class TitleFieldController;

// The calls an item's title field makes on its delegate (the item).
class PathViewControllerDelegate {
public:
    virtual ~PathViewControllerDelegate() = default;
    virtual void pathViewReturnKeypressed(TitleFieldController *controller) = 0;
    virtual void pathViewChangedTitle(TitleFieldController *controller) = 0;
    virtual void pathViewPopupMenuView(TitleFieldController *controller) = 0;
    virtual void pathViewWillChangePath(TitleFieldController *controller, const QString &from,
                                        const QString &to) = 0;
    virtual void pathViewDidChangePath(TitleFieldController *controller, const QString &from,
                                       const QString &to) = 0;
};

// The title-field controller of an item: it holds the item's path and shows its display name.
class TitleFieldController {
public:
    virtual ~TitleFieldController() = default;

    virtual QString path() const = 0;
    virtual bool isDirectory() const = 0;
    // Stores the flag; when the path changes, tells the delegate before and after; retitles.
    virtual void setPath(const QString &path, bool isDirectory) = 0;
    virtual QString title() const = 0;

    virtual PathViewControllerDelegate *delegate() const = 0;
    virtual void setDelegate(PathViewControllerDelegate *delegate) = 0;

    // The title view handed to the pane's title bar (null when the controller shows none).
    virtual QWidget *pathViewWrapper() = 0;
    // Gives the title field the keyboard and selects its whole text without the edit menu.
    virtual void beginRenaming() = 0;
};

// The search-field controller of an item.
class SearchFieldController {
public:
    virtual ~SearchFieldController() = default;
    virtual QWidget *searchView() = 0;
    virtual QString searchText() const = 0;
    virtual void updateSearchText(const QString &text) = 0;
    virtual void notifiySearchFieldChangedAfterDelay(double seconds) = 0;
};

} // namespace shell
