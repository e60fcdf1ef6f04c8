/*
 * Shows a bitmap and plays its named animations frame by frame. selectAnimation picks an animation
 * and play moves its playback state into the tick record stored beside the image; the animation
 * points at that record until releaseHosting moves the state back. tickSlowly covers ticks outside
 * the plain count-and-step and leaves completion, held frames and step callbacks to
 * advanceAnimation. Frame edits change the animation first and the sprite sheet after it, and save
 * sends animations and picture as separate requests. Images may share an animation, but one at a
 * time holds its state.
 */
#include "assets/Image.h"

#include "app/Builder.h"
#include "app/Grid.h"
#include "assets/TickAllocator.h"
#include "core/IEntity.h"
#include "core/IEntityClass.h"
#include "core/Perms.h"
#include "events/EntityClassEvent.h"
#include "events/VersionCheckEvent.h"
#include "game/IWorld.h"
#include "platform/events/Listener.h"
#include "platform/runtime/Json.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/Random.h"
#include "server/PostData.h"
#include "server/RESTClient.h"
#include "server/RESTClientEvent.h"
#include "ui/imageeditor/ColorPicker.h"
#include "util/TagRegistry.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace assets {

using platform::display::BitmapData;
using platform::display::BitmapDataPtr;
using platform::events::Listener;
using platform::runtime::Json;
using platform::runtime::NumberFormat;
using server::RESTClient;
using server::RESTClientEvent;

namespace {

// The cast to unsigned char is needed because tolower is undefined for negative values, which a
// plain char above 127 can be.
std::string lowered(const std::string& text)
{
    std::string out = text;
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A whole number as a JSON integer, so the record prints 1, not 1.0.
Json::Value number(double value)
{
    // The bound keeps the cast to int defined: 3.0 becomes 3, while 2.5, 2147483648.0 and
    // non-finite values stay doubles.
    if (std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 2147483648.0)
        return Json::Value(static_cast<int>(value));
    return Json::Value(value);
}

} // namespace

std::shared_ptr<Image> Image::create(BitmapDataPtr bitmap, AnimationMap animations)
{
    // From the slot store, so that the images of consecutive entities lie together for the frame tick.
    return std::allocate_shared<Image>(TickAllocator<Image, ImageStore>(), Made(), std::move(bitmap),
                                       std::move(animations));
}

Image::Image(Made, BitmapDataPtr bitmap, AnimationMap animationMap)
    : Bitmap(std::move(bitmap), platform::display::PixelSnapping::AUTO, false), animations(std::move(animationMap))
{
    debugContainer = platform::display::Sprite::create();
}

// An animation can outlive the image through another shared pointer, so its state has to move back
// before the tick record goes away; otherwise its _state would point at a dead record.
Image::~Image()
{
    releaseHosting();
}

// Makes next the current animation, or none when it is null, and takes over its state. The old
// state is released before _current changes, because releaseHosting writes it back through
// _current. Playing the current animation again changes nothing, so its progress is kept.
void Image::play(AnimationPtr next)
{
    if (next == _current) return;
    releaseHosting();
    _current = std::move(next);
    if (!_current) return;
    Animation& animation = *_current;
    // One image holds an animation's state at a time; one that shares this animation reads it from here.
    if (animation._host) animation._host->releaseHosting();
    AnimationState& t = tick();
    // The tick counter belongs to the image, not to the animation, so it is carried across the
    // copy. hosting must be set before refresh, which gives NO_LIMIT to a record that hosts
    // nothing.
    const int skipped = t.skipped;
    t = animation._own;
    t.skipped = skipped;
    t.hosting = true;
    t.refresh();
    animation._state = &t;
    animation._host = this;
}

// Copies the state back into the animation and points it there again, so that progress made while
// hosted is not lost. The counter stays with the image. Without a hosted state this does nothing,
// so it may be called at any time.
void Image::releaseHosting()
{
    AnimationState& t = tick();
    if (!t.hosting) return;
    Animation& animation = *_current;
    animation._own = t;
    animation._own.hosting = false;
    animation._own.limit = AnimationState::NO_LIMIT;
    animation._state = &animation._own;
    animation._host = nullptr;
    t.hosting = false;
    t.limit = AnimationState::NO_LIMIT;
}

// The copy starts with no animation selected. Its animations are clones with playback of their
// own, yet a clone shares the frame record, so frame edits and delay changes show in both images.
std::shared_ptr<Image> Image::clone() const
{
    auto copy = create(bitmapData());
    copy->boundRadius = boundRadius;
    copy->boundCenter = boundCenter;
    copy->bounds = bounds;
    if (_spriteSheet) copy->set_spriteSheet(_spriteSheet);
    copy->entityClassId = entityClassId;
    for (const auto& [name, animation] : animations) copy->insertAnimation(animation->clone());
    return copy;
}

// Only the flag changes here; neither the pixels nor the scale are touched.
void Image::flip(bool value)
{
    if (reversed != value) reversed = value;
}

void Image::setPos(int x, int y)
{
    setX(x);
    setY(y);
}

// x and y name the centre of the entity's first cell, and the scale is set first because width()
// and height() are read after it. A wider entity is moved by half its extra cells: with 32-pixel
// cells, a 64-pixel image of two columns at x 16 starts at 16 - 32 + 16 = 0, the left edge of its
// first cell.
void Image::setScale(double scaleX, double scaleY, int x, int y)
{
    setScaleX(scaleX);
    setScaleY(scaleY);
    int left = NumberFormat::toInt(x - width() / 2);
    int top = NumberFormat::toInt(y - height() / 2);
    const int grid = app::Grid::get_size();
    const core::IEntityClass* cls = entity ? entity->get_entityClass() : nullptr;
    if (cls) {
        if (cls->get_cols() > 1) left += NumberFormat::toInt(grid * (cls->get_cols() - 1) / 2.0);
        if (cls->get_rows() > 1) top += NumberFormat::toInt(grid * (cls->get_rows() - 1) / 2.0);
    }
    setX(left);
    setY(top);
}

// Puts the image back to its unflipped, opaque state at the entity's starting scale and stops the
// animation. The position is the middle of the entity's cell: with 32-pixel cells, column 2 gives
// 2 * 32 + 16 = 80. Without an entity the scale and position stay as they are.
void Image::reset()
{
    if (reversed) flip(false);
    setAlpha(1);
    if (entity) {
        const double grid = app::Grid::get_size();
        setScale(entity->initialScale.x, entity->initialScale.y,
                 NumberFormat::toInt(grid * entity->gridPos.x + grid / 2),
                 NumberFormat::toInt(grid * entity->gridPos.y + grid / 2));
    }
    if (_current) play(nullptr);
}

void Image::cacheBounds()
{
    QLOG("=== CACHE IMAGE BOUNDS ===");
    QLOG("prev: ", bounds.width, ",", bounds.height);
    // Every pixel whose alpha is not 0 counts: drawing the bitmap onto a cleared one and looking for pixels
    // that are not 0 finds exactly those.
    const BitmapDataPtr& bitmap = bitmapData();
    bounds = bitmap ? bitmap->getColorBoundsRect(0xFF000000u, 0, false) : platform::geom::Rectangle();
    // Half the longer side less one pixel, but at least 1: bounds of 32 by 20 give 16 - 1 = 15,
    // and empty bounds give 1. The centre is taken from the bounds, not from the bitmap, so uneven
    // transparent margins shift it.
    boundRadius = std::max(1, NumberFormat::toInt(std::max(bounds.width, bounds.height) / 2) - 1);
    boundCenter.x = NumberFormat::toInt(bounds.x + bounds.width / 2);
    boundCenter.y = NumberFormat::toInt(bounds.y + bounds.height / 2);
    QLOG("new: ", bounds.width, ",", bounds.height);
    events::EntityClassEvent changed(events::EntityClassEvent::BITMAP_BOUNDS_CHANGED);
    dispatchEvent(changed);
}

void Image::updateAnimationGeometry()
{
    if (animations.empty()) return;
    if (!tileset) {
        QLOG("ERROR: image of entity class ", entityClassId, " has animations but no sprite sheet; no frame geometry");
        return;
    }
    // The size handed on is that of the image's own bitmap, not of the sheet; without a bitmap it
    // is 0 by 0.
    const BitmapDataPtr& bitmap = bitmapData();
    const int w = bitmap ? bitmap->width() : 0;
    const int h = bitmap ? bitmap->height() : 0;
    for (const auto& [name, animation] : animations) animation->updateGeometry(*tileset, w, h);
}

// A null sheet is refused and the old one kept. The tileset is created once and afterwards given
// the new bitmap, so whoever holds the tileset pointer goes on with the current sheet.
const SpriteSheetPtr& Image::set_spriteSheet(SpriteSheetPtr sheet)
{
    if (!sheet) {
        QLOG("ERROR: an image needs a sprite sheet to be given; the old one stays");
        return _spriteSheet;
    }
    _spriteSheet = std::move(sheet);
    if (!tileset)
        tileset = platform::display::Tileset::create(_spriteSheet->get_bitmapData());
    else
        tileset->setBitmapData(_spriteSheet->get_bitmapData());
    return _spriteSheet;
}

std::vector<std::string> Image::get_animationNames() const
{
    std::vector<std::pair<std::string, std::string>> keyed;
    keyed.reserve(animations.size());
    for (const auto& [name, animation] : animations) keyed.emplace_back(lowered(name), name);
    // Sorting by the lowered name ignores case, and the stable sort leaves names that differ just
    // in case, such as "Walk" and "walk", in the order of the map.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    names.reserve(keyed.size());
    for (auto& entry : keyed) names.push_back(std::move(entry.second));
    return names;
}

AnimationPtr Image::animationByName(const std::string& name) const
{
    const AnimationPtr* found = animations.get(name);
    return found ? *found : nullptr;
}

// Files the animation under its name without selecting it, unlike addAnimation, so clone can fill
// a copy that stays still.
void Image::insertAnimation(const AnimationPtr& animation)
{
    if (!animation) return;
    animations.set(animation->get_name(), animation);
}

AnimationPtr Image::addAnimation(const AnimationPtr& animation)
{
    if (!animation) return nullptr;
    QLOG("add new animation:", animation->get_name());
    animations.set(animation->get_name(), animation);
    selectAnimation(animation->get_name(), 0, true, nullptr);
    return animation;
}

// The local pointer keeps the animation alive, since the map and _current both let go of it here.
// The sheet is told while the animation is still registered, and animDeleted makes the next save
// send the list even if it has become empty.
void Image::deleteCurrentAnimation()
{
    if (!_current) {
        QLOG("can't delete null animation");
        return;
    }
    AnimationPtr animation = _current;
    if (_spriteSheet) _spriteSheet->deleteAnimation(*animation);
    animations.remove(animation->get_name());
    util::TagRegistry::get_instance()->unregisterAnimation(entityClassId, animation->get_name());
    play(nullptr);
    animDeleted = true;
}

void Image::addFrame()
{
    if (!_current) {
        QLOG("can't add frame to null animation");
        return;
    }
    // The animation gains its frame before the sheet is told, so the sheet works from the new
    // frame list; the step then moves playback on by one.
    AnimationPtr animation = _current;
    animation->addFrame();
    if (_spriteSheet) _spriteSheet->addFrame(*animation);
    animation->step();
}

void Image::deleteFrame()
{
    if (!_current) {
        QLOG("can't delete frame from null animation");
        return;
    }
    // As in addFrame, the animation changes before the sheet does. animDeleted is set here too, so
    // save does not skip an empty animation list.
    AnimationPtr animation = _current;
    animation->deleteFrame();
    if (_spriteSheet) _spriteSheet->deleteFrame(*animation);
    animation->step();
    animDeleted = true;
}

// Starts the named animation from a fresh state, or stops playback when there is no name. In play
// mode a running animation of strictly higher priority stays and the call still returns true, so
// true does not prove a switch; at equal priority the new one takes over. An unknown name returns
// false and leaves nothing playing.
bool Image::selectAnimation(const std::optional<std::string>& name, int priority, bool loop,
                            std::function<void()> completeCallback, bool revertWhenDone)
{
    if (!name) {
        play(nullptr);
        return true;
    }
    if (app::Builder::mode == app::Builder::PLAY_MODE && _current && _current->get_running() &&
        _current->priority > priority)
        return true;
    AnimationPtr target = animationByName(*name);
    // The outgoing animation is rewound while it is still current; play then copies the rewound
    // state back into it.
    if (_current && _current != target) _current->reset();
    play(std::move(target));
    if (!_current) {
        QLOG("ERROR: unable to select animation: '", *name, "'");
        return false;
    }
    Animation& animation = *_current;
    animation.set_loops(0);
    animation.set_loop(loop);
    animation.reset();
    animation.completeCallback = std::move(completeCallback);
    animation.set_revert(revertWhenDone);
    animation.priority = priority;
    // Filling the counter makes the first tick advance without a wait: with a delay of 3 the test
    // 3 < 3 fails at once, and later frames last the usual four ticks.
    tick().skipped = animation.get_data()->get_delay();
    return true;
}

// Returns the frame to show, or NO_FRAME when this tick changes nothing. An image that shares an
// animation hosted elsewhere steps the common state but counts with its own counter.
int Image::tickSlowly()
{
    AnimationState& t = tick();
    AnimationState* state = &t;
    if (!t.hosting) {
        // No animation, or one whose state another image holds.
        if (!_current) return NO_FRAME;
        state = _current->_state;
    }
    // The counter is compared before it is raised: with a delay of 2, the ticks at 0 and 1 are
    // skipped and the third, at 2, goes on.
    if (t.skipped++ < state->data->get_delay()) return NO_FRAME;
    // Plain steps are taken right here on the record, which includes non-looping animations that
    // have not finished; the remaining cases need the animation itself.
    if (state->running && !state->done && !state->stepping && state->goToState != Animation::STATE_PENDING) {
        t.skipped = 0;
        return state->step(1);
    }
    return advanceAnimation(*_current);
}

// Handles a due tick that is not a plain step. A stopped animation gives no frame unless it is
// held, and a held one repeats its current frame without moving.
int Image::advanceAnimation(Animation& animation)
{
    if (!animation.get_running() && animation.get_goToState() != Animation::STATE_PENDING) return NO_FRAME;
    tick().skipped = 0;
    if (animation.get_goToState() == Animation::STATE_PENDING) return animation.get_currentFrame();
    // done was set by the step that reached the last frame, so this runs one full frame later and
    // the last frame gets its time on screen. A non-looping animation of three frames steps
    // through 0, 1 and 2, and the next due tick ends it.
    if (animation.get_done()) {
        animation.set_running(false);
        AnimationPtr keep = _current;
        // A copy: the callback may select another animation (or drop this one) while it runs.
        std::function<void()> callback = animation.completeCallback;
        // Dropped before the callback runs, so that an animation the callback selects is not
        // dropped in its place.
        if (animation.get_revert()) play(nullptr);
        if (callback) {
            QLOG("Trigger animation complete callback...");
            callback();
        }
        return 0;
    }
    return animation.step();
}

void Image::generateSpriteSheet()
{
    set_spriteSheet(SpriteSheet::create(*this));
    if (debugEnabled) debugView();
}

void Image::debugView()
{
    if (!_spriteSheet) return;
    // The previous view is taken out of both possible parents first, so that repeated calls do not
    // pile up views.
    if (debug) {
        if (auto* p = parent(); p && p->contains(debug.get())) p->removeChild(debug);
        if (debugContainer && debugContainer->contains(debug.get())) debugContainer->removeChild(debug);
    }
    debug = platform::display::Sprite::create();
    if (_spriteSheet->debug) debug->addChild(_spriteSheet->debug);
    if (debugContainer) debugContainer->addChild(debug);
    if (auto* p = parent()) p->addChild(debug);
}

// Success and failure share one handler, which tells them apart by the reply alone. The client is
// kept in a member until the answer arrives.
void Image::checkVersion()
{
    QLOG("Checking sprite ", entityClassId, " to see if version is stale:", version);
    versionRestClient = RESTClient::create("asset_image", entityClassId);
    auto self = std::static_pointer_cast<Image>(shared_from_this());
    versionRestClient->addEventListener(RESTClientEvent::SUCCESS, Listener::method(self, &Image::onVersionCheck));
    versionRestClient->addEventListener(RESTClientEvent::FAILURE, Listener::method(self, &Image::onVersionCheck));
    versionRestClient->invoke("version");
}

void Image::onVersionCheck(RESTClientEvent& event)
{
    // Anything but a number (a failure record too) reads as version 0.
    const Json::Value& reply = event.response;
    // A failed check therefore reports a mismatch unless the local version is 0 as well.
    int serviceVersion = reply.is_number() ? NumberFormat::toInt(reply.get<double>()) : 0;
    QLOG("Sprite version check complete. old: ", version, " new:", serviceVersion);
    events::VersionCheckEvent checked(version != serviceVersion);
    dispatchEvent(checked);
    if (versionRestClient) {
        // The client is moved out of the member before its cleanup, so the member is already empty
        // while cleanup runs.
        auto client = std::move(versionRestClient);
        client->cleanup();
    }
}

// Sends the animation list, when there is one to send, and then the picture, each through a client
// of its own. saveHandler hears both answers, so listeners of the image can get two events from
// one save.
void Image::save()
{
    if (!core::Perms::get_canSave()) {
        QLOG("no permission to update images, skipping...");
        return;
    }
    auto self = std::static_pointer_cast<Image>(shared_from_this());
    auto listen = [&self](const std::shared_ptr<RESTClient>& client) {
        client->addEventListener(RESTClientEvent::FAILURE, Listener::method(self, &Image::saveHandler));
        client->addEventListener(RESTClientEvent::SUCCESS, Listener::method(self, &Image::saveHandler));
    };

    Json::Value list = Json::Value::array();
    for (const auto& [name, animation] : animations) {
        Json::Value entry = Json::Value::object();
        entry["delay"] = animation->get_data()->get_delay();
        Json::Value offsets = Json::Value::array();
        for (const auto& cell : animation->get_data()->frameOffsets) {
            Json::Value offset = Json::Value::object();
            offset["x"] = number(cell.x);
            offset["y"] = number(cell.y);
            offsets.push_back(std::move(offset));
        }
        entry["offsets"] = std::move(offsets);
        entry["name"] = animation->get_name();
        list.push_back(std::move(entry));
    }
    // An empty list is normally not worth a request, but after a deletion it has to go out, or the
    // server would keep the deleted animations.
    if (!list.empty() || animDeleted) {
        if (entityClassId >= 1) {
            auto client = RESTClient::create("asset_image", entityClassId);
            listen(client);
            Json::Value record = Json::Value::object();
            record["animations"] = std::move(list);
            std::string text = Json::stringify(record);
            QLOG("save animation data:", text, "for entityClassId:", entityClassId);
            platform::net::URLVariables vars;
            vars.set("asset_image", text);
            client->invoke("update_data", nullptr, std::nullopt, server::PostData::fromUrlVars(vars));
        } else {
            QLOG("[ERROR] unable to save animations yet - no entity class id. mark dirty");
            dirty = true;
        }
    } else {
        QLOG("no animation data to save");
    }

    // With a sprite sheet the whole sheet is saved as the picture, since the frame offsets sent
    // above are cells of that sheet; the plain bitmap is used just when there is no sheet.
    BitmapDataPtr picture = _spriteSheet ? _spriteSheet->get_bitmapData() : bitmapData();
    if (_spriteSheet)
        QLOG("save PNG ", "spriteSheet w:", picture ? picture->width() : 0);
    else
        QLOG("save PNG ", "bitmapData w:", picture ? picture->width() : 0);
    auto client = RESTClient::create("asset_image", entityClassId);
    listen(client);
    std::vector<uint8_t> png = picture ? picture->encodePNG(picture->rect()) : std::vector<uint8_t>();
    Json::Value params = Json::Value::object();
    auto* world = game::IWorld::get_current();
    // Without a current world the game id is sent as 0.
    params["game_id"] = world ? world->id : 0;
    client->invoke("update_png", params, std::nullopt, server::PostData::fromBytes(platform::net::ByteArray(png)));
    // The next save sends both files again (the class window saves once the class has its id).
    dirty = false;
}

// Takes over the version when the reply carries one that is not null, then passes the event on,
// failures included. The version is updated first, so listeners already see the new number.
void Image::saveHandler(RESTClientEvent& event)
{
    const Json::Value* reported = Json::find(event.response, "version");
    if (reported && !reported->is_null()) {
        version = Json::toInt(*reported);
        QLOG("New sprite version:", version);
    }
    dispatchEvent(event);
}

void Image::cleanup()
{
    QLOG("IMAGE CLEANUP MISSING!!");
}

// The brightness is fixed at 0.55 and the saturation scaled by 0.6, which keeps the colour muted
// and leaves room for lighter and darker shades of it.
uint32_t Image::randomColor()
{
    double h = platform::runtime::Random::next() * 360;
    double s = platform::runtime::Random::next() * 0.6;
    return ui::imageeditor::ColorPicker::hsvToRgb(h, s, 0.55, 1);
}

std::shared_ptr<Image> Image::get_defaultImage()
{
    using ui::imageeditor::ColorPicker;
    auto hsl = ColorPicker::rgbToHsv(randomColor());
    const uint32_t base = ColorPicker::hsvToRgb(hsl[0], hsl[1], hsl[2]);
    // From a brightness of about 0.55, the factor 1.5 gives about 0.83, still below 1, and the
    // factor 0.5 gives about 0.28.
    const uint32_t light = ColorPicker::hsvToRgb(hsl[0], hsl[1], hsl[2] * 1.5);
    const uint32_t dark = ColorPicker::hsvToRgb(hsl[0], hsl[1], hsl[2] * 0.5);
    const int grid = app::Grid::get_size();
    _defaultImageData = BitmapData::create(grid, grid, true, base);
    // Fixed pixel numbers of a 32 x 32 pattern whatever the cell size; setPixel32 drops what lies outside.
    for (int y = 0; y <= 15; ++y)
        for (int x = y; x <= 31 - y; ++x) _defaultImageData->setPixel32(x, y, light);
    // Mirrors the light triangle from the bottom: row 31 is dark from x 1 to 30, and row 17 at x
    // 15 and 16. For y 16 the inner loop has no x, so row 16 keeps the base colour, as do the
    // triangles at the sides.
    for (int y = 16; y >= 1; --y)
        for (int x = y; x <= 31 - y; ++x) _defaultImageData->setPixel32(x, 32 - y, dark);
    // The image gets a clone, so drawing on it leaves the stored default bitmap unchanged.
    auto image = create(_defaultImageData->clone());
    image->cacheBounds();
    return image;
}

} // namespace assets
