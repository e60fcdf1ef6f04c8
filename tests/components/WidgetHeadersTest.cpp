// quarvel: compiled alone (it checks what these headers bring with them, so nothing else may be included first)
// Widgets and the display list they sit on are written against the stage's own input API: none of their headers
// brings in the window system's. Only the application layer translates its events.

#include "components/Accordion.h"
#include "components/AppStage.h"
#include "components/ArcButton.h"
#include "components/BitmapLabel.h"
#include "components/CheckBox.h"
#include "components/ChildSize.h"
#include "components/ColorChooser.h"
#include "components/ColorChooserAlign.h"
#include "components/ComboBox.h"
#include "components/ComboBoxOpenPosition.h"
#include "components/Component.h"
#include "components/CornerStyle.h"
#include "components/FPSMeter.h"
#include "components/HBox.h"
#include "components/HSlider.h"
#include "components/HUISlider.h"
#include "components/InputText.h"
#include "components/ItemValue.h"
#include "components/Label.h"
#include "components/List.h"
#include "components/ListItem.h"
#include "components/NineSlice.h"
#include "components/NumericStepper.h"
#include "components/NumericStepperDirection.h"
#include "components/Panel.h"
#include "components/ProgressBar.h"
#include "components/PushButton.h"
#include "components/RadioButton.h"
#include "components/RondaSevenFont.h"
#include "components/ScrollBar.h"
#include "components/ScrollBarDirection.h"
#include "components/ScrollPane.h"
#include "components/ScrollSlider.h"
#include "components/SimpleSprite.h"
#include "components/SlicedRect.h"
#include "components/Slider.h"
#include "components/SliderOrientation.h"
#include "components/Style.h"
#include "components/Text.h"
#include "components/TextArea.h"
#include "components/UISlider.h"
#include "components/VBox.h"
#include "components/VScrollBar.h"
#include "components/VSlider.h"
#include "components/VUISlider.h"
#include "components/WheelMenu.h"
#include "components/WindowComponent.h"
#include "platform/app/InputEvent.h"
#include "platform/app/LoopClient.h"
#include "platform/display/InteractiveObject.h"
#include "platform/display/Keyboard.h"
#include "platform/display/Stage.h"
#include "platform/text/BitmapTextField.h"
#include "platform/text/TextField.h"

#include <gtest/gtest.h>

namespace {

#ifdef SDL_h_
constexpr bool WINDOW_SYSTEM_HEADERS_INCLUDED = true;
#else
constexpr bool WINDOW_SYSTEM_HEADERS_INCLUDED = false;
#endif

} // namespace

TEST(WidgetHeaders, BringNoWindowSystemHeaders)
{
    EXPECT_FALSE(WINDOW_SYSTEM_HEADERS_INCLUDED)
        << "a widget or display-list header includes SDL; input reaches the stage through its own API";
}
