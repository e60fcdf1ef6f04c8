#pragma once
// The body object of an entity or particle: one engine body behind the entity's body interface. It turns
// degrees into radians and the interface's velocity units into the engine's (FORCE_SCALE), filters the
// position to whole-pixel steps, makes a static body kinematic before moving it, and keeps the network error
// of a replicated body. The entity owns it; the body builder stores the engine body in `body`.

#include "core/IPhysics.h"

#include <memory>

namespace platform::physics {
class Body;
class CbType;
class Space;
} // namespace platform::physics

namespace sim {

class NapePhysics : public core::IPhysics {
public:
    static constexpr double FORCE_SCALE = 27.3;
    static constexpr double MOTOR_SCALE = 0.71842105263;
    static constexpr double NETWORK_ERROR_SCALE = 0.65;
    static constexpr double NETWORK_ERROR_EPSILON = 0.1;
    static constexpr int PHYS_SCALE = 30;

    // At (x, y) whole pixels, without a body.
    static std::shared_ptr<NapePhysics> create(int x, int y) { return std::make_shared<NapePhysics>(x, y); }
    NapePhysics(int x, int y);

    void updateImageContainer(platform::display::DisplayObject& container) override;
    int get_rot() override;
    int set_rot(int v) override;
    void moveTo(double x, double y, bool zeroVelocity = false) override;
    void updateNetworkError() override;
    bool hasNetworkError() override;
    void applyState(double x, double y, int rot, double vx, double vy) override;
    const math::Vector2D& get_pos() override;
    const math::Vector2D& get_fastPos() override;
    bool scale(double sx, double sy) override;
    bool get_sleeping() override;
    void applyForce(double fx, double fy) override;
    void applyImpulse(double ix, double iy) override;
    bool set_bullet(bool v) override;
    void getLinearVelocity(math::Vector2D& out) override;
    bool readState(double& x, double& y, double& velocityX, double& velocityY, int& rot, bool evenAsleep) override;
    double set_velocityX(double v) override;
    double set_velocityY(double v) override;
    void reset() override;
    bool set_active(bool v) override;
    bool get_active() override;
    void cleanup() override;
    bool addCbType(const std::shared_ptr<platform::physics::CbType>& type) override;

    // The engine body; null until the body builder stores it, and after cleanup.
    std::shared_ptr<platform::physics::Body> body;
    // Scale factors last applied to the shapes.
    double lastScaleX = 1.0;
    double lastScaleY = 1.0;

private:
    // The current level's space, or null (logged with `what`).
    static platform::physics::Space* levelSpace(const char* what);
    // Logs and answers false when a value from outside is NaN or infinite, or there is no body.
    bool usable(const char* what, double a, double b = 0) const;
    void makeMovable();
    // Radians as whole degrees, rounded half up.
    static int degrees(double radians);
    // One axis of the velocity, in the interface's units; the other is kept.
    void setVelocityAxis(const char* what, double v, bool horizontal);

    math::Vector2D _pos;
    math::Vector2D _origin;
    int _rot = 0;
};

} // namespace sim
