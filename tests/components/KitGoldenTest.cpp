// One of each basic control in the "nord-dark" theme, drawn headless and compared with the reference picture
// tests/fixtures/components/kit-nord-dark.png. Run with QUARVEL_UPDATE_GOLDEN=1 to write the current frame as
// the new reference.

#include "components/CheckBox.h"
#include "components/FPSMeter.h"
#include "components/InputText.h"
#include "components/KitFixture.h"
#include "components/Label.h"
#include "components/Panel.h"
#include "components/ProgressBar.h"
#include "components/PushButton.h"
#include "components/RadioButton.h"
#include "platform/display/BitmapData.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/RenderFixture.h"
#include "platform/display/Renderer.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

using namespace components;
using platform::display::BitmapData;

namespace {

constexpr int GW = 320;
constexpr int GH = 200;

class KitGoldenTest : public kittest::KitFixture {
protected:
    static std::unique_ptr<platform::display::HeadlessGlContext>& context()
    {
        static auto ctx = platform::display::HeadlessGlContext::create();
        return ctx;
    }
};

} // namespace

TEST_F(KitGoldenTest, OneOfEachControlInNordDark)
{
    ASSERT_NE(context(), nullptr) << "no GL context";
    context()->makeCurrent();
    stage->setStageSize(GW, GH);
    stage->setColor(Style::PANEL);
    Label::format.reset();
    CheckBox::buttonBackTex.reset();
    CheckBox::buttonFrontTex.reset();

    // The dark panel sets off the medium-tone controls; the progress bar's dark back sits on the stage.
    auto panel = Panel::create(root.get(), 8, 8, 304, 150, Style::darkSlices);
    auto* p = panel.get();
    Label::create(p, 16, 12, "Label in the kit font", -1, true);
    PushButton::create(p, 16, 40, "Push");
    auto toggle = PushButton::create(p, 128, 40, "Selected");
    toggle->set_toggle(true);
    toggle->set_selected(true);
    auto box = CheckBox::create(p, 16, 72, "Check box");
    box->set_selected(true);
    RadioButton::create(p, 128, 76, "Radio on", true)->set_groupName("golden");
    RadioButton::create(p, 216, 76, "off");
    auto input = InputText::create(p, 16, 112, "typed text");
    input->setSize(160, 28);
    auto bar = ProgressBar::create(root.get(), 16, 174);
    bar->setSize(200, 10);
    bar->set_value(0.6);
    FPSMeter::create(p, 232, 12, "FPS:");
    Component::drawAll();
    Component::drawAll();

    platform::display::Renderer renderer;
    testsupport::expectGolden(renderer, *stage, GW, GH,
                              std::string(QUARVEL_FIXTURES) + "/components/kit-nord-dark.png");
}
