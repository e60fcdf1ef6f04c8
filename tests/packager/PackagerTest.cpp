// The game packager: the names it gives each packaged copy (checked against MD5 digests worked out apart from
// the program), the pictures and sounds it makes, and the faults in a source that it refuses.

#include "packager/GamePackager.h"
#include "packager/ToneSynth.h"
#include "platform/display/BitmapData.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/RuntimeContext.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

namespace {

namespace fs = std::filesystem;
using packager::GamePackager;
using Json = platform::runtime::Json;

// Two nodes and one link, running from output 0 of Outer to input 0 of Inner. A port's id is its
// node's id followed by "i" or "o" and the port number, so "a1b2c3d4e5f60001o0" is the first
// output of node a1b2c3d4e5f60001.
const std::string GRAPH = R"({"behavior": {"v": "2", "nodes": [
  {"inputCount": 1, "outputCount": 1, "name": "Outer", "behaviorType": "logic.NodeGroup", "x": 10, "y": 10,
   "group": "0", "id": "a1b2c3d4e5f60001", "isMenuItem": false},
  {"inputCount": 1, "outputCount": 1, "name": "Inner", "behaviorType": "logic.NodeGroup", "x": 200, "y": 10,
   "group": "0", "id": "a1b2c3d4e5f60002", "isMenuItem": false}],
 "links": [{"input_id": "a1b2c3d4e5f60002i0", "output_id": "a1b2c3d4e5f60001o0"}]}})";

// A small game: one class with a two-frame animation and a graph, one level, one sound.
std::map<std::string, std::string> tinySource()
{
    // Keys are paths below the source folder and values are whole file texts. The numbers depend
    // on each other: entity 3001 names class 101, and the sprite is 4 by 2 characters at scale 16,
    // so 64 x 32 pixels, which gives the two 32-pixel cells that the animation's offsets 0 and 1
    // point at. Changing one of them alone turns the source into one that the packager refuses.
    return {
        {"hosts.json", R"({"servicesURL": "https://services.test.invalid", "assetURL": "https://assets.test.invalid",
                           "audioAssetURL": "https://audio.test.invalid/", "audioUploadURL": "https://uploads.test.invalid",
                           "platform": "desktop"})"},
        {"game.json", R"({"id": 1322604, "name": "Tiny", "gridSize": 32, "width": 20, "height": 12, "user_id": 4711,
                          "quarvel_version": 2, "gravityY": 600})"},
        {"classes/block/class.json", R"({"id": 101, "name": "Block", "collides": true, "layer": 1})"},
        {"classes/block/sprite.txt", "# two frames side by side\nscale 16\n. none\nr ff0000\ng 8000ff00\ngrid\n"
                                     "r.g.\n.rg.\n"},
        {"classes/block/animations.json", R"({"animations": [{"name": "blink", "delay": 4,
                                                               "offsets": [{"x": 0, "y": 0}, {"x": 1, "y": 0}]}]})"},
        {"classes/block/behavior.json", GRAPH},
        {"levels/1-start/level.json", R"({"id": 201, "name": "Start", "bg_color": 16777215, "ordinal": 1})"},
        {"levels/1-start/entities.json", R"([{"id": 3001, "entity_class_id": 101, "grid_pos_x": 2, "grid_pos_y": 10,
                                              "name": "b1"}])"},
        {"hosted/images/icons/gear.txt", "scale 2\n. none\nw e6e6e6\ngrid\n.w.\nwww\n.w.\n"},
        {"sounds/blip.json", R"({"file": "tiny/blip.mp3", "rate": 8000, "parts": [{"wave": "square", "from": 440,
                                                                                    "ms": 50}]})"},
    };
}

// Gives each test its own folder on disk, with "source" for the input and "out" for the package,
// and removes it afterwards.
class PackagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fresh runtime context keeps whatever an earlier test left in the old one from reaching
        // this one.
        platform::runtime::RuntimeContext::rebuild();
        // The process id and the test name keep test runs that go on at the same time out of each
        // other's folders.
        _root = fs::temp_directory_path() / ("quarvel_packager_test_" + std::to_string(::getpid()) + "_" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed never reached TearDown, and a later process can get the same id,
        // so the folder may already exist.
        fs::remove_all(_root);
    }
    void TearDown() override { fs::remove_all(_root); }

    // Writes the given files and returns options that point at them. It adds and overwrites but
    // does not delete, so a file from an earlier call stays on disk unless the caller clears the
    // folder first.
    GamePackager::Options writeSource(const std::map<std::string, std::string>& files)
    {
        for (const auto& [path, text] : files) {
            // Opening a stream does not create folders, so the parents have to be there before the
            // file is written.
            fs::create_directories((_root / "source" / path).parent_path());
            // The stream is a temporary, so the file is flushed and closed at the end of this
            // statement, before a packager reads it. Binary mode keeps the line ends as they are
            // in the text.
            std::ofstream(_root / "source" / path, std::ios::binary) << text;
        }
        GamePackager::Options options;
        options.source = (_root / "source").string();
        options.output = (_root / "out").string();
        // The font is not part of the small game: it is read from the project's own source tree,
        // and its two files appear in the package under hashed names.
        options.fonts = {std::string(QUARVEL_SOURCE_DIR) + "/src/platform/text/fonts/din_ui"};
        options.includes = {"assets/images/plug.png"};
        return options;
    }

    // Set in SetUp and unique to the running test; both source and output lie below it, so
    // removing it clears them together.
    fs::path _root;
};

TEST_F(PackagerTest, NamesEveryCopyAsTheProgramLooksItUp)
{
    GamePackager packer(writeSource(tinySource()));
    // On failure the first refusal is printed, as it names the file at fault. The emptiness check
    // is needed because front() on an empty list is undefined.
    ASSERT_TRUE(packer.build()) << (packer.refusals().empty() ? "" : packer.refusals().lines().front());
    // Digests of the source texts worked out apart from the program (md5 of the exact text).
    const std::map<std::string, std::string> expected = {
        {"https://services.test.invalid/game/fetch/1322604?auth_token=null",
         "assets/6ee456c94ea373cddc40726213536481.json"},
        {"https://services.test.invalid/entity/for_level/201?auth_token=null",
         "assets/39bee208a60b332e365ee04c77d03c81.json"},
        {"https://services.test.invalid/behavior/for_entity_class/101?auth_token=null",
         "assets/656202c444996d8b60a52380452342aa.json"},
        {"https://services.test.invalid/asset_image/animations_for_entity_class/101?auth_token=null",
         "assets/524fe7b9552b9d9e6aab8c845f62b000.json"},
        {"https://services.test.invalid/behavior_library/for_user?auth_token=null",
         "assets/c34ed25dd0461447b6e9c15a382ffc93.json"},
        {"/assets/users/47/user_4711/game_1322604/img_asset_101.png", "assets/c7cd9ddff0d2f97a887a698c3a7d9c44.png"},
        {"https://audio.test.invalid/tiny/blip.mp3", "assets/86445c5541af5fb2d2503617b650ce69.mp3.ogg"},
        {"/fonts/din_ui/din_ui.xml", "assets/973963246a006734bdbb0a5500d3f1db.xml"},
        {"/fonts/din_ui/din_ui.png", "assets/bbe148ac5182503917bd1491908b6f30.png"},
        {"/images/icons/gear.png", "assets/2051f28d9ddca552c416d9e14af332f4.png"},
        {"configuration", "assets/config/config.txt"},
        {"sound list", "assets/sounds.json"},
    };
    for (const auto& [source, name] : expected) EXPECT_TRUE(packer.files().count(name)) << source << " -> " << name;

    const auto& files = packer.files();
    auto game = Json::parse(files.at("assets/6ee456c94ea373cddc40726213536481.json"));
    // The record is wrapped under a "game" key, and the entities below are wrapped one by one
    // under "entity", although the source files hold the bare objects.
    EXPECT_EQ(game["game"]["name"], "Tiny");
    // The counts that make the program ask for the class's animations and graph come from the source itself.
    EXPECT_EQ(game["game"]["entity_classes"][0]["assets_count"], 1);
    // Two, matching the number of nodes in the graph, not the number of graph files.
    EXPECT_EQ(game["game"]["entity_classes"][0]["behaviors_count"], 2);
    EXPECT_EQ(game["game"]["levels"][0]["name"], "Start");
    auto entities = Json::parse(files.at("assets/39bee208a60b332e365ee04c77d03c81.json"));
    EXPECT_EQ(entities[0]["entity"]["name"], "b1");
    auto behavior = Json::parse(files.at("assets/656202c444996d8b60a52380452342aa.json"));
    // The reply adds the class id beside the graph; the graph itself sits unchanged in shape under
    // "data", with its single link.
    EXPECT_EQ(behavior["id"], 101);
    EXPECT_EQ(behavior["data"]["behavior"]["links"].size(), 1u);
    EXPECT_EQ(files.at("assets/config/config.txt"),
              "<config><servicesURL>https://services.test.invalid</servicesURL><assetURL>https://assets.test.invalid"
              "</assetURL><audioAssetURL>https://audio.test.invalid/</audioAssetURL><audioUploadURL>"
              "https://uploads.test.invalid</audioUploadURL><platform>desktop</platform></config>\n");
    // The list holds the "file" value from inside the score, not the name of the score file,
    // blip.json.
    EXPECT_EQ(files.at("assets/sounds.json"), R"(["tiny/blip.mp3"])");
    EXPECT_EQ(files.at("assets/c34ed25dd0461447b6e9c15a382ffc93.json"), "[]") << "no bundles of the player's own";

    auto manifest = Json::parse(files.at("manifest/default.json"));
    std::map<std::string, std::string> types;
    // Keyed by id, so two entries with the same id would collapse into one and the size comparison
    // at the end would come out too small.
    for (const auto& entry : manifest["assets"]) types[entry["id"]] = entry["type"];
    EXPECT_EQ(types["assets/c7cd9ddff0d2f97a887a698c3a7d9c44.png"], "IMAGE");
    EXPECT_EQ(types["assets/86445c5541af5fb2d2503617b650ce69.mp3.ogg"], "SOUND");
    EXPECT_EQ(types["assets/973963246a006734bdbb0a5500d3f1db.xml"], "TEXT");
    EXPECT_EQ(types["assets/images/plug.png"], "IMAGE");
    EXPECT_EQ(types.size(), files.size()); // every file made but the manifest, and the one included
}

TEST_F(PackagerTest, SpriteTextBecomesTheSheetAndScoresBecomeWav)
{
    GamePackager packer(writeSource(tinySource()));
    ASSERT_TRUE(packer.build());
    // The reference stays valid because the packer owns the file map and outlives it here.
    const std::string& png = packer.files().at("assets/c7cd9ddff0d2f97a887a698c3a7d9c44.png");
    auto sheet = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(png.data()), png.size());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->width(), 64);
    EXPECT_EQ(sheet->height(), 32);
    // A sample point in the decoded sheet with the colour expected there, alpha in the top byte.
    struct Pixel {
        int x, y;
        uint32_t argb;
    };
    // With scale 16 a pixel belongs to the character at x / 16, y / 16. So (40, 8) is column 2 of
    // row 0 in "r.g.", a half-transparent green, and (16, 16) is column 1 of row 1 in ".rg.", red.
    // (0, 0) and (15, 15) are opposite corners of one character, which shows that it fills its
    // whole square. A six-digit colour gets full alpha, and "none" gives 0.
    for (const Pixel& p : {Pixel{0, 0, 0xFFFF0000u}, Pixel{15, 15, 0xFFFF0000u}, Pixel{16, 0, 0u},
                           Pixel{40, 8, 0x8000FF00u}, Pixel{16, 16, 0xFFFF0000u}, Pixel{63, 31, 0u}})
        EXPECT_EQ(sheet->getPixel32(p.x, p.y), p.argb) << p.x << "," << p.y;

    // The name ends in .ogg because that is what the program looks up, but the bytes are a WAV, as
    // the checks below show.
    const std::string& wav = packer.files().at("assets/86445c5541af5fb2d2503617b650ce69.mp3.ogg");
    // 44 bytes is the size of a plain PCM WAV header; the offsets read below all lie inside it, so
    // the test stops here if the data is shorter.
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(wav.substr(0, 4), "RIFF");
    EXPECT_EQ(wav.substr(8, 8), "WAVEfmt ");
    // Reads a little-endian number of up to four bytes. For the data size the bytes are 0x20,
    // 0x03, 0, 0, which gives 0x20 + 0x03 * 256 = 800.
    auto little = [&](size_t at, int bytes) {
        uint32_t v = 0;
        // The inner cast to uint8_t comes first because char may be signed: a byte of 0x80 or more
        // would otherwise be sign-extended and set all the higher bits.
        for (int i = 0; i < bytes; ++i) v |= static_cast<uint32_t>(static_cast<uint8_t>(wav[at + i])) << (8 * i);
        return v;
    };
    EXPECT_EQ(little(20, 2), 1u); // PCM
    EXPECT_EQ(little(22, 2), 1u); // mono
    EXPECT_EQ(little(24, 4), 8000u); // rate
    EXPECT_EQ(little(34, 2), 16u); // bits
    // 8000 * 0.05 = 400 samples, each of two bytes in one channel.
    EXPECT_EQ(little(40, 4), 400u * 2); // 50 ms at 8000 Hz
}

TEST_F(PackagerTest, NoteNamesGiveTheirFrequencies)
{
    // The names follow equal temperament around A4 = 440 Hz, where each semitone is a factor of
    // 2^(1/12). C4 lies nine semitones below A4, so 440 * 2^(-9/12) = 261.6256; G#2 lies one below
    // A2, so 110 / 1.05946 = 103.826.
    EXPECT_NEAR(*packager::ToneSynth::noteFrequency("A4"), 440.0, 1e-9);
    EXPECT_NEAR(*packager::ToneSynth::noteFrequency("A3"), 220.0, 1e-9);
    EXPECT_NEAR(*packager::ToneSynth::noteFrequency("C4"), 261.6256, 1e-3);
    EXPECT_NEAR(*packager::ToneSynth::noteFrequency("G#2"), 103.8262, 1e-3);
    // These must give no value: a letter outside A to G, a missing octave with and without a
    // sharp, a lower-case letter, and an octave of two digits.
    for (const char* bad : {"H4", "A", "a4", "C#", "C44"}) EXPECT_FALSE(packager::ToneSynth::noteFrequency(bad)) << bad;
}

TEST_F(PackagerTest, SameSourceGivesSameBytes)
{
    auto options = writeSource(tinySource());
    // Both packers read the same files on disk, so a difference between them could only come from
    // the packing itself, such as a time stamp or an unstable order.
    GamePackager first(options), second(options);
    ASSERT_TRUE(first.build());
    ASSERT_TRUE(second.build());
    // Compares names and contents of the whole package, since both are in the map.
    EXPECT_EQ(first.files(), second.files());
}

TEST_F(PackagerTest, WritesTheTreeAndDropsWhatAnEarlierPackageListed)
{
    // The same options serve both packages, so the second is written over the first in the same
    // output folder.
    auto options = writeSource(tinySource());
    {
        // The first packer is gone before the second is made, so what was packaged earlier is not
        // carried over in an object.
        GamePackager packer(options);
        ASSERT_TRUE(packer.build());
        ASSERT_TRUE(packer.write());
    }
    const fs::path out(options.output);
    EXPECT_TRUE(fs::exists(out / "assets/c7cd9ddff0d2f97a887a698c3a7d9c44.png"));
    EXPECT_TRUE(fs::exists(out / "manifest/default.json"));
    // The class loses its animations: their reply goes from the tree.
    fs::remove(fs::path(options.source) / "classes/block/animations.json");
    GamePackager again(options);
    ASSERT_TRUE(again.build());
    ASSERT_TRUE(again.write());
    EXPECT_FALSE(fs::exists(out / "assets/524fe7b9552b9d9e6aab8c845f62b000.json"));
    // The sprite is still in the source, so its sheet is packaged again; dropping old files must
    // not take those that the new package still has.
    EXPECT_TRUE(fs::exists(out / "assets/c7cd9ddff0d2f97a887a698c3a7d9c44.png"));
}

// One way to spoil the small game, with what the refusal must then say.
struct Fault {
    const char* name;
    // Changes the file map in memory before it is written to disk, so it can edit, replace or
    // remove a file.
    std::function<void(std::map<std::string, std::string>&)> damage;
    // Parts of the one refusal line expected.
    std::vector<std::string> says;
};

// Replaces the first occurrence only. It returns void because ASSERT_NE needs to return from the
// function it stands in.
void replace(std::string& text, const std::string& from, const std::string& to)
{
    auto at = text.find(from);
    // Makes a text that is not found a test failure. Without it, a change to tinySource could
    // leave the source undamaged, and with npos the replace below would throw. It also catches a
    // mistyped path, for which operator[] creates an empty text.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
}

TEST_F(PackagerTest, RefusesFaultsNamingTheFileAndTheNodeOrKey)
{
    const std::vector<Fault> faults = {
        {"unknown node type",
         [](auto& s) {
             // The name is part of the search text because both nodes have the same type;
             // searching for the type alone would change Outer.
             replace(s["classes/block/behavior.json"], "\"Inner\", \"behaviorType\": \"logic.NodeGroup\"",
                     "\"Inner\", \"behaviorType\": \"logic.triggers.Nowhere\"");
         },
         {"classes/block/behavior.json", "node a1b2c3d4e5f60002", "unknown node type \"logic.triggers.Nowhere\""}},
        {"missing output port",
         [](auto& s) { replace(s["classes/block/behavior.json"], "a1b2c3d4e5f60001o0", "a1o5c3o4n5q24482n3"); },
         {"classes/block/behavior.json", "link 1", "output port a1o5c3o4n5q24482n3 is missing", "has 1 output"}},
        {"link to no node",
         [](auto& s) { replace(s["classes/block/behavior.json"], "a1b2c3d4e5f60002i0", "a1e9z8d8y4s3qkfhm6"); },
         {"classes/block/behavior.json", "link 1", "no node a1b2c3d4e5f6ffff"}},
        {"wrong-typed saved key of a node",
         [](auto& s) {
             // The closing bracket after the brace picks the last node, Inner. The same key in
             // Outer is followed by a comma and comes first in the text.
             replace(s["classes/block/behavior.json"], "\"isMenuItem\": false}]", "\"isMenuItem\": \"maybe\"}]");
         },
         {"classes/block/behavior.json", "node a1b2c3d4e5f60002 (logic.NodeGroup)",
          "key \"isMenuItem\" has the wrong type"}},
        {"key the node type does not save",
         [](auto& s) {
             // The added key is valid JSON of a plain type, so what is refused is the key itself
             // and not its value.
             replace(s["classes/block/behavior.json"], "\"isMenuItem\": false}]",
                     "\"isMenuItem\": false, \"speed\": 3}]");
         },
         {"node a1b2c3d4e5f60002", "key \"speed\" is not saved by this node type"}},
        {"wrong-typed record key",
         [](auto& s) { replace(s["classes/block/class.json"], "\"collides\": true", "\"collides\": \"yes\""); },
         {"classes/block/class.json", "class", "key \"collides\" must be true or false"}},
        {"key the client does not read",
         [](auto& s) { replace(s["game.json"], "\"gravityY\": 600", "\"gravity_y\": 600"); },
         {"game.json", "key \"gravity_y\" is not read by the client"}},
        {"missing picture",
         [](auto& s) { s.erase("classes/block/sprite.txt"); },
         {"classes/block/sprite.txt", "missing picture"}},
        {"picture smaller than the class",
         [](auto& s) { replace(s["classes/block/class.json"], "\"layer\": 1", "\"layer\": 1, \"rows\": 2"); },
         {"classes/block/sprite.txt", "must be whole cells of 32 x 64"}},
        {"frame outside the sheet",
         [](auto& s) { replace(s["classes/block/animations.json"], "{\"x\": 1, \"y\": 0}", "{\"x\": 2, \"y\": 0}"); },
         {"classes/block/animations.json", "animation \"blink\"", "frame cell (2, 0) lies outside"}},
        {"colour not in the palette",
         [](auto& s) { replace(s["classes/block/sprite.txt"], ".rg.", ".rx."); },
         {"classes/block/sprite.txt", "line 8", "'x' is not in the palette"}},
        {"reply text that is not JSON",
         [](auto& s) { s["levels/1-start/entities.json"] = "[{\"id\": 3001,"; },
         {"levels/1-start/entities.json", "not valid JSON"}},
        {"entity of no class",
         [](auto& s) {
             // The entity stays well formed; the number 7 is wrong only when compared with the
             // classes, so this covers a check across files.
             replace(s["levels/1-start/entities.json"], "\"entity_class_id\": 101", "\"entity_class_id\": 7");
         },
         {"levels/1-start/entities.json", "entity 1", "\"entity_class_id\" 7 is no class of the game"}},
        {"another game's id",
         [](auto& s) { replace(s["game.json"], "1322604", "42"); },
         {"game.json", "\"id\" is 42, but the program opens game 1322604"}},
        {"unknown wave",
         [](auto& s) { replace(s["sounds/blip.json"], "square", "organ"); },
         {"sounds/blip.json", "\"organ\" is not sine"}},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        // Needed because writeSource does not delete: for the missing picture, the sprite written
        // for the fault before would still be on disk and the build would succeed.
        fs::remove_all(_root);
        auto source = tinySource();
        fault.damage(source);
        auto options = writeSource(source);
        GamePackager packer(options);
        EXPECT_FALSE(packer.build());
        // A single fault must give a single line, without further refusals that follow from the
        // first. It is an ASSERT so that front() below is not reached with an empty list.
        ASSERT_EQ(packer.refusals().lines().size(), 1u) << ::testing::PrintToString(packer.refusals().lines());
        const std::string& line = packer.refusals().lines().front();
        // Parts are searched for separately, so the wording between them can change without
        // breaking the test.
        for (const auto& part : fault.says)
            EXPECT_NE(line.find(part), std::string::npos) << line << "\n  lacks: " << part;
        EXPECT_FALSE(fs::exists(options.output)) << "nothing is written for a refused source";
    }
}

} // namespace
