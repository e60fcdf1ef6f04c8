#pragma once
// What the trigger nodes read of the open game: the world, its current level and the processed-frame count.
// Each answer is null when there is none; asking never makes a world.

namespace game {
class Level;
class World;
} // namespace game

namespace logic::triggers {

class Game {
public:
    static game::World* world();
    static game::Level* level();
    // World.frame, the number of processed frames.
    static int frame();
};

} // namespace logic::triggers
