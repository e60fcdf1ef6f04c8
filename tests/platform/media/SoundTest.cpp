/*
 * Plays generated tones through the real mixer and checks decoding, completion events, volume,
 * channel reuse and loading over HTTP. Completions and load results are delivered when the test
 * thread drains the loop queue, so a test starts a sound, pumps until its condition holds and then
 * looks at what the listeners recorded. The mixer is one shared instance with a fixed number of
 * channels, which is why the fixture stops what it tracked after a test. Expected orders of
 * completion rest on tone lengths that lie well apart.
 */
#include "platform/media/Sound.h"

#include "WavBytes.h"
#include "platform/app/LoopQueue.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/media/AudioMixer.h"
#include "platform/net/HttpWorker.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

using namespace platform::media;
using platform::events::Event;
using platform::events::IOErrorEvent;
using platform::events::Listener;

namespace {

// Drains the queue before asking done(), so the condition sees the effects of callbacks that were
// already waiting. It gives up with false once the limit has passed, which keeps a lost event from
// hanging the run.
template <typename Pred> bool pumpUntil(Pred done, std::chrono::milliseconds limit = std::chrono::milliseconds(10000))
{
    auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        platform::app::LoopQueue::drain();
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::yield();
    }
}

SoundPtr tone(int ms, const std::string& name = "tone.mp3.ogg")
{
    auto bytes = mediatest::wavBytes(ms);
    return Sound::fromBytes(bytes.data(), bytes.size(), name);
}

class SoundTest : public ::testing::Test {
protected:
    platform::runtime::Refusal::Throwing refusalsThrow; // refused requests throw to the test
    void SetUp() override
    {
        // Headless: the dummy driver unless the environment names one.
        ::setenv("SDL_AUDIODRIVER", "dummy", 0);
        // A fatal failure in SetUp keeps the test body from running, so the tests can take an open
        // mixer for granted.
        ASSERT_TRUE(AudioMixer::instance().isOpen());
    }
    void TearDown() override
    {
        // The listeners capture this fixture, so sounds are stopped and the loop is pumped while
        // it still exists. Waiting for zero active channels also hands the next test an idle
        // mixer.
        for (auto& c : keep) c->stop();
        pumpUntil([] { return AudioMixer::instance().activeChannels() == 0; });
    }
    // Records the order in which channels complete.
    SoundChannelPtr track(SoundChannelPtr channel, const std::string& label)
    {
        // A null channel is passed through unrecorded, so the caller can assert on the result.
        // Others are held in keep until the fixture goes, which lets tests query them after they
        // have ended.
        if (channel) {
            channel->addEventListener(SoundChannel::SOUND_COMPLETE,
                                      Listener::function([this, label](Event&) { completed.push_back(label); }));
            keep.push_back(channel);
        }
        return channel;
    }

    std::vector<std::string> completed;
    std::vector<SoundChannelPtr> keep;
};

TEST_F(SoundTest, DecodesByContentWhateverTheName)
{
    testsupport::LogCapture log;
    auto sound = tone(100, "assets/0123abcd.mp3.ogg");
    ASSERT_NE(sound, nullptr);
    EXPECT_TRUE(sound->isLoaded());
    EXPECT_NEAR(sound->length(), 100, 2);
    EXPECT_EQ(sound->toString(), "[Sound assets/0123abcd.mp3.ogg]");

    // Starts with the Ogg signature but has no valid stream behind it, so recognising the first
    // bytes is not enough to accept it.
    const std::string garbage = "OggS but not really a sound";
    EXPECT_EQ(Sound::fromBytes(reinterpret_cast<const uint8_t*>(garbage.data()), garbage.size(), "bad.mp3.ogg"),
              nullptr);
    EXPECT_EQ(Sound::fromBytes(nullptr, 0, "empty.mp3.ogg"), nullptr);
    EXPECT_TRUE(log.contains("cannot decode sound bad.mp3.ogg"));
    EXPECT_EQ(Sound::create()->play(), nullptr); // nothing loaded
}

TEST_F(SoundTest, ChannelsCompleteOnTheLoopInOrderOfTheirEnd)
{
    auto longer = tone(300);
    auto shorter = tone(40);
    auto looped = tone(40);
    track(longer->play(), "300ms");
    // One pass and 11 repeats make 12 * 40 = 480 ms, so this ends after the 300 ms tone although a
    // single pass is much shorter.
    track(looped->play(0, 11), "40ms x 12");
    track(shorter->play(), "40ms");
    ASSERT_EQ(keep.size(), 3u);
    EXPECT_TRUE(completed.empty()); // never inside play()
    for (auto& c : keep) EXPECT_TRUE(c->isPlaying());
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 3; }));
    EXPECT_EQ(completed, (std::vector<std::string>{"40ms", "300ms", "40ms x 12"}));
    for (auto& c : keep) EXPECT_FALSE(c->isPlaying());
}

TEST_F(SoundTest, PlaysOverlapAndStopSendsNoCompletion)
{
    auto sound = tone(300);
    auto a = track(sound->play(), "a");
    auto b = track(sound->play(), "b");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->mixerChannel(), b->mixerChannel());
    a->stop();
    EXPECT_FALSE(a->isPlaying());
    EXPECT_TRUE(b->isPlaying());
    // A completion sent for the stopped channel would show up beside b's, as b still has most of
    // its 300 ms to run after the stop.
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 1; }));
    EXPECT_EQ(completed, (std::vector<std::string>{"b"}));
    a->stop(); // again: nothing
}

TEST_F(SoundTest, AStaleChannelNeverStopsTheSoundThatReusedItsMixerChannel)
{
    // The Sound is a temporary that the test lets go at the end of this statement, yet its channel
    // must still play through and complete.
    auto first = track(tone(20)->play(), "first");
    ASSERT_TRUE(first);
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 1; }));
    auto second = track(tone(300)->play(), "second");
    ASSERT_TRUE(second);
    // The checks below mean something only if both handles name the same mixer channel, so a
    // different number ends the test here.
    ASSERT_EQ(second->mixerChannel(), first->mixerChannel());
    first->stop();
    first->setSoundTransform(SoundTransform(0));
    EXPECT_TRUE(second->isPlaying());
    // Passing -1 to Mix_Volume reads the volume without changing it. Had the old handle still had
    // a grip on the channel, this would be 0.
    EXPECT_EQ(Mix_Volume(second->mixerChannel(), -1), MIX_MAX_VOLUME);
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 2; }));
    EXPECT_EQ(completed.back(), "second");
}

TEST_F(SoundTest, VolumeIsClampedToWhatTheMixerCanPlay)
{
    struct Case {
        double volume;
        int mixer;
    };
    // Volumes map to 0..128, so 0.5 gives 64, and values beyond either end are clamped. NAN
    // compares false with everything and still has to come out as 0.
    const Case cases[] = {{-1, 0}, {0, 0}, {0.5, 64}, {1, 128}, {1.5, 128}, {1e9, 128}, {NAN, 0}};
    auto sound = tone(300);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.volume);
        EXPECT_EQ(SoundTransform(c.volume).mixerVolume(), c.mixer);
        auto channel = track(sound->play(0, 0, SoundTransform(c.volume)), "v");
        ASSERT_TRUE(channel);
        EXPECT_EQ(Mix_Volume(channel->mixerChannel(), -1), c.mixer);
        // Sets the mirrored volume on the running channel, so a change is visible in the cases
        // away from the middle: mixer volume 0 becomes 1 - 0 / 128 = 1, which reads back as 128.
        channel->setSoundTransform(SoundTransform(1 - c.mixer / 128.0));
        EXPECT_EQ(Mix_Volume(channel->mixerChannel(), -1), 128 - c.mixer);
        EXPECT_DOUBLE_EQ(channel->soundTransform().volume, 1 - c.mixer / 128.0);
        channel->stop();
    }
    int left = 0, right = 0;
    // Full left silences the right side, while the centre leaves both sides at 255 and does not
    // halve them.
    SoundTransform(1, -1).panLevels(left, right);
    EXPECT_EQ(std::make_pair(left, right), std::make_pair(255, 0));
    SoundTransform(1, 0).panLevels(left, right);
    EXPECT_EQ(std::make_pair(left, right), std::make_pair(255, 255));
}

TEST_F(SoundTest, NoFreeChannelGivesNull)
{
    auto sound = tone(2000);
    // Two seconds is long enough that no tone ends by itself while the channels are being filled.
    for (int i = 0; i < AudioMixer::CHANNELS; ++i) ASSERT_TRUE(track(sound->play(), "busy")) << i;
    EXPECT_EQ(sound->play(), nullptr);
    keep.front()->stop();
    // Nothing is pumped after stop(), so the channel has to be free again as soon as that call
    // returns.
    EXPECT_TRUE(track(sound->play(), "again"));
}

TEST_F(SoundTest, StartTimeSkipsIntoTheSound)
{
    auto sound = tone(300);
    EXPECT_EQ(sound->play(400), nullptr); // past the end
    // Leaves 300 - 280 = 20 ms to play against 150 ms for the other tone. If the start time were
    // ignored, the whole tone would finish first.
    auto skipped = track(sound->play(280), "skipped");
    auto whole = track(tone(150)->play(), "whole");
    ASSERT_TRUE(skipped && whole);
    ASSERT_TRUE(pumpUntil([&] { return completed.size() == 2; }));
    EXPECT_EQ(completed.front(), "skipped");
}

TEST_F(SoundTest, LoadsByURLInALaterIteration)
{
    httplib::Server server;
    auto wav = mediatest::wavBytes(50);
    // Closes a connection after one request, so the server thread has no idle client to wait for
    // when it is stopped.
    server.set_keep_alive_max_count(1);
    server.Get("/s.mp3", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(std::string(wav.begin(), wav.end()), "audio/mpeg");
    });
    server.Get("/text.mp3",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("<html>", "text/html"); });
    // Binding happens before the thread starts, because the port picked by the system is needed to
    // build the addresses.
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    auto base = "http://127.0.0.1:" + std::to_string(port);

    struct Case {
        std::string path;
        std::string event;
        std::string text;
    };
    const Case cases[] = {{"/s.mp3?auth_token=zz", "complete", ""},
                          {"/missing.mp3?auth_token=zz", "ioError", "HTTP status 404"},
                          {"/text.mp3", "ioError", "Error #2124"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto sound = Sound::create();
        std::string got, text;
        sound->addEventListener(Event::COMPLETE, Listener::function([&](Event&) { got = "complete"; }));
        sound->addEventListener(IOErrorEvent::IO_ERROR, Listener::function([&](Event& e) {
                                    got = "ioError";
                                    text = static_cast<IOErrorEvent&>(e).text();
                                }));
        sound->load(platform::net::URLRequest(base + c.path));
        // Nothing may be reported from inside load(); the result arrives through the loop.
        EXPECT_EQ(got, "");
        ASSERT_TRUE(pumpUntil([&] { return !got.empty(); }));
        EXPECT_EQ(got, c.event);
        // An empty expected text is found at position 0 of any string, so the successful case
        // passes this check too.
        EXPECT_NE(text.find(c.text), std::string::npos) << text;
        // The token from the query must not turn up in the error text, nor in toString() below.
        EXPECT_EQ(text.find("zz"), std::string::npos);
        EXPECT_EQ(sound->isLoaded(), c.event == "complete");
        if (sound->isLoaded()) {
            EXPECT_TRUE(track(sound->play(), "fetched"));
        }
        EXPECT_EQ(sound->toString().find("zz"), std::string::npos);
    }
    EXPECT_THROW(Sound::create()->load(platform::net::URLRequest("file:///etc/passwd")), platform::runtime::Error);

    // A sound dropped while it loads is never called back.
    {
        auto sound = Sound::create();
        sound->load(platform::net::URLRequest(base + "/s.mp3"));
    }
    // The server has to stay up until the abandoned transfer is over. The drain after it runs
    // whatever that transfer queued for the sound that no longer exists.
    ASSERT_TRUE(pumpUntil([] { return platform::net::HttpWorker::instance().activeTransfers() == 0; }));
    platform::app::LoopQueue::drain();
    // listen_after_bind() returns once the server is stopped, so joining before this call would
    // block forever.
    server.stop();
    thread.join();
}

} // namespace
