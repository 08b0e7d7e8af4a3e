#include "settings/kit/ColorWheelFactory.h"

namespace ColorWheelFactory {

namespace {
Maker &registeredMaker() {
    static Maker maker;
    return maker;
}
} // namespace

void setMaker(Maker maker) {
    registeredMaker() = std::move(maker);
}

platform::ViewController *make(const ColorWheelRequest &request) {
    const Maker &maker = registeredMaker();
    return maker ? maker(request) : nullptr;
}

} // namespace ColorWheelFactory
