#pragma once
// Windows stacked in a column, one open at a time: pressing the title bar of a collapsed window collapses the
// others and opens it. All share one width and one open height, so that the open window and the title bars of
// the others fill the accordion. It starts with "Section 1" (open) and "Section 2" (collapsed).

#include "components/Component.h"
#include "components/VBox.h"
#include "components/WindowComponent.h"

#include <memory>
#include <string>
#include <vector>

namespace components {

class Accordion : public Component {
public:
    static std::shared_ptr<Accordion> create(platform::display::DisplayObjectContainer* parent = nullptr, double x = 0,
                                             double y = 0);

    Accordion() = default;

    void init() override;
    void addChildren() override;
    void setSize(double width, double height) override;
    void draw() override;
    void setWidth(double value) override;
    void setHeight(double value) override;

    void addWindow(const std::string& title);
    void addWindowAt(const std::string& title, int index);
    WindowComponentPtr getWindowAt(int index) const;
    int getWindowCount() const { return int(_windows.size()); }
    int getWindowHeight() const { return int(_winHeight); }
    void onWindowSelect(platform::events::Event& event);

    const VBoxPtr& box() const { return _vbox; }

protected:
    std::vector<WindowComponentPtr> _windows;
    double _winWidth = 100;
    double _winHeight = 100;
    VBoxPtr _vbox;
};

} // namespace components
