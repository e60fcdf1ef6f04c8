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
    ASSERT_TRUE(renderer.renderStage(*stage, GW, GH));
    std::vector<uint32_t> frame = renderer.readPixels(0, 0, GW, GH);
    ASSERT_EQ(frame.size(), size_t(GW * GH));
    auto picture = BitmapData::create(GW, GH, true, 0);
    std::copy(frame.begin(), frame.end(), picture->mutableData());
    picture->markChanged();

    const std::string path = std::string(QUARVEL_FIXTURES) + "/components/kit-nord-dark.png";
    const char* update = std::getenv("QUARVEL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::vector<uint8_t> png = picture->encodePNG(picture->rect());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        ASSERT_TRUE(out.good()) << "cannot write " << path;
        return;
    }
    std::string bytes = kittest::readFile(path);
    ASSERT_FALSE(bytes.empty()) << "missing reference " << path;
    auto reference = BitmapData::decode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->width(), GW);
    ASSERT_EQ(reference->height(), GH);
    // Glyph and arc edges are anti-aliased: allow small differences and a few loose pixels.
    int loose = 0;
    for (int y = 0; y < GH; ++y) {
        for (int x = 0; x < GW; ++x) {
            if (rendertest::channelDistance(picture->getPixel32(x, y), reference->getPixel32(x, y)) > 8) ++loose;
        }
    }
    EXPECT_LE(loose, GW * GH / 100) << loose << " pixels differ from " << path;
}
