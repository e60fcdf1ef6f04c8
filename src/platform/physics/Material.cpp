/*
 * Checks and stores the surface values of a material and passes density changes on to the shapes
 * using it. Each setter validates before it assigns, so a refused value leaves the old one in
 * place. The user list holds plain pointers: a shape enters itself when it takes the material and
 * removes itself when it switches or is destroyed.
 */
#include "platform/physics/Material.h"

#include "platform/physics/Shape.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace platform::physics {

namespace {

void requireNumber(double value, const char* name)
{
    if (std::isnan(value)) throw runtime::Error(std::string("Error: Material::") + name + " cannot be NaN");
}

// The NaN check comes first because NaN < 0.0 is false and would slip through. Zero and infinity
// pass.
void requireFriction(double value, const char* name)
{
    requireNumber(value, name);
    if (value < 0.0) throw runtime::Error(std::string("Error: Material::") + name + " cannot be negative");
}

} // namespace

// Goes through the setters, so creation and later changes share the same checks. No shape is
// registered yet, so setting the density notifies nobody.
std::shared_ptr<Material> Material::create(double elasticity, double dynamicFriction, double staticFriction,
                                           double density, double rollingFriction)
{
    std::shared_ptr<Material> material(new Material());
    material->setElasticity(elasticity);
    material->setDynamicFriction(dynamicFriction);
    material->setStaticFriction(staticFriction);
    material->setDensity(density);
    material->setRollingFriction(rollingFriction);
    return material;
}

Material::~Material()
{
    // Shapes hold their material strongly, so none can still use this one.
}

void Material::setElasticity(double value)
{
    runtime::Refusal::guard([&] {
        requireNumber(value, "elasticity");
        _elasticity = value;
    });
}

void Material::setDynamicFriction(double value)
{
    runtime::Refusal::guard([&] {
        requireFriction(value, "dynamicFriction");
        _dynamicFriction = value;
    });
}

void Material::setStaticFriction(double value)
{
    runtime::Refusal::guard([&] {
        requireFriction(value, "staticFriction");
        _staticFriction = value;
    });
}

void Material::setRollingFriction(double value)
{
    runtime::Refusal::guard([&] {
        requireFriction(value, "rollingFriction");
        _rollingFriction = value;
    });
}

void Material::setDensity(double value)
{
    runtime::Refusal::guard([&] {
        requireNumber(value, "density");
        if (!(value > 0.0) || !std::isfinite(value))
            throw runtime::Error("Error: Material::density must be positive and finite");
        // An equal value ends here and spares the users a new mass calculation.
        if (value == _density) return;
        _density = value;
        // Copy: a shape's update never changes the user list, but stay safe against it.
        auto users = _users;
        // Shapes read density() back from this material, so the field has to be set before this
        // loop.
        for (Shape* shape : users) shape->materialDensityChanged();
    });
}

// The copy starts without users, so later changes to one material do not reach the other's shapes.
std::shared_ptr<Material> Material::copy() const
{
    return create(_elasticity, _dynamicFriction, _staticFriction, _density, _rollingFriction);
}

std::string Material::toString() const
{
    std::ostringstream out;
    out << "{ elasticity: " << _elasticity << " dynamicFriction: " << _dynamicFriction
        << " staticFriction: " << _staticFriction << " density: " << _density
        << " rollingFriction: " << _rollingFriction << " }";
    return out.str();
}

void Material::addUser(Shape* shape)
{
    _users.push_back(shape);
}

// Drops one entry at most; a pointer that is not in the list is ignored.
void Material::removeUser(Shape* shape)
{
    auto it = std::find(_users.begin(), _users.end(), shape);
    if (it != _users.end()) _users.erase(it);
}

} // namespace platform::physics
