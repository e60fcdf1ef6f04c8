// Any input as a received peer message: as text (first byte odd) or as envelope bytes (even). Reading may only
// succeed or refuse; a record that was read must write and read back again.

#include "platform/runtime/Log.h"
#include "platform/serial/ObjectIds.h"
#include "platform/serial/Serializer.h"
#include "platform/serial/TextForm.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgEvent.h"
#include "server/PeerMsgMouse.h"
#include "server/PeerMsgSharedVal.h"
#include "server/PeerMsgSpawn.h"
#include "server/PeerMsgState.h"
#include "server/PeerMsgVector.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

namespace {

// Puts a payload through the same round trip as its envelope. Bytes that do not read are a valid
// outcome and end here; a record that was read but cannot be read back after writing aborts, which
// the fuzzer reports.
template <class T> void readPayload(const platform::serial::Serializer& serializer, std::span<const uint8_t> bytes)
{
    auto record = serializer.tryUnserialize<T>(bytes);
    if (!record) return;
    auto again = serializer.tryUnserialize<T>(serializer.serialize(*record));
    if (!again) std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace server;
    // The static's initialiser runs once per process, so the sink is set on the first input alone.
    static bool quiet = [] {
        platform::runtime::Log::setSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    // The form is chosen by the first byte, and size - 1 below would wrap around for an empty
    // input.
    if (size == 0) return 0;

    platform::serial::ObjectIds ids;
    platform::serial::Serializer serializer(ids);
    std::span<const uint8_t> input(data + 1, size - 1);
    // Declared outside the branch because input may become a view of these bytes, which must live
    // until the last payload read.
    std::optional<platform::serial::Bytes> decoded;
    if (data[0] & 1) {
        decoded = platform::serial::TextForm::decode(
            std::string_view(reinterpret_cast<const char*>(input.data()), input.size()));
        if (!decoded) return 0;
        input = *decoded;
    }

    auto msg = serializer.tryUnserialize<PeerMsg>(input);
    if (!msg) return 0;
    // Checks that the written envelope can be read again; the two records are not compared.
    if (!serializer.tryUnserialize<PeerMsg>(serializer.serialize(*msg))) std::abort();
    if (!msg->data) return 0;
    const auto& payload = *msg->data;
    // The message type picks the record the payload is read as; a type without a case ends the run
    // normally.
    switch (msg->msgType) {
    case PeerMsg::SHARED_VAL:
        readPayload<PeerMsgSharedVal>(serializer, payload);
        break;
    case PeerMsg::ENTITY_STATE:
        readPayload<PeerMsgState>(serializer, payload);
        break;
    case PeerMsg::EVENT:
        readPayload<PeerMsgEvent>(serializer, payload);
        break;
    case PeerMsg::SPAWN:
        readPayload<PeerMsgSpawn>(serializer, payload);
        break;
    case PeerMsg::MOUSE_MOVE:
        readPayload<PeerMsgVector>(serializer, payload);
        break;
    case PeerMsg::MOUSE_CLICK:
        readPayload<PeerMsgMouse>(serializer, payload);
        break;
    default:
        break;
    }
    return 0;
}
