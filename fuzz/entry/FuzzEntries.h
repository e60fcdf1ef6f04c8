#pragma once
// The inputs of the fuzz programs as plain functions, so that the fuzz programs (clang, libFuzzer) and the corpus
// replay test of the plain build feed the same code the same way. Each takes any bytes; the readers may log and
// skip what they refuse, and must neither crash, hang nor leak. A broken invariant aborts.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzzentry {

// The one headless application, stage and world the entries run in, with every node type registered. Made on
// the first call; `quiet` sends the log nowhere (the fuzz programs), otherwise the log stays as it is.
void ensureSetting(bool quiet);
// Drops what ensureSetting made (the replay test's end, so that the leak check sees only real leaks).
void releaseSetting();

// Behaviour JSON: parse, read into a game-layer and a UI-layer class with ids kept and renewed, write, read the
// written text back (it must write the same text again), and clean up. Returns the number of nodes the game
// layer read with ids kept (0 for text that is no JSON).
size_t readBehavior(std::string_view bytes);
// An entity class record: read into a class, which is then cleaned up. Returns the name the class took.
std::string readEntityClass(std::string_view bytes);
// World records: {"game": <game record>, "entities": <a level's entity list answer>}. The game record goes
// through the world's record reader and the level constructor, the entity list through a level's loadHandler
// and processEntityList. Returns the number of entities the level held after its entity steps.
size_t readWorldRecords(std::string_view bytes);
// Peer messages as a client receives them from the page: a client in a loaded level with two heroes of its own,
// a shared crate and a networked rock, linked to two peers whose heroes it shows. Each message of the input
// (see PeerMessageEntry.cpp for the framing) goes to the peer controller's onPeerMsg, then the state tick runs.
// Aborts when anything moves that the sender does not own or a sender has more pawns than the cap allows.
// Returns the number of entities the level held at the end.
size_t receivePeerMessages(std::string_view bytes);

} // namespace fuzzentry
