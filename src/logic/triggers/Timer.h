#pragma once
// The graph's clock: one timer per entity that sends 1 on "out" each time its delay has passed, a set number of
// times or forever. With "start" unlinked it starts by itself at the entity's first tick; "reset" rewinds an
// entity's timer and "delay" changes that entity's delay (tenths of a second). Each poll is a tick carrying
// the frame time.

#include "logic/Node.h"
#include "logic/triggers/EntityTable.h"
#include "logic/triggers/TimerRecord.h"

namespace logic::triggers {

class Timer : public Node {
public:
    inline static const std::string TYPE = "logic.triggers.Timer";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void writeData(SavedRecord& record) const override;

    void trigger(const EntityPtr& entity, double time) override;
    // Index -1 is a tick (value: frame time in ms); 0 "start", 1 "reset", 2 "delay" (tenths).
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void onLinkChanged() override { checkAutoActivate(); }
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;

    // Delay in tenths of a second (stored as milliseconds).
    int get_delay() const;
    int set_delay(int tenths);
    int get_count() const { return _count; }
    int set_count(int v);
    bool autoStart = false;

    void resetTimer(TimerRecord& record) const;
    void resetTimers();
    void checkAutoActivate();
    // The entity's record, or null before its first tick or signal.
    const TimerRecord* recordFor(const EntityPtr& entity) { return timers.find(entity); }

private:
    // Reads an Int setting of the node object: null or absent gives 0; a value of another kind is logged and
    // leaves `fallback`.
    int storedInt(const Value& data, const char* key, int fallback) const;

    EntityTable<TimerRecord> timers;
    int _delay = 1000;
    int _count = 1;
};

} // namespace logic::triggers
