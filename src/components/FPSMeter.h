#pragma once
// Shows the measured frame rate after a prefix ("FPS:60"): counts "enterFrame" events and, once at least a
// second has passed on the program's millisecond clock, turns the count into whole frames per second. Counting
// runs from construction when the meter is already on the stage, otherwise from start(); leaving the stage
// stops it, and only start() resumes it (the counters are kept).

#include "components/Component.h"
#include "components/Label.h"

#include <memory>
#include <string>

namespace components {

class FPSMeter : public Component {
public:
    static std::shared_ptr<FPSMeter> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                            double y = 0, const std::string& prefix = "FPS:");

    FPSMeter();

    void addChildren() override;
    // Sets the label's text to the prefix and the last reading; the label shows it at its own next draw.
    void draw() override;
    void onEnterFrame(platform::events::Event& event);
    void onRemovedFromStage(platform::events::Event& event);
    void start();
    void stop();

    const std::string& get_prefix() const { return _prefix; }
    std::string set_prefix(const std::string& value) { return _prefix = value; }
    int get_fps() const { return _fps; }
    const LabelPtr& label() const { return _label; }

private:
    LabelPtr _label;
    int _startTime = 0; // milliseconds of the program clock at which the current interval began
    int _frames = 0;
    std::string _prefix;
    int _fps = 0;
};

using FPSMeterPtr = std::shared_ptr<FPSMeter>;

} // namespace components
