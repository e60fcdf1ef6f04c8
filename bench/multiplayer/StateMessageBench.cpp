// A 100-entity entity-state message to its page text and back, against packing the same six arrays with
// memcpy and the runtime's Base64 and unpacking them again. Goal: at most 1.5 times the plain packing.
#include "platform/runtime/Base64.h"
#include "platform/serial/Serializer.h"
#include "platform/serial/TextForm.h"
#include "server/PeerMsg.h"
#include "server/PeerMsgState.h"
#include "support/RatioMain.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Both benchmarks use this count, and the memcpy side sizes its copies by it instead of asking the
// arrays, so filled() must append exactly this many entries.
constexpr int ENTITIES = 100;

// Gives both benchmarks the same six columns. The last entry, i = 99, is id 100 at (1013, -163)
// with velocity (148.5, -2) and r 297. The velocities are multiples of 0.5, so narrowing them to
// float loses nothing.
server::PeerMsgState filled(platform::serial::ObjectIds& ids)
{
    auto state = server::PeerMsgState::create(1000, ids);
    for (int i = 0; i < ENTITIES; ++i) state.appendEntry(i + 1, 320 + i * 7, -64 - i, 1.5 * i, -2.0, i * 3);
    return state;
}

// Times both directions in each pass, but does not chain them: the encoded text is only kept
// alive, and decoding starts from a sample made once before the loop.
void BM_StateMessageRoundTrip(benchmark::State& bench)
{
    platform::serial::ObjectIds ids;
    platform::serial::Serializer serializer(ids);
    auto state = filled(ids);
    // The page hands a text back without its URL encoding: the plain Base64 of the same message.
    auto sample = server::PeerMsg::create(server::PeerMsg::ENTITY_STATE, 5, ids);
    // The message nests: the state is serialized first and its bytes become the data of the
    // message, which is then serialized itself. Reading back undoes the two layers in reverse
    // order.
    sample.data = serializer.serialize(state);
    auto sampleBytes = serializer.serialize(sample);
    const std::string plain = platform::runtime::Base64::encode(std::string(sampleBytes.begin(), sampleBytes.end()));
    for (auto _ : bench) {
        auto msg = server::PeerMsg::create(server::PeerMsg::ENTITY_STATE, 5, ids);
        msg.data = serializer.serialize(state);
        std::string text = platform::serial::TextForm::encode(serializer.serialize(msg));
        benchmark::DoNotOptimize(text);
        auto bytes = platform::serial::TextForm::decode(plain);
        auto back = serializer.unserialize<server::PeerMsg>(*bytes);
        auto payload = serializer.unserialize<server::PeerMsgState>(*back.data);
        benchmark::DoNotOptimize(payload.eid.data());
    }
}
BENCHMARK(BM_StateMessageRoundTrip);

// The baseline packs a 4-byte count and six columns of 400 bytes, 2,404 bytes in all, which Base64
// turns into 3,208 characters.
void BM_MemcpyBase64RoundTrip(benchmark::State& bench)
{
    platform::serial::ObjectIds ids;
    auto state = filled(ids);
    for (auto _ : bench) {
        std::string packed;
        auto put = [&](const void* p, size_t n) { packed.append(static_cast<const char*>(p), n); };
        int32_t count = ENTITIES;
        put(&count, sizeof count);
        put(state.eid.data(), ENTITIES * sizeof(int32_t));
        put(state.x.data(), ENTITIES * sizeof(int32_t));
        put(state.y.data(), ENTITIES * sizeof(int32_t));
        // The state keeps velocities as doubles. They are packed as 4-byte floats, so the
        // conversion belongs to the timed work.
        std::vector<float> vx(state.vx.begin(), state.vx.end()), vy(state.vy.begin(), state.vy.end());
        put(vx.data(), ENTITIES * sizeof(float));
        put(vy.data(), ENTITIES * sizeof(float));
        put(state.r.data(), ENTITIES * sizeof(int32_t));
        std::string text = platform::runtime::Base64::encode(packed);
        benchmark::DoNotOptimize(text);
        auto bytes = platform::runtime::Base64::decode(text);
        std::vector<int32_t> eid(ENTITIES), x(ENTITIES), y(ENTITIES), r(ENTITIES);
        std::vector<float> fx(ENTITIES), fy(ENTITIES);
        // Skips the count, since the reader already knows ENTITIES. The reads below must follow
        // the order of the writes (eid, x, y, vx, vy, r), because nothing in the bytes marks where
        // a column begins.
        const char* at = bytes->data() + sizeof(int32_t);
        auto get = [&](void* p, size_t n) {
            std::memcpy(p, at, n);
            at += n;
        };
        get(eid.data(), ENTITIES * sizeof(int32_t));
        get(x.data(), ENTITIES * sizeof(int32_t));
        get(y.data(), ENTITIES * sizeof(int32_t));
        get(fx.data(), ENTITIES * sizeof(float));
        get(fy.data(), ENTITIES * sizeof(float));
        get(r.data(), ENTITIES * sizeof(int32_t));
        // Widens the velocities back to double, so this side also ends with the types the state
        // holds.
        std::vector<double> dvx(fx.begin(), fx.end()), dvy(fy.begin(), fy.end());
        benchmark::DoNotOptimize(eid.data());
        benchmark::DoNotOptimize(dvx.data());
    }
}
BENCHMARK(BM_MemcpyBase64RoundTrip);

} // namespace

QUARVEL_BENCHMARK_RATIOS({{"BM_StateMessageRoundTrip", "BM_MemcpyBase64RoundTrip"}})
