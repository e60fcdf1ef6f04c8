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
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

using namespace components;
using platform::display::BitmapData;

namespace {

// The stage and the comparison share this size, so changing it calls for a new stored image.
constexpr int GW = 320;
constexpr int GH = 240;

class WindowGoldenTest : public rendertest::RenderFixture { };

} // namespace

TEST_F(WindowGoldenTest, WindowWithListComboSliderStepperAndColourChooser)
{
    // Widgets take their colours from the theme when they are made, so the style has to be set
    // before the first of them.
    Style::setStyle("nord-dark");
    // The font goes into the cache under this name before any widget is made, so that the text can
    // be drawn with it.
    BitmapLabel::fontCache()["din_ui"] = kittest::loadDinUi();
    stage->setStageSize(GW, GH);
    stage->setColor(0x1E222A);
    auto root = platform::display::Lib::attachRoot(stage);
    auto items = std::make_shared<ItemList>(ItemList{"Apples", "Pears", "Plums", "Cherries", "Figs"});

    // The window leaves a margin of 10 on each side: 10 + 300 + 10 = 320 across and 10 + 220 + 10
    // = 240 down.
    auto window = WindowComponent::create(root.get(), 10, 10, std::string("Settings"), 300, 220);
    window->set_hasCloseButton(true);
    window->set_hasMinimizeButton(true);
    auto list = List::create(window.get(), 10, 10, items, 120);
    list->set_alternateRows(true);
    list->set_selectedIndex(1);
    auto combo = ComboBox::create(window.get(), 150, 10, "Choose", nullptr, 130);
    // The combo box has no items and is not opened here, so "Plums" stays a pending selection,
    // which shows as its caption at once.
    combo->set_selectedItem("Plums");
    auto slider = HSlider::create(window.get(), 150, 50);
    slider->set_width(130);
    slider->set_value(40);
    auto stepper = NumericStepper::create(window.get(), 150, 75);
    stepper->set_value(12.5);
    auto chooser = ColorChooser::create(window.get(), 150, 120, 0x88C0D0);
    Component::drawAll();
    // A second pass draws whatever asked for another redraw while the first one ran, so the
    // picture is compared in its settled state.
    Component::drawAll();

    testsupport::expectGolden(renderer, *stage, GW, GH, std::string(QUARVEL_FIXTURES) + "/components2/window.png");
    // The root was attached by this test and not by the fixture, so the test also clears the
    // current clip.
    platform::display::Lib::setCurrent(nullptr);
}
