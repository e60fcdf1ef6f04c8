#pragma once
// Elastic curve (in). Each easeIn() call makes a new curve object with its own amplitude and period: the first
// call with |c| above the amplitude stores c as the new amplitude, and the object keeps it from then on, so
// everything that shares one object sees the same state. The period is measured in the caller's time unit.

#include "platform/tween/Easing.h"

namespace platform::tween {

class Elastic final : public Easing {
public:
    Elastic(double amplitude, double period) : _amplitude(amplitude), _period(period) { }

    static std::shared_ptr<Elastic> easeIn(double amplitude = 0.1, double period = 0.4);

    double ease(double t, double b, double c, double d) override;

    double amplitude() const { return _amplitude; }
    double period() const { return _period; }

private:
    double _amplitude;
    double _period;
};

} // namespace platform::tween
