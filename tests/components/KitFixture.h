/*
 * Gives widget tests a common start: every test gets an empty draw queue, freshly reset theme
 * values, a cached font and a new 320 by 240 stage with its root clip. Tests create widgets on
 * root, run the draw pass themselves, and then drive the stage through the pointer helpers, which
 * feed synthetic events into the stage's own input handling. The queue, style and font cache are
 * static and outlive a test, so setup and teardown both have to deal with them.
 */
#pragma once
// A headless stage with the program's root clip, the "nord-dark" theme and the shipped din_ui bitmap font in
// the label cache, for widget tests that send synthetic pointer and key input.

#include "components/BitmapLabel.h"
#include "components/Component.h"
#include "components/Style.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Lib.h"
#include "platform/display/Stage.h"
#include "platform/text/BitmapFont.h"
#include "support/SyntheticInput.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace kittest {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The shipped font folder (the layout the asset host serves).
inline std::string fontDir()
{
    return std::string(QUARVEL_FIXTURES) + "/../../src/platform/text/fonts";
}

inline platform::text::BitmapFontPtr loadDinUi()
{
    // The picture is decoded once per process, and later tests share the same font object.
    static platform::text::BitmapFontPtr font = [] {
        std::string png = readFile(fontDir() + "/din_ui/din_ui.png");
        std::string xml = readFile(fontDir() + "/din_ui/din_ui.xml");
        auto image = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
        return platform::text::BitmapFont::fromAngelCode(image, xml);
    }();
    return font;
}

class KitFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Flushes widgets queued earlier before the theme changes, so queuedCount starts from zero
        // in the test body.
        components::Component::drawAll();
        components::Style::resetToInitial();
        components::Style::setStyle("nord-dark");
        components::BitmapLabel::fontCache()["din_ui"] = loadDinUi();
        ASSERT_NE(components::BitmapLabel::fontCache()["din_ui"], nullptr);
        stage = platform::display::Stage::create(320, 240);
        root = platform::display::Lib::attachRoot(stage);
    }
    void TearDown() override
    {
        components::Component::drawAll();
        platform::display::Lib::setCurrent(nullptr);
    }

    void move(int x, int y) { stage->handleInput(testsupport::mouseMotion(x, y)); }
    void press(int x, int y)
    {
        // The pointer travels there first, so roll-over is settled before the button event
        // arrives.
        move(x, y);
        stage->handleInput(testsupport::mouseButton(true, x, y));
    }
    void release(int x, int y)
    {
        move(x, y);
        stage->handleInput(testsupport::mouseButton(false, x, y));
    }
    void click(int x, int y)
    {
        press(x, y);
        release(x, y);
    }

    platform::display::StagePtr stage;
    platform::display::MovieClipPtr root;
};

} // namespace kittest
