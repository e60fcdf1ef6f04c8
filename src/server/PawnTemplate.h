#pragma once
// The template of one pawn that every player owns in a level: made by the level loader for each placed record
// of a Pawn class, and copied by the multiplayer controller once for every peer in the level.

#include <memory>
#include <string>

namespace core {
class IEntityClass;
}

namespace server {

struct PawnTemplate {
    std::shared_ptr<core::IEntityClass> entityClass;
    // The record's entity id, also the id of the local player's own pawn.
    int id = 0;
    // The record's cell times the grid size, in whole level pixels.
    int x = 0;
    int y = 0;
    int levelId = 0;
    std::string name;
};

} // namespace server
