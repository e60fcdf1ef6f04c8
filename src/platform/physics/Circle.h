#pragma once
// A circle shape: a radius in pixels around a centre in body-local pixels (the centre moves with localCOM).

#include "platform/physics/Shape.h"

namespace platform::physics {

class Circle : public Shape {
public:
    // Throws platform::runtime::Error for a radius that is not a positive finite number or a NaN centre; setRadius
    // refuses such a radius (logged, skipped).
    static std::shared_ptr<Circle> create(double radius, Vec2 localCOM = Vec2(),
                                          std::shared_ptr<Material> material = nullptr);

    double radius() const { return _radius; }
    void setRadius(double radius);
    double area() const override;
    Vec2 localCOM() const override { return _centre; }
    std::string toString() const override;

protected:
    void buildParts(cpBody* body, std::vector<cpShape*>& out) const override;
    void updateParts() override;
    void transformLocal(double a, double b, double c, double d, Vec2 offset) override;
    void checkScale(double sx, double sy) const override;
    AABB localBounds() const override;

private:
    Circle(double radius, Vec2 centre, std::shared_ptr<Material> material);
    double _radius;
    Vec2 _centre;
};

} // namespace platform::physics
