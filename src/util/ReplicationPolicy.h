#pragma once
// How the entities of a class are replicated between the players of a multiplayer game. The value is what an
// entity class stores as its replication policy.

namespace util {

class ReplicationPolicy {
public:
    // Networked (registered and found by id) but never sent in state messages.
    static constexpr int None = 0;
    // The host sends the states of these entities.
    static constexpr int Shared = 1;
    // Each player sends the states of the pawns it steers.
    static constexpr int Pawn = 2;

    static ReplicationPolicy _new(int i) { return ReplicationPolicy(i); }
    int intVal() const { return _value; }
    bool operator==(const ReplicationPolicy& other) const = default;

private:
    explicit ReplicationPolicy(int value) : _value(value) { }
    int _value;
};

} // namespace util
