/*
 * Keeps a column of collapsible windows in which opening one collapses the others. The windows sit
 * both in _windows and in _vbox, in the same order, and their select events come back to
 * onWindowSelect, which switches them and lays the column out again. setSize and setHeight turn
 * the height of the whole into the open height _winHeight, which draw hands to the windows.
 */
#include "components/Accordion.h"

#include <algorithm>

namespace components {

using platform::events::Event;
using platform::events::Listener;

std::shared_ptr<Accordion> Accordion::create(platform::display::DisplayObjectContainer* parent, double x, double y)
{
    return Component::make<Accordion>(parent, x, y);
}

void Accordion::init()
{
    Component::init();
    setSize(100, 120);
}

void Accordion::addChildren()
{
    _vbox = VBox::create(this, 0, 0);
    _vbox->set_spacing(0);
    _windows.clear();
    for (int i = 0; i < 2; ++i) {
        auto window = WindowComponent::create(nullptr, 0, 0, "Section " + std::to_string(i + 1));
        _vbox->addChild(window);
        window->get_grips()->setVisible(false);
        window->set_draggable(false);
        window->addEventListener(Event::SELECT, Listener::method(this, &Accordion::onWindowSelect));
        if (i != 0) window->set_minimized(true);
        _windows.push_back(window);
    }
}

void Accordion::addWindow(const std::string& title)
{
    addWindowAt(title, getWindowCount());
}

void Accordion::addWindowAt(const std::string& title, int index)
{
    // An index out of range is clamped: a negative one puts the window first, one past the count
    // puts it last.
    index = std::min(index, getWindowCount());
    index = std::max(0, index);
    auto window = WindowComponent::create(nullptr, 0, 0, title);
    _vbox->addChildAt(window, index);
    window->set_minimized(true);
    window->set_draggable(false);
    window->get_grips()->setVisible(false);
    window->addEventListener(Event::SELECT, Listener::method(this, &Accordion::onWindowSelect));
    _windows.insert(_windows.begin() + index, window);
    _winHeight = _height - (getWindowCount() - 1) * 20;
    setSize(_winWidth, _winHeight);
}

WindowComponentPtr Accordion::getWindowAt(int index) const
{
    if (index < 0 || index >= getWindowCount()) return nullptr;
    return _windows[size_t(index)];
}

void Accordion::setSize(double width, double height)
{
    Component::setSize(width, height);
    _winWidth = width;
    // Each window but the open one takes 20 for its title bar: a height of 120 with two windows
    // leaves 100.
    _winHeight = height - (getWindowCount() - 1) * 20;
    draw();
}

void Accordion::setWidth(double value)
{
    _winWidth = value;
    Component::setWidth(value);
}

void Accordion::setHeight(double value)
{
    _winHeight = value - (getWindowCount() - 1) * 20;
    Component::setHeight(value);
}

void Accordion::draw()
{
    // With many title bars the rest can reach zero or less (height 100, six windows: 0), hence the
    // floor of 40.
    _winHeight = std::max(_winHeight, 40.0);
    for (const auto& window : _windows) {
        window->setSize(_winWidth, _winHeight);
        _vbox->draw();
    }
}

void Accordion::onWindowSelect(Event& event)
{
    auto* window = dynamic_cast<WindowComponent*>(event.target());
    if (window && window->get_minimized()) {
        // Collapsing them all before opening the pressed one leaves exactly one open.
        for (const auto& w : _windows) w->set_minimized(true);
        window->set_minimized(false);
    }
    _vbox->draw();
}

} // namespace components
