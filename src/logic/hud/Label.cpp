/*
 * Shows a text or a signal's number through a bitmap label, whose font may arrive after the label
 * is made. The settings live in fields that createComponent copies into the label and the setters
 * keep in step. Signals change only the label, not the saved text, so reset can put the saved look
 * back. Work that needs the font waits for fontReadyCallback, with pendingAlpha holding a
 * transparency until then. Labels in use are also listed weakly in bmLabelCache, through which
 * HiddenLabels can hide them for a while.
 */
#include "logic/hud/Label.h"

#include "app/Builder.h"
#include "assets/Image.h"
#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "logic/hud/HudKeys.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>
#include <cmath>

namespace logic::hud {

using platform::runtime::Json;

// A name listed here is still accepted by set_fontName and gets the larger factor in scaleFactor.
// Taking one out would turn saved labels using it into the default font at a different size.
const std::array<std::string_view, 9> Label::deprecatedFonts = {
    "benfranklin", "blackmoor", "cracked", "dialog", "harrington", "marker", "menlo", "playbill", "typewriter"};

// Skips entries whose label is gone but leaves them in the cache; destroyComponent clears them
// out. The returned pointers keep the labels alive for as long as the caller holds the list.
std::vector<std::shared_ptr<components::BitmapLabel>> Label::liveLabels()
{
    std::vector<std::shared_ptr<components::BitmapLabel>> live;
    for (const auto& weak : bmLabelCache)
        if (auto label = weak.lock()) live.push_back(label);
    return live;
}

// Hides the labels for the lifetime of this object. Only those visible now are remembered, so the
// destructor does not reveal one that was hidden before.
Label::HiddenLabels::HiddenLabels()
{
    for (auto& label : liveLabels()) {
        if (!label->visible()) continue;
        label->setVisible(false);
        _hidden.push_back(label);
    }
}

Label::HiddenLabels::~HiddenLabels()
{
    for (auto& label : _hidden) label->setVisible(true);
}

bool Label::isDeprecatedFont(const std::string& name)
{
    return std::find(deprecatedFonts.begin(), deprecatedFonts.end(), name) != deprecatedFonts.end();
}

void Label::construct(IBehaviorHost& host, const Value* data)
{
    // 1. Field defaults.
    _initialText = std::string("Label");
    _textColor = 0xCCCCCC;
    _fontName = DEFAULT_FONT;
    _scale = 10;
    _textAlign = std::string("left");
    _borderSize = 0;
    _borderColor = 0;
    _borderStyle.reset();
    // A value of -1 means that no transparency is waiting for the font.
    pendingAlpha = -1;
    // 2.
    name = "Label";
    passIndices = {true, true, true, true, true};
    inputNames = {"value", "alpha", "x", "y"};
    outputNames = {"out", "out", "out", "out"};
    iconName = "font.png";
    // Set before the saved keys are read, so that a saved colour replaces the random one.
    set_textColor(assets::Image::randomColorUint());
    // 3.
    initUINode(host, data, 4, 4);
    registerForReset();
    // 4.
    if (data && data->is_object())
        if (const Value* color = Json::find(*data, "textColor")) QLOG("Label data color:", Json::stringify(*color));
    // 5.
    serializable(data,
                 {SavedKey::text<Label>(
                      "text", [](const Label& n) { return n.get_text(); },
                      [](Label& n, std::optional<std::string> v) { n.set_text(std::move(v)); }),
                  HudKeys::color<Label>(
                      "textColor", [](const Label& n) { return n.get_textColor(); },
                      [](Label& n, uint32_t v) { n.set_textColor(v); }),
                  HudKeys::text<Label>(
                      "fontName", [](const Label& n) { return n.get_fontName(); },
                      [](Label& n, std::optional<std::string> v) { n.set_fontName(std::move(v)); }),
                  SavedKey::integer<Label>(
                      "scale", [](const Label& n) { return n.get_scale(); }, [](Label& n, int v) { n.set_scale(v); }),
                  SavedKey::text<Label>(
                      "borderStyle", [](const Label& n) { return n.get_borderStyle(); },
                      [](Label& n, std::optional<std::string> v) { n.set_borderStyle(std::move(v)); }),
                  HudKeys::color<Label>(
                      "borderColor", [](const Label& n) { return n.get_borderColor(); },
                      [](Label& n, uint32_t v) { n.set_borderColor(v); }),
                  SavedKey::integer<Label>(
                      "borderSize", [](const Label& n) { return n.get_borderSize(); },
                      [](Label& n, int v) { n.set_borderSize(v); }),
                  SavedKey::text<Label>(
                      "textAlign", [](const Label& n) { return n.get_textAlign(); },
                      [](Label& n, std::optional<std::string> v) { n.set_textAlign(std::move(v)); })});
    // 6.
    if (!_fontName) set_fontName(DEFAULT_FONT);
    // 7.
    set_status(_initialText);
}

// Turns the whole-number scale setting into a label size: a scale of 10 gives 2 for a deprecated
// font name and 0.5 for any other.
double Label::scaleFactor() const
{
    return _fontName && isDeprecatedFont(*_fontName) ? 0.2 : 0.05;
}

// The name handed to the component: a deprecated name goes as it is (the label logs it and draws in din_ui).
std::string Label::componentFontName() const
{
    return _fontName.value_or(DEFAULT_FONT);
}

// Changes the saved text, which is also what reset returns to. Signals go to the label directly
// and do not pass through here.
std::optional<std::string> Label::set_text(std::optional<std::string> value)
{
    _initialText = std::move(value);
    if (_bm) _bm->set_text(_initialText.value_or(""));
    set_status(_initialText);
    return _initialText;
}

uint32_t Label::set_textColor(uint32_t value)
{
    _textColor = value;
    if (_bm) _bm->set_color(value);
    return value;
}

// An absent name is stored as absent without a check; componentFontName puts the default in its
// place when the label needs one.
std::optional<std::string> Label::set_fontName(std::optional<std::string> value)
{
    // A name from game data reaches the font path only when it is a known font; a deprecated one keeps its
    // larger size factor.
    if (value && !components::BitmapLabel::isAllowedFontName(*value) && !isDeprecatedFont(*value)) {
        QLOG("ERROR: unknown label font '", *value, "' in ", describe(), " - using ", DEFAULT_FONT);
        value = DEFAULT_FONT;
    }
    _fontName = std::move(value);
    if (_bm) {
        _bm->set_fontName(componentFontName());
        // The size factor depends on the font name, so the size has to be worked out again: going
        // from an ordinary to a deprecated name at scale 10 changes it from 0.5 to 2.
        set_scale(_scale);
    }
    return _fontName;
}

int Label::set_scale(int value)
{
    _scale = value;
    if (_bm) _bm->set_size(_scale * scaleFactor());
    return value;
}

std::optional<std::string> Label::set_borderStyle(std::optional<std::string> value)
{
    _borderStyle = std::move(value);
    if (_bm) _bm->set_borderStyle(_borderStyle.value_or(components::BitmapLabel::BORDER_STYLE_NONE));
    return _borderStyle;
}

uint32_t Label::set_borderColor(uint32_t value)
{
    _borderColor = value;
    if (_bm) _bm->set_borderColor(value);
    return value;
}

int Label::set_borderSize(int value)
{
    _borderSize = value;
    if (_bm) _bm->set_borderSize(value);
    return value;
}

std::optional<std::string> Label::set_textAlign(std::optional<std::string> value)
{
    _textAlign = std::move(value);
    if (_bm) _bm->set_textAlign(_textAlign.value_or("left"));
    return _textAlign;
}

void Label::createComponent()
{
    QLOG("Create label with font:", componentFontName());
    // The callback reaches this node only while the label it was made for is still the node's component.
    std::weak_ptr<Label> weakSelf = std::static_pointer_cast<Label>(shared_from_this());
    // The callback has to be handed over before the label exists, so it gets this shared slot,
    // filled right after creation. A call made during creation finds the slot empty and returns.
    // The pointers are weak so that the callback keeps neither the node nor the label alive.
    auto made = std::make_shared<std::weak_ptr<components::BitmapLabel>>();
    auto bm = components::BitmapLabel::create(nullptr, 0, 0, _initialText.value_or(""),
                                              [weakSelf, made](const platform::text::BitmapFontPtr&) {
                                                  auto self = weakSelf.lock();
                                                  auto label = made->lock();
                                                  // A font that arrives late for a label since
                                                  // replaced or destroyed must not move the present
                                                  // one.
                                                  if (!self || !label || self->isCleanedUp() || self->_bm != label)
                                                      return;
                                                  self->fontReadyCallback();
                                              });
    *made = bm;
    bm->set_fontName(componentFontName());
    bm->setButtonMode(true);
    bm->setUseHandCursor(true);
    bm->setMouseEnabled(true);
    bm->setMouseChildren(true);
    bm->set_color(_textColor);
    bm->set_borderStyle(_borderStyle.value_or(components::BitmapLabel::BORDER_STYLE_NONE));
    bm->set_borderColor(_borderColor);
    bm->set_borderSize(_borderSize);
    bm->set_size(_scale * scaleFactor());
    bm->set_textAlign(_textAlign.value_or("left"));
    _bm = bm;
    comp = bm;
    // Placed now with what is known, and once more by fontReadyCallback when the font is there.
    // _bm and comp are set first because the placing concerns the node's current component.
    placeComponent();
    bmLabelCache.push_back(bm);
    UINode::createComponent();
}

// Finishes what had to wait for the font: the position, and a transparency signalled before there
// was a text field. That one is applied once and then cleared.
void Label::fontReadyCallback()
{
    if (!comp) return;
    placeComponent();
    if (pendingAlpha > -1 && _bm && _bm->textField()) {
        _bm->textField()->updateAlpha(pendingAlpha);
        pendingAlpha = -1;
    }
}

void Label::destroyComponent()
{
    // Taken before _bm is reset, because the cache entry is found by address. The same pass drops
    // entries whose label no longer exists; with no label of its own the node removes just those.
    auto* mine = _bm.get();
    std::erase_if(bmLabelCache, [mine](const std::weak_ptr<components::BitmapLabel>& weak) {
        auto label = weak.lock();
        return !label || label.get() == mine;
    });
    if (_bm) _bm->cleanup();
    _bm.reset();
    UINode::destroyComponent();
}

// Inputs 0 to 3 set text, transparency, x and y of the label. Without a label the signal is still
// remembered and passed on.
void Label::evaluate(const EntityPtr& signalEntity, int value, int inputIndex)
{
    Node::evaluate(signalEntity, value, inputIndex);
    if (_bm) {
        switch (inputIndex) {
        case 0: {
            // Goes to the label only; _initialText stays untouched for reset.
            const std::string text = std::to_string(value);
            _bm->set_text(text);
            if (app::Builder::live) set_status(text);
            break;
        }
        case 1: {
            // Percent to fraction, capped at the top: 40 gives 0.4 and 150 gives 1. Dividing by
            // 100.0 keeps the fraction that whole-number division would lose.
            const double a = std::min(value, 100) / 100.0;
            if (_bm->textField())
                _bm->textField()->updateAlpha(a);
            else
                pendingAlpha = a;
            break;
        }
        case 2:
            _bm->set_x(value);
            break;
        case 3:
            // The label is raised by half its line height times its size: a line height of 40 at
            // size 0.5 takes off 10, so a signal of 100 puts it at 90. Before the text field
            // exists the signal does not move the label.
            if (const auto& tf = _bm->textField())
                _bm->set_y(value - std::trunc(tf->font()->lineHeight() * tf->size() / 2));
            break;
        default:
            break;
        }
    }
    // Held for reset, which looks at the class of the last entity that signalled.
    entity = signalEntity;
    evaluateOutputs(signalEntity, value, inputIndex);
}

void Label::reset(bool editing)
{
    // 1. A released entity skips the text restore.
    if (auto e = entity.lock()) {
        const core::IEntityClass* cls = e->get_entityClass();
        // Setting the saved text again also puts the status back. The label's own text is restored
        // below whatever the persistence is.
        if (cls && cls->get_persistence() == std::optional<std::string>("none")) set_text(_initialText);
    }
    // 2.
    if (_bm) {
        // Without this a font arriving after the reset would still apply the transparency from the
        // earlier play.
        pendingAlpha = -1;
        if (_bm->textField()) _bm->textField()->updateAlpha(1);
        _bm->set_text(_initialText.value_or(""));
        // Undoes moves made by the x and y inputs.
        if (_bm->textField()) placeComponent();
    }
    // 3.
    entity.reset();
    // 4. The field only: the component keeps its size until the scale or font is set again.
    if (_scale == 0) _scale = 5;
    // 5.
    UINode::reset(editing);
}

void Label::cleanup()
{
    // Asked before the base cleanup, since the answer can change there. The component is then
    // destroyed on the first call only, and only if the base has left it in place.
    const bool first = !isCleanedUp();
    UINode::cleanup();
    if (first && comp) destroyComponent();
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Label::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Label>::create(*this, "gui-label");
}

} // namespace logic::hud
