#pragma once
// A headless stage with the program's root clip on it, the "nord-dark" theme applied, and helpers that feed
// synthetic pointer input and run the draw pass.

#include "components/Component.h"
#include "components/Style.h"
#include "platform/display/Lib.h"
#include "platform/display/MovieClip.h"
#include "platform/display/Stage.h"
#include "support/SyntheticInput.h"

#include <gtest/gtest.h>

namespace widgettest {

class WidgetStage : public ::testing::Test {
protected:
    void SetUp() override
    {
        components::Style::setStyle("nord-dark");
        stage = platform::display::Stage::create(640, 384);
        root = platform::display::Lib::attachRoot(stage);
        components::Component::drawAll();
    }
    void TearDown() override
    {
        components::Component::drawAll();
        platform::display::Lib::setCurrent(nullptr);
    }

    void press(double x, double y) { stage->handleInput(testsupport::mouseButton(true, int(x), int(y))); }
    void release(double x, double y) { stage->handleInput(testsupport::mouseButton(false, int(x), int(y))); }
    void moveTo(double x, double y) { stage->handleInput(testsupport::mouseMotion(int(x), int(y))); }
    void click(double x, double y)
    {
        moveTo(x, y);
        press(x, y);
        release(x, y);
    }
    void wheel(int notches) { stage->handleInput(testsupport::mouseWheel(notches)); }
    static void frame() { components::Component::drawAll(); }

    std::shared_ptr<platform::display::Stage> stage;
    platform::display::MovieClipPtr root;
};

} // namespace widgettest
