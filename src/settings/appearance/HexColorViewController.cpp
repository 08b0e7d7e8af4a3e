#include "settings/appearance/HexColorViewController.h"

#include "platform/Device.h"
#include "platform/ui/Application.h"
#include "settings/appearance/HexColorView.h"
#include "settings/kit/ColorWheelFactory.h"
#include "shell/ApplicationController.h"
#include "shell/ApplicationViewController.h"
#include "shell/drawing/ColorAdditions.h"

#include <QEvent>

namespace settings {

namespace {

// Keeps the wheel view where the rules put it whenever the screen's view changes size.
class WheelContainer : public QWidget {
public:
    explicit WheelContainer(std::function<void()> layOut)
        : m_layOut(std::move(layOut)) {
        setAutoFillBackground(true);
    }

protected:
    void resizeEvent(QResizeEvent *event) override {
        QWidget::resizeEvent(event);
        m_layOut();
    }

private:
    std::function<void()> m_layOut;
};

const shell::ApplicationViewController *rootController() {
    shell::ApplicationController *application = shell::ApplicationController::shared();
    return application ? application->applicationViewController() : nullptr;
}

} // namespace

HexColorViewController::HexColorViewController(QObject *parent)
    : platform::ViewController(parent) {}

void HexColorViewController::loadView() {
    setView(new WheelContainer([this]() { layOutWheel(); }));
}

QRect HexColorViewController::wheelFrame(const QRect &bounds, bool pad, bool landscape) {
    if (pad)
        return bounds.adjusted(10, 100, -10, -100);
    if (!landscape)
        return QRect(10, 100, bounds.width() - 10, int(bounds.height() / 1.5));
    return bounds.adjusted(10, 30, -10, -30).translated(0, 20);
}

void HexColorViewController::layOutWheel() {
    if (!m_wheelView)
        return;
    const platform::Application *application = platform::Application::shared();
    const bool landscape = application ? (application->statusBarOrientation() ==
                                              platform::Application::Orientation::LandscapeLeft ||
                                          application->statusBarOrientation() ==
                                              platform::Application::Orientation::LandscapeRight)
                                       : view()->width() > view()->height();
    m_wheelView->setGeometry(wheelFrame(view()->rect(), platform::Device::isPad(), landscape));
}

void HexColorViewController::viewWillAppear(bool animated) {
    platform::ViewController::viewWillAppear(animated);
    if (m_wheelView)
        return;
    m_wheelView = new HexColorView(view());
    m_wheelView->setColor(m_hexColor);
    m_wheelView->setHexcolorDelegate(this);
    setFirstPreviewColors();
    layOutWheel();
    m_wheelView->show();
}

void HexColorViewController::setFirstPreviewColors() {
    if (m_colorTag != 1)
        return;
    const shell::ApplicationViewController *root = rootController();
    if (m_userTag == 0)
        m_wheelView->setPreviewColors(m_wheelView->color(),
                                      root ? root->paperColor() : QColor(Qt::white));
    else if (m_userTag == 1)
        m_wheelView->setPreviewColors(root ? root->inkColor() : QColor(Qt::black),
                                      m_wheelView->color());
}

void HexColorViewController::registerWithColorWheelFactory() {
    ColorWheelFactory::setMaker([](const ColorWheelRequest &request) -> platform::ViewController * {
        auto *wheel = new HexColorViewController();
        wheel->setHexColor(request.hexColor);
        wheel->setUserTag(request.userTag);
        wheel->setColorTag(request.colorTag);
        wheel->setDelegate(request.delegate);
        wheel->setTitle(request.title);
        return wheel;
    });
}

void HexColorViewController::callSelectedColorWithTag(const QString &hex) {
    const QColor color = ColorAdditions::colorWithHexString(hex);
    if (m_delegate && color.isValid())
        m_delegate->colorPicker(this, color, m_userTag);
}

} // namespace settings
