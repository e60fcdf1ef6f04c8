/*
 * Lays three pages side by side as one strip and turns mouse movement into a glide. A press
 * records position and time and starts a drag when the loaded games overflow the window. While the
 * drag lasts, the frame handler turns the distance moved into a velocity; after release it spends
 * that velocity under friction between two limits. The same handler keeps the flag that decides
 * whether a page's load event is passed on.
 */
#include "ui/playgames/PlayGamesScreen.h"

#include "app/Builder.h"
#include "platform/app/Clock.h"
#include "platform/display/Graphics.h"
#include "platform/display/Stage.h"
#include "platform/geom/Rectangle.h"
#include "platform/runtime/Log.h"
#include "platform/tween/Actuate.h"

#include <cmath>

namespace ui::playgames {

using platform::events::Event;
using platform::events::MouseEvent;

std::shared_ptr<PlayGamesScreen> PlayGamesScreen::create(bool mine)
{
    auto screen = std::make_shared<PlayGamesScreen>(mine);
    screen->init();
    return screen;
}

PlayGamesScreen::~PlayGamesScreen()
{
    // The dragged sprite is shared by all sprites, so only a drag of this very screen is ended.
    if (platform::display::Sprite::draggedSprite() == this) stopDrag();
}

void PlayGamesScreen::init()
{
    addPage(0, mine);
    addPage(1, mine);
    addPage(2, mine);
    setX(-margin);

    finalPad = platform::display::Shape::create();
    finalPad->graphics()->beginFill(0x000000, 1);
    finalPad->graphics()->drawRect(0, 0, 200, app::Builder::HEIGHT);
    finalPad->graphics()->endFill();
    finalPad->setAlpha(0.45);
    addChild(finalPad);
    finalPad->setX(pages.front()->width() * double(pages.size()));
}

void PlayGamesScreen::addPage(int page, bool mineFlag)
{
    // The page is made before it is placed because making it sets calcWidth, the step between
    // neighbouring pages.
    auto p = PlayGamesPage::create(page, mineFlag);
    p->setX(page * PlayGamesPage::calcWidth);
    addChild(p);
    pages.push_back(p);
    p->addEventListener(LoadGameEvent::LOAD_GAME, this, &PlayGamesScreen::loadGame);
}

void PlayGamesScreen::setup()
{
    auto* s = stage();
    if (!s) {
        QLOG("ERROR: the game browser was set up off the stage; it does not follow the mouse");
        return;
    }
    s->addEventListener(MouseEvent::MOUSE_DOWN, this, &PlayGamesScreen::onMouseDown);
    s->addEventListener(MouseEvent::MOUSE_UP, this, &PlayGamesScreen::onMouseUp);
    s->addEventListener(Event::ENTER_FRAME, this, &PlayGamesScreen::tick);
    _stage = s->weak_from_this();
}

int PlayGamesScreen::totalCount() const
{
    int total = 0;
    for (const auto& p : pages) total += p->get_count();
    return total;
}

int PlayGamesScreen::get_loadedWidth() const
{
    if (pages.empty()) return 0;
    const auto& first = *pages.front();
    // Every game takes one gap and one thumbnail, and one gap closes the row: padding 20 and
    // thumbsize 100 give 380 for three games.
    return (first.padding + first.thumbsize) * totalCount() + first.padding;
}

bool PlayGamesScreen::fitsInWindow() const
{
    // When this is false, the left limit used in tick is at or below -margin, so its two clamps
    // cannot conflict.
    return app::Builder::WIDTH - get_loadedWidth() > -margin;
}

double PlayGamesScreen::clockSeconds()
{
    return platform::app::Clock::nowMs() / 1000.0;
}

void PlayGamesScreen::onMouseDown(MouseEvent&)
{
    startX = x();
    startT = clockSeconds();
    // Games that do not fill the window leave nothing to scroll: the strip stays at its rest.
    if (fitsInWindow()) return;
    const double loaded = get_loadedWidth();
    // The rectangle lets x run from WIDTH - loaded up to 0, so a drag may pass the -margin rest;
    // tick pulls the strip back after release.
    startDrag(false, platform::geom::Rectangle(app::Builder::WIDTH - loaded, 0, loaded - app::Builder::WIDTH, 0));
    dragging = true;
}

void PlayGamesScreen::onMouseUp(MouseEvent&)
{
    if (platform::display::Sprite::draggedSprite() == this) stopDrag();
    dragging = false;
}

void PlayGamesScreen::tick(Event&)
{
    if (totalCount() < 2) return;
    if (fitsInWindow()) {
        setX(-margin);
        velocity = 0;
        loadable = true;
        return;
    }
    if (!dragging) {
        const double leftLimit = app::Builder::WIDTH - get_loadedWidth();
        setX(x() + velocity);
        if (x() > -margin) {
            setX(-margin);
            velocity = 0;
        } else if (x() < leftLimit) {
            setX(leftLimit);
            velocity = 0;
        } else {
            // At 0.95 per frame, a glide of 10 pixels a frame falls below 0.1 after 90 frames,
            // unless a limit stops it first.
            velocity *= friction;
        }
        if (std::fabs(velocity) < 0.1) {
            velocity = 0;
            loadable = true;
        }
        return;
    }
    // Speed comes out in pixels per fiftieth of a second: 12 pixels in 0.02 s give 12. A clock
    // that has not advanced must not become a divisor.
    const double elapsed = (clockSeconds() - startT) * 50;
    if (elapsed != 0) {
        const double speed = (x() - startX) / elapsed;
        if (speed == 0) {
            // Six counted still frames keep the last speed and the seventh clears it, so a strip
            // held still does not glide on release.
            if (holdFrames++ > 5) {
                holdFrames = 0;
                velocity = 0;
            }
        } else {
            // Movement blocks loading until a frame after release finds the strip slow enough, so
            // the click that ends a drag opens nothing.
            loadable = false;
            velocity = speed;
        }
    }
    // Restarting the measurement here makes the next speed cover one frame, not the whole drag.
    startX = x();
    startT = clockSeconds();
}

void PlayGamesScreen::loadGame(LoadGameEvent& event)
{
    QLOG("load game (screen):", loadable);
    if (!loadable) return;
    platform::tween::Actuate::tween(std::static_pointer_cast<PlayGamesScreen>(shared_from_this()), 0.8,
                                    {{"alpha", 0.0}});
    dispatchEvent(event);
}

void PlayGamesScreen::cleanup()
{
    // The weak pointer also covers a stage already gone or a setup that never ran.
    auto s = _stage.lock();
    if (s) {
        s->removeEventListener(MouseEvent::MOUSE_DOWN, this, &PlayGamesScreen::onMouseDown);
        s->removeEventListener(MouseEvent::MOUSE_UP, this, &PlayGamesScreen::onMouseUp);
    }
    for (const auto& p : pages) {
        p->removeEventListener(LoadGameEvent::LOAD_GAME, this, &PlayGamesScreen::loadGame);
        p->cleanup();
    }
    if (s) s->removeEventListener(Event::ENTER_FRAME, this, &PlayGamesScreen::tick);
    _stage.reset();
    if (platform::display::Sprite::draggedSprite() == this) stopDrag();
    dragging = false;
}

} // namespace ui::playgames
