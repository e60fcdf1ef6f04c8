/*
 * Turns a Chipmunk space into a list of primitives and paints them in a separate pass. draw()
 * gives the engine a table of callbacks with this object as their data pointer, and the callbacks
 * append to _primitives with their colours packed. flush() walks the list from _flushed onwards
 * and strokes or fills through the display's graphics. The two passes share just that list and
 * index, so draw() may run several times before a flush(), and clear() resets both together before
 * a new picture is collected.
 */
#include "platform/physics/ShapeDebug.h"

#include "platform/display/Graphics.h"
#include "platform/display/Shape.h"
#include "platform/physics/Body.h"
#include "platform/physics/Space.h"
#include "platform/runtime/Log.h"

#include <chipmunk/chipmunk.h>

#include <cmath>

namespace platform::physics {

namespace {

// Packs to 0xAARRGGBB, the layout flush() splits apart again. Channels are clamped first so that
// one out of range cannot spill into its neighbour. Grey 0.5 with alpha 0.6 gives 0x99808080.
std::uint32_t pack(cpSpaceDebugColor c)
{
    auto byte = [](float v) { return static_cast<std::uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return (byte(c.a) << 24) | (byte(c.r) << 16) | (byte(c.g) << 8) | byte(c.b);
}

cpSpaceDebugColor rgba(float r, float g, float b, float a)
{
    return cpSpaceDebugColor{r, g, b, a};
}

} // namespace

// The engine's drawing callbacks, turned into primitives.
struct ShapeDebugDraw {
    // The data pointer is the ShapeDebug that draw() stored in options.data; the cast is valid for
    // nothing else.
    static ShapeDebug* self(cpDataPointer data) { return static_cast<ShapeDebug*>(data); }

    static void circle(cpVect pos, cpFloat angle, cpFloat radius, cpSpaceDebugColor outline, cpSpaceDebugColor fill,
                       cpDataPointer data)
    {
        self(data)->_primitives.push_back(
            {DebugPrimitive::Kind::CIRCLE, {Vec2(pos.x, pos.y)}, radius, angle, pack(outline), pack(fill)});
    }
    static void segment(cpVect a, cpVect b, cpSpaceDebugColor colour, cpDataPointer data)
    {
        self(data)->_primitives.push_back(
            {DebugPrimitive::Kind::SEGMENT, {Vec2(a.x, a.y), Vec2(b.x, b.y)}, 0.0, 0.0, pack(colour), 0});
    }
    static void fatSegment(cpVect a, cpVect b, cpFloat radius, cpSpaceDebugColor outline, cpSpaceDebugColor fill,
                           cpDataPointer data)
    {
        self(data)->_primitives.push_back(
            {DebugPrimitive::Kind::SEGMENT, {Vec2(a.x, a.y), Vec2(b.x, b.y)}, radius, 0.0, pack(outline), pack(fill)});
    }
    static void polygon(int count, const cpVect* verts, cpFloat radius, cpSpaceDebugColor outline,
                        cpSpaceDebugColor fill, cpDataPointer data)
    {
        DebugPrimitive p{DebugPrimitive::Kind::POLYGON, {}, radius, 0.0, pack(outline), pack(fill)};
        // The vertices are copied because the primitive outlives the callback that lends the
        // array.
        for (int i = 0; i < count; ++i) p.points.emplace_back(verts[i].x, verts[i].y);
        self(data)->_primitives.push_back(std::move(p));
    }
    // The size goes into the radius field, but flush() treats it as a diameter.
    static void dot(cpFloat size, cpVect pos, cpSpaceDebugColor colour, cpDataPointer data)
    {
        self(data)->_primitives.push_back(
            {DebugPrimitive::Kind::DOT, {Vec2(pos.x, pos.y)}, size, 0.0, pack(colour), pack(colour)});
    }
    // The first match wins, so a sensor on a static body gets the sensor colour, and just awake
    // dynamic bodies reach the per-body hue.
    static cpSpaceDebugColor colourFor(cpShape* shape, cpDataPointer)
    {
        cpBody* body = cpShapeGetBody(shape);
        if (cpShapeGetSensor(shape)) return rgba(1.0f, 0.85f, 0.2f, 0.25f);
        if (cpBodyGetType(body) == CP_BODY_TYPE_STATIC) return rgba(0.5f, 0.5f, 0.5f, 0.6f);
        if (cpBodyGetType(body) == CP_BODY_TYPE_KINEMATIC) return rgba(0.3f, 0.6f, 1.0f, 0.6f);
        if (cpBodyIsSleeping(body)) return rgba(0.7f, 0.7f, 0.7f, 0.4f);
        // A stable hue per body, so neighbours can be told apart.
        auto* owner = static_cast<Body*>(cpBodyGetUserData(body));
        // The multiplication spreads neighbouring ids over the low three bytes, one per channel.
        // Id 1 gives 0x9E3779B1, so red takes 0xB1 (177) and becomes 0.35 + 0.6 * 177 / 255, about
        // 0.77. Channels stay between 0.35 and 0.95; without an owner all three are 0.35.
        std::uint64_t h = owner ? owner->id() * 2654435761u : 0;
        float r = 0.35f + 0.6f * static_cast<float>((h >> 0) & 0xFF) / 255.0f;
        float g = 0.35f + 0.6f * static_cast<float>((h >> 8) & 0xFF) / 255.0f;
        float b = 0.35f + 0.6f * static_cast<float>((h >> 16) & 0xFF) / 255.0f;
        return rgba(r, g, b, 0.5f);
    }
};

std::shared_ptr<ShapeDebug> ShapeDebug::create(int width, int height, std::uint32_t bgColour)
{
    return std::shared_ptr<ShapeDebug>(new ShapeDebug(width, height, bgColour));
}

ShapeDebug::ShapeDebug(int width, int height, std::uint32_t bgColour)
    : _width(width), _height(height), _bgColour(bgColour), _display(display::Shape::create())
{
}

void ShapeDebug::setThickness(double thickness)
{
    // The negated comparison also turns away NaN. Zero is accepted.
    if (!(thickness >= 0.0) || !std::isfinite(thickness)) {
        QLOG("ERROR: debug line thickness must be a finite number >= 0; keeping ", _thickness);
        return;
    }
    // flush() reads this value, so it also applies to primitives collected earlier but not yet
    // painted.
    _thickness = thickness;
}

void ShapeDebug::clear()
{
    _primitives.clear();
    // With the old count left here, flush() would skip the first primitives of the next picture.
    _flushed = 0;
    _display->graphics()->clear();
}

void ShapeDebug::draw(const Space& space)
{
    if (!_drawBodies) return;
    // Outlines dark on a light background and light on a dark one.
    std::uint32_t bg = _bgColour;
    // Weighted brightness from 0 to 255; the alpha byte plays no part. White gives 255 and a dark
    // outline, pure red about 76 and a light one.
    double luma = 0.299 * ((bg >> 16) & 0xFF) + 0.587 * ((bg >> 8) & 0xFF) + 0.114 * (bg & 0xFF);
    cpSpaceDebugColor outline = luma > 128.0 ? rgba(0.15f, 0.15f, 0.15f, 1.0f) : rgba(0.9f, 0.9f, 0.9f, 1.0f);
    cpSpaceDebugDrawOptions options{};
    options.drawCircle = &ShapeDebugDraw::circle;
    options.drawSegment = &ShapeDebugDraw::segment;
    options.drawFatSegment = &ShapeDebugDraw::fatSegment;
    options.drawPolygon = &ShapeDebugDraw::polygon;
    options.drawDot = &ShapeDebugDraw::dot;
    // Just shapes are requested, so constraints and collision points are not drawn.
    options.flags = CP_SPACE_DEBUG_DRAW_SHAPES;
    options.shapeOutlineColor = outline;
    options.colorForShape = &ShapeDebugDraw::colourFor;
    options.constraintColor = outline;
    options.collisionPointColor = rgba(1.0f, 0.0f, 0.0f, 1.0f);
    options.data = this;
    cpSpaceDebugDraw(space.engineSpace(), &options);
}

void ShapeDebug::flush()
{
    display::Graphics& g = *_display->graphics();
    auto rgb = [](std::uint32_t c) { return c & 0xFFFFFFu; };
    auto alpha = [](std::uint32_t c) { return static_cast<double>(c >> 24) / 255.0; };
    // The index survives between calls, so a second flush() paints what was added since and
    // nothing twice. Painted primitives stay in the list for primitives().
    for (; _flushed < _primitives.size(); ++_flushed) {
        const DebugPrimitive& p = _primitives[_flushed];
        g.lineStyle(_thickness, rgb(p.lineColour), alpha(p.lineColour));
        switch (p.kind) {
        case DebugPrimitive::Kind::CIRCLE: {
            Vec2 c = p.points[0];
            g.beginFill(rgb(p.fillColour), alpha(p.fillColour));
            g.drawCircle(c.x, c.y, p.radius);
            g.endFill();
            // The spoke shows the rotation.
            g.moveTo(c.x, c.y);
            g.lineTo(c.x + std::cos(p.angle) * p.radius, c.y + std::sin(p.angle) * p.radius);
            break;
        }
        case DebugPrimitive::Kind::POLYGON:
            // The first point is read below, so a polygon without points has to stop here.
            if (p.points.empty()) break;
            g.beginFill(rgb(p.fillColour), alpha(p.fillColour));
            g.moveTo(p.points[0].x, p.points[0].y);
            for (std::size_t i = 1; i < p.points.size(); ++i) g.lineTo(p.points[i].x, p.points[i].y);
            // Going back to the first point draws the closing edge.
            g.lineTo(p.points[0].x, p.points[0].y);
            g.endFill();
            break;
        case DebugPrimitive::Kind::SEGMENT:
            g.moveTo(p.points[0].x, p.points[0].y);
            g.lineTo(p.points[1].x, p.points[1].y);
            break;
        case DebugPrimitive::Kind::DOT:
            // Each pass of the loop sets the line style anew, so this call affects the dot alone.
            g.lineStyle();
            g.beginFill(rgb(p.fillColour), alpha(p.fillColour));
            // Half the size is the radius, with a floor of 0.5: size 5 gives 2.5, size 0.6 gives
            // 0.5.
            g.drawCircle(p.points[0].x, p.points[0].y, std::max(0.5, p.radius / 2.0));
            g.endFill();
            break;
        }
    }
}

} // namespace platform::physics
