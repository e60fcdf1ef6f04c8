#pragma once
// The kit's multi-line text box: a text field over a panel, editable by default, that reports each edit by the
// user as one "change" from the box itself. Setters store and queue a redraw; draw brings the field up to date.

#include "components/Component.h"
#include "components/Panel.h"
#include "platform/text/TextField.h"
#include "platform/text/TextFormat.h"

#include <memory>
#include <string>

namespace components {

class Text : public Component {
public:
    static std::shared_ptr<Text> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                        double y = 0, const std::string& text = "");

    explicit Text(const std::string& text = "");

    void addChildren() override;
    void draw() override;
    virtual void onChange(platform::events::Event& event);

    const std::string& get_text() const { return _text; }
    // Always queues a redraw, even for the same text.
    std::string set_text(const std::string& value);
    bool get_editable() const { return _editable; }
    bool set_editable(bool value);
    bool get_selectable() const { return _selectable; }
    bool set_selectable(bool value);
    bool get_html() const { return _html; }
    bool set_html(bool value);
    const platform::text::TextFieldPtr& get_textField() const { return textField; }
    const PanelPtr& panel() const { return _panel; }

protected:
    // Shared step of the factories: construct, then the default size.
    template <typename T>
    static std::shared_ptr<T> build(platform::display::DisplayObjectContainer* parent, double x, double y,
                                    const std::string& text)
    {
        auto box = Component::make<T>(parent, x, y, text);
        box->setSize(200, 100);
        return box;
    }

    std::string _text;
    bool _editable = true;
    PanelPtr _panel;
    bool _selectable = true;
    bool _html = false;
    platform::text::TextFormat _format;
    platform::text::TextFieldPtr textField;
};

using TextPtr = std::shared_ptr<Text>;

} // namespace components
