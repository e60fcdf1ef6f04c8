#pragma once
// The Function node: applies a trigonometric function or the absolute value to each signal in fixed point and
// sends the integer result. Sine, cosine and tangent take whole degrees; the arc modes take hundredths; results
// are hundredths (of a radian for the arc modes), truncated toward zero.

#include "logic/Node.h"

#include <array>
#include <optional>
#include <string>

namespace logic::logic {

class Function : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Function";
    static inline const std::string FUNCTION_SIN = "Sine";
    static inline const std::string FUNCTION_ASIN = "Arc Sine";
    static inline const std::string FUNCTION_COS = "Cosine";
    static inline const std::string FUNCTION_ACOS = "Arc Cosine";
    static inline const std::string FUNCTION_TAN = "Tangent";
    static inline const std::string FUNCTION_ATAN = "Arc Tangent";
    static inline const std::string FUNCTION_ABS = "Absolute Value";
    static inline const std::array<std::string, 7> modes = {FUNCTION_SIN, FUNCTION_ASIN, FUNCTION_COS, FUNCTION_ACOS,
                                                            FUNCTION_TAN, FUNCTION_ATAN, FUNCTION_ABS};
    // Radians per degree as the stored games were made with (not exactly pi / 180).
    static constexpr double RADIANS_PER_DEGREE = 0.0174533;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;

    const std::string& get_mode() const { return _mode; }
    // A text outside `modes` is logged and leaves the mode as it was.
    std::optional<std::string> set_mode(const std::optional<std::string>& text);
    void updateStatus();
    // The result the node sends for `value` in its mode.
    int apply(int value) const;

private:
    std::string _mode = FUNCTION_SIN;
};

} // namespace logic::logic
