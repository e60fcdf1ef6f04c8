#pragma once
// The HUD text node: one line in a bitmap font on the game's UI layer (a score, a counter, a caption). "value"
// shows the signal's number, "alpha", "x" and "y" fade and move the text; every input passes its signal on
// through the output of the same index. The component is a kit BitmapLabel whose font loads asynchronously.

#include "components/BitmapLabel.h"
#include "logic/hud/UINode.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace logic::hud {

class Label : public UINode {
public:
    static inline const std::string TYPE = "logic.hud.Label";
    static inline const std::string DEFAULT_FONT = "oduda";
    // Fonts of older games, sized with a larger factor; none of them ships, so their labels draw in din_ui.
    static const std::array<std::string_view, 9> deprecatedFonts;
    // Every Label component currently built, in order of creation (the world's screenshot hides them).
    static inline std::vector<std::weak_ptr<::components::BitmapLabel>> bmLabelCache;
    // The built components that are still alive, in order of creation.
    static std::vector<std::shared_ptr<::components::BitmapLabel>> liveLabels();
    // Hides every shown Label component while it lives (the world's screenshot is taken without them) and
    // shows them again when it ends.
    class HiddenLabels {
    public:
        HiddenLabels();
        ~HiddenLabels();
        HiddenLabels(const HiddenLabels&) = delete;
        HiddenLabels& operator=(const HiddenLabels&) = delete;

    private:
        std::vector<std::shared_ptr<::components::BitmapLabel>> _hidden;
    };

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void reset(bool editing) override;
    void cleanup() override;

    void createComponent() override;
    void destroyComponent() override;
    // The component's font is ready: the saved place again, and an opacity that waited for the font.
    void fontReadyCallback();
    // 0.2 for a deprecated font, else 0.05.
    double scaleFactor() const;

    const std::optional<std::string>& get_text() const { return _initialText; }
    std::optional<std::string> set_text(std::optional<std::string> value);
    uint32_t get_textColor() const { return _textColor; }
    uint32_t set_textColor(uint32_t value);
    const std::optional<std::string>& get_fontName() const { return _fontName; }
    std::optional<std::string> set_fontName(std::optional<std::string> value);
    int get_scale() const { return _scale; }
    int set_scale(int value);
    const std::optional<std::string>& get_borderStyle() const { return _borderStyle; }
    std::optional<std::string> set_borderStyle(std::optional<std::string> value);
    uint32_t get_borderColor() const { return _borderColor; }
    uint32_t set_borderColor(uint32_t value);
    int get_borderSize() const { return _borderSize; }
    int set_borderSize(int value);
    const std::optional<std::string>& get_textAlign() const { return _textAlign; }
    std::optional<std::string> set_textAlign(std::optional<std::string> value);

    const std::shared_ptr<::components::BitmapLabel>& label() const { return _bm; }
    // The entity of the last signal, while it lives.
    std::shared_ptr<core::IEntity> get_entity() const { return entity.lock(); }
    double get_pendingAlpha() const { return pendingAlpha; }

private:
    static bool isDeprecatedFont(const std::string& name);
    std::string componentFontName() const;

    std::optional<std::string> _initialText = std::string("Label");
    uint32_t _textColor = 0xCCCCCC;
    std::optional<std::string> _fontName = DEFAULT_FONT;
    int _scale = 10;
    std::optional<std::string> _borderStyle;
    uint32_t _borderColor = 0;
    int _borderSize = 0;
    std::optional<std::string> _textAlign = std::string("left");
    // Followed, never kept alive: a released entity is simply gone.
    std::weak_ptr<core::IEntity> entity;
    // An opacity received before the font was ready; -1: none.
    double pendingAlpha = -1;
    std::shared_ptr<::components::BitmapLabel> _bm;
};

} // namespace logic::hud
