#pragma once
// The hosting page, played in one process for several clients: each client's page bridge is attached to it
// (each client has its own bridge state, exchanged in with its context), and it answers the page functions of
// the multiplayer layer by their full names. signalConnect joins the game's channel (the joiner is told the ids
// present in a "peers" event, the others get "join"); setICE is recorded; connectPeer opens a link and calls
// "onPeerConnect" at both ends (or "onPeerConnectFailed" when the test says so); sendP2P and broadcastP2P hand
// the text, URL encoding undone, to "onPeerMsg" of the linked target(s) with the sender's id; disconnect closes
// the sender's links ("onPeerDisconnect" at the other ends).
//
// Every call's name, argument count and types are checked (a wrong one is listed in `errors` and not acted
// on). Callbacks are queued and handed over by deliver(), with the receiving client's context current, never
// inside the call that caused them; order is kept per link. A test can drop, duplicate, hold (delay) and
// reorder messages, close links, take a client away and inject any text as if a named peer sent it.

#include "platform/net/ExternalInterface.h"
#include "util/ClientContext.h"

#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace nettest {

class PageStandIn {
public:
    using Value = platform::net::ExternalInterface::Value;

    // One page function the program called.
    struct Call {
        int client;
        std::string name;
        std::vector<Value> args;
    };

    PageStandIn() = default;
    PageStandIn(const PageStandIn&) = delete;
    PageStandIn& operator=(const PageStandIn&) = delete;

    // Attaches the page to the bridge of `context`, which must be current; returns the client's number.
    int attach(util::ClientContext& context);
    // Hands over the callbacks queued before this call, in order, each with its client's context current;
    // the ones they cause wait for the next call. Returns how many were handed over. The context that was
    // current before stays current afterwards.
    size_t deliver();
    bool idle() const { return _queue.empty(); }

    // The client leaves: "leave" at every other client on the channel, then its links close.
    void takeAway(int client);
    // Closes the link between two clients ("onPeerDisconnect" at both ends).
    void closeLink(int a, int b);
    // The next connectPeer from `from` to `to` fails ("onPeerConnectFailed" at `from`).
    void failNextConnect(int from, int to) { _failConnect.insert({from, to}); }
    // Hands `text` to `client`'s "onPeerMsg" as if `fromPeer` had sent it (no link needed).
    void inject(int client, const std::string& fromPeer, const std::string& text);
    // Holds every message from one client to another until release(); released in order or reversed.
    void hold(int from, int to) { _held[{from, to}]; }
    void release(int from, int to, bool reversed = false);
    // How many copies of each message reach the target (0 drops it, 2 duplicates it); empty: one.
    std::function<int(int from, int to, const std::string& text)> copies;

    bool linked(int a, int b) const { return _links.count(linkKey(a, b)) > 0; }
    const std::string& peerId(int client) const { return _clients.at(static_cast<size_t>(client)).peerId; }
    // The texts one client sent to another, as the page received them (URL-encoded), in order.
    std::vector<std::string> sentTexts(int from, int to) const;

    std::vector<Call> calls;
    std::vector<std::string> errors;
    // The relay server list each client handed over with setICE.
    std::map<int, Value> ice;

private:
    struct Client {
        util::ClientContext* context = nullptr;
        std::string peerId;
        int gameId = 0;
        bool onChannel = false;
        bool present = true;
    };
    struct Pending {
        int client;
        std::string name;
        std::vector<Value> args;
    };
    struct Sent {
        int from;
        int to;
        std::string text;
    };

    static std::pair<int, int> linkKey(int a, int b) { return a < b ? std::pair(a, b) : std::pair(b, a); }
    Value onCall(int client, const std::string& name, const std::vector<Value>& args);
    bool check(int client, const std::string& name, const std::vector<Value>& args);
    void queue(int client, std::string name, std::vector<Value> args);
    void route(int from, int to, const std::string& encoded);
    void closeLinksOf(int client);
    int clientOfPeer(const std::string& peer) const;
    static std::string urlDecode(const std::string& text);

    std::vector<Client> _clients;
    std::deque<Pending> _queue;
    std::set<std::pair<int, int>> _links;
    std::set<std::pair<int, int>> _failConnect;
    std::map<std::pair<int, int>, std::vector<std::string>> _held;
    std::vector<Sent> _sent;
};

} // namespace nettest
