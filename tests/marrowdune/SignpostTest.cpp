// The signpost's class is read before any level exists (an exported start reads every class first): its click
// node waits for the level without an error, listens once the level is in, and leaves nothing of its stored
// clicks or targets behind when the game unloads.

#include "MarrowduneFixture.h"
#include "logic/hud/Alert.h"
#include "logic/triggers/MouseClick.h"
#include "model/BehaviorComponent.h"
#include "support/LogCapture.h"

namespace {

using logic::triggers::MouseClick;
using marrowdune::Play;

class Signpost : public Play {
protected:
    std::shared_ptr<logic::hud::Alert> keys() const
    {
        auto cls = std::dynamic_pointer_cast<core::EntityClass>(world()->library.byName("Signpost"));
        if (!cls || !cls->behaviorComponent) return nullptr;
        for (const auto& [key, node] : cls->behaviorComponent->nodes)
            if (auto alert = std::dynamic_pointer_cast<logic::hud::Alert>(node)) return alert;
        return nullptr;
    }
    void press(const platform::display::DisplayObject& target, bool release = true)
    {
        auto b = target.getBounds(stage.get());
        const int x = int(b.x + b.width / 2), y = int(b.y + b.height / 2);
        stage->handleInput(testsupport::mouseMotion(x, y));
        stage->handleInput(testsupport::mouseButton(true, x, y));
        if (release) stage->handleInput(testsupport::mouseButton(false, x, y));
    }
};

TEST_F(Signpost, ReadBeforeTheLevelItListensOnceTheLevelIsIn)
{
    MouseClick::resetShared();
    testsupport::LogCapture logs;
    start();
    EXPECT_EQ(logs.count("Unable to add global click handler"), 0u) << "no level yet is no failure";
    frames(10);
    auto sign = one("Signpost");
    ASSERT_TRUE(sign);
    auto alert = keys();
    ASSERT_TRUE(alert);
    EXPECT_FALSE(alert->isOpen());

    press(*sign->get_image());
    frames(2);
    EXPECT_TRUE(alert->isOpen()) << "the click on the signpost shows the keys";
    EXPECT_EQ(alert->get_header().value_or(""), "Marrowdune");
}

TEST_F(Signpost, AnUnloadedGameLeavesNoStoredClickOrTarget)
{
    start();
    frames(10);
    auto sign = one("Signpost");
    ASSERT_TRUE(sign);
    // Pressed and never polled: the press waits in the shared table.
    press(*sign->get_image(), false);
    ASSERT_EQ(MouseClick::mouseEvents.size(), 1u);
    ASSERT_FALSE(MouseClick::spriteToEntity.empty());

    world()->unload();
    EXPECT_EQ(MouseClick::mouseEvents.size(), 0u);
    EXPECT_TRUE(MouseClick::spriteToEntity.empty());
    EXPECT_EQ(MouseClick::lastEventFrame, 0);
}

} // namespace
