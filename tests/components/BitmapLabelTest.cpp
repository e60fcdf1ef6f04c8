// Bitmap-font labels: the font load (image, then descriptor, once per label), failures, font names from game
// data, colours, borders, alignment and sizing.

#include "components/BitmapLabel.h"

#include "components/KitFixture.h"
#include "platform/app/LoopQueue.h"
#include "platform/assets/Assets.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <set>
#include <unistd.h>

using namespace components;

namespace {

// An asset host answered by hand: requests wait until the test delivers them.
struct FakeHost {
    // A request owns its callback until it is answered, so a test decides when, and whether, the
    // label hears back.
    struct Request {
        std::string path;
        BitmapLabel::FetchDone done;
    };
    // Oldest first. Entries leave when answered, while `asked` keeps each path so tests can check
    // the whole request history.
    std::deque<Request> waiting;
    std::vector<std::string> asked;
    // Full paths, compared exactly, so a test can fail the image and still serve the descriptor of
    // the same font.
    std::set<std::string> failing;

    // The installed function captures this host by pointer. It has to be replaced before the host
    // is destroyed, which the fixture's TearDown does.
    void install()
    {
        BitmapLabel::fetch = [this](const std::string& path, BitmapLabel::FetchDone done) {
            asked.push_back(path);
            waiting.push_back({path, std::move(done)});
        };
    }
    // Answers the oldest request from the shipped font folder (din_ui stands in for every name).
    void deliverNext()
    {
        ASSERT_FALSE(waiting.empty());
        // The request is moved out and popped before its callback runs, because the callback can
        // fetch again: answering the image makes the label ask for the descriptor, which is then
        // appended to `waiting`.
        Request r = std::move(waiting.front());
        waiting.pop_front();
        // A failure is an empty result plus an error text. The entry stays in `failing`, so
        // repeated requests for the path fail too until the test clears it.
        if (failing.count(r.path)) {
            r.done(std::nullopt, "404");
            return;
        }
        // Only the extension is kept: "/fonts/titan/titan.xml" gives ".xml" and is answered with
        // din_ui.xml. The path must contain a dot, because substr throws when rfind finds none.
        const std::string ext = r.path.substr(r.path.rfind('.'));
        r.done(kittest::readFile(kittest::fontDir() + "/din_ui/din_ui" + ext), "");
    }
    // The queue is checked again after each answer, so requests made by the callbacks are served
    // as well. One call can finish an image, its descriptor and a second font queued behind them.
    void deliverAll()
    {
        while (!waiting.empty()) deliverNext();
    }
};

// Starts each test with no cached font and with requests held by the fake host. The cache and the
// fetch function are static and shared by all labels, so both are put back afterwards.
class BitmapLabelTest : public kittest::KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        // Without this, a din_ui left in the shared cache would give labels their text field at
        // construction and no request would be made.
        BitmapLabel::fontCache().clear();
        host.install();
    }
    void TearDown() override
    {
        // Drops the function that points into `host`, which is destroyed with the fixture. An
        // unset fetch also selects the default loader, as the packaged tests below rely on.
        BitmapLabel::fetch = nullptr;
        // Later tests in the same process may expect the default font to be cached, so the entry
        // cleared in SetUp is loaded again.
        BitmapLabel::fontCache()["din_ui"] = kittest::loadDinUi();
        KitFixture::TearDown();
    }
    FakeHost host;
};

} // namespace

TEST_F(BitmapLabelTest, FirstLabelLoadsImageThenDescriptorAndCallsBackOnce)
{
    testsupport::LogCapture log;
    int ready = 0;
    auto label = BitmapLabel::create(root.get(), 10, 10, "Hello", [&](const auto&) { ++ready; });
    EXPECT_TRUE(log.contains("font for new fontname not cached:din_ui"));
    EXPECT_TRUE(label->isLoading());
    EXPECT_EQ(host.asked, (std::vector<std::string>{"/fonts/din_ui/din_ui.png"}));
    host.deliverNext();
    EXPECT_EQ(host.asked.back(), "/fonts/din_ui/din_ui.xml") << "the descriptor only after the image";
    // A draw in the middle of the load must neither create a text field nor run the callback; the
    // count of one at the end covers both.
    Component::drawAll();
    EXPECT_EQ(label->textField(), nullptr);
    host.deliverNext();
    EXPECT_FALSE(label->isLoading());
    EXPECT_TRUE(log.contains("font init complete:din_ui"));
    Component::drawAll();
    ASSERT_NE(label->textField(), nullptr);
    EXPECT_EQ(label->textField()->text(), "Hello");
    EXPECT_GT(label->get_width(), 0);
    // This redraw finds an existing text field, so it must not run the callback a second time.
    label->set_text("Again");
    Component::drawAll();
    EXPECT_EQ(ready, 1);

    // The first label logged "not cached"; clearing the capture makes the check below speak for
    // the second label only.
    log.clear();
    int secondReady = 0;
    auto second = BitmapLabel::create(nullptr, 0, 0, "cached", [&](const auto&) { ++secondReady; });
    EXPECT_NE(second->textField(), nullptr) << "a cached font gives a text field at construction";
    EXPECT_FALSE(log.contains("not cached"));
    Component::drawAll();
    EXPECT_EQ(secondReady, 0) << "the callback runs only when a draw makes the text field";
    EXPECT_EQ(host.asked.size(), 2u);
}

TEST_F(BitmapLabelTest, FailedLoadClearsLoadingAndTakesLaterFontChanges)
{
    struct Case {
        const char* what;
        std::string failingPath;
    } cases[] = {{"image missing", "/fonts/din_ui/din_ui.png"}, {"descriptor missing", "/fonts/din_ui/din_ui.xml"}};
    // Both cases end the same way, although the load stops at its first request in one and at its
    // second in the other.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Assignment replaces the whole set, so just one of the two files fails in each case.
        host.failing = {c.failingPath};
        testsupport::LogCapture log;
        auto label = BitmapLabel::create(nullptr, 0, 0, "text");
        host.deliverAll();
        EXPECT_FALSE(label->isLoading());
        EXPECT_TRUE(log.contains("ERROR: "));
        Component::drawAll();
        EXPECT_EQ(label->textField(), nullptr) << "stays without text";
        EXPECT_TRUE(log.contains("cannot draw: no font cached for bitmap font:din_ui"));

        host.failing.clear();
        label->set_fontName("komika");
        EXPECT_TRUE(label->isLoading()) << "a later font change starts a new load";
        host.deliverAll();
        Component::drawAll();
        EXPECT_EQ(label->get_fontName(), "komika");
        ASSERT_NE(label->textField(), nullptr);
        // If komika stayed cached, the second case would find it at once and the isLoading check
        // after the font change would fail. din_ui needs no erasing, as neither case completes its
        // load.
        BitmapLabel::fontCache().erase("komika");
    }
}

// A name set during a load is kept aside and starts its own load when the first ends. One
// deliverAll therefore answers four requests: image and descriptor of din_ui, then the same pair
// for titan.
TEST_F(BitmapLabelTest, NameSetDuringTheFirstLoadIsAppliedWhenItEnds)
{
    auto label = BitmapLabel::create(nullptr, 0, 0, "text");
    label->set_fontName("titan");
    EXPECT_EQ(label->get_fontName(), "din_ui") << "unchanged while the load runs";
    host.deliverAll();
    EXPECT_EQ(label->get_fontName(), "titan");
    EXPECT_EQ(host.asked.back(), "/fonts/titan/titan.xml");
    Component::drawAll();
    EXPECT_NE(label->textField(), nullptr);
    EXPECT_TRUE(BitmapLabel::fontCache().count("din_ui"));
    EXPECT_TRUE(BitmapLabel::fontCache().count("titan"));
}

TEST_F(BitmapLabelTest, UnknownFontNamesNeverReachAPath)
{
    // With the default font cached, construction makes no request, so anything in `asked` must
    // come from the names tried below.
    BitmapLabel::fontCache()["din_ui"] = kittest::loadDinUi();
    auto label = BitmapLabel::create(nullptr, 0, 0, "text");
    // Names are matched whole and by case: "KOMIKA" is refused although "komika" is known, and so
    // is a path that merely begins with a known name.
    const char* names[] = {"../../etc/passwd", "http://evil/x", "KOMIKA", "", "komika/../din_ui"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // A fresh capture per name, so that a message logged for an earlier name cannot satisfy
        // the check.
        testsupport::LogCapture log;
        label->set_fontName(name);
        EXPECT_TRUE(log.contains("unknown bitmap font name:"));
        EXPECT_EQ(label->get_fontName(), "din_ui");
        EXPECT_FALSE(label->isLoading());
    }
    EXPECT_TRUE(host.asked.empty());
    label->set_fontName("04b09");
    EXPECT_EQ(host.asked, (std::vector<std::string>{"/fonts/04b09/04b09.png"})) << "known pixel fonts load";
}

TEST_F(BitmapLabelTest, ColourBorderAlignmentAndSize)
{
    BitmapLabel::fontCache()["din_ui"] = kittest::loadDinUi();
    auto label = BitmapLabel::create(nullptr, 0, 0, "Align me");
    Component::drawAll();
    // The setter fills the top byte, so 0x00123456 is stored and read back as 0xFF123456.
    label->set_color(0x00123456);
    EXPECT_EQ(label->get_color(), 0xFF123456u);
    EXPECT_EQ(Component::queuedCount(), 1u);
    Component::drawAll();
    label->set_color(0xFF123456);
    EXPECT_EQ(Component::queuedCount(), 0u) << "the stored value changes nothing";
    // The argument is compared with the stored value before the top byte is filled. 0x00123456
    // differs from 0xFF123456, so a redraw is queued even though the colour ends up the same.
    label->set_color(0x00123456);
    EXPECT_EQ(Component::queuedCount(), 1u);
    Component::drawAll();
    EXPECT_EQ(label->textField()->textColor(), 0x123456u);

    // The setter returns its argument even when it refuses the style, so only the getter tells
    // what is in force.
    EXPECT_EQ(label->set_borderStyle("Glow"), "Glow");
    EXPECT_EQ(label->get_borderStyle(), "None");
    label->set_borderSize(2);
    label->set_borderStyle("Shadow");
    // Style and size reach an existing text field inside the setters, before the next draw.
    EXPECT_EQ(label->textField()->borderStyle(), platform::text::TextBorderStyle::SHADOW);
    EXPECT_EQ(label->textField()->borderSize(), 2);
    Component::drawAll();

    const double w = label->get_width();
    struct Case {
        const char* align;
        double x;
    } cases[] = {{"center", -std::trunc(w / 2)}, {"right", -std::trunc(w)}, {"left", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.align);
        label->set_textAlign(c.align);
        Component::drawAll();
        EXPECT_EQ(label->textField()->x(), c.x);
    }

    const auto layouts = label->textField()->layoutCount();
    label->set_size(1.0);
    EXPECT_GT(label->textField()->layoutCount(), layouts) << "size redraws in the same call";
    EXPECT_NEAR(label->get_width(), 2 * w, 2);

    // From here the width no longer follows the text, and the tilemap is cut to the same 30
    // pixels.
    label->setSize(30, 10);
    Component::drawAll();
    EXPECT_EQ(label->get_width(), 30) << "fixed size after setSize";
    EXPECT_EQ(label->textField()->tilemap()->width(), 30);
}

TEST_F(BitmapLabelTest, CleanupIgnoresALateResult)
{
    auto label = BitmapLabel::create(nullptr, 0, 0, "text");
    label->cleanup();
    host.deliverAll();
    EXPECT_FALSE(BitmapLabel::fontCache().count("din_ui")) << "the dropped load's result is ignored";
    {
        auto dropped = BitmapLabel::create(nullptr, 0, 0, "gone");
    }
    // The draw queue holds strong references, so a dropped label can live until the next pass.
    // Running it first makes sure the answer below arrives after the label is destroyed.
    Component::drawAll();
    host.deliverAll(); // the label is gone: nothing is called on it
    EXPECT_EQ(label->toString(), "[BitmapLabel](din_ui):text");
}

TEST_F(BitmapLabelTest, DefaultFetchReadsThePackagedTreeOnALaterLoopTurn)
{
    namespace fs = std::filesystem;
    // The process id keeps test runs that overlap on one machine out of each other's folder.
    const fs::path tree = fs::temp_directory_path() / ("quarvel-kit-fonts-" + std::to_string(::getpid()));
    fs::create_directories(tree / "fonts" / "din_ui");
    for (const char* ext : {".png", ".xml"}) {
        fs::copy_file(kittest::fontDir() + "/din_ui/din_ui" + ext,
                      tree / "fonts" / "din_ui" / (std::string("din_ui") + ext), fs::copy_options::overwrite_existing);
    }
    const std::string previousRoot = platform::assets::Assets::rootPath();
    platform::assets::Assets::setRootPath(tree.string() + "/");
    BitmapLabel::fetch = nullptr;

    auto label = BitmapLabel::create(nullptr, 0, 0, "packaged");
    EXPECT_TRUE(label->isLoading()) << "never answered inside the call";
    // Image and descriptor each need a later turn of the loop. The limit of four makes a load that
    // never ends fail the next check instead of hanging.
    for (int turn = 0; turn < 4 && label->isLoading(); ++turn) platform::app::LoopQueue::drain();
    EXPECT_FALSE(label->isLoading());
    Component::drawAll();
    ASSERT_NE(label->textField(), nullptr);
    EXPECT_EQ(label->textField()->text(), "packaged");

    platform::assets::Assets::setRootPath(previousRoot);
    fs::remove_all(tree);
}

TEST_F(BitmapLabelTest, PackagedDescriptorLookupIsLogged)
{
    namespace fs = std::filesystem;
    // The packaged name of a host file is the MD5 of its path (without the host) and its extension.
    const std::string key = "973963246a006734bdbb0a5500d3f1db.xml"; // of /fonts/din_ui/din_ui.xml
    // The hit message carries the whole descriptor text, so the expected text is read from the
    // same source file.
    const std::string xml = kittest::readFile(kittest::fontDir() + "/din_ui/din_ui.xml");
    struct Case {
        const char* what;
        bool packaged;
    } cases[] = {{"packaged", true}, {"not packaged", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The packaged case leaves din_ui in the cache, and the next label would then skip the
        // lookup being tested.
        BitmapLabel::fontCache().clear();
        const fs::path tree = fs::temp_directory_path() / ("quarvel-kit-packaged-" + std::to_string(::getpid()));
        fs::create_directories(tree / "fonts" / "din_ui");
        fs::create_directories(tree / "assets");
        fs::copy_file(kittest::fontDir() + "/din_ui/din_ui.png", tree / "fonts" / "din_ui" / "din_ui.png",
                      fs::copy_options::overwrite_existing);
        // The descriptor is placed only under its key, not in the fonts folder, so a completed
        // load proves that the key was used.
        if (c.packaged) fs::copy_file(kittest::fontDir() + "/din_ui/din_ui.xml", tree / "assets" / key);
        const std::string previousRoot = platform::assets::Assets::rootPath();
        platform::assets::Assets::setRootPath(tree.string() + "/");
        BitmapLabel::fetch = nullptr;

        testsupport::LogCapture log;
        auto label = BitmapLabel::create(nullptr, 0, 0, "packaged");
        for (int turn = 0; turn < 4 && label->isLoading(); ++turn) platform::app::LoopQueue::drain();
        EXPECT_TRUE(log.hasMessage("check cache :" + key + " for url:/fonts/din_ui/din_ui.xml"));
        EXPECT_EQ(log.count("check cache :"), 1u) << "only the descriptor is looked up so";
        if (c.packaged) {
            EXPECT_TRUE(log.hasMessage("font xml cache hit:" + xml));
            EXPECT_FALSE(log.contains("cache miss"));
            EXPECT_TRUE(log.hasMessage("font init complete:din_ui"));
        } else {
            EXPECT_TRUE(log.hasMessage("font xml cache miss:" + key + " => null"));
            EXPECT_FALSE(log.contains("cache hit"));
            EXPECT_EQ(BitmapLabel::fontCache().count("din_ui"), 0u) << "no asset host to ask";
        }
        platform::assets::Assets::setRootPath(previousRoot);
        // Both cases use the same folder name. Removing the tree keeps the first case's descriptor
        // from turning the second into a hit.
        fs::remove_all(tree);
    }
}
