#pragma once
// The kit's single-line editable text on a nine-slice background, with optional masking and a length limit.
// Every edit by the user reaches the owner as one "change" sent from the input itself (the text field's own
// is stopped); text set from code sends none.

#include "components/Component.h"
#include "platform/display/Sprite.h"
#include "platform/events/Listener.h"
#include "platform/text/TextField.h"

#include <memory>
#include <string>

namespace components {

class InputText : public Component {
public:
    static std::shared_ptr<InputText> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                             double y = 0, const std::string& text = "",
                                             const platform::events::Listener& changeHandler = {});

    explicit InputText(const std::string& text = "");

    void addChildren() override;
    void draw() override;
    void onChange(platform::events::Event& event);

    const std::string& get_text() const { return _text; }
    // Shown at the next draw; sends no "change".
    std::string set_text(const std::string& value);
    bool get_password() const { return _password; }
    bool set_password(bool value);
    // Passed to the text field at once (0: no limit).
    int get_maxChars() const { return _tf->maxChars(); }
    int set_maxChars(int value);
    // Owners cope with any text that reaches them through "change": the input keeps no character set.
    std::string get_restrict() const { return ""; }
    std::string set_restrict(const std::string& value) { return value; }
    const platform::text::TextFieldPtr& get_textField() const { return _tf; }

protected:
    platform::display::SpritePtr _back;
    bool _password = false;
    std::string _text;
    platform::text::TextFieldPtr _tf;
};

using InputTextPtr = std::shared_ptr<InputText>;

} // namespace components
