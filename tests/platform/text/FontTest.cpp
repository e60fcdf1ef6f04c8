/*
 * Exercises the font registry and its use by text fields, with a real font file from the system. A
 * face registered under a name must be found by that name, be listed ahead of the device families
 * and be the one a field lays its text out with. Files that cannot be loaded give no font, and an
 * unknown family is logged while the field still lays out its text.
 */
#include "platform/text/Font.h"

#include "platform/text/TextField.h"
#include "support/LogCapture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace platform::text;

namespace {
const char* DIN_FILE = "/usr/share/fonts/truetype/opendin/OSP-DIN.ttf";
}

TEST(Fonts, RegisteredFacesAnswerToTheirNameAndComeFirst)
{
    // Capturing starts before the first font call, so the closing check for "not available" covers
    // the registration as well as both fields.
    testsupport::LogCapture log;
    auto din = Font::registerFont(DIN_FILE, std::string("D-DIN"));
    ASSERT_TRUE(din);
    EXPECT_EQ(din->fontName(), "D-DIN");
    EXPECT_EQ(din->fontType(), FontType::EMBEDDED);
    EXPECT_EQ(Font::registerFont(DIN_FILE, std::string("D-DIN")), din); // once per file

    auto embedded = Font::enumerateFonts(false);
    ASSERT_FALSE(embedded.empty());
    EXPECT_EQ(embedded.front()->fontName(), "D-DIN");
    auto all = Font::enumerateFonts(true);
    EXPECT_GT(all.size(), embedded.size());
    EXPECT_EQ(all.front()->fontName(), "D-DIN");
    // Device families come sorted, each once.
    std::vector<std::string> device;
    // The full list begins with the embedded fonts, so the device families start at index
    // embedded.size().
    for (size_t i = embedded.size(); i < all.size(); ++i) device.push_back(all[i]->fontName());
    EXPECT_TRUE(std::is_sorted(device.begin(), device.end()));
    EXPECT_TRUE(std::adjacent_find(device.begin(), device.end()) == device.end());
    EXPECT_NE(std::find(device.begin(), device.end(), "DejaVu Sans"), device.end());
    // The registered file's own family is embedded, not a device font.
    EXPECT_EQ(std::find(device.begin(), device.end(), "OSP-DIN"), device.end());

    // A field asking for the registered name gets that face, not the fallback.
    auto inDin = TextField::create();
    inDin->setDefaultTextFormat(TextFormat("D-DIN", 20, 0));
    inDin->setText("Wide Words");
    auto inDejaVu = TextField::create();
    inDejaVu->setDefaultTextFormat(TextFormat("DejaVu Sans", 20, 0));
    inDejaVu->setText("Wide Words");
    EXPECT_GT(inDin->textWidth(), 0.0);
    EXPECT_NE(int(inDin->textWidth()), int(inDejaVu->textWidth()));
    EXPECT_FALSE(log.contains("not available"));
}

TEST(Fonts, UnreadableFilesAndUnknownFamiliesAreReported)
{
    testsupport::LogCapture log;
    // This file exists but holds XML, so it fails on its content; the next path fails because
    // there is no file.
    EXPECT_FALSE(Font::registerFont(std::string(QUARVEL_FIXTURES) + "/text/mini.xml"));
    EXPECT_TRUE(log.contains("cannot be read as a font"));
    EXPECT_FALSE(Font::registerFont("/no/such/font.ttf"));

    auto f = TextField::create();
    f->setDefaultTextFormat(TextFormat("No Such Family 42", 12, 0));
    f->setText("still laid out");
    EXPECT_GT(f->textWidth(), 0.0);
    EXPECT_TRUE(log.contains("font \"No Such Family 42\" is not available"));
    EXPECT_TRUE(Font::hasFamily("DejaVu Sans"));
    EXPECT_FALSE(Font::hasFamily("No Such Family 42"));
}
