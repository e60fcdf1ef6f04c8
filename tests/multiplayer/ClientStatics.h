#pragma once
// Binds, once per test program, every static that makes up one client of a game to the client context, so
// that several clients can play in one process: each with its own world (levels, entity classes, physics
// spaces), network registry, keyboard dispatcher tables, frame count, builder mode, user id, debug overlay,
// both id counters, page bridge, graph reset list and shared mouse-click tables.

namespace nettest {

void bindClientStatics();

} // namespace nettest
