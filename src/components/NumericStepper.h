#pragma once
// A number field with "-" and "+" buttons. A press steps once at once; holding repeats the step after a delay
// until the next release anywhere on the stage. Typing sets the value as soon as the text reads as a number
// within the limits. Each user change sends one "change" from the stepper (the input's own is stopped).

#include "components/Component.h"
#include "components/InputText.h"
#include "components/NumericStepperDirection.h"
#include "components/PushButton.h"
#include "platform/app/Timer.h"
#include "platform/events/Listener.h"

#include <limits>
#include <memory>
#include <optional>

namespace platform::events {
class MouseEvent;
}

namespace components {

class NumericStepper : public Component {
public:
    static inline const int DELAY_TIME = 500;

    static std::shared_ptr<NumericStepper> create(platform::display::DisplayObjectContainer* parent = nullptr,
                                                  double x = 0, double y = 0,
                                                  const platform::events::Listener& changeHandler = {});

    NumericStepper();
    ~NumericStepper() override;

    void init() override;
    void addChildren() override;
    void setSize(double width, double height) override;
    void draw() override;

    void increment();
    void decrement();

    double get_value() const { return _value; }
    // A value outside the limits is ignored.
    double set_value(double value);
    double get_step() const { return _step; }
    // Raises "NumericStepper step must be positive." below 0.
    double set_step(double value);
    int get_labelPrecision() const { return _labelPrecision; }
    int set_labelPrecision(int value);
    double get_maximum() const { return _maximum; }
    double set_maximum(double value);
    double get_minimum() const { return _minimum; }
    double set_minimum(double value);
    int get_repeatTime() const { return _repeatTime; }
    int set_repeatTime(int value);

    // The text the field shows for a value (halves rounded upwards, 15 significant digits at most).
    static std::string displayText(double value, int precision);
    // The longest leading decimal number of a text; not a number when there is none.
    static double parseLeadingNumber(const std::string& text);

    const InputTextPtr& valueText() const { return _valueText; }
    const PushButtonPtr& minusButton() const { return _minusBtn; }
    const PushButtonPtr& plusButton() const { return _plusBtn; }
    const std::shared_ptr<platform::app::Timer>& repeatTimer() const { return _repeatTimer; }

    void onMinus(platform::events::MouseEvent& event);
    void onPlus(platform::events::MouseEvent& event);
    void onMouseGoUp(platform::events::MouseEvent& event);
    void onValueTextChange(platform::events::Event& event);
    void onDelayComplete(platform::events::Event& event);
    void onRepeat(platform::events::Event& event);

protected:
    void startHold(NumericStepperDirection direction);
    void sendChange();

    PushButtonPtr _minusBtn;
    int _repeatTime = 100;
    PushButtonPtr _plusBtn;
    InputTextPtr _valueText;
    double _value = 0;
    double _step = 1;
    int _labelPrecision = 1;
    double _maximum = std::numeric_limits<double>::infinity();
    double _minimum = -std::numeric_limits<double>::infinity();
    std::shared_ptr<platform::app::Timer> _delayTimer;
    std::shared_ptr<platform::app::Timer> _repeatTimer;
    std::optional<NumericStepperDirection> _direction;
    std::weak_ptr<platform::events::EventDispatcher> _upStage;
};

using NumericStepperPtr = std::shared_ptr<NumericStepper>;

} // namespace components
