#pragma once

#include "platform/ui/ViewController.h"
#include "settings/appearance/HexColorDelegate.h"
#include "settings/appearance/HexColorView.h"
#include "settings/kit/HexColorWheelDelegate.h"

#include <QColor>
#include <QPointer>

namespace settings {

// The colour wheel screen: hosts one HexColorView, started from hexColor, and hands every colour
// the view reports on to its delegate (the colour row that opened it) with the row's tag.
class HexColorViewController : public platform::ViewController, public HexColorDelegate {
    Q_OBJECT

public:
    explicit HexColorViewController(QObject *parent = nullptr);

    QColor hexColor() const { return m_hexColor; }
    void setHexColor(const QColor &color) { m_hexColor = color; }
    int userTag() const { return m_userTag; }
    void setUserTag(int tag) { m_userTag = tag; }
    int colorTag() const { return m_colorTag; }
    void setColorTag(int tag) { m_colorTag = tag; }
    ::HexColorWheelDelegate *delegate() const { return m_delegate; }
    void setDelegate(::HexColorWheelDelegate *delegate) { m_delegate = delegate; }

    // Made at the first appearance; null before.
    HexColorView *wheelView() const { return m_wheelView; }

    void viewWillAppear(bool animated) override;
    void callSelectedColorWithTag(const QString &hex) override;

    // Where the wheel view goes inside bounds, by device and orientation.
    static QRect wheelFrame(const QRect &bounds, bool pad, bool landscape);

    // Lets the settings' colour rows open this screen.
    static void registerWithColorWheelFactory();

protected:
    void loadView() override;

private:
    void layOutWheel();
    void setFirstPreviewColors();

    QColor m_hexColor;
    int m_userTag = 0;
    int m_colorTag = 0;
    ::HexColorWheelDelegate *m_delegate = nullptr;
    QPointer<HexColorView> m_wheelView;
};

} // namespace settings
