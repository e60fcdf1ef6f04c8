#pragma once
// Plays, stops and sets the volume of a sound for the entity whose signal reaches it. The sound is a built-in
// or uploaded sound of the service (by name and file), a legacy sound (by tag) or a file at a web address;
// the game's sound library hands out one sound object per location, shared by every entity and node that
// plays it. The node remembers per entity which sound it started, so "stop" and "volume" reach it.

#include "assets/QuarvelSound.h"
#include "assets/SoundType.h"
#include "logic/Node.h"
#include "logic/components/PerEntity.h"
#include "platform/events/Connection.h"
#include "platform/media/SoundTransform.h"

#include <map>
#include <optional>
#include <string>

namespace logic::components {

class SoundEffect : public Node {
public:
    void construct(IBehaviorHost& host, const Value* data) override;
    std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI() override;
    void evaluate(const EntityPtr& entity, int value, int inputIndex = 0) override;
    void validate() override;
    void reset(bool flag) override;
    void resetEntity(core::IEntity& entity) override;
    void cleanup() override;
    ~SoundEffect() override;
    std::string toString() const override;

    // The setters keep the kind and the other keys consistent (see each).
    const std::optional<std::string>& get_sound() const { return _sound; }
    void set_sound(const std::optional<std::string>& value);
    int get_volume() const { return _volume; }
    void set_volume(int value);
    const std::optional<std::string>& get_url() const { return _url; }
    void set_url(const std::optional<std::string>& value);
    const std::optional<std::string>& get_soundName() const { return _soundName; }
    void set_soundName(const std::optional<std::string>& value);
    const std::optional<std::string>& get_soundURL() const { return _soundURL; }
    void set_soundURL(const std::optional<std::string>& value);

    // The sound the node last started for the entity; null when none.
    assets::QuarvelSoundPtr soundOf(const core::IEntity& entity);

    bool loop = false;
    assets::SoundType soundType = assets::SoundType::Unknown;
    platform::media::SoundTransform transform;

private:
    void play(const std::shared_ptr<core::Entity>& entity);
    void onLoaded(assets::QuarvelSound* sound);
    void stopWaiting();

    std::optional<std::string> _sound;
    int _volume = 100;
    std::optional<std::string> _url;
    std::optional<std::string> _soundName;
    std::optional<std::string> _soundURL;
    PerEntity<assets::QuarvelSoundPtr> states;
    // Sounds this node waits for, with their "SoundLoaded" registration.
    std::map<assets::QuarvelSound*, std::pair<std::weak_ptr<assets::QuarvelSound>, platform::events::Connection>>
        _waiting;
};

} // namespace logic::components
