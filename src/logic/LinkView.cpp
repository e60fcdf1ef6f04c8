// The editor view of a link: the curve between its ports, its colours, the value marker and the click map.
// Nothing of it exists or runs in a play-only build.
#include "app/Builder.h"
#include "components/SimpleSprite.h"
#include "logic/Link.h"
#include "logic/Port.h"

namespace logic {

void Link::makeRenderable(ui::Workbench* wb)
{
    if (app::Builder::playOnly || sprite) return;
    workbench = wb;
}

void Link::render(bool clickMap)
{
    if (app::Builder::playOnly || !sprite) return;
}

void Link::colorPorts(int64_t color)
{
    for (Port* p : {input, output}) {
        if (!p) continue;
        if (color < 1)
            p->draw();
        else
            p->draw(color, color);
    }
}

void Link::indicate(int value)
{
    if (!indicatorLabel) return;
}

void Link::mouseOverHandler() { }
void Link::mouseOutHandler() { }

} // namespace logic
