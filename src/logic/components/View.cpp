/*
 * Moves the level's view along with an entity. The per-frame trigger calls evaluate with input -1,
 * which matches no case and so reaches the follow code, while inputs 0 to 3 write the view
 * directly. Both ways end in writeX and writeY, which put the negated position into the render
 * surface and skip a coordinate equal to the last one written. The shake offsets are static and
 * shared by all cameras, but prevX and prevY belong to each node.
 */
#include "logic/components/View.h"

#include "app/Grid.h"
#include "core/Entity.h"
#include "game/Level.h"
#include "game/World.h"
#include "logic/components/PlayAccess.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "render/IRenderSurface.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::components {

namespace {
render::IRenderSurface* currentSurface()
{
    auto level = PlayAccess::level();
    return level ? level->get_renderSurface() : nullptr;
}

int truncated(double value)
{
    return platform::runtime::NumberFormat::toInt(value);
}
} // namespace

void View::construct(IBehaviorHost& host, const Value* data)
{
    // The default rectangle is exactly one view.
    auto* world = PlayAccess::world();
    int cell = app::Grid::get_size();
    if (world && cell > 0) {
        // The limits are cell numbers and include the last cell: a view 640 wide with cells of 32
        // gives 640 / 32 - 1 = 19. They are set before serializable, so that saved values replace
        // them.
        maxRight = world->get_viewWidth() / cell - 1;
        bottom = world->get_viewHeight() / cell - 1;
    }
    name = "Camera";
    iconName = "video.png";
    passIndices = {true, true, true, true};
    inputNames = {"set x", "set y", "move x", "move y"};
    outputNames = {"out", "out", "out", "out"};
    initNode(host, data, 4, 4);
    isTrigger = true;
    set_active(true);
    serializable(data,
                 {SavedKey::integer<View>(
                      "parallax", [](const View& n) { return n.parallax; }, [](View& n, int v) { n.parallax = v; }),
                  SavedKey::boolean<View>(
                      "scrollX", [](const View& n) { return n.scrollX; }, [](View& n, bool v) { n.scrollX = v; }),
                  SavedKey::boolean<View>(
                      "scrollY", [](const View& n) { return n.scrollY; }, [](View& n, bool v) { n.scrollY = v; }),
                  SavedKey::integer<View>(
                      "minLeft", [](const View& n) { return n.minLeft; }, [](View& n, int v) { n.minLeft = v; }),
                  SavedKey::integer<View>(
                      "maxRight", [](const View& n) { return n.maxRight; }, [](View& n, int v) { n.maxRight = v; }),
                  SavedKey::integer<View>(
                      "top", [](const View& n) { return n.top; }, [](View& n, int v) { n.top = v; }),
                  SavedKey::integer<View>(
                      "bottom", [](const View& n) { return n.bottom; }, [](View& n, int v) { n.bottom = v; }),
                  SavedKey::boolean<View>(
                      "repeatBG", [](const View& n) { return n.repeatBG; }, [](View& n, bool v) { n.repeatBG = v; })});
    registerForReset();
}

void View::trigger(const EntityPtr& entity, double)
{
    EntityPtr keep = entity;
    evaluate(keep, 1, -1);
}

// prevX is updated before the outputs fire, so a node behind this one that sends the same x back
// stops at the first test instead of looping. Without a surface the coordinate still counts as
// written.
void View::writeX(const EntityPtr& entity, int x, int output)
{
    if (x == prevX) return;
    Node::evaluate(entity, x, output);
    if (auto* surface = currentSurface()) {
        surface->get_bgScroll().x = -x;
        surface->get_scroll().x = -x;
        surface->set_parallax(parallax);
    }
    prevX = x;
    evaluateOutputs(entity, x, output);
}

// Keeps the same order as writeX, with prevY set before the outputs fire.
void View::writeY(const EntityPtr& entity, int y, int output)
{
    if (y == prevY) return;
    Node::evaluate(entity, y, output);
    if (auto* surface = currentSurface()) {
        surface->get_bgScroll().y = -y;
        surface->get_scroll().y = -y;
        surface->set_parallax(parallax);
    }
    prevY = y;
    evaluateOutputs(entity, y, output);
}

void View::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    EntityPtr keep = entity;
    // Applied at the first evaluation of the node; reset applies it again without touching the
    // flag.
    if (!initialized) {
        initialized = true;
        if (auto* surface = currentSurface()) surface->set_repeatBG(repeatBG);
    }
    if (!keep || !keep->get_image()) return;
    auto e = PlayAccess::entity(keep);
    // Turns away only pawns that are not local, so another player's pawn does not pull this view;
    // entities that are not pawns pass.
    if (e && e->get_isPawn() && !e->isMine) return;
    switch (inputIndex) {
    case 0:
        writeX(keep, value + shakeX, 0);
        return;
    case 1:
        writeY(keep, value + shakeY, 1);
        return;
    case 2:
        // Stored in the shared offset, so the follow and "set x" of every camera add it from now
        // on.
        shakeX = value;
        QLOG("SHAKE!");
        if (value != prevX) QLOG("...");
        writeX(keep, value, 2);
        return;
    case 3:
        shakeY = value;
        writeY(keep, value, 3);
        return;
    default:
        break;
    }
    auto* world = PlayAccess::world();
    auto level = PlayAccess::level();
    if (!world || !level) return;
    int cell = app::Grid::get_size();
    auto origin = keep->get_fastOrigin();
    double bgX = level->bgLayer ? level->bgLayer->x() : 0;
    double bgY = level->bgLayer ? level->bgLayer->y() : 0;
    if (scrollX) {
        int width = world->get_viewWidth();
        // Puts the origin in the middle of the view: origin 500, background at 0 and width 640
        // give 500 - 320 = 180.
        int x = truncated((origin.x - bgX) - truncated(width / 2.0));
        if (x < minLeft * cell) x = minLeft * cell;
        // The right edge of the view may reach the end of cell maxRight: with maxRight 29, cells
        // of 32 and width 640 the limit is 30 * 32 - 640 = 320. This test comes last, so it wins
        // when the rectangle is narrower than the view.
        if (x > (maxRight + 1) * cell - width) x = (maxRight + 1) * cell - width;
        // The offset is added after the limits, so a shake can push the view outside the
        // rectangle.
        writeX(keep, x + shakeX, 0);
    }
    if (scrollY) {
        int height = world->get_viewHeight();
        int y = truncated((origin.y - bgY) - truncated(height / 2.0));
        if (y < top * cell) y = top * cell;
        if (y > (bottom + 1) * cell - height) y = (bottom + 1) * cell - height;
        writeY(keep, y + shakeY, 1);
    }
}

void View::reset(bool)
{
    set_active(true);
    // Without a current level the offsets, the surface and the remembered coordinates all stay as
    // they are.
    if (!PlayAccess::level()) return;
    shakeX = 0;
    shakeY = 0;
    if (auto* surface = currentSurface()) {
        surface->get_bgScroll().x = 0;
        surface->get_bgScroll().y = 0;
        surface->get_scroll().x = 0;
        surface->get_scroll().y = 0;
        surface->set_repeatBG(repeatBG);
    }
    // If the old value stayed, a follow to the same x would return early in writeX and leave the
    // scroll at the 0 just set.
    prevX = UNSET;
    prevY = UNSET;
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> View::getPropertyUI()
{
    auto panel = ui::nodeproperties::NodePropertyLayout<View>::create(*this, "components-camera");
    // The camera's panel is placed by its pop-up, not centred.
    panel->autoCenter = false;
    return panel;
}

} // namespace logic::components
