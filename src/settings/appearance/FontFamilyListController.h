#pragma once

#include "platform/ui/ViewController.h"

#include <QFont>
#include <QStringList>

#include <optional>

namespace settings {

class FontFamilyListController;
class FontFaceListController;
class FontList;

class FontFamilyListControllerDelegate {
public:
    virtual ~FontFamilyListControllerDelegate() = default;
    // font is none when the picked family gives no font.
    virtual void fontFamilyListController(FontFamilyListController *list,
                                          const std::optional<QFont> &font) = 0;
};

class FontFaceListControllerDelegate {
public:
    virtual ~FontFaceListControllerDelegate() = default;
    virtual void fontFaceListController(FontFaceListController *list, const QFont &font) = 0;
};

// Every installed font family, sorted; choosing a row (a click, Return or Space) picks the
// family's font at the point size of the current choice, and the detail button of a family with
// several faces (or the right arrow on its row) opens its face list. The list opens on the
// chosen family.
class FontFamilyListController : public platform::ViewController,
                                 public FontFaceListControllerDelegate {
    Q_OBJECT

public:
    explicit FontFamilyListController(QObject *parent = nullptr);

    FontFamilyListControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(FontFamilyListControllerDelegate *delegate) { m_delegate = delegate; }
    const std::optional<QFont> &selectedFont() const { return m_selectedFont; }
    void setSelectedFont(const std::optional<QFont> &font) { m_selectedFont = font; }

    QStringList fontFamilyNames() const { return m_fontFamilyNames; }
    FontList *tableView();
    // The row that carries the check mark (-1: none).
    int checkedRow();

    void didSelectRow(int row);
    void accessoryButtonTappedForRow(int row);
    void fontFaceListController(FontFaceListController *list, const QFont &font) override;

    void reloadData();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    FontFamilyListControllerDelegate *m_delegate = nullptr;
    QStringList m_fontFamilyNames;
    std::optional<QFont> m_selectedFont;
    FontList *m_table = nullptr;
};

} // namespace settings
