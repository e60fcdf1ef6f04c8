#pragma once
// The kit's single-line text: a text field in the kit font, not selectable and deaf to the mouse, that either
// sizes itself to its text at each draw or keeps a fixed width (and then is always 18 pixels high). Every label
// shares one text format, made by the first label that builds its children. Owned by its parent.

#include "components/Component.h"
#include "platform/display/Sprite.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

#include <memory>
#include <optional>
#include <string>

namespace components {

class Label : public Component {
public:
    // A label at (x, y) of `parent` (or none); a fontSize below 1 means the theme's Style::fontSize.
    static std::shared_ptr<Label> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                         double y = 0, const std::string& text = "", int fontSize = -1,
                                         bool autoSize = false);

    Label(const std::string& text = "", int fontSize = -1, bool autoSize = false);

    void init() override;
    void addChildren() override;
    // Switches automatic sizing off, then sets the size.
    void setSize(double width, double height) override;
    void draw() override;

    const std::string& get_text() const { return _text; }
    // An unchanged text queues nothing.
    virtual std::string set_text(const std::string& value);
    bool get_autoSize() const { return _autoSize; }
    // Shows at the next draw; queues none itself.
    bool set_autoSize(bool value) { return _autoSize = value; }
    const platform::text::TextFieldPtr& get_textField() const { return _tf; }

    // The format shared by every label; made once, by the first label that builds its children.
    static inline std::optional<platform::text::TextFormat> format;

    int fontSize = -1;

protected:
    bool _autoSize = false;
    std::string _text;
    platform::text::TextFieldPtr _tf;
    platform::display::SpritePtr _clickableArea;
};

using LabelPtr = std::shared_ptr<Label>;

} // namespace components
