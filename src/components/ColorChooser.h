#pragma once
// A colour field: a hexadecimal text input and a swatch of the colour. With `usePopup` a click on the swatch
// opens a palette above or below the chooser on the stage: moving over it previews the colour under the
// pointer, leaving it restores the previous one, a click takes the colour and closes it, and any other click on
// the stage closes it. Typing or taking a colour from the palette sends one "change" from the chooser.

#include "components/ColorChooserAlign.h"
#include "components/Component.h"
#include "components/InputText.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/events/Listener.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace platform::events {
class MouseEvent;
}

namespace components {

class ColorChooser : public Component {
public:
    static std::shared_ptr<ColorChooser> create(platform::display::DisplayObjectContainer* parent = nullptr,
                                                double x = 0, double y = 0, int32_t value = 0xFF0000,
                                                const platform::events::Listener& changeHandler = {});

    explicit ColorChooser(int32_t value = 0xFF0000);
    ~ColorChooser() override;

    void init() override;
    void addChildren() override;
    void draw() override;

    virtual void onChange(platform::events::Event& event);
    virtual int32_t set_value(int32_t value);
    // Opens the palette when it is closed, closes it when it is open.
    virtual void displayColors();
    int32_t get_value() const { return _value; }

    const platform::display::DisplayObjectPtr& get_model() const { return _model; }
    platform::display::DisplayObjectPtr set_model(platform::display::DisplayObjectPtr model);
    ColorChooserAlign get_popupAlign() const { return _popupAlign; }
    ColorChooserAlign set_popupAlign(ColorChooserAlign value);
    bool get_usePopup() const { return _usePopup; }
    bool set_usePopup(bool value);

    // The text as one hexadecimal literal: leading blanks, an optional sign, the longest run of hexadecimal
    // digits (the rest ignored); its low 32 bits. No leading digit gives 0.
    static int32_t parseHex(const std::string& text);
    // Upper-case hexadecimal of the 32 bits, at least six digits.
    static std::string hexText(int32_t value);

    void drawColors(platform::display::DisplayObject& source);
    void placeColors();
    platform::display::DisplayObjectPtr getDefaultModel();

    const InputTextPtr& input() const { return _input; }
    const platform::display::SpritePtr& swatch() const { return _swatch; }
    const platform::display::SpritePtr& colorsContainer() const { return _colorsContainer; }
    const std::shared_ptr<platform::display::BitmapData>& colors() const { return _colors; }

    void onColorsAddedToStage(platform::events::Event& event);
    void onColorsRemovedFromStage(platform::events::Event& event);
    void onStageClick(platform::events::MouseEvent& event);
    void onSwatchClick(platform::events::MouseEvent& event);
    void browseColorChoice(platform::events::MouseEvent& event);
    void backToColorChoice(platform::events::MouseEvent& event);
    void setColorChoice(platform::events::MouseEvent& event);

protected:
    int32_t pixelAtPointer() const;
    void listenOnStage(bool on);

    std::shared_ptr<platform::display::BitmapData> _colors;
    platform::display::SpritePtr _colorsContainer;
    std::vector<uint32_t> _defaultModelColors;
    InputTextPtr _input;
    platform::display::DisplayObjectPtr _model;
    int32_t _oldColorChoice;
    ColorChooserAlign _popupAlign = ColorChooserAlign::BOTTOM;
    std::weak_ptr<platform::events::EventDispatcher> _stage;
    platform::display::SpritePtr _swatch;
    int32_t _tmpColorChoice;
    bool _usePopup = false;
    int32_t _value;
};

using ColorChooserPtr = std::shared_ptr<ColorChooser>;

} // namespace components
