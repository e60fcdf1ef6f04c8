// quarvel: compiled alone (file-scope helpers named like those of other files in this folder)
// Text fields and bitmap-font labels drawn headless on the stage and compared with reference pictures in
// tests/fixtures/text. Run with QUARVEL_UPDATE_GOLDEN=1 to write the current frames as the new references.

#include "platform/display/BitmapData.h"
#include "platform/display/RenderFixture.h"
#include "platform/display/Sprite.h"
#include "platform/text/BitmapFont.h"
#include "platform/text/BitmapTextField.h"
#include "platform/text/TextField.h"
#include "support/GoldenImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace platform::text;
using platform::display::BitmapData;

namespace {

// The stage is resized to this pair and the comparison gets the same pair, so changing either
// number calls for new reference pictures. Whatever a test places has to fit inside 200 by 120 to
// be seen.
constexpr int GW = 200;
constexpr int GH = 120;

std::string fixture(const std::string& name)
{
    return std::string(QUARVEL_FIXTURES) + "/text/" + name;
}

// Binary mode keeps the bytes of a picture from newline translation. A file that can't be opened
// gives an empty string, not an error, so a missing fixture first shows up where its contents are
// decoded.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class TextGoldenTest : public rendertest::RenderFixture {
protected:
    void expectGolden(const std::string& name)
    {
        stage->setStageSize(GW, GH);
        SCOPED_TRACE(name);
        // The namespace is needed because the member of the same name hides the free function
        // inside this class.
        testsupport::expectGolden(renderer, *stage, GW, GH, fixture(name + ".png"));
    }
};

} // namespace

TEST_F(TextGoldenTest, FieldsInSeveralFormatsAndABitmapLabel)
{
    stage->setColor(0xF0F0E0);

    auto boxed = TextField::create();
    boxed->setDefaultTextFormat(TextFormat("DejaVu Sans", 13, 0x202020));
    boxed->setBackground(true);
    boxed->setBackgroundColor(0xFFFFFF);
    boxed->setBorder(true);
    boxed->setBorderColor(0x0000C0);
    boxed->setWidth(120);
    boxed->setHeight(22);
    boxed->setText("Boxed input text that is cut");
    boxed->setX(4);
    boxed->setY(4);
    stage->addChild(boxed);

    auto html = TextField::create();
    html->setDefaultTextFormat(TextFormat("DejaVu Sans", 16, 0x000000));
    html->setWidth(0); // a label of width 0 still shows its whole text
    html->setHtmlText("<b>Bold</b> and <font color=\"#C00000\">red</font>");
    html->setX(4);
    html->setY(30);
    stage->addChild(html);

    auto wrapped = TextField::create();
    TextFormat right("DejaVu Sans", 11, 0x006000);
    // Set before the field receives the format, so the result doesn't depend on whether the field
    // copies it.
    right.align = TextFormat::ALIGN_RIGHT;
    wrapped->setDefaultTextFormat(right);
    wrapped->setWordWrap(true);
    wrapped->setMultiline(true);
    // With x at 106 the field ends at 196, just inside the 200 pixel frame.
    wrapped->setWidth(90);
    wrapped->setHeight(60);
    wrapped->setText("right aligned words wrap inside");
    wrapped->setX(106);
    wrapped->setY(30);
    stage->addChild(wrapped);

    auto image = BitmapData::decode([] {
        // The bytes go into a named string because begin and end must come from the same object;
        // two readFile calls would give iterators of two different strings.
        std::string b = readFile(fixture("mini.png"));
        return std::vector<uint8_t>(b.begin(), b.end());
    }());
    auto font = BitmapFont::fromAngelCode(image, readFile(fixture("mini.xml")));
    // Stops the test here, since both labels below are created from this font.
    ASSERT_TRUE(font);
    auto shadow = BitmapTextField::create(font, "AB&C");
    shadow->setUseTextColor(true);
    shadow->setTextColor(0xFFFF00);
    shadow->setSize(2);
    shadow->setBorderStyle(TextBorderStyle::SHADOW, 0x000000, 2);
    shadow->setX(8);
    shadow->setY(70);
    stage->addChild(shadow);

    // Like the ampersand in the other label, these are markup characters passed unescaped.
    auto outline = BitmapTextField::create(font, "BA<\"C");
    outline->setUseTextColor(true);
    outline->setTextColor(0xFFFFFF);
    outline->setSize(2);
    // Size and border argument match the shadow label, so the two styles can be compared in one
    // picture.
    outline->setBorderStyle(TextBorderStyle::OUTLINE, 0xC00000, 2);
    outline->setX(80);
    outline->setY(90);
    stage->addChild(outline);

    expectGolden("text-fields");
}
