/*
 * Measures frames per second over intervals of at least a second and writes the result to a label.
 * The enter-frame handler counts and, when an interval is over, computes the rate, restarts the
 * counters and calls draw. Handlers are attached by start and detached by stop.
 */
#include "components/FPSMeter.h"

#include "platform/app/Clock.h"

#include <cmath>
#include <cstdint>

namespace components {

using platform::events::Event;

std::shared_ptr<FPSMeter> FPSMeter::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                           const std::string& prefix)
{
    auto meter = Component::make<FPSMeter>(parent, x, y);
    // Creation has only queued the draw, so the prefix set here is in time for the first pass.
    meter->_prefix = prefix;
    meter->_frames = 0;
    meter->_startTime = platform::app::Clock::getTimer();
    meter->setSize(50, 20);
    if (meter->stage()) meter->start();
    meter->addEventListener(Event::REMOVED_FROM_STAGE, meter.get(), &FPSMeter::onRemovedFromStage);
    return meter;
}

FPSMeter::FPSMeter()
{
    _fps = 0;
    _prefix = "";
}

void FPSMeter::addChildren()
{
    Component::addChildren();
    _label = Label::create(this, 0, 0, "");
    _label->set_autoSize(true);
}

void FPSMeter::draw()
{
    _label->set_text(_prefix + std::to_string(_fps));
}

void FPSMeter::onEnterFrame(Event&)
{
    _frames += 1;
    const int now = platform::app::Clock::getTimer();
    const int elapsed = now - _startTime;
    // A long frame can stretch the interval, so the count is divided by the real elapsed time: 121
    // frames in 2000 ms give 60.5, shown as 61. This test also keeps the divisor above zero.
    if (elapsed >= 1000) {
        // The product is formed in 32 bits, the division and rounding in double, so a half goes up.
        const int32_t frames1000 = int32_t(uint32_t(_frames) * 1000u);
        _fps = int(std::floor(double(frames1000) / elapsed + 0.5));
        _frames = 0;
        // The next interval starts at this frame, not at the exact second, so time and frames stay
        // paired.
        _startTime = now;
        draw();
    }
}

void FPSMeter::onRemovedFromStage(Event&)
{
    stop();
}

void FPSMeter::start()
{
    addEventListener(Event::ENTER_FRAME, this, &FPSMeter::onEnterFrame);
}

void FPSMeter::stop()
{
    removeEventListener(Event::ENTER_FRAME, this, &FPSMeter::onEnterFrame);
}

} // namespace components
