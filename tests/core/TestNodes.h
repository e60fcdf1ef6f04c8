#pragma once
// Node types of the entity tests, registered beside the real ones: a trigger that records each firing and
// may take its entity out of the game or change its class's triggers when it resets, and a mailbox that records each
// poll. Both record "tag:entityId".

#include "core/Entity.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "logic/SavedKey.h"
#include "util/IMailbox.h"

#include <functional>
#include <string>
#include <vector>

namespace coretest {

inline std::vector<std::string>& fired()
{
    static std::vector<std::string> list;
    return list;
}

// What a Tick with "destroys" set does to its entity (the test decides: zombie, release, ...).
inline std::function<void(core::IEntity&)>& destroyHook()
{
    static std::function<void(core::IEntity&)> hook;
    return hook;
}

class Tick;

// What a Tick does after recording its per-entity reset (the test decides).
inline std::function<void(Tick&)>& resetHook()
{
    static std::function<void(Tick&)> hook;
    return hook;
}

class Tick : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Tick";
        initNode(host, data, 0, 1);
        isTrigger = true;
        set_active(true);
        serializable(
            data,
            {logic::SavedKey::text<Tick>(
                 "tag", [](const Tick& n) { return n.get_tag(); },
                 [](Tick& n, std::optional<std::string> v) { n.set_tag(std::move(v)); }),
             logic::SavedKey::boolean<Tick>(
                 "paused", [](const Tick& n) { return n.runWhenPaused; }, [](Tick& n, bool v) { n.runWhenPaused = v; }),
             logic::SavedKey::boolean<Tick>(
                 "off", [](const Tick& n) { return !n.get_active(); }, [](Tick& n, bool v) { n.set_active(!v); }),
             logic::SavedKey::boolean<Tick>(
                 "destroys", [](const Tick& n) { return n.destroys; }, [](Tick& n, bool v) { n.destroys = v; })});
    }
    void trigger(const logic::EntityPtr& entity, double) override
    {
        fired().push_back(get_tag().value_or("?") + ":" + std::to_string(entity->get_id()));
        if (destroys && destroyHook()) destroyHook()(*entity);
        evaluateOutputs(entity, 1, 0);
    }
    void resetEntity(core::IEntity& entity) override
    {
        fired().push_back("reset " + get_tag().value_or("?"));
        if (resetHook()) resetHook()(*this);
    }
    bool destroys = false;
};

class Box : public logic::Node, public util::IMailbox {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Mailbox";
        initNode(host, data, 0, 1);
        serializable(data, {logic::SavedKey::text<Box>(
                               "tag", [](const Box& n) { return n.get_tag(); },
                               [](Box& n, std::optional<std::string> v) { n.set_tag(std::move(v)); })});
    }
    void trigger(const logic::EntityPtr& entity, double) override
    {
        fired().push_back(get_tag().value_or("?") + ":" + std::to_string(entity->get_id()));
    }
    std::string get_msg() const override { return get_tag().value_or(""); }
};

inline void registerTestNodes()
{
    auto& r = logic::NodeRegistry::instance();
    if (!r.has("test.core.Tick")) r.registerType<Tick>("test.core.Tick", "Tick", "Tests");
    if (!r.has("logic.components.Mailbox")) r.registerType<Box>("logic.components.Mailbox", "Mailbox", "Tests");
}

} // namespace coretest
