/*
 * Checks that core::Perms on the desktop calls its continuation at once and leaves every right
 * refused. The state of Perms and the builder mode are static and shared by the tests, so a test
 * that changes one of them puts it back before it ends.
 */
#include "app/Builder.h"
#include "core/Perms.h"
#include "game/IWorld.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

// The desktop never receives a right: every answer stays false for the whole run. (Tests with a received right
// live in their own program, since nothing takes a right back.)

namespace {

// Makes itself the current world on construction and counts the flash notifications that reach it,
// so a test can tell that a refused right stayed silent.
class FlashCountingWorld : public game::IWorld {
public:
    FlashCountingWorld() { set_current(this); }
    game::ILevel* get_level() const override { return nullptr; }
    int get_viewWidth() const override { return 0; }
    int get_viewHeight() const override { return 0; }
    void flashNotification() override { ++flashes; }
    int flashes = 0;
};

} // namespace

TEST(PermsOnTheDesktop, InitContinuesAtOnceAndReceivesNoRight)
{
    testsupport::LogCapture log;
    int calls = 0;
    bool returned = false;
    core::Perms::init([&] {
        ++calls;
        // The flag is still false only while init is running, so a continuation called later would
        // fail here.
        EXPECT_FALSE(returned) << "the continuation runs before init returns";
    });
    returned = true;
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(log.hasMessage("No need to check perms on mobile"));
    EXPECT_FALSE(core::Perms::initialized);
    EXPECT_EQ(core::Perms::perms, -1);
}

TEST(PermsOnTheDesktop, EveryAnswerIsFalseAndBuildModeReadsDoNotFlash)
{
    FlashCountingWorld world;
    testsupport::LogCapture log;
    for (int mode : {app::Builder::BUILD_MODE, app::Builder::PLAY_MODE}) {
        app::Builder::mode = mode;
        EXPECT_FALSE(core::Perms::get_canSave());
        EXPECT_FALSE(core::Perms::get_canEdit());
        EXPECT_FALSE(core::Perms::get_canPlay());
    }
    app::Builder::mode = 0;
    EXPECT_EQ(world.flashes, 0);
    EXPECT_FALSE(log.contains("Cannot save"));
}

TEST(PermsOnTheDesktop, ANullReplyChangesNothing)
{
    bool called = false;
    // The callback serves as a tripwire: a reply that was taken as valid would call it.
    core::Perms::initCallback = [&] { called = true; };
    testsupport::LogCapture log;
    core::Perms::handlePerms(nullptr);
    // Two kinds of null are tried, a null pointer and a pointer to a JSON null.
    platform::runtime::Json::Value null;
    core::Perms::handlePerms(&null);
    // The callback refers to a local variable, so it must not stay in the static field after the
    // test.
    core::Perms::initCallback = nullptr;
    EXPECT_FALSE(called);
    EXPECT_FALSE(core::Perms::initialized);
    EXPECT_EQ(core::Perms::perms, -1);
    EXPECT_TRUE(log.lines().empty());
}

TEST(PermsOnTheDesktop, AnInstanceOnlySaysItHasNoUse)
{
    testsupport::LogCapture log;
    core::Perms perms;
    EXPECT_TRUE(log.hasMessage("no reason to instantiate this"));
}
