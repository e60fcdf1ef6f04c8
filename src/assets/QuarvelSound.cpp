/*
 * Drives one platform sound through a load state that decides which calls are accepted. Loading
 * registers two listeners; completion goes through onLoad to Ready and the event, an error to
 * Failed, and both paths take the listeners off again. From Ready, Playing or Stopped, play adds a
 * channel to the list that stop and volume walk.
 */
#include "assets/QuarvelSound.h"

#include "events/AudioEvent.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Log.h"

namespace assets {

using platform::events::Event;
using platform::events::IOErrorEvent;

QuarvelSound::QuarvelSound() : sound(platform::media::Sound::create()) { }

void QuarvelSound::load(const std::string& url)
{
    state = SoundState::Loading;
    platform::net::URLRequest request(url);
    sound->addEventListener(IOErrorEvent::IO_ERROR, this, &QuarvelSound::onError);
    sound->addEventListener(Event::COMPLETE, this, &QuarvelSound::loadComplete);
    if (!sound->load(request)) {
        // Nothing will follow a refused request, so the sound must not wait for it.
        QLOG("unable to load sound file:", platform::net::URLRequest::withoutQuery(url));
        state = SoundState::Failed;
        removeListeners();
    }
}

void QuarvelSound::play(bool loop, const std::optional<platform::media::SoundTransform>& transform)
{
    // The empty state is tested first, because reading an empty optional is undefined.
    if (!state || *state == SoundState::Loading) {
        QLOG("Error - cannot play sound until load is complete");
        return;
    }
    if (*state == SoundState::Failed) {
        QLOG("Error - cannot play missing sound file");
        return;
    }
    auto channel = sound->play(0, loop ? LOOP_REPEATS : 0, transform.value_or(platform::media::SoundTransform()));
    channels.push_back(std::move(channel));
    // Set even for a null channel, so that stop still clears its entry. A channel reaching its end
    // changes neither the state nor the list.
    state = SoundState::Playing;
}

void QuarvelSound::stop()
{
    // An empty state also compares unequal to Playing, so a sound never loaded returns here.
    if (state != SoundState::Playing) {
        QLOG("sound not playing, won't stop");
        return;
    }
    for (const auto& channel : channels) {
        if (channel)
            channel->stop();
        else
            QLOG("ERROR! can't find channel, can't stop :(");
    }
    state = SoundState::Stopped;
    channels.clear();
}

void QuarvelSound::volume(double value)
{
    for (const auto& channel : channels) {
        if (!channel) continue;
        // The transform is read first so that its other settings survive the volume change.
        auto transform = channel->soundTransform();
        transform.volume = value;
        channel->setSoundTransform(transform);
    }
}

void QuarvelSound::onLoad(Event* /*event*/)
{
    // A listener may drop the last reference to the sound.
    auto keep = sharedAs<QuarvelSound>();
    // Ready comes before the event, so a listener can call play at once.
    if (state == SoundState::Loading) state = SoundState::Ready;
    events::AudioEvent loaded(keep);
    dispatchEvent(loaded);
    removeListeners();
}

void QuarvelSound::loadComplete(Event& event)
{
    onLoad(&event);
}

void QuarvelSound::onError(IOErrorEvent& event)
{
    auto keep = sharedAs<QuarvelSound>();
    QLOG("ERROR: Failed to load sound");
    QLOG(event.toString());
    QLOG(event.text());
    // No event is sent on failure; the state alone tells callers.
    state = SoundState::Failed;
    removeListeners();
}

void QuarvelSound::removeListeners()
{
    sound->removeEventListener(IOErrorEvent::IO_ERROR, this, &QuarvelSound::onError);
    sound->removeEventListener(Event::COMPLETE, this, &QuarvelSound::loadComplete);
}

} // namespace assets
