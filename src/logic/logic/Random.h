#pragma once
// The Random node: "new" sends a random Int from `min` to `max` inclusive (either order; the two ends half as
// likely as each value between them); "min" and "max" change the range for every entity of the class.

#include "logic/Node.h"

#include <cstdint>
#include <random>

namespace logic::logic {

class Random : public Node {
public:
    static inline const std::string TYPE = "logic.logic.Random";

    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    int generate() const;

    // Restarts the generator every Random node draws from (tests; a game gets a seed from the clock).
    static void seed(uint32_t value);

    int min = 0;
    int max = 10;

private:
    static std::mt19937& engine();
};

} // namespace logic::logic
