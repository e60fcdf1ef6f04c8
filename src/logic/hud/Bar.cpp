/*
 * Holds a bar's settings and copies them into a progress bar widget. Each setter stores its value
 * and calls update, which pushes all settings at once and does nothing before the widget exists. A
 * signal takes a shorter way: evaluate hands its value straight to showValue and leaves the stored
 * val alone, so the next update brings the saved picture back.
 */
#include "logic/hud/Bar.h"

#include "assets/Image.h"
#include "logic/hud/HudKeys.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>

namespace logic::hud {

using platform::runtime::Json;

void Bar::construct(IBehaviorHost& host, const Value* data)
{
    // 1.
    _max = 0;
    _val = 0;
    _frameColor = 0xCCCCCC;
    _barColor = 0xCCCCCC;
    name = "Bar";
    // No widget exists yet, so these calls only store: a new bar starts half full, 5 of 10.
    set_max(10);
    set_val(5);
    passIndices = {true};
    inputNames = {"value"};
    outputNames = {"out"};
    iconName = "bar.png";
    // 2.
    set_frameColor(assets::Image::randomColorUint());
    // The random colours are set before the saved keys are read, so that saved ones replace them.
    set_barColor(assets::Image::randomColorUint());
    // 3.
    initUINode(host, data);
    registerForReset();
    // 4. A stored "max" of null is no maximum at all: logged, and the default kept (an absent one reads as 0).
    Value stored = data && data->is_object() ? *data : Value(nullptr);
    if (stored.is_object()) {
        if (const Value* max = Json::find(stored, "max"); max && max->is_null()) {
            QLOG(describe(), " unable to deserialize property:max from data object:", Json::stringify(stored),
                 " - null, using ", _max);
            // Written into the local copy, so the caller's data stays as it was.
            stored["max"] = _max;
        }
    }
    serializable(stored.is_object() ? &stored : nullptr,
                 {SavedKey::integer<Bar>(
                      "val", [](const Bar& n) { return n.get_val(); }, [](Bar& n, int v) { n.set_val(v); }),
                  SavedKey::integer<Bar>(
                      "max", [](const Bar& n) { return n.get_max(); }, [](Bar& n, int v) { n.set_max(v); }),
                  HudKeys::color<Bar>(
                      "frameColor", [](const Bar& n) { return n.get_frameColor(); },
                      [](Bar& n, uint32_t v) { n.set_frameColor(v); }),
                  HudKeys::color<Bar>(
                      "barColor", [](const Bar& n) { return n.get_barColor(); },
                      [](Bar& n, uint32_t v) { n.set_barColor(v); })});
}

int Bar::set_val(int value)
{
    _val = value;
    update();
    return value;
}

int Bar::set_max(int value)
{
    _max = value;
    update();
    return value;
}

uint32_t Bar::set_frameColor(uint32_t value)
{
    _frameColor = value;
    update();
    return value;
}

uint32_t Bar::set_barColor(uint32_t value)
{
    _barColor = value;
    update();
    return value;
}

void Bar::createComponent()
{
    _bar = ui::hud::HUDProgressBar::create(nullptr, 0, 0);
    _bar->setScaleY(SCALE_Y);
    comp = _bar;
    UINode::createComponent();
    // A new widget knows none of the settings, so they are copied in once it is in place.
    update();
}

void Bar::destroyComponent()
{
    _bar.reset();
    UINode::destroyComponent();
}

void Bar::showValue(double value)
{
    // The value goes in first and the empty fill is forced afterwards, so that it has the last
    // word.
    _bar->set_value(value);
    // value / max is no fill for a maximum of 0 or below: an empty bar.
    if (_max <= 0) _bar->bar()->setScaleX(0);
}

void Bar::update()
{
    if (!_bar) return;
    _bar->set_maximum(_max);
    // Only the lower 24 bits reach the widget: 0xFF336699 becomes 0x336699, while the setting
    // keeps its full value.
    _bar->barColor = static_cast<int>(_barColor & 0xFFFFFF);
    _bar->frameColor = static_cast<int>(_frameColor & 0xFFFFFF);
    _bar->draw();
    showValue(_val);
}

// With a maximum of 10, a signal of 15 reaches the widget as 15 and goes out as 10; a signal of -3
// becomes 0 for both. Without a widget the signal still goes on.
void Bar::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    // 1.
    if (value < 0) value = 0;
    // 2.
    Node::evaluate(entity, value, inputIndex);
    // 3.
    if (_bar) showValue(value);
    // 4.
    evaluateOutputs(entity, std::min(value, _max), inputIndex);
}

// Only the return to the editor redraws from the saved val.
void Bar::reset(bool editing)
{
    UINode::reset(editing);
    if (editing) update();
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Bar::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Bar>::create(*this, "gui-bar");
}

} // namespace logic::hud
