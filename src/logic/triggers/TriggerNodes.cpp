/*
 * Enters each trigger class in the node registry under its TYPE string, with a label and a group
 * name; the groups are "Triggers" and, for Shake, "Mobile Device".
 */
#include "logic/triggers/TriggerNodes.h"

#include "logic/NodeRegistry.h"
#include "logic/triggers/Always.h"
#include "logic/triggers/Collision.h"
#include "logic/triggers/Keyboard.h"
#include "logic/triggers/MouseClick.h"
#include "logic/triggers/MouseMove.h"
#include "logic/triggers/Once.h"
#include "logic/triggers/Proximity.h"
#include "logic/triggers/Shake.h"
#include "logic/triggers/Timer.h"

namespace logic::triggers {

void registerTriggerNodes()
{
    auto& r = NodeRegistry::instance();
    // Timer stands for the whole set: it is registered first, so finding it means an earlier call
    // has been here and a repeat adds nothing.
    if (r.has(Timer::TYPE)) return;
    r.registerType<Timer>(Timer::TYPE, "Timer", "Triggers");
    r.registerType<Always>(Always::TYPE, "Always", "Triggers");
    r.registerType<Once>(Once::TYPE, "Once", "Triggers");
    r.registerType<Shake>(Shake::TYPE, "Shake", "Mobile Device");
    r.registerType<Proximity>(Proximity::TYPE, "Proximity", "Triggers");
    r.registerType<MouseMove>(MouseMove::TYPE, "MouseMove", "Triggers");
    r.registerType<MouseClick>(MouseClick::TYPE, "MouseClick", "Triggers");
    r.registerType<Keyboard>(Keyboard::TYPE, "Keyboard", "Triggers");
    r.registerType<Collision>(Collision::TYPE, "Collision", "Triggers");
}

} // namespace logic::triggers
