/*
 * Turns a JSON description of a sound into the bytes of a 16-bit mono WAV file. Rests, note lists
 * and frequency glides are first flattened into one list of tones, which is then checked for waves
 * and lengths. Only when no refusal was added are the tones rendered, one after another, into
 * samples and wrapped in a header. Silence is a tone with an empty wave name and volume 0, a
 * convention that the checks and the renderer both rely on.
 */
#include "packager/ToneSynth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <numbers>
#include <sstream>

namespace packager {

using Json = platform::runtime::Json;

namespace {

struct Tone {
    std::string wave;
    double from = 0;
    double to = 0;
    int ms = 0;
    double volume = 1;
};

const std::vector<std::string> WAVES = {"sine", "square", "triangle", "saw", "noise"};

// Phase counts in cycles and only its fraction matters. The triangle runs from -1 at t = 0 through
// 0 at 0.25 to 1 at 0.5 and back. Any name not matched ends up as noise, so unknown names must be
// refused beforehand.
double waveSample(const std::string& wave, double phase, uint32_t& noise)
{
    const double t = phase - std::floor(phase);
    if (wave == "sine") return std::sin(2 * std::numbers::pi * t);
    if (wave == "square") return t < 0.5 ? 1.0 : -1.0;
    if (wave == "triangle") return t < 0.5 ? 4 * t - 1 : 3 - 4 * t;
    if (wave == "saw") return 2 * t - 1;
    // Unsigned overflow wraps at 32 bits and acts as the generator's modulus. The low 8 bits, the
    // least random ones, are dropped; the other 24 are scaled to the range from -1 up to just
    // below 1.
    noise = noise * 1664525u + 1013904223u;
    return static_cast<double>(noise >> 8) / static_cast<double>(1u << 23) - 1.0;
}

// Puts the lowest byte first, as WAV requires whatever the machine's own byte order: 22050 is
// 0x5622 and goes out in four bytes as 22 56 00 00.
void appendLittle(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

// Accepts a capital letter, an optional sharp and one octave digit. A4 gives (4 + 1) * 12 + 9 = 69
// and so 440 Hz; C4 gives 60, nine semitones lower, about 261.6 Hz. B#4 reaches semitone 12 and
// lands on 72, the same as C5.
std::optional<double> ToneSynth::noteFrequency(const std::string& name)
{
    static const int SEMITONES[] = {9, 11, 0, 2, 4, 5, 7}; // A B C D E F G from C
    if (name.size() < 2 || name.size() > 3 || name[0] < 'A' || name[0] > 'G') return std::nullopt;
    int semitone = SEMITONES[name[0] - 'A'];
    size_t at = 1;
    if (name[at] == '#') {
        ++semitone;
        ++at;
    }
    // The length test must come first: for "C#" at is already 2, past the last character, and the
    // digit is never looked at.
    if (at + 1 != name.size() || !std::isdigit(static_cast<unsigned char>(name[at]))) return std::nullopt;
    const int midi = (name[at] - '0' + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

std::vector<uint8_t> ToneSynth::wav(const std::vector<int16_t>& samples, int rate)
{
    std::vector<uint8_t> out;
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size leaves out its own 8 leading bytes, so it is the 44-byte header less 8 plus
    // the data. One second at 22050 Hz has 44100 data bytes and 44136 here.
    appendLittle(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    appendLittle(out, 16, 4);
    appendLittle(out, 1, 2); // PCM
    appendLittle(out, 1, 2); // mono
    appendLittle(out, static_cast<uint32_t>(rate), 4);
    // Bytes per second, then bytes per sample frame and bits per sample; the three must agree with
    // 16-bit mono.
    appendLittle(out, static_cast<uint32_t>(rate) * 2, 4);
    appendLittle(out, 2, 2);
    appendLittle(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    appendLittle(out, dataBytes, 4);
    for (int16_t s : samples) appendLittle(out, static_cast<uint16_t>(s), 2);
    return out;
}

std::optional<std::vector<uint8_t>> ToneSynth::synthesise(const Json::Value& description, const std::string& file,
                                                          Refusals& refusals)
{
    // The list may already hold faults from elsewhere, so success is judged by whether it grew,
    // not by whether it is empty.
    const size_t before = refusals.lines().size();
    const int rate = Json::readInt(description, "rate", 22050);
    const double volume = Json::readDouble(description, "volume", 0.8);
    if (rate < 8000 || rate > 48000) refusals.add(file, "rate", "must be from 8000 to 48000");
    if (volume <= 0 || volume > 1) refusals.add(file, "volume", "must be above 0 and at most 1");
    const Json::Value* parts = Json::find(description, "parts");
    if (!parts || !parts->is_array() || parts->empty()) {
        refusals.add(file, "parts", "must be a list of at least one part");
        return std::nullopt;
    }
    std::vector<Tone> tones;
    int total = 0;
    for (size_t i = 0; i < parts->size(); ++i) {
        const auto& part = (*parts)[i];
        const std::string subject = "part " + std::to_string(i + 1);
        if (!part.is_object()) {
            refusals.add(file, subject, "not a JSON object");
            continue;
        }
        const double partVolume = Json::readDouble(part, "volume", 1);
        // "rest" is tested before "notes", so it wins when a part has both.
        if (Json::find(part, "rest")) {
            tones.push_back({"", 0, 0, Json::readInt(part, "rest"), 0});
        } else if (const Json::Value* notes = Json::find(part, "notes")) {
            const int beat = Json::readInt(part, "beat");
            if (!notes->is_string() || beat <= 0) {
                refusals.add(file, subject, "\"notes\" must be a text and \"beat\" a length in ms above 0");
                continue;
            }
            // Each word becomes a tone one beat long: "C4 - E4" with a beat of 200 gives 600 ms,
            // the middle 200 silent.
            std::istringstream words(notes->get<std::string>());
            std::string note;
            while (words >> note) {
                if (note == "-") {
                    tones.push_back({"", 0, 0, beat, 0});
                    continue;
                }
                auto frequency = noteFrequency(note);
                if (!frequency) {
                    refusals.add(file, subject, "\"" + note + "\" is no note (letter, optional #, octave)");
                    continue;
                }
                tones.push_back({Json::readString(part, "wave"), *frequency, *frequency, beat, partVolume});
            }
        } else {
            const double from = Json::readDouble(part, "from");
            // Without "to" the pitch stays at "from", which makes a steady tone the simple case of
            // a glide.
            tones.push_back({Json::readString(part, "wave"), from, Json::readDouble(part, "to", from),
                             Json::readInt(part, "ms"), partVolume});
            if (from <= 0 || from > 20000) refusals.add(file, subject, "\"from\" must be a frequency in Hz");
        }
    }
    for (const auto& tone : tones) {
        // Rests skip the wave check; a sounding part that names no wave does not, because its
        // volume is not 0.
        if (!tone.wave.empty() || tone.volume != 0) {
            bool known = false;
            for (const auto& w : WAVES) known = known || w == tone.wave;
            if (!known) {
                refusals.add(file, "wave", "\"" + tone.wave + "\" is not sine, square, triangle, saw or noise");
                break;
            }
        }
    }
    for (const auto& tone : tones) {
        if (tone.ms <= 0) {
            refusals.add(file, "parts", "every part needs a length in ms above 0");
            break;
        }
        total += tone.ms;
    }
    if (total > MAX_MILLISECONDS)
        refusals.add(file, "parts", "longer than " + std::to_string(MAX_MILLISECONDS) + " ms");
    if (refusals.lines().size() != before) return std::nullopt;

    std::vector<int16_t> samples;
    // The fixed seed makes the same description give the same bytes on each run.
    uint32_t noise = 0x2545F491u;
    for (const auto& tone : tones) {
        // At 22050 Hz a 100 ms tone has 2205 samples, an attack of 66 and a fade that starts at
        // sample 1470.
        const int count = tone.ms * rate / 1000;
        const int attack = std::max(1, rate * 3 / 1000);
        const int fadeStart = count * 2 / 3;
        double phase = 0;
        for (int n = 0; n < count; ++n) {
            if (tone.wave.empty()) {
                samples.push_back(0);
                continue;
            }
            // Runs from 0 to exactly 1 at the last sample, so the glide ends on "to"; the guard
            // avoids dividing by zero for a single sample.
            const double along = count > 1 ? static_cast<double>(n) / (count - 1) : 0;
            const double frequency = tone.from + (tone.to - tone.from) * along;
            double envelope = 1;
            if (n < attack) envelope = static_cast<double>(n) / attack;
            // Multiplying keeps the attack in force where a very short tone has both overlap.
            // Starting at zero and fading out avoids clicks between tones.
            if (n >= fadeStart) envelope *= 1.0 - static_cast<double>(n - fadeStart) / std::max(1, count - fadeStart);
            const double value = waveSample(tone.wave, phase, noise) * envelope * tone.volume * volume;
            // Clamping first and scaling to 32000 keeps the result inside the 16-bit range.
            samples.push_back(static_cast<int16_t>(std::lround(std::clamp(value, -1.0, 1.0) * 32000)));
            // Adding up the phase step by step keeps the wave continuous while the frequency
            // glides.
            phase += frequency / rate;
        }
    }
    return wav(samples, rate);
}

} // namespace packager
