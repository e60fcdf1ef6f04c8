/*
 * Checks reading XML as configuration: parse the text, take the root through firstNodeElement,
 * then look up children by name and read their values. The root is found only if it is the very
 * first thing in the text. Parsing and finding the root fail separately, so a caller has to check
 * both.
 */
#include "platform/runtime/Xml.h"

#include <gtest/gtest.h>

#include <string>

using platform::runtime::Xml;

TEST(XmlTest, TheFirstNodeMustBeTheRootElement)
{
    struct Case {
        const char* text;
        bool firstIsElement;
    };
    // A declaration, comment, processing instruction, byte order mark or even one space before the
    // root means that no root is reported, though the text still parses. What follows the root
    // does not matter.
    const Case cases[] = {
        {"<config><a>1</a></config>", true},
        {"<anyName/>", true},
        {"<?xml version=\"1.0\"?><config/>", false},
        {"<!-- note --><config/>", false},
        {"<?pi data?><config/>", false},
        {" <config/>", false},
        {"\n<config/>", false},
        {"<config/> <!-- after is fine -->", true},
        {"\xEF\xBB\xBF<config/>", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto doc = Xml::parse(c.text);
        ASSERT_NE(doc, nullptr);
        EXPECT_EQ(static_cast<bool>(Xml::firstNodeElement(*doc, c.text)), c.firstIsElement);
    }
    auto empty = Xml::parse("");
    // Empty text is not a parse error: it gives a document without a root.
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(Xml::firstNodeElement(*empty, ""));

    std::string error;
    // A mismatched closing tag gives a null document and a message.
    EXPECT_EQ(Xml::parse("<config><a></config>", &error), nullptr);
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(Xml::parse("<a></a><b/>x<", &error), nullptr);
}

TEST(XmlTest, KeysAreChildElementsWithTheirFirstChildsValue)
{
    // This text is also the expected output at the end, so its indentation, CDATA section and
    // comment must survive parsing.
    const std::string text = "<config>\n"
                             "  <servicesURL>http://s.example/api/</servicesURL>\n"
                             "  <gameId>42</gameId>\n"
                             "  <mode><![CDATA[play]]></mode>\n"
                             "  <empty/>\n"
                             "  <spaced>  a b  </spaced>\n"
                             "  <gameId>second</gameId>\n"
                             "  <!-- <gameId>commented</gameId> -->\n"
                             "  <nested><inner>x</inner></nested>\n"
                             "</config>";
    auto doc = Xml::parse(text);
    ASSERT_NE(doc, nullptr);
    auto root = Xml::firstNodeElement(*doc, text);
    ASSERT_TRUE(root);

    auto services = Xml::elementsNamed(root, "servicesURL");
    ASSERT_EQ(services.size(), 1u);
    EXPECT_EQ(Xml::firstChildValue(services[0]), "http://s.example/api/");
    auto ids = Xml::elementsNamed(root, "gameId");
    // The gameId inside the comment is not an element and is not counted.
    ASSERT_EQ(ids.size(), 2u); // document order
    EXPECT_EQ(Xml::firstChildValue(ids[0]), "42");
    EXPECT_EQ(Xml::firstChildValue(ids[1]), "second");
    EXPECT_EQ(Xml::firstChildValue(Xml::elementsNamed(root, "mode")[0]), "play");
    // An element without children gives no value, whereas one whose first child is an element
    // gives an empty text, as "nested" shows below.
    EXPECT_EQ(Xml::firstChildValue(Xml::elementsNamed(root, "empty")[0]), std::nullopt);
    // White space around a value is kept, so trimming is left to the caller.
    EXPECT_EQ(Xml::firstChildValue(Xml::elementsNamed(root, "spaced")[0]), "  a b  ");
    EXPECT_EQ(Xml::firstChildValue(Xml::elementsNamed(root, "nested")[0]), ""); // an element has no value
    EXPECT_TRUE(Xml::elementsNamed(root, "absent").empty());

    // Printed back for the log as it was read.
    EXPECT_EQ(Xml::toString(*doc), text);
}
