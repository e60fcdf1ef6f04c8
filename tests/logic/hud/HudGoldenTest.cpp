// A level's HUD layer drawn headless over a simple scene and compared with tests/fixtures/hud/hud-layer.png: a
// Label in the fixture font with an outline, a Bar at 70 % and an open Alert with its din_ui caption.
// QUARVEL_UPDATE_GOLDEN=1 writes the current frame as the new reference (look at it before committing it).

#include "HudFixture.h"
#include "logic/hud/Alert.h"
#include "logic/hud/Bar.h"
#include "logic/hud/Label.h"
#include "platform/display/Graphics.h"
#include "platform/display/HeadlessGlContext.h"
#include "platform/display/Renderer.h"
#include "support/GoldenImage.h"

using namespace hudtest;

namespace {

class HudGolden : public HudTest {
protected:
    static std::unique_ptr<platform::display::HeadlessGlContext>& context()
    {
        static auto ctx = platform::display::HeadlessGlContext::create();
        return ctx;
    }
    void SetUp() override
    {
        ASSERT_NE(context(), nullptr) << "no GL context";
        context()->makeCurrent();
        HudTest::SetUp();
    }
};

} // namespace

TEST_F(HudGolden, LabelBarAndOpenAlertOverASimpleScene)
{
    openLevel();
    // The scene: sky, ground and two blocks in the level's background layer.
    auto* g = current()->bgLayer->graphics();
    g->beginFill(0x4A78A8);
    g->drawRect(0, 0, 320, 240);
    g->endFill();
    g->beginFill(0x3C6E3A);
    g->drawRect(0, 190, 320, 50);
    g->endFill();
    g->beginFill(0xB07840);
    g->drawRect(40, 158, 32, 32);
    g->drawRect(250, 142, 48, 48);
    g->endFill();

    auto cls = makeClass();
    Value label = record(logic::hud::Label::TYPE, "score", 4, 4,
                         {{"text", "Score 1200"},
                          {"textColor", 0xFFFFE070},
                          {"fontName", "acidic"},
                          {"scale", 10},
                          {"borderStyle", "Outline"},
                          {"borderColor", 0x202040},
                          {"borderSize", 2},
                          {"textAlign", "left"},
                          {"comp_x", 10},
                          {"comp_y", 8}});
    Value bar = record(logic::hud::Bar::TYPE, "health", 1, 1,
                       {{"val", 7},
                        {"max", 10},
                        {"frameColor", 0xFFFFFFFF},
                        {"barColor", 0xFFE04040},
                        {"comp_x", 200},
                        {"comp_y", 14}});
    Value alert = record(logic::hud::Alert::TYPE, "popup", 1, 1,
                         {{"header", "Level done"},
                          {"message", "All coins found."},
                          {"buttonLabel", "Next"},
                          {"bgColor", 0x202020},
                          {"btnColor", 0x666666},
                          {"textColor", 0xCCCCCC}});
    addNode<logic::hud::Label>(*cls, logic::hud::Label::TYPE, &label);
    addNode<logic::hud::Bar>(*cls, logic::hud::Bar::TYPE, &bar);
    auto popup = addNode<logic::hud::Alert>(*cls, logic::hud::Alert::TYPE, &alert);
    auto hero = place(cls, 1);
    deliverAllFonts();
    popup->evaluate(hero, 1, 0);
    frames(2);

    context()->makeCurrent();
    platform::display::Renderer renderer;
    testsupport::GoldenTolerance tolerance;
    tolerance.channel = 24;
    testsupport::expectGolden(renderer, *stage, 320, 240, std::string(QUARVEL_FIXTURES) + "/hud/hud-layer.png",
                              tolerance);
}
