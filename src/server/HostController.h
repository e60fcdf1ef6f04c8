#pragma once
// The election of a level's host among its players (the lowest id wins) and the host's duties. The host pings
// every 2 s and sends the shared entities' and its own pawns' states every 0.1 s; every other player sends its
// own pawns' states every 0.1 s and elects anew after 6 s without a ping. A machine of the states Init, Peer,
// Electing, Awaiting, Host and Dead; one per peer controller, which forwards frames and new links to it.

#include "model/FSM.h"

#include <memory>
#include <string>

namespace server {

class PeerController;

class HostController {
public:
    static constexpr int PING_DELAY_SECONDS = 2;
    static constexpr double STATE_DELAY_SECONDS = 0.1;

    explicit HostController(PeerController* peerController);

    // A link to a new peer connected; the first one makes this player a peer.
    void onConnected();
    void think(double dt);
    void recievePing(const std::string& from);
    // Answers the vote with ELECT_OK and, unless host already, starts an election.
    void recieveVote(const std::string& from);
    void recieveVoteOK();
    void makeHost();
    void makePeer();
    void elect();
    void waitForElection();
    void disconnect();
    bool get_isHost() const;

    // Sends a message of a kind without payload to one peer (flag set) or to all (flag clear).
    static void sendBare(int kind, const std::string* peer);

    std::unique_ptr<model::FSM> fsm;
    double rcvAccumulator = 0;
    bool initialized = false;
    // The peer controller that made this one and outlives it.
    PeerController* peerController;
};

} // namespace server
