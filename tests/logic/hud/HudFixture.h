#pragma once
// The HUD node tests' setting: the world and level tests' headless application and world, with real entity
// classes and entities so that the class decides when HUD components are on screen, the kit fonts in the label
// cache (din_ui, oduda) and a fixture font ("acidic", line height 32) that arrives only when the test delivers
// it, a few frames later. A probe node records what the HUD nodes pass on.

#include "components/BitmapLabel.h"
#include "components/KitFixture.h"
#include "core/Entity.h"
#include "core/EntityClass.h"
#include "core/Perms.h"
#include "game/GameFixture.h"
#include "logic/Link.h"
#include "logic/Node.h"
#include "logic/NodeRegistry.h"
#include "logic/Port.h"
#include "logic/hud/HudNodes.h"
#include "logic/hud/Label.h"
#include "model/BehaviorComponent.h"
#include "platform/display/Lib.h"
#include "platform/events/MouseEvent.h"
#include "platform/runtime/Json.h"
#include "support/LogCapture.h"
#include "support/SyntheticInput.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hudtest {

using platform::runtime::Json;
using Value = platform::runtime::Json::Value;

// One value a Probe received.
struct Received {
    int value;
    int input;
    int entity;
    bool operator==(const Received&) const = default;
};

inline std::vector<Received>& received()
{
    static std::vector<Received> list;
    return list;
}

// Records every value on any of its four inputs; passes nothing on.
class Probe : public logic::Node {
public:
    void construct(logic::IBehaviorHost& host, const Value* data) override
    {
        name = "Probe";
        initNode(host, data, 4, 0);
    }
    void evaluate(const logic::EntityPtr& entity, int value, int inputIndex) override
    {
        received().push_back({value, inputIndex, entity ? entity->get_id() : 0});
    }
};

inline platform::text::BitmapFontPtr loadFont(const std::string& dir, const std::string& name)
{
    std::string png = kittest::readFile(dir + "/" + name + "/" + name + ".png");
    std::string xml = kittest::readFile(dir + "/" + name + "/" + name + ".xml");
    auto image = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    return platform::text::BitmapFont::fromAngelCode(image, xml);
}

class HudTest : public gametest::GameTest {
protected:
    void SetUp() override
    {
        GameTest::SetUp();
        root = platform::display::Lib::attachRoot(stage);
        logic::registerCoreNodes();
        logic::hud::registerHudNodes();
        auto& r = logic::NodeRegistry::instance();
        if (!r.has("hudtest.Probe")) r.registerType<Probe>("hudtest.Probe", "Probe", "Tests");
        received().clear();
        components::Style::setStyle("nord-dark");
        components::BitmapLabel::fontCache()["din_ui"] = kittest::loadDinUi();
        components::BitmapLabel::fontCache()["oduda"] = loadFont(kittest::fontDir(), "oduda");
        // Fetches wait until deliverFonts(); only the fixture font has files.
        components::BitmapLabel::fetch = [this](const std::string& path, components::BitmapLabel::FetchDone done) {
            pendingFetches.push_back({path, std::move(done)});
        };
        core::Perms::initialized = true;
        core::Perms::perms = core::Perms::PERM_SAVE;
        world->quarvelVersion = 2;
        world->set_viewWidth(320);
        world->set_viewHeight(240);
    }

    void TearDown() override
    {
        for (auto& c : classes) c->cleanup();
        classes.clear();
        entities.clear();
        logic::Node::cleanupAll();
        logic::hud::Label::bmLabelCache.clear();
        components::BitmapLabel::fetch = nullptr;
        core::Perms::initialized = false;
        core::Perms::perms = -1;
        pendingFetches.clear();
        platform::display::Lib::setCurrent(nullptr);
        root.reset();
        GameTest::TearDown();
    }

    // Opens an empty level, which becomes current (its UI layer exists from then on).
    game::LevelPtr openLevel()
    {
        if (!isPackaged) {
            packaged();
            isPackaged = true;
        }
        reply("entity", 1, "for_level", Value::array());
        // A graph saved by a drag is answered from the package at once, so no request outlives the test.
        reply("behavior", 0, "new", Value{{"version", 1}, {"id", 900}});
        reply("behavior", 900, "update", Value{{"version", 2}, {"id", 900}});
        Value levelRecord = {{"id", 1}, {"name", "L"}};
        auto level = game::Level::create(&levelRecord);
        world->levels.push_back(level);
        world->set_level(level);
        frames(1);
        // The game view at the stage's origin, so that stage and HUD-layer coordinates agree.
        world->setX(0);
        world->setY(0);
        return level;
    }

    std::shared_ptr<core::EntityClass> makeClass(int layer = 1, const std::string& name = "Hero")
    {
        auto c = core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF336699), layer);
        c->set_id(static_cast<int>(classes.size()) + 11);
        c->set_name(name);
        classes.push_back(c);
        return c;
    }

    // A node of `type` joined to the class's graph: from the palette (no data) or read from a stored record.
    template <typename T = logic::Node>
    std::shared_ptr<T> addNode(core::EntityClass& c, const std::string& type, const Value* data = nullptr)
    {
        auto node = logic::NodeRegistry::instance().create(type, c, data);
        if (!node) return nullptr;
        c.addNode(node);
        return std::dynamic_pointer_cast<T>(node);
    }
    // A stored node record of the type with the given counts and extra keys.
    static Value record(const std::string& type, const std::string& id, int inputs, int outputs,
                        Value extra = Value::object())
    {
        Value n = {{"inputCount", inputs},
                   {"outputCount", outputs},
                   {"name", type},
                   {"behaviorType", type},
                   {"x", 0},
                   {"y", 0},
                   {"group", ""},
                   {"id", id}};
        for (const auto& [k, v] : extra.items()) n[k] = v;
        return n;
    }
    // Links output `out` of `from` to input `in` of `to`.
    static void connect(logic::Node& from, int out, logic::Node& to, int in)
    {
        auto link = logic::Link::create();
        link->output = from.outputs.at(size_t(out)).get();
        link->set_input(to.inputs.at(size_t(in)).get());
        from.outputs.at(size_t(out))->links.push_back(link);
        to.inputs.at(size_t(in))->links.push_back(link);
    }
    // A probe on every output of `node`, same index for same index.
    std::shared_ptr<Probe> probe(core::EntityClass& c, logic::Node& node)
    {
        auto p = addNode<Probe>(c, "hudtest.Probe");
        for (size_t i = 0; i < node.outputs.size(); ++i) connect(node, int(i), *p, int(i));
        return p;
    }

    // An entity of the class placed in the current level.
    std::shared_ptr<core::Entity> place(const std::shared_ptr<core::EntityClass>& c, int id, int x = 0, int y = 0)
    {
        auto e = core::Entity::create(c, x, y, c->get_image()->clone(), current() ? current()->id : 0);
        e->set_id(id);
        if (current()) current()->insert(e);
        entities.push_back(e);
        return e;
    }

    // Answers every font fetch asked for so far: the fixture font from its files, anything else as missing.
    void deliverFonts()
    {
        auto list = std::move(pendingFetches);
        pendingFetches.clear();
        for (auto& [path, done] : list) {
            const std::string file = std::string(QUARVEL_FIXTURES) + "/hud" + path.substr(std::string("/fonts").size());
            std::string bytes = kittest::readFile(file);
            if (path.find("/acidic/") != std::string::npos && !bytes.empty())
                done(bytes, "");
            else
                done(std::nullopt, "no such fixture font");
        }
    }
    // Delivers fonts until none is asked for any more, with a frame between rounds.
    void deliverAllFonts()
    {
        for (int round = 0; round < 4 && !pendingFetches.empty(); ++round) {
            deliverFonts();
            frames(1);
        }
        frames(1);
    }

    platform::display::DisplayObjectContainer* uiLayer() const
    {
        return current() ? current()->uiLayer.get() : nullptr;
    }
    bool onScreen(const logic::hud::UINode& node) const
    {
        return node.get_comp() && uiLayer() && node.get_comp()->parent() == uiLayer();
    }
    // The graphs the log shows as saved ("BEHAVIOR SAVE:" lines), parsed.
    static std::vector<Value> savedGraphs(const testsupport::LogCapture& log)
    {
        std::vector<Value> graphs;
        const std::string mark = "BEHAVIOR SAVE:";
        for (const auto& line : log.lines()) {
            auto at = line.find(mark);
            if (at == std::string::npos) continue;
            graphs.push_back(Json::parse(line.substr(at + mark.size())));
        }
        return graphs;
    }

    platform::display::MovieClipPtr root;
    std::vector<std::shared_ptr<core::EntityClass>> classes;
    std::vector<std::shared_ptr<core::Entity>> entities;
    std::vector<std::pair<std::string, components::BitmapLabel::FetchDone>> pendingFetches;
    bool isPackaged = false;
};

} // namespace hudtest
