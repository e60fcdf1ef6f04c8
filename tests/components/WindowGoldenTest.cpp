// A window holding a list, a combo box, a slider, a numeric stepper and a colour chooser, drawn headless and
// compared with tests/fixtures/components2/window.png. QUARVEL_UPDATE_GOLDEN=1 writes the current frame instead.

#include "KitFixture.h"
#include "components/BitmapLabel.h"
#include "components/ColorChooser.h"
#include "components/ComboBox.h"
#include "components/HSlider.h"
#include "components/List.h"
#include "components/NumericStepper.h"
#include "components/Style.h"
#include "components/WindowComponent.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Lib.h"
#include "platform/display/RenderFixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace components;
using platform::display::BitmapData;

namespace {

constexpr int GW = 320;
constexpr int GH = 240;

class WindowGoldenTest : public rendertest::RenderFixture { };

} // namespace

TEST_F(WindowGoldenTest, WindowWithListComboSliderStepperAndColourChooser)
{
    Style::setStyle("nord-dark");
    BitmapLabel::fontCache()["din_ui"] = kittest::loadDinUi();
    stage->setStageSize(GW, GH);
    stage->setColor(0x1E222A);
    auto root = platform::display::Lib::attachRoot(stage);
    auto items = std::make_shared<ItemList>(ItemList{"Apples", "Pears", "Plums", "Cherries", "Figs"});

    auto window = WindowComponent::create(root.get(), 10, 10, std::string("Settings"), 300, 220);
    window->set_hasCloseButton(true);
    window->set_hasMinimizeButton(true);
    auto list = List::create(window.get(), 10, 10, items, 120);
    list->set_alternateRows(true);
    list->set_selectedIndex(1);
    auto combo = ComboBox::create(window.get(), 150, 10, "Choose", nullptr, 130);
    combo->set_selectedItem("Plums");
    auto slider = HSlider::create(window.get(), 150, 50);
    slider->set_width(130);
    slider->set_value(40);
    auto stepper = NumericStepper::create(window.get(), 150, 75);
    stepper->set_value(12.5);
    auto chooser = ColorChooser::create(window.get(), 150, 120, 0x88C0D0);
    Component::drawAll();
    Component::drawAll();

    ASSERT_TRUE(renderer.renderStage(*stage, GW, GH));
    std::vector<uint32_t> frame = renderer.readPixels(0, 0, GW, GH);
    ASSERT_EQ(frame.size(), size_t(GW * GH));
    auto picture = BitmapData::create(GW, GH, true, 0);
    std::copy(frame.begin(), frame.end(), picture->mutableData());
    picture->markChanged();
    const std::string path = std::string(QUARVEL_FIXTURES) + "/components2/window.png";
    const char* update = std::getenv("QUARVEL_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") {
        std::vector<uint8_t> png = picture->encodePNG(picture->rect());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
        ASSERT_TRUE(out.good()) << "cannot write " << path;
        platform::display::Lib::setCurrent(nullptr);
        return;
    }
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    const std::string data = bytes.str();
    ASSERT_FALSE(data.empty()) << "missing reference " << path;
    auto reference = BitmapData::decode(reinterpret_cast<const uint8_t*>(data.data()), data.size());
    ASSERT_NE(reference, nullptr);
    ASSERT_EQ(reference->width(), GW);
    ASSERT_EQ(reference->height(), GH);
    // Glyph edges are anti-aliased: allow small differences and a few loose pixels.
    int loose = 0;
    for (int y = 0; y < GH; ++y) {
        for (int x = 0; x < GW; ++x) {
            if (rendertest::channelDistance(picture->getPixel32(x, y), reference->getPixel32(x, y)) > 8) ++loose;
        }
    }
    EXPECT_LE(loose, GW * GH / 100) << loose << " pixels differ";
    platform::display::Lib::setCurrent(nullptr);
}
