// A playable sound's states and channels under the dummy audio driver, and its own load over HTTP from the
// stand-in.

#include "assets/QuarvelSound.h"

#include "SoundFixtures.h"
#include "events/AudioEvent.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

using assets::QuarvelSound;
using assets::QuarvelSoundPtr;
using assets::SoundState;
using platform::events::Event;
using platform::events::Listener;

namespace {

// Counts "SoundLoaded" and keeps the sound it named.
struct LoadedWatch {
    int count = 0;
    QuarvelSoundPtr named;
    void attach(QuarvelSound& sound)
    {
        // The listener keeps a plain pointer to the watch, so the watch has to live for as long as
        // the sound may still announce something.
        sound.addEventListener(events::AudioEvent::SOUND_LOADED, Listener::function([this](Event& e) {
                                   ++count;
                                   // An event of another type would be counted but leave the name
                                   // empty, so the tests check both.
                                   if (auto* audio = dynamic_cast<events::AudioEvent*>(&e)) named = audio->fSound;
                               }));
    }
};

class QuarvelSoundTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        // The base is set up first and torn down last; the audio device is opened in between. If
        // that fails, the assertion stops the test before it plays anything.
        ServiceTest::SetUp();
        ASSERT_TRUE(soundtest::openAudio());
    }
    void TearDown() override
    {
        // Drops the channels of the sounds made by ready() before the base is torn down, so a test
        // that fails halfway leaves none of them playing.
        for (auto& s : made) s->channels.clear();
        ServiceTest::TearDown();
    }
    // A sound filled as the library fills a packaged non-music sound.
    QuarvelSoundPtr ready()
    {
        // Sets the tone and the state by hand, past load(), so a test needs no server and sends no
        // SoundLoaded event.
        auto sound = QuarvelSound::create();
        sound->sound = soundtest::tone();
        sound->state = SoundState::Ready;
        made.push_back(sound);
        return sound;
    }
    // A missing channel counts as not playing, so callers need no check for null.
    static bool playing(const platform::media::SoundChannelPtr& channel) { return channel && channel->isPlaying(); }

    std::vector<QuarvelSoundPtr> made;
};

// Each play adds a channel and leaves the earlier ones alone, while a stop ends all of them and
// empties the list. A second stop only logs a message and keeps the state.
TEST_F(QuarvelSoundTest, PlaysOverlapAndOneStopEndsThemAll)
{
    auto sound = ready();
    sound->play();
    sound->play(true);
    ASSERT_EQ(sound->channels.size(), 2u);
    // Copies of the pointers are taken because stop empties the list, and the checks below still
    // have to ask both channels whether they went quiet.
    auto first = sound->channels[0], second = sound->channels[1];
    EXPECT_TRUE(playing(first));
    EXPECT_TRUE(playing(second));
    EXPECT_EQ(sound->state, SoundState::Playing);

    sound->stop();
    EXPECT_TRUE(sound->channels.empty());
    EXPECT_EQ(sound->state, SoundState::Stopped);
    EXPECT_FALSE(playing(first));
    EXPECT_FALSE(playing(second));

    testsupport::LogCapture log;
    sound->stop();
    EXPECT_TRUE(log.hasMessage("sound not playing, won't stop"));
    EXPECT_EQ(sound->state, SoundState::Stopped);

    sound->play();
    ASSERT_EQ(sound->channels.size(), 1u);
    EXPECT_TRUE(playing(sound->channels[0])) << "plays again after a stop";
    sound->stop();
}

// Only the state decides whether a sound plays: the tone is there in all cases, and still a sound
// that is loading, failed or without a state refuses.
TEST_F(QuarvelSoundTest, WhatPlayAndStopDoInEachState)
{
    struct Case {
        const char* name;
        std::optional<SoundState> state;
        const char* playMessage; // null: it plays
        const char* stopMessage; // null: it stops
    } cases[] = {
        {"never filled", std::nullopt, "Error - cannot play sound until load is complete",
         "sound not playing, won't stop"},
        {"loading", SoundState::Loading, "Error - cannot play sound until load is complete",
         "sound not playing, won't stop"},
        {"failed", SoundState::Failed, "Error - cannot play missing sound file", "sound not playing, won't stop"},
        {"ready", SoundState::Ready, nullptr, "sound not playing, won't stop"},
        {"stopped", SoundState::Stopped, nullptr, "sound not playing, won't stop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto sound = ready();
        sound->state = c.state;
        testsupport::LogCapture log;
        // Stop comes before play, because a successful play would change the state under test.
        sound->stop();
        EXPECT_TRUE(log.hasMessage(c.stopMessage));
        EXPECT_EQ(sound->state, c.state) << "a stop of a sound that is not playing changes nothing";
        sound->play();
        if (c.playMessage) {
            EXPECT_TRUE(log.hasMessage(c.playMessage));
            EXPECT_TRUE(sound->channels.empty());
            EXPECT_EQ(sound->state, c.state);
        } else {
            ASSERT_EQ(sound->channels.size(), 1u);
            EXPECT_TRUE(playing(sound->channels[0]));
            EXPECT_EQ(sound->state, SoundState::Playing);
            sound->stop();
        }
    }
}

TEST_F(QuarvelSoundTest, APlayWithoutAChannelIsKeptAndReportedAtStop)
{
    auto sound = ready();
    sound->sound = platform::media::Sound::create(); // nothing to play: the platform gives no channel
    // The empty sound still takes a place in the list, as a null channel, and the state becomes
    // Playing all the same. Code that walks the channels therefore has to expect null.
    sound->play();
    sound->sound = soundtest::tone();
    sound->play();
    ASSERT_EQ(sound->channels.size(), 2u);
    EXPECT_EQ(sound->channels[0], nullptr);
    auto real = sound->channels[1];
    EXPECT_EQ(sound->state, SoundState::Playing);

    sound->volume(0.25); // skips the missing channel
    EXPECT_DOUBLE_EQ(real->soundTransform().volume, 0.25);

    testsupport::LogCapture log;
    sound->stop();
    // One message for the one null channel; the loop goes on past it to stop the real one.
    EXPECT_EQ(log.count("ERROR! can't find channel, can't stop :("), 1u);
    EXPECT_FALSE(playing(real)) << "the other channels are still stopped";
    EXPECT_EQ(sound->state, SoundState::Stopped);
}

// A volume change overwrites the transform a channel was started with, so 0.8 becomes 0.3, but it
// is not remembered by the sound. A play that comes later starts from its own transform.
TEST_F(QuarvelSoundTest, VolumeReachesOnlyTheChannelsPlayingNow)
{
    auto sound = ready();
    sound->volume(0.5); // no channels: nothing happens
    sound->play(false, platform::media::SoundTransform(0.8));
    sound->play();
    sound->volume(0.3);
    EXPECT_DOUBLE_EQ(sound->channels[0]->soundTransform().volume, 0.3);
    EXPECT_DOUBLE_EQ(sound->channels[1]->soundTransform().volume, 0.3);
    sound->play(false, platform::media::SoundTransform(0.9));
    EXPECT_DOUBLE_EQ(sound->channels[2]->soundTransform().volume, 0.9) << "a later play takes its own transform";
    sound->stop();
}

// onLoad moves only Loading on to Ready and leaves a failed, stopped or unset state as it is. The
// event is sent in all four cases, so a listener cannot take it as proof that the sound is ready.
TEST_F(QuarvelSoundTest, OnLoadAnnouncesAndKeepsAnyStateButLoading)
{
    struct Case {
        std::optional<SoundState> before;
        std::optional<SoundState> after;
    } cases[] = {{SoundState::Loading, SoundState::Ready},
                 {SoundState::Failed, SoundState::Failed},
                 {SoundState::Stopped, SoundState::Stopped},
                 {std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before ? assets::soundStateName(*c.before) : "none");
        auto sound = ready();
        sound->state = c.before;
        LoadedWatch watch;
        watch.attach(*sound);
        sound->onLoad();
        EXPECT_EQ(sound->state, c.after);
        EXPECT_EQ(watch.count, 1);
        EXPECT_EQ(watch.named, sound);
    }
}

TEST_F(QuarvelSoundTest, LoadsItsFileOverHttp)
{
    servicetest::ServiceStandIn stand;
    stand.serveFile("/sounds/boom.ogg", soundtest::toneBytes());
    auto sound = QuarvelSound::create();
    LoadedWatch watch;
    watch.attach(*sound);
    // load() returns with the state at Loading. The file arrives while stepUntil runs the steps,
    // so the checks on Ready have to wait for the event.
    sound->load(stand.url("/sounds/boom.ogg"));
    EXPECT_EQ(sound->state, SoundState::Loading);
    ASSERT_TRUE(stepUntil([&] { return watch.count > 0; }));
    EXPECT_EQ(sound->state, SoundState::Ready);
    EXPECT_EQ(watch.count, 1);
    EXPECT_EQ(watch.named, sound);
    ASSERT_EQ(stand.requestsFor("/sounds/boom.ogg").size(), 1u);

    sound->play();
    ASSERT_EQ(sound->channels.size(), 1u);
    EXPECT_TRUE(playing(sound->channels[0]));
    sound->stop();
}

// Three ways to fail end in the same state: a file the server does not have, a file that arrives
// but cannot be decoded, and an address refused for its scheme, which logs a message of its own.
TEST_F(QuarvelSoundTest, LoadFailuresLeaveTheSoundFailed)
{
    servicetest::ServiceStandIn stand;
    stand.serveFile("/sounds/noise.ogg", "this is no sound");
    struct Case {
        const char* name;
        std::string url;
        const char* message;
    } cases[] = {
        {"missing file", stand.url("/sounds/missing.ogg"), "ERROR: Failed to load sound"},
        {"not a sound", stand.url("/sounds/noise.ogg"), "ERROR: Failed to load sound"},
        {"refused at once", "ftp://127.0.0.1/boom.ogg", "unable to load sound file:ftp://127.0.0.1/boom.ogg"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::LogCapture log;
        auto sound = QuarvelSound::create();
        LoadedWatch watch;
        watch.attach(*sound);
        sound->load(c.url);
        // Waiting on the state covers both a refusal inside load() and a failure that is reported
        // some steps later.
        ASSERT_TRUE(stepUntil([&] { return sound->state == SoundState::Failed; }));
        EXPECT_TRUE(log.contains(c.message));
        EXPECT_EQ(watch.count, 0) << "no SoundLoaded for a failed file";
        // A failed sound stays unplayable: the play logs that the file is missing and adds no
        // channel.
        sound->play();
        EXPECT_TRUE(log.hasMessage("Error - cannot play missing sound file"));
        EXPECT_TRUE(sound->channels.empty());
    }
}

} // namespace
