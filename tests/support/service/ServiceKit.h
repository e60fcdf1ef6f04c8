#pragma once
// What the tests of the service client share: a headless application stepped on its manual clock until a
// condition holds (bounded by wall time, never sleeping), a current world holding the signed-in user, and a
// configuration file naming the stand-in as service and asset host.

#include "app/Builder.h"
#include "app/Config.h"
#include "game/IWorld.h"
#include "model/User.h"
#include "platform/app/Application.h"
#include "platform/net/HttpWorker.h"
#include "support/service/PackageWriter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

namespace servicetest {

// The least world: the fields the service client reads, no level.
class TestWorld : public game::IWorld {
public:
    TestWorld()
    {
        user = std::make_shared<model::User>();
        set_current(this);
    }
    game::ILevel* get_level() const override { return nullptr; }
    int get_viewWidth() const override { return 0; }
    int get_viewHeight() const override { return 0; }
};

// Steps the application by 16 ms at a time until `done` holds; false after `limit` of wall time.
template <typename Pred>
bool stepUntil(platform::app::Application& app, Pred done,
               std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        app.step(16);
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
}

// The configuration text naming `base` as every host (and further keys as given).
inline std::string configText(const std::string& base, const std::string& extra = {})
{
    return "<config><servicesURL>" + base + "</servicesURL><assetURL>" + base + "</assetURL><audioAssetURL>" + base +
           "/sounds</audioAssetURL><audioUploadURL>" + base + "/uploads</audioUploadURL>" + extra + "</config>";
}

// A test with a headless application, a world with a user, and the configuration loaded from a package
// written for the test (which an exported-game test fills further).
class ServiceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app = platform::app::Application::createHeadless(64, 64);
        ASSERT_NE(app, nullptr);
        app::Builder::bundled = false;
        app::Builder::playOnly = false;
        world = std::make_unique<TestWorld>();
    }
    void TearDown() override
    {
        // Transfers still in flight finish in the worker; let them so no reply outlives the test.
        servicetest::stepUntil(*app, [] { return platform::net::HttpWorker::instance().activeTransfers() == 0; });
        app::Builder::bundled = false;
        app::Config::reset();
        world.reset();
        model::User::id = 0;
        model::User::teams = platform::runtime::Json::Value::array();
        model::User::teamCallback = nullptr;
    }
    // Writes the configuration into the package, installs it and loads it.
    void loadConfig(const std::string& base, const std::string& extra = {})
    {
        package.file(app::Config::FILE, configText(base, extra));
        package.install();
        auto config = app::Config::create();
        config->load();
    }
    template <typename Pred> bool stepUntil(Pred done) { return servicetest::stepUntil(*app, done); }

    std::unique_ptr<platform::app::Application> app;
    std::unique_ptr<TestWorld> world;
    PackageWriter package;
};

} // namespace servicetest
