/*
 * Keeps the pop-up's settings in plain fields and mirrors them into widgets that exist only
 * between createComponent and destroyComponent. A setter stores its value first and touches a
 * widget only if there is one, so settings can be loaded before anything is built. A signal
 * travels in two halves: evaluate stores its entity and value and shows the window, and the
 * button's click later brings close, which sends the stored pair on. The _open flag joins the
 * halves, and reset drops a signal still waiting between them.
 */
#include "logic/hud/Alert.h"

#include "game/IWorld.h"
#include "logic/hud/HudKeys.h"
#include "platform/events/Listener.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>
#include <cmath>

namespace logic::hud {

using platform::runtime::NumberFormat;

// The defaults are written before the saved keys are read, so a key whose value is refused leaves
// a usable setting behind. The colour keys are cut to 24 bits on loading: 0xFF202020 is stored as
// 0x202020.
void Alert::construct(IBehaviorHost& host, const Value* data)
{
    // 1.
    headerText = std::string("Title Message");
    messageText = std::string("Body Message");
    okText = std::string("Button Message");
    _bgColor = 0x202020;
    _btnColor = 0x666666;
    _textColor = 0xCCCCCC;
    triggerEntity.reset();
    _open = false;
    triggerValue = 0;
    // 2.
    name = "Alert";
    passIndices = {true};
    inputNames = {"show"};
    outputNames = {"click"};
    iconName = "popup.png";
    // 3.
    initUINode(host, data);
    registerForReset();
    // 4.
    serializable(data, {SavedKey::text<Alert>(
                            "header", [](const Alert& n) { return n.get_header(); },
                            [](Alert& n, std::optional<std::string> v) { n.set_header(std::move(v)); }),
                        SavedKey::text<Alert>(
                            "message", [](const Alert& n) { return n.get_message(); },
                            [](Alert& n, std::optional<std::string> v) { n.set_message(std::move(v)); }),
                        SavedKey::text<Alert>(
                            "buttonLabel", [](const Alert& n) { return n.get_buttonLabel(); },
                            [](Alert& n, std::optional<std::string> v) { n.set_buttonLabel(std::move(v)); }),
                        HudKeys::color<Alert>(
                            "bgColor", [](const Alert& n) { return n.get_bgColor(); },
                            [](Alert& n, uint32_t v) { n.set_bgColor(static_cast<int>(v & 0xFFFFFF)); }),
                        HudKeys::color<Alert>(
                            "btnColor", [](const Alert& n) { return n.get_btnColor(); },
                            [](Alert& n, uint32_t v) { n.set_btnColor(static_cast<int>(v & 0xFFFFFF)); }),
                        HudKeys::color<Alert>(
                            "textColor", [](const Alert& n) { return n.get_textColor(); },
                            [](Alert& n, uint32_t v) { n.set_textColor(static_cast<int>(v & 0xFFFFFF)); })});
}

// Builds the widgets from the stored settings. comp and all three content widgets have to be set
// before the closing align, which measures them and gives up if one is missing.
void Alert::createComponent()
{
    // 1.
    _window = ui::hud::HUDWindow::create(nullptr, 0, 0, "Alert", _bgColor);
    // Hidden until a signal arrives; evaluate is what shows it.
    _window->setVisible(false);
    _window->setSize(200, HEIGHT);
    _window->set_draggable(false);
    _window->set_bgColor(_bgColor);
    comp = _window;
    // 2.
    _box = components::VBox::create(_window.get());
    _box->set_spacing(10);
    // 3.
    _header = components::Label::create(_box.get(), 0, 0, "Hello.");
    _header->setScaleX(2);
    _header->setScaleY(2);
    _header->set_autoSize(true);
    // 4.
    _message = components::Label::create(_box.get(), 10, 0, "Please click the button below.");
    _message->set_height(32);
    _message->set_autoSize(true);
    // 5.
    ok = ui::hud::HUDButton::create(_box.get(), 0, 0, "Click Me.",
                                    platform::events::Listener::method(this, &Alert::close));
    ok->set_color(_btnColor);
    ok->set_textColor(static_cast<uint32_t>(_textColor));
    // 6.
    if (_header->get_textField()) _header->get_textField()->setTextColor(static_cast<uint32_t>(_textColor));
    if (_message->get_textField()) _message->get_textField()->setTextColor(static_cast<uint32_t>(_textColor));
    // 7.
    if (headerText) _header->set_text(*headerText);
    if (messageText) _message->set_text(*messageText);
    if (okText) ok->set_label(*okText);
    // 8.
    UINode::createComponent();
    // 9.
    _window->setButtonMode(true);
    _window->setUseHandCursor(true);
    _window->setMouseEnabled(true);
    _window->setMouseChildren(true);
    // 10.
    align();
}

// Lets go of this class's own references before the base destroys the component. The setters,
// align and close test these pointers, so they skip the widgets from here on.
void Alert::destroyComponent()
{
    _header.reset();
    _message.reset();
    ok.reset();
    _box.reset();
    _window.reset();
    UINode::destroyComponent();
}

void Alert::align()
{
    if (!_header || !_message || !ok) return;
    // 1.
    _header->draw();
    _message->draw();
    ok->adjustSize();
    // 2. A view narrower than the padding leaves no room for content, never less than none.
    int w = std::max({NumberFormat::toInt(_header->get_width() * 2), NumberFormat::toInt(_message->get_width()),
                      NumberFormat::toInt(ok->get_width())});
    auto* world = game::IWorld::get_current();
    const int viewWidth = world ? world->get_viewWidth() : 0;
    // With a view 200 wide, 140 is cut to 120 and the window becomes 120 + 2 * 20 = 160. A view of
    // 60 would give -20, raised to 0, for a window of 40. No world counts as a view of width 0.
    w = std::max(0, std::min(w, viewWidth - 80));
    // 3.
    if (comp) {
        _window->setSize(w + 2 * W_PAD, HEIGHT);
        const int half = NumberFormat::toInt(_window->get_width() / 2);
        const double headerField = _header->get_textField() ? _header->get_textField()->width() : 0;
        const double messageField = _message->get_textField() ? _message->get_textField()->width() : 0;
        // At scale 2 half of the drawn header is the full width of its field, so the whole width
        // is subtracted here and only half of it for the message. With half = 120 and a field of
        // 50, the header starts at 70 and ends at 170.
        _header->set_x(NumberFormat::toInt(half - headerField));
        _message->set_x(NumberFormat::toInt(half - messageField / 2));
        ok->set_x(NumberFormat::toInt(half - ok->get_width() / 2));
        _box->draw();
    }
    // 4.
    center();
}

// A signal that comes while the pop-up is open, or without a component, leaves before
// Node::evaluate and is not passed on. One that is taken sends nothing yet: the output waits for
// close.
void Alert::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    // 1.
    QLOG("[Alert] evaluate:", value);
    // 2. Dropped, not queued.
    if (_open || !comp) return;
    // 3.
    Node::evaluate(entity, value, inputIndex);
    // 4.
    triggerEntity = entity;
    _open = true;
    // Kept because the click comes later and brings no value of its own.
    triggerValue = value;
    // 5.
    _window->setVisible(true);
    center();
}

// Hides the window whatever happens next, then sends the stored signal on if its entity still
// exists. The local shared pointer keeps that entity alive until the outputs have run, even if the
// flow releases it meanwhile.
void Alert::close(platform::events::Event& event)
{
    // 1.
    UINode::close(event);
    // 2.
    if (_window) _window->setVisible(false);
    // 3. An entity released while the pop-up was open is reached no more.
    auto entity = triggerEntity.lock();
    // Also taken when the handler runs without an open signal, for example after a reset. The
    // state is cleared here as well, otherwise a lost entity would leave _open set and block later
    // signals.
    if (!_open || !entity) {
        QLOG("ERROR: Something happened to our entity!");
        _open = false;
        triggerEntity.reset();
        return;
    }
    // 4. Still open while the click goes out: a "show" sent back from the flow is dropped.
    evaluateOutputs(entity, triggerValue, 0);
    // 5.
    _open = false;
    triggerEntity.reset();
}

// Cancels a waiting signal without sending it, both on entering play and on returning to the
// editor.
void Alert::reset(bool)
{
    if (comp) {
        _window->setVisible(false);
        // Clickable in play too.
        _window->setButtonMode(true);
        _window->setMouseEnabled(true);
        _window->setMouseChildren(true);
    }
    _open = false;
    triggerEntity.reset();
}

// An absent text is stored as absent, so it is saved that way, but shown as an empty one. The
// pop-up is aligned again because its width follows its texts; the message and button setters do
// the same.
std::optional<std::string> Alert::set_header(std::optional<std::string> value)
{
    headerText = std::move(value);
    if (_header) {
        _header->set_text(headerText.value_or(""));
        align();
    }
    return headerText;
}

std::optional<std::string> Alert::set_message(std::optional<std::string> value)
{
    messageText = std::move(value);
    if (_message) {
        _message->set_text(messageText.value_or(""));
        align();
    }
    return messageText;
}

std::optional<std::string> Alert::set_buttonLabel(std::optional<std::string> value)
{
    okText = std::move(value);
    if (ok) {
        ok->set_label(okText.value_or(""));
        ok->adjustSize();
        align();
    }
    return okText;
}

// Works with or without a window: createComponent takes the colour from the field, while an
// existing window is recoloured at once.
int Alert::set_bgColor(int value)
{
    _bgColor = value;
    if (_window) _window->set_bgColor(value);
    return value;
}

int Alert::set_btnColor(int value)
{
    _btnColor = value;
    if (ok) ok->set_color(value);
    return value;
}

int Alert::set_textColor(int value)
{
    _textColor = value;
    if (_header && _header->get_textField()) {
        _header->get_textField()->setTextColor(static_cast<uint32_t>(value));
        if (_message && _message->get_textField())
            _message->get_textField()->setTextColor(static_cast<uint32_t>(value));
    }
    if (ok) ok->set_textColor(static_cast<uint32_t>(value));
    return value;
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Alert::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Alert>::create(*this, "gui-alert");
}

} // namespace logic::hud
