/*
 * Declares the states with the clocks they run on. Peer, Awaiting and Host count elapsed seconds
 * in their own fields, which start at zero because a new object is made per entry; the silence
 * clock lives in HostController instead, where incoming pings can reach it.
 */
#pragma once
// The states of the host election machine (HostController). Each is made fresh on entry; the machine's owner
// is the HostController.

#include "model/FSMState.h"
#include "model/StateClass.h"

namespace server {

class HostController;

class Init : public model::FSMState {
public:
    static const model::StateClass* CLASS();
};

class Peer : public model::FSMState {
public:
    // Ping intervals without a ping before an election: 3 times 2 s gives 6 s.
    static constexpr int MAX_FAILED_PINGS = 3;
    static const model::StateClass* CLASS();
    void enter(const std::any& owner) override;
    void think(double dt, const std::any& owner) override;
    void sendState();
    double stateAccumulator = 0;
};

class Electing : public model::FSMState {
public:
    static const model::StateClass* CLASS();
    void enter(const std::any& owner) override;
    void vote(const std::string& peer);
};

class Awaiting : public model::FSMState {
public:
    // Seconds to wait for an ELECT_OK.
    static constexpr int ELECTION_TIMEOUT = 4;
    static const model::StateClass* CLASS();
    void think(double dt, const std::any& owner) override;
    double accumulator = 0;
};

class Host : public model::FSMState {
public:
    static const model::StateClass* CLASS();
    void enter(const std::any& owner) override;
    void think(double dt, const std::any& owner) override;
    void sendPing();
    void sendState();
    // Separate clocks, as pings and states go out at different rates.
    double pingAccumulator = 0;
    double stateAccumulator = 0;
};

class Dead : public model::FSMState {
public:
    static const model::StateClass* CLASS();
};

} // namespace server
