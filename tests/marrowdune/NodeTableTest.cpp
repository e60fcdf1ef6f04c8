// The node types each level of Marrowdune brings into play (those its graphs use that no earlier level's graphs
// used), kept equal to the game's design, so a graph that drifts from it is noticed.

#include "packager/GamePackager.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeContext.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using Types = std::set<std::string>;

TEST(MarrowduneSource, EachLevelBringsInTheNodeTypesOfItsDesign)
{
    platform::runtime::RuntimeContext::rebuild();
    auto quiet = platform::runtime::Log::setSink([](const std::string&) {});
    packager::GamePackager::Options options;
    options.source = QUARVEL_GAME_SOURCE;
    packager::GamePackager packer(options);
    const bool built = packer.build();
    platform::runtime::Log::setSink(quiet);
    ASSERT_TRUE(built) << (packer.refusals().empty() ? "" : packer.refusals().lines().front());

    const std::vector<std::pair<std::string, Types>> design = {
        {"Dune Road",
         {"logic.triggers.Keyboard",
          "logic.properties.Physics",
          "logic.logic.Gate",
          "logic.logic.Switch",
          "logic.triggers.Collision",
          "logic.components.Impulse",
          "logic.properties.Flip",
          "logic.properties.Animation",
          "logic.components.SoundEffect",
          "logic.components.Emitter",
          "logic.components.View",
          "logic.triggers.Always",
          "logic.properties.Rotation",
          "logic.components.Destroyer",
          "logic.components.Message",
          "logic.components.Mailbox",
          "logic.logic.Value",
          "logic.hud.Label",
          "logic.triggers.Once",
          "logic.hud.Cursor",
          "logic.logic.Storage",
          "logic.hud.Bar",
          "logic.triggers.MouseClick",
          "logic.hud.Alert",
          "logic.gameflow.NextLevel"}},
        {"Ribcage Hollow",
         {"logic.triggers.Proximity", "logic.properties.Extractor", "logic.components.PointAt",
          "logic.properties.Colors", "logic.triggers.Timer", "logic.logic.FlipFlop", "logic.logic.Ease",
          "logic.properties.Position", "logic.properties.Enabled", "logic.properties.Alpha", "logic.components.Spawn2",
          "logic.logic.Random", "logic.logic.Filter"}},
        {"The Marrow Throne",
         {"logic.components.Motor", "logic.properties.Material", "logic.logic.Function", "logic.properties.Blending",
          "logic.components.RayCast", "logic.components.Attachment", "logic.logic.Repeater", "logic.properties.Scale",
          "logic.gameflow.Pause", "logic.logic.Expression", "logic.gameflow.RestartGame"}},
    };
    const auto& used = packer.levelNodeTypes();
    Types earlier;
    for (const auto& [level, expected] : design) {
        ASSERT_TRUE(used.count(level)) << level;
        Types brought;
        for (const auto& type : used.at(level))
            if (!earlier.count(type)) brought.insert(type);
        EXPECT_EQ(brought, expected) << level;
        earlier.insert(used.at(level).begin(), used.at(level).end());
    }
    // Left out on purpose: the multiplayer nodes, Shake, Device Check, Mouse Move, Open URL, Leader Board, Ad,
    // Clock, Calendar and the older Spawn; the equality above keeps them out.
}

} // namespace
