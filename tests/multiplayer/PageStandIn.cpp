/*
 * Connects several clients in one process by acting as the page each of them calls. A call is
 * recorded, checked and then changes channel or link state, and whatever it causes goes through
 * one queue that deliver() empties. Links have no direction, while held messages, planned failures
 * and sent texts are kept per direction. A client's number is its position in the client list, so
 * a client that leaves is marked absent and not removed, which keeps the other numbers valid.
 */
#include "PageStandIn.h"

#include "platform/runtime/Json.h"

#include <algorithm>

namespace nettest {

using platform::net::ExternalInterface;

namespace {

using Value = PageStandIn::Value;

bool allStrings(const Value& list)
{
    // An empty list passes as well, because all_of is true when there is nothing to test.
    return list.is_array() && std::all_of(list.begin(), list.end(), [](const Value& v) { return v.is_string(); });
}

bool iceRecord(const Value& r)
{
    // Exactly three fields, each found by name, rules out extra ones. contains() comes before each
    // lookup because `r` is const and a missing key cannot be added.
    return r.is_object() && r.size() == 3 && r.contains("urls") && allStrings(r["urls"]) && r.contains("username") &&
           r["username"].is_string() && r.contains("credential") && r["credential"].is_string();
}

std::string signalText(const Value& event)
{
    return platform::runtime::Json::stringify(event);
}

} // namespace

int PageStandIn::attach(util::ClientContext& context)
{
    // Taken before the push, so it equals the position the new client gets.
    const int index = static_cast<int>(_clients.size());
    Client client;
    client.context = &context;
    _clients.push_back(client);
    // The handler keeps `this` and the number, so this object has to stay in place for as long as
    // the bridge may call it.
    ExternalInterface::setPage(
        [this, index](const std::string& name, const std::vector<Value>& args) { return onCall(index, name, args); });
    return index;
}

bool PageStandIn::check(int client, const std::string& name, const std::vector<Value>& args)
{
    auto is = [&](size_t count, const std::vector<bool (Value::*)() const noexcept>& types) {
        // The count is compared first, which keeps args[i] in range below.
        if (args.size() != count) return false;
        for (size_t i = 0; i < count; ++i)
            if (!(args[i].*types[i])()) return false;
        return true;
    };
    // Stays false for a name that matches none of the branches, so an unknown function is listed
    // as an error.
    bool ok = false;
    if (name == "rtcPubNub.signalConnect")
        ok = is(3, {&Value::is_number_integer, &Value::is_number_integer, &Value::is_string});
    else if (name == "rtcXirsys.setICE")
        ok = args.size() == 1 && args[0].is_array() && std::all_of(args[0].begin(), args[0].end(), iceRecord);
    else if (name == "rtcXirsys.connectPeer")
        ok = is(1, {&Value::is_string});
    else if (name == "rtcXirsys.sendP2P")
        ok = is(3, {&Value::is_string, &Value::is_string, &Value::is_boolean});
    else if (name == "rtcXirsys.broadcastP2P")
        ok = is(2, {&Value::is_string, &Value::is_boolean});
    else if (name == "rtcXirsys.disconnect")
        ok = args.empty();
    // The message text reaches the page URL-encoded: Base64's "+", "/" and "=" never appear as they are.
    if (ok && (name == "rtcXirsys.sendP2P" || name == "rtcXirsys.broadcastP2P")) {
        // Both send functions carry the text as their first argument, and `ok` has already
        // established that it is a string.
        const std::string text = args[0].get<std::string>();
        ok = text.find_first_of("+/=") == std::string::npos;
    }
    if (!ok) errors.push_back("client " + std::to_string(client) + ": " + name + " " + Value(args).dump());
    return ok;
}

PageStandIn::Value PageStandIn::onCall(int client, const std::string& name, const std::vector<Value>& args)
{
    // Recorded before the check, so `calls` also contains the refused ones.
    calls.push_back({client, name, args});
    if (!check(client, name, args)) return Value();
    Client& self = _clients[static_cast<size_t>(client)];
    if (name == "rtcPubNub.signalConnect") {
        self.gameId = args[0].get<int>();
        self.peerId = args[2].get<std::string>();
        // Set before the loop so that the joiner is in its own list. If A is on the channel and B
        // joins, B is told A and B, and A gets a "join" from B.
        self.onChannel = true;
        Value present = Value::array();
        for (size_t i = 0; i < _clients.size(); ++i) {
            const Client& c = _clients[i];
            if (!c.onChannel || c.gameId != self.gameId) continue;
            present.push_back(Value{{"uuid", c.peerId}});
            if (static_cast<int>(i) != client)
                queue(static_cast<int>(i), "onWebsocketMsg",
                      {signalText(Value{{"type", "join"}, {"from", self.peerId}})});
        }
        queue(client, "onWebsocketMsg", {signalText(Value{{"type", "peers"}, {"peers", present}})});
    } else if (name == "rtcXirsys.setICE") {
        ice[client] = args[0];
    } else if (name == "rtcXirsys.connectPeer") {
        const std::string target = args[0].get<std::string>();
        const int other = clientOfPeer(target);
        // The planned failure is erased as it is used, so it affects one attempt and the next one
        // can succeed.
        if (other < 0 || _failConnect.erase({client, other}) > 0) {
            queue(client, "onPeerConnectFailed", {target});
        } else {
            _links.insert(linkKey(client, other));
            queue(client, "onPeerConnect", {target});
            queue(other, "onPeerConnect", {self.peerId});
        }
    } else if (name == "rtcXirsys.sendP2P") {
        const int other = clientOfPeer(args[1].get<std::string>());
        // A text for an unknown or unlinked peer is dropped without an entry in `errors`, and it
        // does not reach the sent list either.
        if (other >= 0 && linked(client, other)) route(client, other, args[0].get<std::string>());
    } else if (name == "rtcXirsys.broadcastP2P") {
        for (int other = 0; other < static_cast<int>(_clients.size()); ++other)
            if (other != client && linked(client, other)) route(client, other, args[0].get<std::string>());
    } else if (name == "rtcXirsys.disconnect") {
        closeLinksOf(client);
    }
    return Value();
}

void PageStandIn::queue(int client, std::string name, std::vector<Value> args)
{
    _queue.push_back({client, std::move(name), std::move(args)});
}

void PageStandIn::route(int from, int to, const std::string& encoded)
{
    // Logged before holding and copying are decided, so sentTexts() includes messages that are
    // held or dropped, and lists a duplicated one once.
    _sent.push_back({from, to, encoded});
    const std::string text = urlDecode(encoded);
    // The mere presence of an entry means the direction is on hold; hold() creates it with an
    // empty list.
    auto held = _held.find({from, to});
    if (held != _held.end()) {
        held->second.push_back(text);
        return;
    }
    // Held messages have returned above, so `copies` is not asked about them and release() queues
    // each one once.
    const int n = copies ? copies(from, to, text) : 1;
    for (int k = 0; k < n; ++k) queue(to, "onPeerMsg", {text, peerId(from)});
}

void PageStandIn::release(int from, int to, bool reversed)
{
    auto held = _held.find({from, to});
    if (held == _held.end()) return;
    // Moved out before the entry is erased. Erasing ends the hold, so later messages in this
    // direction are queued directly, behind the released ones.
    auto texts = std::move(held->second);
    _held.erase(held);
    if (reversed) std::reverse(texts.begin(), texts.end());
    for (const auto& text : texts) queue(to, "onPeerMsg", {text, peerId(from)});
}

void PageStandIn::inject(int client, const std::string& fromPeer, const std::string& text)
{
    queue(client, "onPeerMsg", {text, fromPeer});
}

void PageStandIn::closeLink(int a, int b)
{
    // Without a link nobody is notified, so closing the same link twice produces one pair of
    // callbacks.
    if (_links.erase(linkKey(a, b)) == 0) return;
    queue(a, "onPeerDisconnect", {peerId(b)});
    queue(b, "onPeerDisconnect", {peerId(a)});
}

void PageStandIn::closeLinksOf(int client)
{
    for (int other = 0; other < static_cast<int>(_clients.size()); ++other)
        if (other != client && _links.erase(linkKey(client, other)) > 0)
            queue(other, "onPeerDisconnect", {peerId(client)});
}

void PageStandIn::takeAway(int client)
{
    Client& gone = _clients[static_cast<size_t>(client)];
    // From here on deliver() discards callbacks already queued for this client, and clientOfPeer()
    // no longer finds it.
    gone.present = false;
    if (gone.onChannel) {
        // Cleared before the loop, so the leaving client does not match the test below and gets no
        // "leave" about itself.
        gone.onChannel = false;
        for (int other = 0; other < static_cast<int>(_clients.size()); ++other) {
            const Client& c = _clients[static_cast<size_t>(other)];
            if (c.onChannel && c.gameId == gone.gameId)
                queue(other, "onWebsocketMsg", {signalText(Value{{"type", "leave"}, {"from", gone.peerId}})});
        }
    }
    closeLinksOf(client);
}

size_t PageStandIn::deliver()
{
    std::deque<Pending> batch;
    // The loop runs over a private batch because handlers may queue more callbacks, and growing a
    // deque while iterating over it would invalidate the iterators.
    batch.swap(_queue);
    util::ClientContext* before = util::ClientContext::current();
    size_t handed = 0;
    for (const auto& pending : batch) {
        const Client& target = _clients[static_cast<size_t>(pending.client)];
        // Callbacks for an absent client are thrown away and not counted.
        if (!target.present) continue;
        target.context->makeCurrent();
        ExternalInterface::invokeCallback(pending.name, pending.args);
        ++handed;
    }
    // There may have been no current context before; then none is left current.
    if (before)
        before->makeCurrent();
    else
        util::ClientContext::leaveAll();
    return handed;
}

int PageStandIn::clientOfPeer(const std::string& peer) const
{
    for (size_t i = 0; i < _clients.size(); ++i)
        if (_clients[i].present && _clients[i].onChannel && _clients[i].peerId == peer) return static_cast<int>(i);
    return -1;
}

std::vector<std::string> PageStandIn::sentTexts(int from, int to) const
{
    std::vector<std::string> out;
    for (const auto& s : _sent)
        if (s.from == from && s.to == to) out.push_back(s.text);
    return out;
}

std::string PageStandIn::urlDecode(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // Needs two characters after the percent sign. "%2B" becomes "+" and the index skips both
        // digits, while a cut-off "%2" at the end is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            out.push_back(static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(text[i]);
        }
    }
    return out;
}

} // namespace nettest
