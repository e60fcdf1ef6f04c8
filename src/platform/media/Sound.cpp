/*
 * Turns encoded bytes into a mixer chunk, either at once or after a download, and starts plays of
 * it. load() hands the request to a URLLoader, whose outcome arrives in onLoaded() or onFailed();
 * these send the sound's own "complete" or "ioError". The chunk is shared with the channels
 * playing it, so a later load can replace it while they run. Decoding, playing and measuring all
 * depend on the open device, because the samples are held in its format.
 */
#include "platform/media/Sound.h"

#include "platform/events/IOErrorEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "platform/media/AudioMixer.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Refusal.h"

namespace platform::media {

using platform::events::Event;
using platform::events::IOErrorEvent;
using platform::events::SecurityErrorEvent;

namespace {

// A chunk that plays `source` from `offsetMs` on, sharing its samples.
std::shared_ptr<Mix_Chunk> offsetChunk(const std::shared_ptr<Mix_Chunk>& source, double offsetMs)
{
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels)) return nullptr;
    size_t frame = static_cast<size_t>(SDL_AUDIO_BITSIZE(format) / 8) * static_cast<size_t>(channels);
    // The time is cut to whole frames before it becomes bytes, which keeps the samples and the
    // left and right sides aligned. At 44100 Hz, 16-bit stereo, 500 ms is 22050 frames of 4 bytes,
    // so 88200 bytes are skipped.
    size_t skip = static_cast<size_t>(offsetMs / 1000.0 * frequency) * frame;
    if (frame == 0 || skip >= source->alen) return nullptr;
    auto* chunk = Mix_QuickLoad_RAW(source->abuf + skip, static_cast<Uint32>(source->alen - skip));
    if (!chunk) return nullptr;
    // A chunk made from raw samples starts at full volume, so the source's own volume is carried
    // over.
    chunk->volume = source->volume;
    // The samples stay owned by `source`, which the deleter keeps alive.
    return std::shared_ptr<Mix_Chunk>(chunk, [source](Mix_Chunk* c) { Mix_FreeChunk(c); });
}

} // namespace

std::shared_ptr<Sound> Sound::fromBytes(const uint8_t* bytes, size_t size, const std::string& name)
{
    auto sound = create();
    // The name is set before decoding because the error lines in decode() print it.
    sound->_name = name;
    if (!sound->decode(bytes, size)) return nullptr;
    return sound;
}

std::shared_ptr<Sound> Sound::fromRequest(const platform::net::URLRequest& request)
{
    // The result of load() is not passed on: after a refused request the caller still gets a
    // sound, with nothing loaded.
    auto sound = create();
    sound->load(request);
    return sound;
}

bool Sound::decode(const uint8_t* bytes, size_t size)
{
    // The device has to be open first, since the mixer converts the samples to the device's format
    // while loading.
    if (!AudioMixer::instance().isOpen()) {
        QLOG("ERROR: cannot decode sound ", _name, ": no audio device");
        return false;
    }
    if (!bytes || size == 0) {
        QLOG("ERROR: cannot decode sound ", _name, ": no data");
        return false;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(bytes, static_cast<int>(size));
    // The stream is closed here: the mixer leaves it open on some of its error paths even when asked to close.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 0) : nullptr;
    if (rw) SDL_RWclose(rw);
    if (!chunk) {
        QLOG("ERROR: cannot decode sound ", _name, ": ", Mix_GetError());
        return false;
    }
    _chunk = std::shared_ptr<Mix_Chunk>(chunk, [](Mix_Chunk* c) { Mix_FreeChunk(c); });
    return true;
}

bool Sound::load(const platform::net::URLRequest& request)
{
    // The check comes before any change, so a request refused here leaves the name, the chunk and
    // a load in progress as they were.
    if (!platform::runtime::Refusal::guard([&] { platform::net::URLLoader::checkURL(request.url()); })) return false;
    _name = platform::net::URLRequest::withoutQuery(request.url());
    // The earlier loader is cut off so that its late result is not taken for that of the new
    // request. A chunk already decoded stays playable until a new one replaces it.
    if (_loader) _loader->removeAllEventListeners();
    _loader = platform::net::URLLoader::create();
    _loader->addEventListener(Event::COMPLETE, this, &Sound::onLoaded);
    _loader->addEventListener(IOErrorEvent::IO_ERROR, this, &Sound::onFailed);
    _loader->addEventListener(SecurityErrorEvent::SECURITY_ERROR, this, &Sound::onFailed);
    return _loader->load(request);
}

void Sound::onLoaded(Event&)
{
    // The loader is moved out first: the local pointer keeps it and its data alive to the end of
    // this handler, and a listener called below can start a new load() without having its loader
    // overwritten here.
    auto loader = std::move(_loader);
    loader->removeAllEventListeners();
    const auto& data = loader->data();
    bool ok = data && decode(reinterpret_cast<const uint8_t*>(data->data()), data->size());
    if (!ok) {
        IOErrorEvent failed(IOErrorEvent::IO_ERROR, false, false,
                            "Error #2124: Loaded file is an unknown type. URL: " + _name, 2124);
        dispatchEvent(failed);
        return;
    }
    Event complete(Event::COMPLETE);
    dispatchEvent(complete);
}

void Sound::onFailed(Event& event)
{
    // As in onLoaded(), _loader is released before the dispatch so that a listener can retry at
    // once.
    auto loader = std::move(_loader);
    loader->removeAllEventListeners();
    std::string text;
    // Both kinds of failure go out as an IOErrorEvent with the original text, so listeners need
    // just one type; the original error number is replaced by the loader's stream error number.
    if (auto* io = dynamic_cast<IOErrorEvent*>(&event)) text = io->text();
    if (auto* sec = dynamic_cast<SecurityErrorEvent*>(&event)) text = sec->text();
    IOErrorEvent failed(IOErrorEvent::IO_ERROR, false, false, text, platform::net::URLLoader::STREAM_ERROR_ID);
    dispatchEvent(failed);
}

SoundChannelPtr Sound::play(double startTime, int loops, const SoundTransform& transform)
{
    if (!_chunk) {
        QLOG("ERROR: cannot play sound ", _name, ": nothing loaded");
        return nullptr;
    }
    auto chunk = _chunk;
    if (startTime > 0) {
        chunk = offsetChunk(_chunk, startTime);
        if (!chunk) return nullptr; // starts past the end: nothing to play
    }
    // SDL_mixer takes -1 as endless repetition, so negative values are turned into a single play.
    return AudioMixer::instance().play(chunk, loops < 0 ? 0 : loops, transform);
}

double Sound::length() const
{
    if (!_chunk) return 0;
    int frequency = 0, channels = 0;
    Uint16 format = 0;
    if (!Mix_QuerySpec(&frequency, &format, &channels) || frequency == 0) return 0;
    double frame = double(SDL_AUDIO_BITSIZE(format) / 8) * channels;
    // Bytes become frames, then seconds, then milliseconds: 176400 bytes of 16-bit stereo at 44100
    // Hz are 44100 frames, or 1000 ms.
    return frame > 0 ? _chunk->alen / frame / frequency * 1000.0 : 0;
}

std::string Sound::toString() const
{
    return "[Sound " + _name + "]";
}

} // namespace platform::media
