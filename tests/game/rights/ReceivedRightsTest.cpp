/*
 * Feeds permission replies to Perms::handlePerms and reads back what they allow to play, edit and
 * save. The result is static, so what one test receives is still there for the next, as is the
 * builder mode, which each test sets back to 0 where it changed it. A small world that counts
 * flashes stands in for the game, because reading the save right in build mode can notify the
 * current world.
 */
#include "app/Builder.h"
#include "core/Perms.h"
#include "game/IWorld.h"
#include "platform/runtime/Json.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

// A right, once received, stays for the run: this program has its own process for that reason, and its cases
// run in the order written, each receiving the next right.

namespace {

using Json = platform::runtime::Json::Value;

class FlashCountingWorld : public game::IWorld {
public:
    // Registers itself as the current world, which is how a refused save finds something to flash.
    FlashCountingWorld() { set_current(this); }
    game::ILevel* get_level() const override { return nullptr; }
    int get_viewWidth() const override { return 0; }
    int get_viewHeight() const override { return 0; }
    void flashNotification() override { ++flashes; }
    int flashes = 0;
};

struct Answers {
    bool play, edit, save;
};

// The reply has to be handled before the rights are read. The getters run in the order written.
Answers answersAfter(const Json& reply)
{
    core::Perms::handlePerms(&reply);
    return {core::Perms::get_canPlay(), core::Perms::get_canEdit(), core::Perms::get_canSave()};
}

} // namespace

TEST(ReceivedRights, EachRightAnswersWhatItIncludes)
{
    // A refused save flashes only in build mode, and this test has no world to flash.
    app::Builder::mode = app::Builder::PLAY_MODE;
    struct Case {
        Json reply;
        int stored;
        Answers expected;
    };
    // Higher numbers include the lower rights: 1 plays, 2 also edits, 3 and above also save. A
    // missing value is stored as 0, text is converted, and 7.9 is cut to 7.
    const Case cases[] = {
        {Json{{"perms", -2}}, -2, {false, false, false}}, {Json{{"other", 1}}, 0, {false, false, false}},
        {Json{{"perms", 1}}, 1, {true, false, false}},    {Json{{"perms", "2"}}, 2, {true, true, false}},
        {Json{{"perms", 3}}, 3, {true, true, true}},      {Json{{"perms", 7.9}}, 7, {true, true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(platform::runtime::Json::stringify(c.reply));
        testsupport::LogCapture log;
        Answers got = answersAfter(c.reply);
        EXPECT_TRUE(core::Perms::initialized);
        EXPECT_EQ(core::Perms::perms, c.stored);
        EXPECT_TRUE(log.hasMessage("perms initialized:" + std::to_string(c.stored)));
        EXPECT_EQ(got.play, c.expected.play);
        EXPECT_EQ(got.edit, c.expected.edit);
        EXPECT_EQ(got.save, c.expected.save);
    }
    app::Builder::mode = 0;
}

TEST(ReceivedRights, EditRightFlashesTheNotificationOnEveryBuildModeRead)
{
    FlashCountingWorld world;
    Json reply{{"perms", 2}};
    core::Perms::handlePerms(&reply);
    testsupport::LogCapture log;

    app::Builder::mode = app::Builder::BUILD_MODE;
    EXPECT_FALSE(core::Perms::get_canSave());
    // Reading the right is not free of effects: each refused read in build mode flashes and logs
    // again.
    EXPECT_FALSE(core::Perms::get_canSave());
    EXPECT_EQ(world.flashes, 2);
    EXPECT_EQ(log.count("Cannot save, no permission"), 2u);

    app::Builder::mode = app::Builder::PLAY_MODE;
    EXPECT_FALSE(core::Perms::get_canSave());
    // The answer is still no, but in play mode it is given silently.
    EXPECT_EQ(world.flashes, 2);
    EXPECT_EQ(log.count("Cannot save, no permission"), 2u);
    app::Builder::mode = 0;
}

TEST(ReceivedRights, SaveRightNeverFlashesAndTheCallbackRunsOncePerReply)
{
    FlashCountingWorld world;
    int callbacks = 0;
    core::Perms::initCallback = [&] { ++callbacks; };
    Json reply{{"perms", 3}};
    core::Perms::handlePerms(&reply);
    EXPECT_EQ(callbacks, 1);
    // Clearing the callback shows that a later reply is handled without one, and drops the
    // reference to the local counter.
    core::Perms::initCallback = nullptr;
    core::Perms::handlePerms(&reply);
    EXPECT_EQ(callbacks, 1);

    app::Builder::mode = app::Builder::BUILD_MODE;
    EXPECT_TRUE(core::Perms::get_canSave());
    app::Builder::mode = 0;
    EXPECT_EQ(world.flashes, 0);
}
