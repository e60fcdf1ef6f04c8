#pragma once
// The peer side of one multiplayer session: the users on the game's signalling channel, those with an open
// peer link (the greater id opens each link), the sending and receiving of peer messages through the hosting
// page, the host election, and bringing a newly arrived peer up to date.
//
// A received text is checked in full before anything acts on it: over MAX_TEXT_BYTES, not Base64, a record
// that is short, long or of another class, or a kind nobody sends, and the message is dropped whole with one
// log line.

#include "platform/events/EventDispatcher.h"
#include "platform/net/ExternalInterface.h"
#include "platform/serial/ByteWriter.h"
#include "platform/serial/ObjectIds.h"
#include "server/ReceivedPeerMsg.h"
#include "server/RtcConnectionInfo.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace model {
class SignalEvent;
}

namespace server {

class HostController;
class SignalServer;
struct PeerMsg;

class PeerController : public platform::events::EventDispatcher {
public:
    static constexpr size_t MAX_TEXT_BYTES = 1 << 20;

    // Takes each accepted message with its payload record, read once while the text was checked.
    using MsgHandler = std::function<void(const ReceivedPeerMsg& msg, const std::string& peer)>;

    // Made with the session's connection information; registers the page callbacks and hands the relay
    // servers to the page (only while the page bridge is available).
    static std::shared_ptr<PeerController>
    create(RtcConnectionInfo info, platform::serial::ObjectIds& ids = platform::serial::ObjectIds::shared());
    ~PeerController() override;

    void connect();
    void think(double dt);
    void sendPeerMsg(const PeerMsg& msg, bool flag, const std::optional<std::string>& peer);
    void sendSerializedPeerMsg(const platform::serial::Bytes& bytes, bool flag, const std::optional<std::string>& peer);

    // Page callbacks.
    void onPeerMsg(const std::string& text, const std::string& from);
    void onPeerConnect(const std::string& user);
    void onPeerConnectFailed(const std::string& user);
    void onPeerDisconnect(const std::string& user);

    void connectPeer(const std::string& user);
    bool addSignalPeer(const std::string& user);
    void removePeer(const model::SignalEvent& event);
    void sendFullGameState(const std::string& peer);
    void onConnected();
    static void sortPeers(std::vector<std::string>& list);
    void disconnect();
    void dumpPeers() const;
    void signalEventHandler(const model::SignalEvent& event);
    // The local peer id; empty before connect.
    std::string localUser() const;

    MsgHandler peerMsgHandler;
    std::unique_ptr<HostController> hostController;
    std::vector<std::string> p2pPeers;
    std::vector<std::string> signalPeers;
    std::shared_ptr<SignalServer> signalServer;
    RtcConnectionInfo rtcConnectionInfo;
    std::vector<platform::serial::Bytes> dynamicSpawnList;
    platform::serial::ObjectIds* objectIds;

private:
    explicit PeerController(platform::serial::ObjectIds& ids);
    void init(RtcConnectionInfo info);

    // Room for the message being sent and the one being read, kept from one message to the next so that the
    // state ticks allocate nothing once it has grown. A send made while another is in the page (a page that
    // answers at once) uses room of its own.
    platform::serial::Bytes _sendBytes;
    std::vector<platform::net::ExternalInterface::Value> _sendArgs;
    bool _sending = false;
    struct Reading {
        platform::serial::Bytes bytes;
        ReceivedPeerMsg msg;
    };
    Reading _read;
    bool _reading = false;

    void readPeerMsg(const std::string& text, const std::string& from, Reading& room);
};

} // namespace server
