#pragma once
// Sounds written as a short score and synthesised into 16-bit PCM WAV (mono), which the sound layer decodes by
// content whatever the file is named. A description (JSON):
//
//     {"file": "marrowdune/jump.mp3", "rate": 22050, "volume": 0.8,
//      "parts": [{"wave": "square", "from": 330, "to": 660, "ms": 120},
//                {"rest": 40},
//                {"wave": "triangle", "notes": "A3 C4 E4 - G#3", "beat": 180, "volume": 0.5}]}
//
// Parts play one after the other. A tone glides from "from" to "to" Hz (to defaults to from) over "ms"; a
// "notes" part plays each note (letter, optional "#", octave) for "beat" ms, "-" being a rest. Waves: sine,
// square, triangle, saw, noise (the same bytes on every run). Each tone rises over 3 ms and fades out over its
// last third, so parts join without clicks.

#include "packager/Refusals.h"
#include "platform/runtime/Json.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace packager {

class ToneSynth {
public:
    static constexpr int MAX_MILLISECONDS = 60000;

    // The WAV file's bytes, or nothing with the faults added to `refusals`.
    static std::optional<std::vector<uint8_t>> synthesise(const platform::runtime::Json::Value& description,
                                                          const std::string& file, Refusals& refusals);
    // The frequency of a note name ("A4" is 440 Hz); nothing for a name that is none.
    static std::optional<double> noteFrequency(const std::string& name);
    // A RIFF/WAVE file of 16-bit mono samples.
    static std::vector<uint8_t> wav(const std::vector<int16_t>& samples, int rate);
};

} // namespace packager
