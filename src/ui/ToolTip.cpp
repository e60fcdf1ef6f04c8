/*
 * Shows a text once the pointer has rested on a registered object, with one sprite, one field and
 * one timer shared by all targets. A roll-over enters showTip, which ends the previous tip, builds
 * and places the new one hidden and starts the timer. Moves restart the delay, and when it runs
 * out displayTip only makes the sprite visible; roll-out and click lead to hideTip. The active
 * target ties these together: buildTipFor sets it and hideTip clears it, so hideTip has to run
 * before the build.
 */
#include "ui/ToolTip.h"

#include "components/Style.h"
#include "platform/app/Timer.h"
#include "platform/display/Graphics.h"
#include "platform/events/MouseEvent.h"
#include "platform/events/TimerEvent.h"
#include "platform/text/TextFormat.h"

#include <algorithm>
#include <cmath>

namespace ui {

using platform::display::DisplayObject;
using platform::events::Event;
using platform::events::Listener;
using platform::events::MouseEvent;

namespace {

// Identities of the tip's listeners on its targets: one owner, one tag per handler.
const char tipListenerOwner = 0;
const char tipShowTag = 0;
const char tipHideTag = 0;
const char tipMoveTag = 0;
const char tipTimerTag = 0;

// Box look: padding, arrow half-width and height, text width, corner ellipse.
constexpr double TIP_PAD = 8;
constexpr double TIP_ARROW = 10;
constexpr double TIP_TEXT_WIDTH = 100;
constexpr double TIP_CORNER = 10;

// Each call makes a fresh listener; the owner and tag addresses stay the same, which lets a later
// removal name the one added earlier.
Listener showListener()
{
    return Listener::function(&tipListenerOwner, &tipShowTag, [](Event& e) { ToolTip::showTip(e); });
}
Listener hideListener()
{
    return Listener::function(&tipListenerOwner, &tipHideTag, [](Event& e) { ToolTip::hideTip(&e); });
}
Listener moveListener()
{
    return Listener::function(&tipListenerOwner, &tipMoveTag, [](Event& e) { ToolTip::resetTimer(e); });
}

} // namespace

const platform::display::SpritePtr& ToolTip::get_tip()
{
    static const auto tip = platform::display::Sprite::create();
    return tip;
}

std::map<const DisplayObject*, ToolTip::Entry>& ToolTip::tipMap()
{
    static std::map<const DisplayObject*, Entry> map;
    return map;
}

std::weak_ptr<DisplayObject>& ToolTip::activeObj()
{
    static std::weak_ptr<DisplayObject> active;
    return active;
}

platform::text::TextFieldPtr& ToolTip::tf()
{
    static platform::text::TextFieldPtr field;
    return field;
}

std::shared_ptr<platform::app::Timer>& ToolTip::timer()
{
    static std::shared_ptr<platform::app::Timer> t;
    return t;
}

// The result points into the map, so it must not be kept past a change to that entry. A lookup can
// itself erase a stale entry.
const ToolTip::Entry* ToolTip::find(const DisplayObject& target)
{
    auto& map = tipMap();
    auto it = map.find(&target);
    if (it == map.end()) return nullptr;
    // An address reused by a new object is not the registered target.
    auto alive = it->second.target.lock();
    if (alive.get() != &target) {
        map.erase(it);
        return nullptr;
    }
    return &it->second;
}

DisplayObject* ToolTip::get_activeObj()
{
    return activeObj().lock().get();
}

std::optional<std::string> ToolTip::textOf(const DisplayObject& target)
{
    const Entry* entry = find(target);
    return entry ? entry->text : std::nullopt;
}

void ToolTip::addTip(const platform::display::DisplayObjectPtr& target, std::optional<std::string> text)
{
    if (!target) {
        QLOG("ERROR: tool tip for a null target; nothing registered");
        return;
    }
    auto& map = tipMap();
    // Entries hold their targets weakly, so dead ones are swept out here before the map grows.
    std::erase_if(map, [](const auto& item) { return item.second.target.expired(); });
    map[target.get()] = Entry{target, std::move(text)};
    target->addEventListener(MouseEvent::ROLL_OVER, showListener());
    target->addEventListener(MouseEvent::ROLL_OUT, hideListener());
    target->addEventListener(MouseEvent::CLICK, hideListener());
}

void ToolTip::showTip(Event& event)
{
    // The registered object the listener sits on (for a roll-over it is also the event's target).
    auto* target = event.currentTargetAs<DisplayObject>();
    if (!target) return;
    // Entering the target that is already active leaves its pending or shown tip as it is.
    if (target == get_activeObj()) return;
    auto text = textOf(*target);
    if (!text) {
        removeListeners(*target);
        return;
    }
    if (!timer()) {
        timer() = platform::app::Timer::create(DELAY, 1);
        timer()->addEventListener(
            platform::events::TimerEvent::TIMER,
            Listener::function(&tipListenerOwner, &tipTimerTag, [](Event& e) { ToolTip::displayTip(e); }));
    }
    // Must precede the build: it takes the move listener off the previous target, which it finds
    // through the active target that buildTipFor overwrites.
    hideTip();
    buildTipFor(*target);
    timer()->start();
    target->addEventListener(MouseEvent::MOUSE_MOVE, moveListener());
}

void ToolTip::displayTip(Event&)
{
    get_tip()->setVisible(true);
}

// With a delay of 1000, a move 900 ms after entering puts the tip off until 1900 ms. A tip already
// shown stays visible.
void ToolTip::resetTimer(Event&)
{
    if (!timer()) return;
    timer()->reset();
    timer()->start();
}

void ToolTip::hideTip(Event*)
{
    if (timer()) timer()->reset();
    auto active = activeObj().lock();
    if (!active) {
        activeObj().reset();
        return;
    }
    // Without this, moves after a click would restart the timer and bring the tip back while the
    // pointer is still on the target.
    active->removeEventListener(MouseEvent::MOUSE_MOVE, moveListener());
    activeObj().reset();
    get_tip()->setVisible(false);
}

void ToolTip::buildTipFor(DisplayObject& target)
{
    const Entry* entry = find(target);
    const std::string text = entry && entry->text ? *entry->text : std::string();
    activeObj() = entry ? entry->target : std::weak_ptr<DisplayObject>();
    const auto& tip = get_tip();
    // The tip lies close to its target, so it must not take the pointer from it.
    tip->setMouseEnabled(false);
    tip->setMouseChildren(false);
    tip->setVisible(false);

    auto& field = tf();
    if (!field) {
        field = platform::text::TextField::create();
        field->setEmbedFonts(true);
        field->setSelectable(false);
        field->setMouseEnabled(false);
        platform::text::TextFormat format;
        format.font = components::Style::get_fontName();
        format.size = components::Style::fontSize;
        format.color = components::Style::LABEL_TEXT;
        field->setDefaultTextFormat(format);
        field->setWidth(TIP_TEXT_WIDTH);
        field->setMultiline(true);
        field->setWordWrap(true);
        field->setText(text);
        field->setX(TIP_PAD / 2);
        tip->addChild(field);
    }
    // The text has to be set before the measuring below, as box height and placement follow from
    // it.
    field->setText(text);

    // A text height of 14.6 gives 14 + 8 = 22.
    const double boxHeight = std::trunc(field->textHeight()) + TIP_PAD;
    auto* g = tip->graphics();
    g->clear();
    g->beginFill(0x000000);
    g->drawRoundRect(0, 0, TIP_PAD + TIP_TEXT_WIDTH, boxHeight, TIP_CORNER);
    const double w = tip->width();
    // For a width of 108 the arrow's base runs from 44 to 64 and its point is at 54.
    g->moveTo(w / 2 - TIP_ARROW, boxHeight);
    g->lineTo(w / 2, boxHeight + TIP_ARROW);
    g->lineTo(w / 2 + TIP_ARROW, boxHeight);
    g->lineTo(w / 2 - TIP_ARROW, boxHeight);
    g->endFill();

    // Placed in the coordinates of the tip's parent, so that a controller scaled for a dense screen still
    // puts the tip over its target.
    platform::geom::Point origin = target.localToGlobal({0, 0});
    if (auto* parent = tip->parent()) origin = parent->globalToLocal(origin);
    // Centres short text: a width of 40 gives 30, while 90 would give 5 and is raised to 8.
    field->setX(std::max(8.0, std::trunc((TIP_TEXT_WIDTH - field->textWidth()) / 2)));
    // Measured again because the field has just moved, which can change the sprite's extent.
    const double placedWidth = tip->width();
    // With the origin at 200, a target 50 wide and a tip 108 wide, x is 200 + 25 - 54 = 171.
    tip->setX(std::trunc(origin.x + std::trunc(target.width() / 2) - std::trunc(placedWidth / 2)));
    tip->setY(std::trunc(origin.y - (field->textHeight() + 10)));
}

void ToolTip::removeListeners(DisplayObject& target)
{
    target.removeEventListener(MouseEvent::ROLL_OVER, showListener());
    target.removeEventListener(MouseEvent::ROLL_OUT, hideListener());
}

// Targets keep their listeners; the next roll-over finds no text and drops the enter and leave
// ones.
void ToolTip::reset()
{
    hideTip();
    tipMap().clear();
}

} // namespace ui
