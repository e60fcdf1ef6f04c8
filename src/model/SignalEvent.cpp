/*
 * Turns one JSON signal from the page into an event object. The constructor reads the type and the
 * sender, then hands the data to the parser for that type. Only the "peers" parser stores anything
 * further; the other three just log the data.
 */
#include "model/SignalEvent.h"

#include "platform/runtime/Log.h"

namespace model {

namespace {

// Answers none for data that is no object, for a missing key and for a value that is no text, so a
// "from" of 42 is absent rather than "42".
std::optional<std::string> signalText(const SignalEvent::Value& data, const char* key)
{
    if (!data.is_object()) return std::nullopt;
    auto it = data.find(key);
    if (it == data.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

} // namespace

SignalEvent::SignalEvent(const Value& data)
{
    _type = signalText(data, "type");
    fromUsername = signalText(data, "from");
    QLOG("New signal event created:", _type ? *_type : std::string("null"));
    // An absent type compares unequal to each of the names, so it ends in the last branch.
    if (_type == JOIN)
        parseConnect(data);
    else if (_type == LEAVE)
        parseDisconnect(data);
    else if (_type == MESSAGE)
        parseMessage(data);
    else if (_type == PEERS)
        parsePeers(data);
    else
        QLOG("ERROR - unknown message in:", _type ? *_type : std::string("null"));
}

void SignalEvent::parsePeers(const Value& data)
{
    QLOG("Found peers message");
    auto list = data.find("peers");
    if (list == data.end() || !list->is_array()) {
        QLOG("ERROR - peers event without a peers list, no users taken");
        return;
    }
    for (const auto& element : *list) {
        // A bad entry costs only itself: entries with uuid "a", without a uuid, and with uuid "b"
        // leave users as "a", "b".
        auto uuid = signalText(element, "uuid");
        if (!uuid) {
            QLOG("ERROR - peers entry without a uuid skipped:", platform::runtime::Json::stringify(element));
            continue;
        }
        QLOG("found user:", *uuid);
        users.push_back(*uuid);
    }
}

void SignalEvent::parseConnect(const Value& data)
{
    QLOG("Parse peer connect message:", platform::runtime::Json::stringify(data));
}

void SignalEvent::parseDisconnect(const Value& data)
{
    QLOG("Parse peer disconnect message:", platform::runtime::Json::stringify(data));
}

void SignalEvent::parseMessage(const Value& data)
{
    QLOG("Parse peer signaling message:", platform::runtime::Json::stringify(data));
}

} // namespace model
