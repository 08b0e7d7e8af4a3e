#pragma once

#include "platform/ui/ViewController.h"

#include <QFont>
#include <QStringList>

#include <optional>

namespace settings {

class FontFaceListControllerDelegate;
class FontList;

// The faces of one font family, sorted, under the family's name; choosing a row (a click, Return
// or Space) picks the face at the point size of the current choice. The list opens on the chosen
// face. Its "Close" dismisses the whole settings without re-theming.
class FontFaceListController : public platform::ViewController {
    Q_OBJECT

public:
    explicit FontFaceListController(QObject *parent = nullptr);

    FontFaceListControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(FontFaceListControllerDelegate *delegate) { m_delegate = delegate; }
    QString fontFamilyName() const { return m_fontFamilyName; }
    void setFontFamilyName(const QString &family) { m_fontFamilyName = family; }
    const std::optional<QFont> &selectedFont() const { return m_selectedFont; }
    void setSelectedFont(const std::optional<QFont> &font) { m_selectedFont = font; }

    QStringList fontNames() const { return m_fontNames; }
    FontList *tableView();
    int checkedRow();

    void didSelectRow(int row);
    void dismissModalViewControllerAction();
    void viewWillAppear(bool animated) override;
    void reloadData();

protected:
    void loadView() override;
    void viewDidLoad() override;

private:
    FontFaceListControllerDelegate *m_delegate = nullptr;
    QString m_fontFamilyName;
    QStringList m_fontNames;
    std::optional<QFont> m_selectedFont;
    FontList *m_table = nullptr;
};

} // namespace settings
