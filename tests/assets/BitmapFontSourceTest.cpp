// Bitmap-font labels wired to the configuration and the image queue: the kit font from the asset host, from
// the package of an exported game, and from the program's own copy when the host cannot give it.

#include "assets/BitmapFontSource.h"

#include "assets/AssetLoader.h"
#include "components/BitmapLabel.h"
#include "components/Component.h"
#include "components/Style.h"
#include "support/LogCapture.h"
#include "support/service/ServiceKit.h"
#include "support/service/ServiceStandIn.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using assets::BitmapFontSource;
using components::BitmapLabel;
using components::Component;
using servicetest::Forced;
using servicetest::PackageWriter;

namespace {

// Finds the font in the source tree, starting from the fixtures folder. Binary mode keeps the PNG
// bytes as they are where text mode would convert line ends. A file that cannot be opened gives an
// empty string and no error here.
std::string shippedFontFile(const std::string& extension)
{
    std::ifstream in(std::string(QUARVEL_FIXTURES) + "/../../src/platform/text/fonts/din_ui/din_ui." + extension,
                     std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

const std::string PNG_PATH = "/fonts/din_ui/din_ui.png";
const std::string XML_PATH = "/fonts/din_ui/din_ui.xml";

// The label's fetch hook, asset URL and font cache are static, so they would pass from one test to
// the next; each test starts with an empty cache and leaves no hook behind.
class BitmapFontSourceTest : public servicetest::ServiceTest {
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        assets::AssetLoader::resetShared();
        components::Style::resetToInitial();
        BitmapLabel::fontCache().clear();
        loadConfig(stand.baseURL());
        // Comes after loadConfig, because the labels are to ask the host named in the
        // configuration.
        BitmapFontSource::install();
    }
    void TearDown() override
    {
        // The labels go first, while the hook and the font cache that they use are still in place.
        for (auto& label : labels) label->cleanup();
        labels.clear();
        BitmapLabel::fetch = nullptr;
        BitmapLabel::assetURL.clear();
        BitmapLabel::fontCache().clear();
        assets::AssetLoader::resetShared();
        ServiceTest::TearDown();
    }
    void serveFont()
    {
        stand.serveFile(PNG_PATH, shippedFontFile("png"));
        stand.serveFile(XML_PATH, shippedFontFile("xml"));
    }
    // The kit font under the names the program ships it with.
    void packageOwnCopy()
    {
        package.file(PackageWriter::packagedName(PNG_PATH, ".png"), shippedFontFile("png"));
        package.fontDefinition(XML_PATH, shippedFontFile("xml"));
    }
    // Keeps every label in the list so that TearDown can clean it up. A new label starts with
    // din_ui, so a name is set only for another font; a zombie label therefore causes din_ui to be
    // loaded as well.
    std::shared_ptr<BitmapLabel> label(const std::string& font = "din_ui")
    {
        auto made = BitmapLabel::create(nullptr, 0, 0, "Play");
        if (font != "din_ui") made->set_fontName(font);
        labels.push_back(made);
        return made;
    }
    // The caption as the user sees it: a text field holding the text, with a size.
    bool drawn(const BitmapLabel& l)
    {
        // The draw pass comes first so that the text field and the width are read in their drawn
        // state.
        Component::drawAll();
        return l.textField() && l.textField()->text() == "Play" && l.get_width() > 0;
    }

    servicetest::ServiceStandIn stand;
    std::vector<std::shared_ptr<BitmapLabel>> labels;
};

TEST_F(BitmapFontSourceTest, TheFontComesFromTheAssetHost)
{
    serveFont();
    EXPECT_EQ(BitmapLabel::assetURL, stand.baseURL());
    auto l = label();
    ASSERT_TRUE(stepUntil([&] { return !l->isLoading(); }));
    EXPECT_TRUE(drawn(*l));
    EXPECT_EQ(stand.requestsFor(PNG_PATH).size(), 1u);
    EXPECT_EQ(stand.requestsFor(XML_PATH).size(), 1u);
}

// The host is given no font here, so a drawn caption can only have its font from the package.
TEST_F(BitmapFontSourceTest, AnExportedGameTakesThePackagedCopy)
{
    packageOwnCopy();
    app::Builder::bundled = true;
    testsupport::LogCapture log;
    auto l = label();
    ASSERT_TRUE(stepUntil([&] { return !l->isLoading(); }));
    EXPECT_TRUE(drawn(*l));
    EXPECT_TRUE(log.contains("font xml cache hit:"));
    EXPECT_EQ(stand.requestCount(), 0u) << "nothing goes to the network";
}

// Both sources hold the font, so the request counts tell which one was used: one request for each
// file means that the host was asked although a packaged copy was there.
TEST_F(BitmapFontSourceTest, OutsideAnExportedGameThePackageIsNotAskedFirst)
{
    packageOwnCopy();
    serveFont();
    auto l = label();
    ASSERT_TRUE(stepUntil([&] { return !l->isLoading(); }));
    EXPECT_TRUE(drawn(*l));
    EXPECT_EQ(stand.requestsFor(PNG_PATH).size(), 1u);
    EXPECT_EQ(stand.requestsFor(XML_PATH).size(), 1u);
}

TEST_F(BitmapFontSourceTest, WithoutTheHostTheKitFontComesFromTheProgram)
{
    packageOwnCopy();
    // The ways in which the host can be of no use. The first needs no action, since this test
    // never serves the font.
    struct Case {
        const char* name;
        std::function<void()> breakHost;
    } cases[] = {
        {"files missing", [] {}},
        {"host failing",
         [this] {
             stand.answer("/fonts/*", Forced{500, std::nullopt});
         }},
        {"connection dropped", [this] { stand.drop("/fonts/*"); }},
        {"no network", [this] { loadConfig("http://127.0.0.1:1"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stand.clearForced();
        c.breakHost();
        // Installed again after breakHost, because the last case changes the base URL.
        BitmapFontSource::install();
        BitmapLabel::fontCache().clear();
        assets::AssetLoader::resetShared();
        testsupport::LogCapture log;
        auto l = label();
        ASSERT_TRUE(stepUntil([&] { return !l->isLoading(); }));
        EXPECT_TRUE(drawn(*l)) << "a caption is never drawn without a font";
        EXPECT_EQ(log.count("using the program's own copy"), 2u) << "the picture and the descriptor";
    }
}

// The package and the host both hold din_ui, but neither has zombie, so its load must end in a
// logged failure and must not leave an entry in the font cache.
TEST_F(BitmapFontSourceTest, OtherFontsHaveNoSecondSource)
{
    packageOwnCopy();
    serveFont();
    testsupport::LogCapture log;
    auto l = label("zombie");
    // Waits for din_ui to reach the cache too, as the label starts with that font before its name
    // is changed.
    ASSERT_TRUE(stepUntil([&] { return !l->isLoading() && BitmapLabel::fontCache().count("din_ui"); }));
    ASSERT_TRUE(stepUntil([&] { return !l->isLoading(); }));
    EXPECT_TRUE(log.contains("unable to load font image")) << "zombie is not on the host";
    EXPECT_FALSE(BitmapLabel::fontCache().count("zombie"));
}

} // namespace

TEST_F(BitmapFontSourceTest, FetchesStillWaitingWhenTheRunEndsAreReleasedWithIt)
{
    serveFont();
    stand.hold(PNG_PATH);
    stand.hold(XML_PATH);
    // Serves as a probe: each callback copies the pointer, so use_count shows whether a fetch
    // still holds its callback, and the number itself counts deliveries.
    auto receiver = std::make_shared<int>(0);
    for (const auto& path : {PNG_PATH, XML_PATH})
        BitmapFontSource::fetch(path, [receiver](std::optional<std::string>, const std::string&) { ++*receiver; });
    ASSERT_TRUE(stepUntil([&] { return stand.heldCount(PNG_PATH) + stand.heldCount(XML_PATH) == 2; }));
    EXPECT_GT(receiver.use_count(), 1) << "a waiting fetch keeps its receiver";

    app.reset(); // the run ends with both fetches in flight
    EXPECT_EQ(receiver.use_count(), 1) << "nothing of either fetch outlives the run";
    EXPECT_EQ(*receiver, 0) << "and nothing was delivered";
    stand.release(PNG_PATH);
    stand.release(XML_PATH);
    // Puts an application back so that the fixture's TearDown, which runs after this body, has one
    // to work with.
    app = platform::app::Application::createHeadless(64, 64);
}
