// The Label node: its palette defaults, what each input does to the text on screen and passes on, the font that
// arrives later, deprecated fonts, resets, and the screenshot's hiding of labels.

#include "logic/hud/Label.h"

#include "HudFixture.h"
#include "app/Builder.h"

using namespace hudtest;
using logic::hud::Label;

namespace {

// Drives one HUD text node through its inputs and compares the node's saved fields with the
// component that draws them. A signal enters through evaluate with a value, an entity and an input
// number; it changes the component only, so a reset can restore text and place from the fields.
// Fonts that are not cached arrive when the test delivers them, and layout happens in a frame, so
// the order of signal, delivery and frame decides what can be measured. The component exists only
// while a level is open and the class has its UI.
class LabelNode : public HudTest {
protected:
    std::shared_ptr<Label> shownLabel(std::shared_ptr<core::EntityClass>& cls, const Value* data = nullptr)
    {
        // A label gets a component only inside a level, so one is opened unless the test already
        // did. The class goes back through the reference parameter, because the caller needs it to
        // place entities or remove the UI.
        if (!current()) openLevel();
        cls = makeClass();
        auto label = addNode<Label>(*cls, Label::TYPE, data);
        frames(1);
        return label;
    }
};

} // namespace

TEST_F(LabelNode, FromThePaletteItShowsLabelLeftAlignedAtHalfSizeInARandomColour)
{
    std::shared_ptr<core::EntityClass> cls;
    auto label = shownLabel(cls);
    ASSERT_TRUE(onScreen(*label));
    auto bm = label->label();
    EXPECT_EQ(bm->get_text(), "Label");
    EXPECT_EQ(bm->get_textAlign(), "left");
    EXPECT_DOUBLE_EQ(bm->get_size(), 0.5);
    EXPECT_EQ(bm->get_fontName(), "oduda");
    EXPECT_EQ(bm->x(), 0);
    EXPECT_EQ(bm->y(), 0);
    EXPECT_EQ(label->get_textColor() >> 24, 0xFFu) << "an opaque random colour";
    // Only the lower 24 bits are compared: the node's colour carries an alpha byte of 0xFF on top,
    // and the component's top byte is left out of the check.
    EXPECT_EQ(bm->get_color() & 0xFFFFFF, label->get_textColor() & 0xFFFFFF);
    ASSERT_NE(bm->textField(), nullptr) << "oduda is cached: the text is laid out";
    EXPECT_GT(bm->textField()->textWidth(), 0);
    EXPECT_EQ(label->get_status(), std::optional<std::string>("Label"));
}

TEST_F(LabelNode, ValuesShowAsDecimalTextAndTheSavedTextComesBackAfterAModeSwitch)
{
    std::shared_ptr<core::EntityClass> cls;
    auto label = shownLabel(cls);
    probe(*cls, *label);
    auto hero = place(cls, 7);
    for (int v : {42, -7}) {
        label->evaluate(hero, v, 0);
        EXPECT_EQ(label->label()->get_text(), std::to_string(v));
    }
    EXPECT_EQ(label->get_text(), std::optional<std::string>("Label")) << "the saved text is not changed";
    // Each record holds value, output number and entity id, so {42, 0, 7} is the value 42 leaving
    // output 0 for the entity placed with id 7.
    EXPECT_EQ(received(), (std::vector<Received>{{42, 0, 7}, {-7, 0, 7}}));
    // The mode is a static of the builder, so it is set back to play before the second reset. Both
    // resets have to take the text from the saved field, not from the last value shown, -7.
    app::Builder::mode = app::Builder::BUILD_MODE;
    logic::Node::resetAll(true);
    EXPECT_EQ(label->label()->get_text(), "Label");
    app::Builder::mode = app::Builder::PLAY_MODE;
    logic::Node::resetAll(false);
    EXPECT_EQ(label->label()->get_text(), "Label");
}

TEST_F(LabelNode, AlphaIsCappedAtFullAndWaitsForTheFontWhenItIsNotReady)
{
    std::shared_ptr<core::EntityClass> cls;
    auto label = shownLabel(cls);
    auto hero = place(cls, 1);
    struct Case {
        int value;
        double alpha;
    };
    // No lower bound of its own: a negative opacity shows as none.
    for (const Case& c : {Case{50, 0.5}, Case{250, 1.0}, Case{-20, 0.0}}) {
        SCOPED_TRACE(c.value);
        // Input 1 takes a percentage: 50 / 100 gives 0.5, while 250 / 100 = 2.5 is cut to 1.0.
        label->evaluate(hero, c.value, 1);
        EXPECT_DOUBLE_EQ(label->label()->textField()->alpha(), c.alpha);
    }

    // A stored font still on its way: the opacity waits and is applied when the font is there.
    Value stored = record(Label::TYPE, "later", 4, 4, {{"text", "7"}, {"fontName", "acidic"}, {"scale", 10}});
    auto later = addNode<Label>(*cls, Label::TYPE, &stored);
    frames(1);
    EXPECT_EQ(later->label()->textField(), nullptr);
    // With no text field to carry the opacity, 30 / 100 = 0.3 is held in the node as pending. The
    // two frames that follow show that time alone does not bring the font; only the delivery does.
    later->evaluate(hero, 30, 1);
    EXPECT_DOUBLE_EQ(later->get_pendingAlpha(), 0.3);
    frames(2);
    EXPECT_EQ(later->label()->textField(), nullptr) << "nothing until the font is delivered";
    deliverAllFonts();
    ASSERT_NE(later->label()->textField(), nullptr);
    EXPECT_EQ(later->label()->textField()->font()->lineHeight(), 32);
    EXPECT_DOUBLE_EQ(later->label()->textField()->alpha(), 0.3);
}

TEST_F(LabelNode, YCentresTheFirstLineOnTheValueOnceTheFontIsReady)
{
    std::shared_ptr<core::EntityClass> cls;
    auto label = shownLabel(cls);
    auto hero = place(cls, 1);
    label->set_fontName("acidic");
    label->evaluate(hero, 100, 3);
    EXPECT_EQ(label->label()->y(), 0) << "ignored before the font is ready";
    deliverAllFonts();
    // Centring needs the line height, which comes with the font, so the same value is sent again.
    // Unlike the opacity, a position that arrives early is not expected to show up later.
    label->evaluate(hero, 100, 3);
    EXPECT_EQ(label->label()->y(), 92) << "100 - 32 x 0.5 / 2";
    EXPECT_EQ(label->get_comp_y(), 0) << "the saved place is kept";
    logic::Node::resetAll(false);
    EXPECT_EQ(label->label()->y(), 0) << "and comes back at the reset";
}

TEST_F(LabelNode, RightAlignedTextEndsAtX)
{
    std::shared_ptr<core::EntityClass> cls;
    auto label = shownLabel(cls);
    label->set_textAlign("right");
    auto hero = place(cls, 1);
    label->evaluate(hero, 300, 2);
    frames(1);
    auto bm = label->label();
    EXPECT_EQ(bm->x(), 300);
    const double width = bm->textField()->textWidth();
    ASSERT_GT(width, 0);
    // The component itself stays at x = 300 and the text field is moved left inside it by its
    // width without the fraction: a width of 40.6 would put it at -40.
    EXPECT_EQ(bm->textField()->x(), -std::trunc(width)) << "the right edge of the text at x";
}

TEST_F(LabelNode, DeprecatedFontsKeepTheirLargerFactorButDrawInDinUi)
{
    std::shared_ptr<core::EntityClass> cls;
    auto label = shownLabel(cls);
    testsupport::LogCapture log;
    label->set_fontName("marker");
    EXPECT_DOUBLE_EQ(label->scaleFactor(), 0.2);
    // The size is scale times the font's factor. The palette scale is 10, so "marker" gives 10 x
    // 0.2 = 2.0, and going back to "oduda" gives 10 x 0.05 = 0.5. The node keeps the deprecated
    // name while the component gets the replacement.
    EXPECT_DOUBLE_EQ(label->label()->get_size(), 2.0);
    EXPECT_EQ(label->get_fontName(), std::optional<std::string>("marker"));
    EXPECT_EQ(label->label()->get_fontName(), "din_ui");
    EXPECT_TRUE(log.contains("unknown bitmap font name:marker"));
    label->set_fontName("oduda");
    EXPECT_DOUBLE_EQ(label->label()->get_size(), 0.5);
    EXPECT_EQ(label->label()->get_fontName(), "oduda");
}

TEST_F(LabelNode, EveryInputPassesOnUnchangedAlsoWithoutAComponent)
{
    auto cls = makeClass();
    auto label = addNode<Label>(*cls, Label::TYPE);
    ASSERT_EQ(label->get_comp(), nullptr) << "no level: no component";
    probe(*cls, *label);
    // Input n has to leave by output n with its value, even though there is neither a component to
    // change nor an entity. The null entity is recorded as id 0.
    for (int input = 0; input < 4; ++input) label->evaluate(nullptr, 10 + input, input);
    EXPECT_EQ(received(), (std::vector<Received>{{10, 0, 0}, {11, 1, 0}, {12, 2, 0}, {13, 3, 0}}));
}

TEST_F(LabelNode, AFontArrivingAfterTheComponentOrNodeWentReachesNothing)
{
    std::shared_ptr<core::EntityClass> cls;
    auto label = shownLabel(cls);
    label->set_fontName("acidic");
    // The test holds on to the component, so it can still be examined after removeUI has taken it
    // from the node and the font request made for it is answered.
    auto first = label->label();
    cls->removeUI();
    ASSERT_EQ(label->label(), nullptr);
    deliverAllFonts();
    EXPECT_EQ(first->textField(), nullptr) << "the dropped component got nothing";
    // A component built later gets the font as usual.
    place(cls, 1);
    deliverAllFonts();
    ASSERT_NE(label->label(), nullptr);
    ASSERT_NE(label->label()->textField(), nullptr);
    EXPECT_EQ(label->label()->textField()->font()->lineHeight(), 32);

    // The node cleaned up while a font is on its way.
    label->set_fontName("acidic");
    auto other = makeClass();
    auto late = addNode<Label>(*other, Label::TYPE);
    late->set_fontName("zombie");
    auto lateLabel = late->label();
    // Cleanup comes between the request and the delivery, so the answer finds a node that is
    // already finished. It must neither reach the old component nor put it back on a parent.
    late->cleanup();
    EXPECT_EQ(lateLabel->parent(), nullptr);
    deliverAllFonts();
    EXPECT_EQ(lateLabel->textField(), nullptr);
}

TEST_F(LabelNode, AResetWhoseEntityWasReleasedStillRestoresTheTextAndPlace)
{
    std::shared_ptr<core::EntityClass> cls;
    Value stored = record(Label::TYPE, "score", 4, 4, {{"text", "Score"}, {"comp_x", 30}, {"comp_y", 20}});
    auto label = shownLabel(cls, &stored);
    {
        // This block holds the entity's last owning reference; the node keeps only a weak one.
        // After the closing brace the reset has no entity to ask and must work from the node's own
        // fields.
        auto gone = core::Entity::create(cls, 0, 0, cls->get_image()->clone(), 1);
        gone->set_id(44);
        label->evaluate(gone, 9, 0);
        label->evaluate(gone, 50, 2);
        label->evaluate(gone, 10, 1);
        EXPECT_EQ(label->get_entity(), gone);
    }
    EXPECT_EQ(label->get_entity(), nullptr) << "the node never keeps its entity alive";
    logic::Node::resetAll(false);
    EXPECT_EQ(label->label()->get_text(), "Score");
    EXPECT_EQ(label->label()->x(), 30);
    EXPECT_DOUBLE_EQ(label->label()->textField()->alpha(), 1.0);
}

TEST_F(LabelNode, AStoredScaleOfZeroBecomesFiveAtTheResetInTheFieldOnly)
{
    std::shared_ptr<core::EntityClass> cls;
    Value stored = record(Label::TYPE, "noscale", 4, 4, {{"text", "x"}});
    auto label = shownLabel(cls, &stored);
    EXPECT_EQ(label->get_scale(), 0) << "absent: the empty value";
    EXPECT_DOUBLE_EQ(label->label()->get_size(), 0);
    logic::Node::resetAll(false);
    EXPECT_EQ(label->get_scale(), 5);
    EXPECT_DOUBLE_EQ(label->label()->get_size(), 0) << "the component keeps its size";
    // Passing the field's own value is not a no-op: the reset changed the field without the
    // component, so the setter must pass the size on even when the scale is equal. 5 x 0.05 gives
    // 0.25.
    label->set_scale(label->get_scale());
    EXPECT_DOUBLE_EQ(label->label()->get_size(), 0.25);
}

TEST_F(LabelNode, LabelsAreHiddenForTheScreenshotAndShownAgainAfterIt)
{
    std::shared_ptr<core::EntityClass> cls;
    auto a = shownLabel(cls);
    auto b = addNode<Label>(*cls, Label::TYPE);
    auto c = addNode<Label>(*cls, Label::TYPE);
    c->label()->setVisible(false);
    ASSERT_EQ(Label::liveLabels().size(), 3u);
    {
        // The guard hides the labels when it is built and restores them when the block ends. It
        // must bring back only what it hid itself, otherwise the third label, hidden beforehand,
        // would appear.
        Label::HiddenLabels hidden;
        for (const auto& l : Label::liveLabels()) EXPECT_FALSE(l->visible());
    }
    EXPECT_TRUE(a->label()->visible());
    EXPECT_TRUE(b->label()->visible());
    EXPECT_FALSE(c->label()->visible()) << "one hidden before stays hidden";
    cls->removeUI();
    EXPECT_TRUE(Label::liveLabels().empty()) << "destroyed components leave the list";
}

TEST_F(LabelNode, AFrameWithoutSignalsLaysOutAndDrawsNothing)
{
    std::shared_ptr<core::EntityClass> cls;
    auto label = shownLabel(cls);
    auto hero = place(cls, 1);
    label->evaluate(hero, 5, 0);
    frames(1);
    // The frame before this line takes up the layout for the value 5, so the count is a settled
    // baseline. Five idle frames must not raise it, and the change to 6 raises it by exactly one.
    const auto layouts = label->label()->textField()->layoutCount();
    frames(5);
    EXPECT_EQ(label->label()->textField()->layoutCount(), layouts);
    EXPECT_FALSE(label->label()->drawDirty);
    label->evaluate(hero, 6, 0);
    frames(1);
    EXPECT_EQ(label->label()->textField()->layoutCount(), layouts + 1) << "one layout for one new value";
}
