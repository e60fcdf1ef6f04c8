#pragma once
// Surface and mass values of shapes. One material may be shared by many shapes: a change reaches every shape
// that uses it (density re-derives the masses at once; friction and elasticity are read at every contact).
// The engine underneath knows one friction coefficient; staticFriction and rollingFriction are kept as given.

#include <memory>
#include <string>
#include <vector>

namespace platform::physics {

class Shape;

class Material {
public:
    // Throws platform::runtime::Error for NaN values, a negative friction or a density not above 0 (callers that
    // build materials from game data catch it); the setters refuse the same values (logged, skipped).
    static std::shared_ptr<Material> create(double elasticity = 0.0, double dynamicFriction = 1.0,
                                            double staticFriction = 2.0, double density = 1.0,
                                            double rollingFriction = 0.001);
    // The material a shape gets when it is made without one: (0, 1, 2, 1, 0.01).
    static std::shared_ptr<Material> createDefault() { return create(0.0, 1.0, 2.0, 1.0, 0.01); }
    ~Material();
    Material(const Material&) = delete;
    Material& operator=(const Material&) = delete;

    // Elasticity may be negative or above 1; contacts combine the two shapes' values (see Space).
    double elasticity() const { return _elasticity; }
    void setElasticity(double value);
    double dynamicFriction() const { return _dynamicFriction; }
    void setDynamicFriction(double value);
    double staticFriction() const { return _staticFriction; }
    void setStaticFriction(double value);
    double rollingFriction() const { return _rollingFriction; }
    void setRollingFriction(double value);
    // Mass per square pixel.
    double density() const { return _density; }
    void setDensity(double value);

    std::shared_ptr<Material> copy() const;
    std::string toString() const;

private:
    friend class Shape;
    Material() = default;
    void addUser(Shape* shape);
    void removeUser(Shape* shape);

    double _elasticity = 0.0;
    double _dynamicFriction = 1.0;
    double _staticFriction = 2.0;
    double _density = 1.0;
    double _rollingFriction = 0.001;
    std::vector<Shape*> _users;
};

} // namespace platform::physics
