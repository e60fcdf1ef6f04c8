#pragma once
// A mono 16-bit PCM WAV of a tone, built in memory so the sound tests need no binary fixtures.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace mediatest {

inline std::vector<uint8_t> wavBytes(int milliseconds, int rate = 22050)
{
    int samples = rate * milliseconds / 1000;
    std::vector<uint8_t> out;
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
    };
    auto put16 = [&](uint16_t v) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    };
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i) out.push_back(uint8_t(t[i]));
    };
    tag("RIFF");
    put32(36 + samples * 2);
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);
    put16(1);
    put32(rate);
    put32(rate * 2);
    put16(2);
    put16(16);
    tag("data");
    put32(samples * 2);
    for (int i = 0; i < samples; ++i) put16(uint16_t(int16_t(8000 * std::sin(i * 0.05))));
    return out;
}

} // namespace mediatest
