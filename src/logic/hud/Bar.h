#pragma once
// The HUD bar node: a horizontal bar on the game's UI layer (health, fuel, time left) that a signal fills to
// value / max. The signal goes on clamped to 0 .. max. The saved `val` is what the editor and the start of play
// show; play only moves the component.

#include "logic/hud/UINode.h"
#include "ui/hud/HUDProgressBar.h"

#include <cstdint>
#include <memory>

namespace logic::hud {

class Bar : public UINode {
public:
    static inline const std::string TYPE = "logic.hud.Bar";
    // The bar covers 100 x 15 pixels: the widget's 100 x 10 at this vertical scale.
    static constexpr double SCALE_Y = 1.5;

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool editing) override;
    void createComponent() override;
    void destroyComponent() override;
    // Copies the settings into the component and redraws it; nothing without one.
    void update();

    int get_val() const { return _val; }
    int set_val(int value);
    int get_max() const { return _max; }
    int set_max(int value);
    uint32_t get_frameColor() const { return _frameColor; }
    uint32_t set_frameColor(uint32_t value);
    uint32_t get_barColor() const { return _barColor; }
    uint32_t set_barColor(uint32_t value);

    const ui::hud::HUDProgressBarPtr& bar() const { return _bar; }

private:
    // Shows `value` on the component; a maximum of 0 or below shows an empty bar.
    void showValue(double value);

    int _max = 0;
    int _val = 0;
    uint32_t _frameColor = 0xCCCCCC;
    uint32_t _barColor = 0xCCCCCC;
    ui::hud::HUDProgressBarPtr _bar;
};

} // namespace logic::hud
