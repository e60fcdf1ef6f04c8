#pragma once
// The error bubble of a node on the behaviour canvas: a red speech bubble above the node's header that shows
// what keeps the node from working ("No URL set", a formula's error). It lives in the node's sprite, so it
// moves with the node, and is shown and hidden by the node's displayErrors. This is the least of it the graph
// core needs; the behaviour editor adopts it. Header only, so that the graph core uses it without linking the
// editor.

#include "components/Label.h"
#include "components/SimpleSprite.h"
#include "components/Style.h"
#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/events/Event.h"

#include <algorithm>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace ui {

class NodeErrorPopup : public components::SimpleSprite {
public:
    // Characters per line before the text wraps at a blank.
    static constexpr size_t LINE_CHARS = 32;
    // Gap between the bubble's pointer and the top of the node.
    static constexpr int GAP = 4;
    static constexpr int POINTER_H = 6;
    static constexpr int PADDING = 5;

    // `parent` is the node's sprite; the bubble goes into it only when it opens.
    explicit NodeErrorPopup(components::SimpleSprite* parent) : _parent(parent) { setVisible(false); }
    static std::shared_ptr<NodeErrorPopup> create(components::SimpleSprite* parent)
    {
        return std::make_shared<NodeErrorPopup>(parent);
    }

    const std::string& get_error() const { return _error; }
    void set_error(const std::string& text)
    {
        _error = text;
        if (_open) layout();
    }
    bool isOpen() const { return _open; }
    // The lines the bubble shows, wrapped at blanks (a word longer than a line is cut).
    const std::vector<std::string>& lines() const { return _lines; }

    // Shows the bubble above the node, on top of the node's other parts.
    void open()
    {
        _open = true;
        layout();
        if (_parent) {
            auto self = std::static_pointer_cast<platform::display::DisplayObject>(shared_from_this());
            if (parent() == _parent) _parent->removeChild(self);
            _parent->addChild(self);
        }
        setVisible(true);
    }
    // Hides the bubble and forgets its text.
    void closeAndClear(platform::events::Event* = nullptr)
    {
        _open = false;
        _error.clear();
        _lines.clear();
        setVisible(false);
        if (parent())
            parent()->removeChild(std::static_pointer_cast<platform::display::DisplayObject>(shared_from_this()));
    }

    static std::vector<std::string> wrap(const std::string& text)
    {
        std::vector<std::string> result;
        std::string flat = text;
        std::replace(flat.begin(), flat.end(), '\r', '\n');
        std::istringstream paragraphs(flat);
        std::string paragraph;
        while (std::getline(paragraphs, paragraph)) {
            std::istringstream words(paragraph);
            std::string word;
            std::string line;
            while (words >> word) {
                while (word.size() > LINE_CHARS) {
                    if (!line.empty()) result.push_back(line), line.clear();
                    result.push_back(word.substr(0, LINE_CHARS));
                    word = word.substr(LINE_CHARS);
                }
                if (line.empty())
                    line = word;
                else if (line.size() + 1 + word.size() <= LINE_CHARS)
                    line += " " + word;
                else
                    result.push_back(line), line = word;
            }
            if (!line.empty()) result.push_back(line);
        }
        return result;
    }

private:
    void layout()
    {
        for (auto& label : _labels)
            if (label->parent()) label->parent()->removeChild(label);
        _labels.clear();
        if (!_shape) {
            _shape = std::make_shared<platform::display::Shape>();
            addChild(_shape);
        }
        _lines = wrap(_error);
        double width = 0;
        double y = PADDING - 2;
        for (const auto& text : _lines) {
            auto label = components::Label::create(this, PADDING, y, text, -1, true);
            label->get_textField()->setTextColor(components::Style::TITLE_TEXT);
            label->draw();
            width = std::max(width, label->get_width());
            y += std::max(12.0, label->get_height() - 4);
            _labels.push_back(label);
        }
        const double w = std::max(40.0, width + 2 * PADDING);
        const double h = y + PADDING;
        auto* g = _shape->graphics();
        g->clear();
        g->beginFill(components::Style::LINK_DELETE, 0.92);
        g->drawRoundRect(0, 0, w, h, 10, 10);
        g->endFill();
        g->beginFill(components::Style::LINK_DELETE, 0.92);
        g->moveTo(12, h);
        g->lineTo(24, h);
        g->lineTo(14, h + POINTER_H);
        g->lineTo(12, h);
        g->endFill();
        setX(0);
        setY(-(h + POINTER_H + GAP));
    }

    components::SimpleSprite* _parent;
    std::string _error;
    std::vector<std::string> _lines;
    std::vector<components::LabelPtr> _labels;
    std::shared_ptr<platform::display::Shape> _shape;
    bool _open = false;
};

} // namespace ui
