// Every node type the program knows shows a picture of its own: each icon a type names, and each logic gate
// type's picture, is in the packaged tree beside the program under the name the node view asks for, decodes to
// the icon size, and no two pictures are alike.

#include "app/Builder.h"
#include "app/NodeTypes.h"
#include "core/EntityClass.h"
#include "logic/Node.h"
#include "logic/NodeIconTree.h"
#include "logic/NodeRegistry.h"
#include "logic/icons/NodeIconArt.h"
#include "logic/logic/GateType.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/RuntimeContext.h"
#include "server/RESTClient.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using logic::icons::NodeIconArt;
using platform::assets::Assets;

class NodeIconTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::runtime::RuntimeContext::rebuild();
        root = graphtest::NodeIconTree::packagedTree();
        ASSERT_FALSE(root.empty()) << "no packaged tree above the test program";
        Assets::setRootPath(root);
    }
    void TearDown() override { Assets::setRootPath({}); }

    // The picture as the packaged tree gives it, or null.
    static platform::display::BitmapDataPtr packaged(const std::string& id)
    {
        if (!Assets::exists(id, platform::assets::AssetType::IMAGE)) return nullptr;
        return Assets::getBitmapData(id);
    }

    std::string root;
};

TEST_F(NodeIconTest, EveryNodeTypeNamesAPictureThePackagedTreeHolds)
{
    app::registerNodeTypes();
    app::Builder::playOnly = true;
    auto cls = core::EntityClass::create(platform::display::BitmapData::create(32, 32, true, 0xFF808080), 1);
    cls->unmarshallFromJSON(platform::runtime::Json::parse(R"({"id": 7, "name": "Probe"})"));
    std::set<std::string> withoutIcon;
    std::map<std::string, std::string> iconOf;
    for (const auto& entry : logic::NodeRegistry::instance().entries()) {
        auto node = logic::NodeRegistry::instance().create(entry.type, *cls, nullptr);
        ASSERT_NE(node, nullptr) << entry.type;
        if (node->iconName.empty())
            withoutIcon.insert(entry.type);
        else
            iconOf[entry.type] = node->iconName;
        node->cleanup();
    }
    cls->cleanup();
    app::Builder::playOnly = false;
    // The Number node shows its value where others show an icon.
    EXPECT_EQ(withoutIcon, (std::set<std::string>{"logic.logic.Value"}));
    ASSERT_GT(iconOf.size(), 50u);
    for (const auto& [type, icon] : iconOf) {
        SCOPED_TRACE(type + " " + icon);
        // Where the view's loader finds it, and under its own name beside the others.
        for (const std::string& id : {server::RESTClient::packagedName(logic::Node::BEHAVIOR_PATH + icon, ".png"),
                                      "assets/icons/behaviors/" + icon}) {
            auto bitmap = packaged(id);
            ASSERT_NE(bitmap, nullptr) << id;
            EXPECT_EQ(bitmap->width(), NodeIconArt::SIZE);
            EXPECT_EQ(bitmap->height(), NodeIconArt::SIZE);
        }
    }
}

TEST_F(NodeIconTest, EachLogicGateTypeHasItsPicture)
{
    using logic::logic::GateType;
    for (GateType type : {GateType::AND, GateType::OR, GateType::NAND, GateType::NOR, GateType::XOR, GateType::XNOR}) {
        const std::string id = "assets/icons/behaviors/" + logic::logic::gateTypeName(type) + ".png";
        SCOPED_TRACE(id);
        auto bitmap = packaged(id);
        ASSERT_NE(bitmap, nullptr);
        EXPECT_EQ(bitmap->width(), NodeIconArt::SIZE);
    }
}

TEST_F(NodeIconTest, NoTwoPicturesAreAlikeAndNoneIsEmpty)
{
    std::map<std::vector<uint32_t>, std::string> seen;
    for (const auto& file : NodeIconArt::files()) {
        SCOPED_TRACE(file);
        auto bitmap = packaged("assets/icons/behaviors/" + file);
        ASSERT_NE(bitmap, nullptr);
        std::vector<uint32_t> pixels;
        int opaque = 0;
        for (int y = 0; y < bitmap->height(); ++y)
            for (int x = 0; x < bitmap->width(); ++x) {
                pixels.push_back(bitmap->getPixel32(x, y));
                if ((pixels.back() >> 24) > 0x80) ++opaque;
            }
        // At least a tenth of the square is drawn, so the picture shows on the node.
        EXPECT_GT(opaque, NodeIconArt::SIZE * NodeIconArt::SIZE / 10);
        auto [at, added] = seen.emplace(pixels, file);
        EXPECT_TRUE(added) << "looks exactly like " << at->second;
    }
}

} // namespace
