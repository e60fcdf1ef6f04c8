// Check boxes and radio buttons under synthetic clicks: flipping, group clearing, the order of the owner's
// listener, sizes, and a registry that never reaches a dropped button.

#include "components/CheckBox.h"
#include "components/KitFixture.h"
#include "components/RadioButton.h"

#include <gtest/gtest.h>

using namespace components;
using platform::events::Listener;

namespace {

class SelectionControlsTest : public kittest::KitFixture { };

} // namespace

TEST_F(SelectionControlsTest, CheckBoxFlipsOnEachClickAndTheOwnerReadsTheNewState)
{
    std::vector<bool> seen;
    // Declared apart from its creation because the listener captures it by reference and reads the
    // selection at click time.
    CheckBoxPtr box;
    box = CheckBox::create(root.get(), 10, 10, "Gravity",
                           Listener::function([&](platform::events::Event&) { seen.push_back(box->get_selected()); }));
    Component::drawAll();
    EXPECT_EQ(box->get_width(), 100);
    EXPECT_EQ(box->get_height(), 32);
    EXPECT_EQ(box->caption()->x(), 32);
    EXPECT_FALSE(box->isMarkVisible());
    // Three clicks flip the box on, off and on. The listener sees the new state each time, so the
    // flip happens before the owner is told.
    click(20, 20);
    click(20, 20);
    click(70, 20); // on the caption: the box takes the click itself
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(box->isMarkVisible());
    EXPECT_EQ(Component::queuedCount(), 0u) << "selection changes queue no redraw";
    box->set_selected(false);
    EXPECT_FALSE(box->isMarkVisible()) << "shown at once, without a draw pass";

    box->set_enabled(false);
    EXPECT_EQ(box->alpha(), 0.5);
    // The list still holds three entries afterwards, so a disabled box neither flips nor notifies.
    click(20, 20);
    EXPECT_EQ(seen.size(), 3u);
    box->set_enabled(true);
    EXPECT_TRUE(box->mouseEnabled());
    EXPECT_FALSE(box->mouseChildren()) << "children stay out of hit testing";
}

TEST_F(SelectionControlsTest, CheckBoxPicturesKeepTheFirstThemeColours)
{
    // The pictures are static and shared by all check boxes. Dropping them makes the next box
    // paint them again from the current theme, whatever earlier tests left behind.
    CheckBox::buttonBackTex.reset();
    CheckBox::buttonFrontTex.reset();
    auto first = CheckBox::create(nullptr, 0, 0, "a");
    auto back = CheckBox::buttonBackTex;
    EXPECT_EQ(back->getPixel(12, 12), Style::BUTTON_BACKGROUND);
    // The shift leaves the alpha byte: 0 means that nothing was painted at x 1, inside the inset.
    EXPECT_EQ(CheckBox::buttonFrontTex->getPixel32(1, 12) >> 24, 0u) << "the mark is inset by 2 pixels";
    EXPECT_EQ(CheckBox::buttonFrontTex->getPixel(12, 12), Style::RADIO_BUTTON_FACE);
    Style::setStyle("light");
    // Set after the style so that it is not overwritten. It differs from the colour already
    // painted, which means a repaint by the second box would show up in the pixel check.
    Style::BUTTON_BACKGROUND = 0x112233;
    auto second = CheckBox::create(nullptr, 0, 0, "b");
    EXPECT_EQ(CheckBox::buttonBackTex, back);
    EXPECT_NE(back->getPixel(12, 12), 0x112233u);
}

TEST_F(SelectionControlsTest, RadioGroupsClearByName)
{
    auto a = RadioButton::create(root.get(), 10, 10, "a");
    auto b = RadioButton::create(root.get(), 10, 40, "b");
    auto c = RadioButton::create(root.get(), 10, 70, "c");
    // Named before it is selected, because selecting clears the group the button belongs to at
    // that moment.
    c->set_groupName("other");
    c->set_selected(true);
    Component::drawAll();

    click(15, 15);
    EXPECT_TRUE(a->get_selected());
    click(15, 45);
    EXPECT_TRUE(b->get_selected());
    EXPECT_FALSE(a->get_selected()) << "same default group";
    EXPECT_FALSE(a->isDotVisible());
    EXPECT_TRUE(c->get_selected()) << "another group is untouched";

    // Both b and c are now selected in the same group, a state that renaming allows. Only an
    // assignment of true clears the others, and it does so even though b was selected already.
    b->set_groupName("other");
    EXPECT_TRUE(c->get_selected()) << "renaming clears nothing";
    b->set_selected(true);
    EXPECT_FALSE(c->get_selected());

    b->set_selected(false);
    EXPECT_FALSE(a->get_selected()) << "clearing never selects another button";
}

TEST_F(SelectionControlsTest, ClickingASelectedRadioKeepsItAndTheOwnerRunsAfter)
{
    // Unlike a check box, a selected radio button does not flip off on a second click. The
    // listener still runs for both clicks and reads true each time.
    std::vector<bool> seen;
    RadioButtonPtr r;
    r = RadioButton::create(root.get(), 10, 10, "only", false,
                            Listener::function([&](platform::events::Event&) { seen.push_back(r->get_selected()); }));
    Component::drawAll();
    click(15, 15);
    click(15, 15);
    EXPECT_EQ(seen, (std::vector<bool>{true, true}));
    EXPECT_EQ(r->get_height(), 20);
    // The caption starts at 22, so the width is that offset plus whatever the caption measures.
    EXPECT_EQ(r->get_width(), r->caption()->get_width() + 22);
    EXPECT_EQ(r->caption()->x(), 22);
}

TEST_F(SelectionControlsTest, ConstructedSelectedClearsTheDefaultGroupAtOnce)
{
    // Neither button has a parent or gets a draw pass, so the clearing must happen during
    // construction. Creating b clears a while both are in the default group, and the rename
    // afterwards does not bring a back.
    auto a = RadioButton::create(nullptr, 0, 0, "a", true);
    auto b = RadioButton::create(nullptr, 0, 0, "b", true);
    b->set_groupName("later");
    EXPECT_FALSE(a->get_selected());
    EXPECT_TRUE(b->get_selected());
}

TEST_F(SelectionControlsTest, RegistryNeverReachesADroppedButton)
{
    auto keep = RadioButton::create(nullptr, 0, 0, "keep", true);
    // Counted relative to this point, since the registry is static and may hold other buttons.
    const size_t before = RadioButton::registeredCount();
    {
        // The count rises on creation. Leaving the scope drops the test's pointer, but the draw
        // queue still holds the new button until the next pass, so the count is read only after
        // that.
        auto gone = RadioButton::create(nullptr, 0, 0, "gone");
        EXPECT_EQ(RadioButton::registeredCount(), before + 1);
    }
    Component::drawAll(); // the draw queue lets go of it too
    EXPECT_EQ(RadioButton::registeredCount(), before);
    // Selecting a new button walks the group after one member has gone, and must still reach the
    // remaining one.
    auto other = RadioButton::create(nullptr, 0, 0, "other", true);
    EXPECT_FALSE(keep->get_selected()) << "live buttons of the group are still cleared";
}
