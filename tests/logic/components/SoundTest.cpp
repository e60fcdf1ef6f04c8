/*
 * Drives one SoundEffect node through its three inputs and checks the sound object it holds, the
 * channels that open and the signals it passes on. playSound builds a small two-level game; the
 * tests then send signals as entity 101 or 102 and read the result through soundOf or through the
 * values the Probes gathered. Input 0 plays, input 1 stops and input 2 sets the volume, and the
 * output of the same number repeats the signal. Tests that loop over cases call TearDown and SetUp
 * themselves, so that each case plays in a new world.
 */
#include "assets/SoundFixtures.h"
#include "assets/SoundLibrary.h"
#include "logic/components/PlayFixture.h"
#include "logic/components/SoundEffect.h"

// The Sound node on sounds packaged with the game, played through the game's sound library under the dummy
// audio driver.

using namespace playtest;
using assets::SoundState;
using assets::SoundType;
using logic::components::SoundEffect;

namespace {

constexpr int NOISY = 1;

class Sounds : public PlayTest {
protected:
    void SetUp() override
    {
        PlayTest::SetUp();
        // A fatal failure here leaves SetUp before the files are packaged; when the framework made
        // the call, the test body is skipped too.
        ASSERT_TRUE(soundtest::openAudio());
        package.sound(BASE + "/sounds/boom.ogg", soundtest::toneBytes(2000));
        package.sound(BASE + "/uploads/menu/zap.ogg", soundtest::toneBytes(2000));
        package.sound(BASE + "/assets/sound/bell.ogg", soundtest::toneBytes(2000));
    }
    // Sound node "s" with `keys`, its outputs to Probes "o0".."o2"; two entities of the class and a second level.
    void playSound(Value keys)
    {
        Value nodes = Value::array({node("logic.components.SoundEffect", "s", keys)});
        Value links = Value::array();
        // Output i of "s" goes to Probe "p" + i, and its tag "o" + i is what the tests hand to
        // values(): signals from output 2 are read as values("o2").
        for (int i = 0; i < 3; ++i) {
            nodes.push_back(node("test.Probe", "p" + std::to_string(i), {{"tag", "o" + std::to_string(i)}}));
            links.push_back(link("s", i, "p" + std::to_string(i), 0));
        }
        // Entities 101 and 102 stand in the same level and share the class graph, which the
        // sharing test needs. Level 32 is there to switch to.
        play({{NOISY, "Noisy", graph(nodes, links)}},
             {{31, "Only", {{101, NOISY, 1, 1}, {102, NOISY, 3, 1}}}, {32, "Next", {{201, NOISY, 1, 1}}}});
    }
    // The node belongs to the class and not to an entity, so one SoundEffect serves 101 and 102
    // and is told with each signal which of them it came from.
    std::shared_ptr<SoundEffect> sound() { return nodeOf<SoundEffect>(NOISY, "s"); }
    // Calls the node directly, with no node upstream. The argument order differs from evaluate,
    // which takes the value before the input: signal(101, 2, 20) sends 20 to input 2.
    void signal(int entityId, int input, int value = 1) { sound()->evaluate(entity(entityId), value, input); }
    // Can be null: after a stop that found nothing playing, the node holds no sound for that
    // entity any more.
    assets::QuarvelSoundPtr soundOf(int entityId) { return sound()->soundOf(*entity(entityId)); }
};

} // namespace

// A sound name wins over an address, and the losing address reads back as unset: with url and
// soundName "Boom" both stored, the type is S3 and get_url() has no value.
TEST_F(Sounds, TheKindFollowsTheLastStoredKeyThatIsSet)
{
    // In the optional fields std::nullopt means that the getter must give no value at all, which
    // is not the same as an empty text.
    struct Case {
        const char* title;
        Value keys;
        SoundType type;
        std::optional<std::string> url;
        std::optional<std::string> sound;
        std::optional<std::string> status;
    };
    const Case cases[] = {
        {"nothing chosen", Value::object(), SoundType::Unknown, std::nullopt, std::nullopt, std::nullopt},
        {"a built-in name beats an address",
         {{"url", "http://x.test/a.mp3"}, {"soundName", "Boom"}, {"soundURL", "/boom.ogg"}},
         SoundType::S3,
         std::nullopt,
         std::nullopt,
         "Boom"},
        {"an uploaded name shows its short form",
         {{"url", "http://x.test/a.mp3"}, {"soundName", "menu/zap.ogg"}},
         SoundType::Upload,
         std::nullopt,
         std::nullopt,
         "zap.ogg"},
        {"an address alone",
         {{"url", "http://x.test/a.mp3"}},
         SoundType::URL,
         "http://x.test/a.mp3",
         std::nullopt,
         "http://x.test/a.mp3"},
        {"a legacy tag alone", {{"sound", "bell.ogg"}}, SoundType::Legacy, std::nullopt, "bell.ogg", std::nullopt},
        {"an empty sound file clears nothing",
         {{"url", "http://x.test/a.mp3"}, {"soundURL", ""}},
         SoundType::URL,
         "http://x.test/a.mp3",
         std::nullopt,
         "http://x.test/a.mp3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        playSound(c.keys);
        auto s = sound();
        EXPECT_EQ(s->soundType, c.type);
        EXPECT_EQ(s->get_url(), c.url);
        EXPECT_EQ(s->get_sound(), c.sound);
        EXPECT_EQ(s->get_status(), c.status);
        // No case stores a volume, so 0 is expected each time: a node read from a record without
        // the key reports 0, while the one created from the registry below starts at 100.
        EXPECT_EQ(s->get_volume(), c.keys.contains("volume") ? c.keys["volume"].get<int>() : 0);
        // The SetUp that follows also runs after the last case, so the framework's own TearDown
        // finds a fixture that is set up.
        TearDown();
        SetUp();
    }
    // The loop ended with an empty world, so a game is played again to have a class for the
    // registry to create the node on.
    playSound(Value::object());
    auto fresh = std::dynamic_pointer_cast<SoundEffect>(
        logic::NodeRegistry::instance().create("logic.components.SoundEffect", *cls(NOISY), nullptr));
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->soundType, SoundType::Unknown);
    EXPECT_EQ(fresh->get_volume(), 100);
    EXPECT_FALSE(fresh->loop);
    EXPECT_FALSE(fresh->get_status().has_value());
    fresh->cleanup();
}

// Volumes are percentages without a cap at 100: 50 gives a channel volume of 0.5 and 150 gives
// 1.5. A volume signal reaches the channels that are already playing, and a stop closes them all.
TEST_F(Sounds, PlaysOverlapAtTheNodesVolumeAndOneStopEndsThem)
{
    playSound({{"soundName", "Boom"}, {"soundURL", "/boom.ogg"}, {"volume", 50}});
    signal(101, 0, 3);
    signal(101, 0, 4);
    auto boom = soundOf(101);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->state, SoundState::Playing);
    // Fatal, because the lines below index both channels.
    ASSERT_EQ(boom->channels.size(), 2u) << "two overlapping plays";
    EXPECT_DOUBLE_EQ(boom->channels[0]->soundTransform().volume, 0.5);
    signal(101, 2, 20);
    EXPECT_DOUBLE_EQ(boom->channels[0]->soundTransform().volume, 0.2);
    EXPECT_DOUBLE_EQ(boom->channels[1]->soundTransform().volume, 0.2);
    EXPECT_EQ(sound()->get_volume(), 50) << "the saved volume stays";
    signal(101, 2, 150);
    EXPECT_DOUBLE_EQ(boom->channels[0]->soundTransform().volume, 1.5);
    signal(101, 1, 9);
    EXPECT_EQ(boom->state, SoundState::Stopped);
    EXPECT_TRUE(boom->channels.empty());
    EXPECT_EQ(values("o0"), (std::vector<int>{3, 4}));
    EXPECT_EQ(values("o2"), (std::vector<int>{20, 150}));
    EXPECT_EQ(values("o1"), std::vector<int>{9});
}

TEST_F(Sounds, EntitiesShareOneSoundObject)
{
    playSound({{"soundName", "Boom"}, {"soundURL", "/boom.ogg"}});
    signal(101, 0);
    signal(102, 0);
    ASSERT_EQ(soundOf(101), soundOf(102));
    EXPECT_EQ(soundOf(101)->channels.size(), 2u);
    // Held here so that the state can be read after the stop, whatever the node does with its own
    // reference.
    auto shared = soundOf(101);
    signal(101, 1);
    EXPECT_EQ(shared->state, SoundState::Stopped) << "one stop ends the other entity's play too";
    testsupport::LogCapture log;
    // The first stop from 102 still finds the shared object, already stopped, and lets go of it.
    // The next stop and the volume signal then find no sound, hence the 'null' in the message.
    signal(102, 1);
    EXPECT_TRUE(log.hasMessage("sound not playing, won't stop"));
    EXPECT_EQ(soundOf(102), nullptr);
    signal(102, 1, 5);
    EXPECT_TRUE(log.hasMessage("ERROR: unable to stop sound 'null' - channel not found"));
    signal(102, 2, 5);
    EXPECT_TRUE(log.hasMessage("ERROR: unable to set volume to:5"));
    // Three stops were sent, one from 101 and two from 102, and the two that failed count as well.
    EXPECT_EQ(values("o1").size(), 3u) << "the signal passes on whatever happened";
}

// The sound has no channel yet in the frame of the signal, so a stop or a reset has to cancel the
// pending play; otherwise it would start once loading ends.
TEST_F(Sounds, AStopWhileLoadingWithdrawsThePlay)
{
    // A looping sound is music: it is ready a frame after it is asked for.
    struct Case {
        const char* title;
        bool stop;
        bool reset;
        bool plays;
    };
    const Case cases[] = {
        {"played", false, false, true},
        {"stopped while loading", true, false, false},
        {"reset while loading", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        playSound({{"soundName", "Boom"}, {"soundURL", "/boom.ogg"}, {"loop", true}});
        signal(101, 0);
        // One sound was asked for in this world, so the first entry of the library is the music.
        auto music = world->soundLib->sounds.begin()->second;
        ASSERT_EQ(music->state, SoundState::Loading);
        if (c.stop) signal(101, 1);
        if (c.reset) logic::Node::resetAll(false);
        // Three frames are more than loading takes, so a play that was not withdrawn would have
        // started by now.
        frames(3);
        EXPECT_NE(music->state, SoundState::Loading);
        EXPECT_EQ(music->state == SoundState::Playing, c.plays);
        EXPECT_EQ(music->channels.size(), c.plays ? 1u : 0u);
        TearDown();
        SetUp();
    }
}

TEST_F(Sounds, ALevelSwitchStopsTheSoundsAndPausingDoesNot)
{
    playSound({{"sound", "bell.ogg"}});
    signal(101, 0);
    auto bell = soundOf(101);
    ASSERT_NE(bell, nullptr);
    world->pause();
    frames(1);
    EXPECT_EQ(bell->state, SoundState::Playing) << "pausing leaves sounds playing";
    world->play();
    // Level "Next" holds an entity of the same class, so it is leaving the level that ends the
    // sound. The state is read once the new level has loaded.
    world->set_level(world->levels[1]);
    ASSERT_TRUE(waitLoaded());
    EXPECT_NE(bell->state, SoundState::Playing);
}

TEST_F(Sounds, WithoutALocationOrAPackagedFileNothingPlays)
{
    struct Case {
        const char* title;
        Value keys;
        const char* logged;
    };
    const Case cases[] = {
        {"no sound chosen", Value::object(), "ERROR: no sound chosen, nothing to play: "},
        {"a tag leading out of the asset tree",
         {{"sound", "../../../../etc/passwd"}},
         "ERROR - native target missing sound asset:"},
        {"a name not packaged",
         {{"soundName", "Missing"}, {"soundURL", "/missing.ogg"}},
         "ERROR - native target missing sound asset:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        playSound(c.keys);
        testsupport::LogCapture log;
        signal(101, 0, 8);
        EXPECT_TRUE(log.contains(c.logged));
        auto s = soundOf(101);
        // Either outcome is accepted: no sound object at all, or one that is marked Failed and
        // never opened a channel.
        if (s) {
            EXPECT_EQ(s->state, SoundState::Failed);
            EXPECT_TRUE(s->channels.empty());
        }
        EXPECT_EQ(values("o0"), std::vector<int>{8});
        TearDown();
        SetUp();
    }
}

TEST_F(Sounds, ValidateChecksTheAddressOfAUrlSound)
{
    struct Case {
        Value url;
        std::optional<std::string> error;
    };
    const Case cases[] = {
        {"ftp://host/SONG.MP3", "URL must start with 'http:' or 'https:'."},
        {"http://host/song.wav", "URL must point to an .MP3 file"},
        {"ftp://host/song.wav", "URL must point to an .MP3 file"},
        {"https://host/song.mp3", std::nullopt},
    };
    playSound(Value::object());
    auto s = sound();
    // One node takes all the addresses in turn, so the valid one at the end also shows that
    // validate() clears an earlier message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url.get<std::string>());
        s->set_url(c.url.get<std::string>());
        s->validate();
        EXPECT_EQ(s->errorMessage, c.error);
    }
}

TEST_F(Sounds, AStoredVolumeThatIsARecordKeepsTheDefault)
{
    // Opened before playSound, because the message is written while the graph is being read.
    testsupport::LogCapture log;
    playSound({{"soundName", "Boom"}, {"soundURL", "/boom.ogg"}, {"volume", {{"level", 3}}}});
    // A refused value leaves the 100 the node was constructed with, unlike a missing key, which
    // reads as 0.
    EXPECT_EQ(sound()->get_volume(), 100);
    EXPECT_EQ(log.count("unable to deserialize property:volume"), 1u);
    signal(101, 0);
    ASSERT_NE(soundOf(101), nullptr);
    EXPECT_EQ(soundOf(101)->state, SoundState::Playing);
}
