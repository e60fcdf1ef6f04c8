/*
 * Plays, stops and adjusts one recorded sound per entity. A play signal picks the location from
 * the sound source in use, gets the sound from the world's library and files it in states; a sound
 * still loading also goes into _waiting with its listener, and onLoaded starts it later. Stop and
 * reset work through states, so removing a record also withdraws a play that is still waiting. The
 * setters keep the competing sources apart by clearing one another with null.
 */
#include "logic/components/SoundEffect.h"

#include "assets/SoundLibrary.h"
#include "core/Entity.h"
#include "events/AudioEvent.h"
#include "game/World.h"
#include "logic/components/PlayAccess.h"
#include "platform/runtime/Log.h"
#include "ui/SoundSelect.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

#include <algorithm>
#include <cctype>

namespace logic::components {

namespace {
// Gives log lines a visible "null" for an unset text, distinct from an empty one.
std::string textOf(const std::optional<std::string>& value)
{
    return value ? *value : std::string("null");
}
} // namespace

void SoundEffect::construct(IBehaviorHost& host, const Value* data)
{
    name = "SoundEffect";
    iconName = "speaker.png";
    passIndices = {true, true, true};
    inputNames = {"play", "stop", "volume"};
    outputNames = {"out", "out", "out"};
    initNode(host, data, 3, 3);
    // Derives the transform's volume from the default before saved data is applied, so the two
    // agree even if no volume was saved.
    set_volume(_volume);
    auto text = [](const char* key, auto get, auto set) { return SavedKey::text<SoundEffect>(key, get, set); };
    serializable(
        data,
        {text(
             "sound", [](const SoundEffect& n) { return n._sound; },
             [](SoundEffect& n, const std::optional<std::string>& v) { n.set_sound(v); }),
         SavedKey::boolean<SoundEffect>(
             "loop", [](const SoundEffect& n) { return n.loop; }, [](SoundEffect& n, bool v) { n.loop = v; }),
         SavedKey::integer<SoundEffect>(
             "volume", [](const SoundEffect& n) { return n._volume; }, [](SoundEffect& n, int v) { n.set_volume(v); }),
         text(
             "url", [](const SoundEffect& n) { return n._url; },
             [](SoundEffect& n, const std::optional<std::string>& v) { n.set_url(v); }),
         text(
             "soundName", [](const SoundEffect& n) { return n._soundName; },
             [](SoundEffect& n, const std::optional<std::string>& v) { n.set_soundName(v); }),
         text(
             "soundURL", [](const SoundEffect& n) { return n._soundURL; },
             [](SoundEffect& n, const std::optional<std::string>& v) { n.set_soundURL(v); })});
    registerForReset();
    set_active(true);
}

SoundEffect::~SoundEffect()
{
    // Disconnects the load listeners of sounds that may outlive the node.
    stopWaiting();
}

std::string SoundEffect::toString() const
{
    return "[SoundEffect Node] name:'" + textOf(_soundName) + "' soundUrl:'" + textOf(_soundURL) + "' url:'" +
           textOf(_url) + "' v:'" + std::to_string(_volume) + "' loop:'" + (loop ? "true" : "false") + "' sound:'" +
           textOf(_sound) + "'";
}

void SoundEffect::set_sound(const std::optional<std::string>& value)
{
    _sound = value;
    // Null only clears the tag and leaves soundType alone, which lets the other setters call this
    // without losing the type they choose.
    if (!value) return;
    QLOG("set legacy sound tag: ", *value);
    soundType = assets::SoundType::Legacy;
}

void SoundEffect::set_volume(int value)
{
    _volume = value;
    // The setting is a percentage and the transform takes a fraction: 50 becomes 0.5. A sound
    // already playing is not touched here.
    transform.volume = value / 100.0;
}

// Choosing a URL clears the other three sources. Those calls pass null and return early, so the
// setters do not call each other in circles and soundType stays as set at the end.
void SoundEffect::set_url(const std::optional<std::string>& value)
{
    _url = value;
    QLOG("set new S3 url: ", textOf(value));
    if (!value) return;
    set_sound(std::nullopt);
    set_soundName(std::nullopt);
    set_soundURL(std::nullopt);
    set_status(*value);
    soundType = assets::SoundType::URL;
}

void SoundEffect::set_soundName(const std::optional<std::string>& value)
{
    _soundName = value;
    if (!value) return;
    QLOG("determine sound type from name:", *value);
    // The name alone decides the type: one without a user prefix is a built-in sound, one with a
    // prefix is an upload, shown in the status without that prefix.
    if (!ui::SoundSelect::getUserPrefix(*value)) {
        QLOG("This is a built in S3 url");
        soundType = assets::SoundType::S3;
        set_status(*value);
    } else {
        QLOG("This is an uploaded S3 url");
        soundType = assets::SoundType::Upload;
        set_status(ui::SoundSelect::stripUserPrefix(*value));
    }
    // The tag and the direct URL compete with a named sound and are cleared. The sound URL stays,
    // because play needs it to find the file.
    set_sound(std::nullopt);
    set_url(std::nullopt);
}

// Sets the file location that belongs to soundName. It leaves soundType alone, since the name
// determines that.
void SoundEffect::set_soundURL(const std::optional<std::string>& value)
{
    _soundURL = value;
    // A null or empty value is stored but does not push out the other sources.
    if (!value || value->empty()) return;
    set_url(std::nullopt);
    set_sound(std::nullopt);
}

assets::QuarvelSoundPtr SoundEffect::soundOf(const core::IEntity& entity)
{
    const auto* e = dynamic_cast<const core::Entity*>(&entity);
    auto* found = e ? states.find(*e) : nullptr;
    // Null means the entity has no recorded sound or is not of the entity package.
    return found ? *found : nullptr;
}

void SoundEffect::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // Holds the entity through play and the outputs, whatever happens to the caller's reference.
    EntityPtr keep = entity;
    auto e = PlayAccess::entity(keep);
    if (inputIndex == 0) {
        QLOG("play ", toString());
        if (e) play(e);
    } else if (inputIndex == 1) {
        QLOG("stop ", toString());
        auto* found = e ? states.find(*e) : nullptr;
        if (found) {
            // Copied before the erase, because found points into the entry that is about to go.
            auto sound = *found;
            states.erase(*e);
            sound->stop();
        } else {
            QLOG("ERROR: unable to stop sound '", textOf(_sound), "' - channel not found");
        }
    } else if (inputIndex == 2) {
        auto* found = e ? states.find(*e) : nullptr;
        // Changes only the sound recorded for this entity; the node's own volume stays, and the
        // next play uses that again. A value of 25 sets 0.25.
        if (found)
            (*found)->volume(value / 100.0);
        else
            QLOG("ERROR: unable to set volume to:", value);
    }
    // The signal goes on even when there was nothing to stop or adjust.
    evaluateOutputs(keep, value, inputIndex);
}

void SoundEffect::play(const std::shared_ptr<core::Entity>& entity)
{
    // The direct URL is the starting choice; a legacy tag or a named sound's URL replaces it when
    // the type calls for it and the value is present.
    std::optional<std::string> location = _url;
    if (soundType == assets::SoundType::Legacy && _sound)
        location = assets::SoundLibrary::pathTo(*_sound, soundType);
    else if ((soundType == assets::SoundType::S3 || soundType == assets::SoundType::Upload) && _soundURL)
        location = assets::SoundLibrary::pathTo(*_soundURL, soundType);
    if (!location) {
        QLOG("ERROR: no sound chosen, nothing to play: ", toString());
        return;
    }
    auto* world = PlayAccess::world();
    if (!world || !world->soundLib) {
        QLOG("ERROR: no sound library to play from: ", toString());
        return;
    }
    auto sound = world->soundLib->get(*location, loop, soundType);
    if (!sound) return;
    // Filed before the loading check, because onLoaded starts the sound only if a record for it
    // exists.
    states.put(entity, sound);
    if (sound->state == assets::SoundState::Loading) {
        // One listener per sound is enough: a second entity waiting for the same sound adds its
        // record above and shares the pending load.
        if (_waiting.count(sound.get())) return;
        // The listener holds the node weakly, so a pending load neither keeps it alive nor calls
        // into a destroyed one.
        std::weak_ptr<Node> weak = weak_from_this();
        auto* raw = sound.get();
        auto connection =
            sound->addEventListener(events::AudioEvent::SOUND_LOADED, [weak, raw](platform::events::Event&) {
                if (auto node = std::static_pointer_cast<SoundEffect>(weak.lock())) node->onLoaded(raw);
            });
        _waiting[raw] = {sound, connection};
        return;
    }
    sound->play(loop, transform);
}

// Finishes a play that had to wait for its file. The raw pointer serves only as a key into
// _waiting; the sound itself is reached through the weak pointer stored there.
void SoundEffect::onLoaded(assets::QuarvelSound* raw)
{
    auto found = _waiting.find(raw);
    if (found == _waiting.end()) return;
    // Taken before the entry is erased, and null if the sound was released in the meantime.
    auto sound = found->second.first.lock();
    found->second.second.disconnect();
    _waiting.erase(found);
    // A sound that is gone or not ready is given up without another attempt.
    if (!sound || sound->state != assets::SoundState::Ready) return;
    // A "stop" or reset while the file loaded withdrew the play that asked for it.
    bool wanted = states.any([&](const auto& entry) { return entry.value == sound && !entry.entity.expired(); });
    // Uses the loop and volume settings of this moment, not those from when play was requested.
    if (wanted) sound->play(loop, transform);
}

void SoundEffect::stopWaiting()
{
    for (auto& [raw, entry] : _waiting) entry.second.disconnect();
    _waiting.clear();
}

// Stops and forgets the sound of one entity. If its file is still loading, removing the record
// makes onLoaded skip the start, unless another living entity has the same sound recorded.
void SoundEffect::resetEntity(core::IEntity& entity)
{
    auto* e = dynamic_cast<core::Entity*>(&entity);
    auto* found = e ? states.find(*e) : nullptr;
    if (!found) {
        QLOG("ERROR! missing channel data for sound - unable to stop sound on entity", entity.toString());
        return;
    }
    // The copy keeps the sound usable after its record is erased.
    auto sound = *found;
    states.erase(*e);
    QLOG("reset sound:", _url ? *_url : textOf(_sound));
    sound->stop();
}

void SoundEffect::reset(bool flag)
{
    // Entities released meanwhile still have their sounds stopped.
    for (const auto& [serial, entry] : states.snapshot()) {
        // The walk goes over a snapshot, so erasing here does not disturb it, and the snapshot's
        // entry still holds the sound for the stop below.
        states.eraseSerial(serial);
        QLOG("reset sound:", _url ? *_url : textOf(_sound));
        entry.value->stop();
    }
    Node::reset(flag);
}

// Ends a running preview and drops the pending load listeners. Sounds recorded in states are not
// stopped here; reset does that.
void SoundEffect::cleanup()
{
    if (auto* world = PlayAccess::world(); world && world->soundLib) world->soundLib->stopPreview();
    Node::cleanup();
    stopWaiting();
}

void SoundEffect::validate()
{
    errorMessage = std::nullopt;
    // Only a direct URL is checked; a node using another source gets no error.
    if (!_url || _url->empty()) return;
    if (_url->rfind("http", 0) != 0) errorMessage = "URL must start with 'http:' or 'https:'.";
    // Lowercased so that the extension matches in any case, as in "theme.MP3". The prefix test
    // above uses the text as typed.
    std::string lower = *_url;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // Comes last, so when both tests fail this message replaces the one about the prefix.
    if (lower.find(".mp3") == std::string::npos) errorMessage = "URL must point to an .MP3 file";
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> SoundEffect::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<SoundEffect>::create(*this, "components-sound");
}

} // namespace logic::components
