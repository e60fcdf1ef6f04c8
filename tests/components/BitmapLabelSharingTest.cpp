// Labels of one bitmap font: those that ask for a font on its way wait for the one load of it, and every label
// shows its text, each in a map of its own over the font's shared tile set.
#include "KitFixture.h"
#include "components/BitmapLabel.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

using components::BitmapLabel;
using components::Component;

namespace {

// Font files answered by hand, from the shipped din_ui folder.
struct QueuedFontHost {
    std::deque<std::pair<std::string, BitmapLabel::FetchDone>> waiting;
    std::vector<std::string> asked;
    void install()
    {
        BitmapLabel::fetch = [this](const std::string& path, BitmapLabel::FetchDone done) {
            asked.push_back(path);
            waiting.emplace_back(path, std::move(done));
        };
    }
    void deliverAll()
    {
        while (!waiting.empty()) {
            auto [path, done] = std::move(waiting.front());
            waiting.pop_front();
            done(kittest::readFile(kittest::fontDir() + "/din_ui/din_ui" + path.substr(path.rfind('.'))), "");
        }
    }
};

class BitmapLabelSharing : public kittest::KitFixture {
protected:
    void SetUp() override
    {
        KitFixture::SetUp();
        BitmapLabel::fontCache().erase("titan");
        host.install();
    }
    void TearDown() override
    {
        BitmapLabel::fetch = nullptr;
        BitmapLabel::fontCache().erase("titan");
        KitFixture::TearDown();
    }
    QueuedFontHost host;
};

} // namespace

TEST_F(BitmapLabelSharing, LabelsAskingForAFontOnItsWayWaitForItsOneLoad)
{
    std::vector<std::shared_ptr<BitmapLabel>> labels;
    for (const char* text : {"one", "two", "three"}) {
        labels.push_back(BitmapLabel::create(root.get(), 0, 0, text));
        labels.back()->set_fontName("titan");
    }
    auto dropped = BitmapLabel::create(root.get(), 0, 0, "gone");
    dropped->set_fontName("titan");
    dropped->cleanup(); // no longer waits
    for (const auto& label : labels) EXPECT_TRUE(label->isLoading());
    EXPECT_EQ(host.asked, (std::vector<std::string>{"/fonts/titan/titan.png"}));
    host.deliverAll();
    EXPECT_EQ(host.asked, (std::vector<std::string>{"/fonts/titan/titan.png", "/fonts/titan/titan.xml"}));
    Component::drawAll();
    const std::vector<std::string> texts = {"one", "two", "three"};
    for (size_t k = 0; k < labels.size(); ++k) {
        SCOPED_TRACE(texts[k]);
        EXPECT_FALSE(labels[k]->isLoading());
        ASSERT_NE(labels[k]->textField(), nullptr);
        EXPECT_EQ(labels[k]->textField()->text(), texts[k]);
    }
    EXPECT_FALSE(dropped->isLoading());
}

TEST_F(BitmapLabelSharing, TwoLabelsOfOneFontAreBothShown)
{
    // Both take the font's page-sized map (the default), as HUD labels do.
    auto first = BitmapLabel::create(root.get(), 0, 0, "Score");
    auto second = BitmapLabel::create(root.get(), 0, 40, "Lives");
    Component::drawAll();
    for (const auto& label : {first, second}) {
        ASSERT_NE(label->textField(), nullptr);
        const auto& map = label->textField()->tilemap();
        EXPECT_EQ(map->parent(), label->textField().get()) << "each label keeps its own map";
        EXPECT_EQ(map->stage(), stage.get());
        EXPECT_EQ(label->textField()->glyphTileContainer()->tilemap(), map.get());
        EXPECT_EQ(label->textField()->glyphTileContainer()->numTiles(), 5);
    }
    EXPECT_NE(first->textField()->tilemap(), second->textField()->tilemap());
    EXPECT_EQ(first->textField()->tilemap()->tileset(), second->textField()->tilemap()->tileset());
}
