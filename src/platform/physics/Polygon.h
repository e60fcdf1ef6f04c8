#pragma once
// A polygon shape with its vertices in body-local pixels, in the order given. The engine only knows convex
// polygons, so a concave outline is split into convex pieces, one engine shape each; the shape still counts
// as one shape of its body.

#include "platform/physics/Shape.h"

namespace platform::physics {

class GeomPoly;

class Polygon : public Shape {
public:
    // Throws platform::runtime::Error for fewer than three vertices, NaN or infinite coordinates, or an
    // outline without area (all points on one line).
    static std::shared_ptr<Polygon> create(const std::vector<Vec2>& vertices,
                                           std::shared_ptr<Material> material = nullptr);
    static std::shared_ptr<Polygon> create(const GeomPoly& poly, std::shared_ptr<Material> material = nullptr);
    // The four corners of the rectangle with its top-left corner at (x, y).
    static std::shared_ptr<Polygon> rect(double x, double y, double width, double height,
                                         std::shared_ptr<Material> material = nullptr);
    // A box of the given size centred on the body origin.
    static std::shared_ptr<Polygon> box(double width, double height, std::shared_ptr<Material> material = nullptr);

    const std::vector<Vec2>& localVerts() const { return _vertices; }
    // Vertices in world pixels (local ones when the polygon belongs to no body).
    std::vector<Vec2> worldVerts() const;
    // The convex pieces the engine works with (one for a convex polygon).
    const std::vector<std::vector<Vec2>>& convexPieces() const { return _pieces; }
    double area() const override;
    Vec2 localCOM() const override;
    std::string toString() const override;

protected:
    void buildParts(cpBody* body, std::vector<cpShape*>& out) const override;
    void updateParts() override;
    void transformLocal(double a, double b, double c, double d, Vec2 offset) override;
    AABB localBounds() const override;

private:
    Polygon(std::vector<Vec2> vertices, std::vector<std::vector<Vec2>> pieces, std::shared_ptr<Material> material);
    std::vector<Vec2> _vertices;
    std::vector<std::vector<Vec2>> _pieces;
};

} // namespace platform::physics
