/*
 * Shows text in a bitmap font that is fetched on demand and shared through a cache. set_fontName
 * either finds the font in the cache or calls startLoad, which fetches the image, then the
 * descriptor, and puts the finished font in the cache. loadEnded then tells the labels still
 * waiting, and their next draw makes the text field. The cache and the waiting lists belong to the
 * runtime context; a load number in each label tells a current wait from an abandoned one.
 */
#include "components/BitmapLabel.h"

#include "components/Style.h"
#include "platform/app/LoopQueue.h"
#include "platform/assets/Assets.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/net/URLLoader.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Md5.h"
#include "platform/runtime/NumberFormat.h"
#include "platform/runtime/RuntimeContext.h"
#include "util/UI.h"

#include <cmath>
#include <utility>
#include <vector>

namespace components {

using platform::text::BitmapFont;
using platform::text::BitmapTextField;
using platform::text::TextBorderStyle;

namespace {
// The fonts loaded so far, by name, per runtime context.
struct FontCache {
    // fontImageLoaded adds a font here only after both its image and its descriptor have been
    // read.
    std::map<std::string, platform::text::BitmapFontPtr> fonts;
};

// The labels waiting for each font on its way (with the load number each waits with), per runtime context.
struct FontLoads {
    // An entry means that a load of that font is under way. The pointers are weak, so waiting does
    // not keep a label alive.
    std::map<std::string, std::vector<std::pair<std::weak_ptr<BitmapLabel>, unsigned>>> waiting;
};
} // namespace

std::map<std::string, platform::text::BitmapFontPtr>& BitmapLabel::fontCache()
{
    return platform::runtime::RuntimeContext::current().get<FontCache>().fonts;
}

std::shared_ptr<BitmapLabel> BitmapLabel::create(platform::display::DisplayObjectContainer* parent, double x, double y,
                                                 const std::string& text, FontReadyCallback fontReadyCallback,
                                                 bool sharedTilemap)
{
    auto label = Component::make<BitmapLabel>(parent, x, y, text, std::move(fontReadyCallback), sharedTilemap);
    // The constructor has already stored this name, but the load can start only here: startLoad
    // calls shared_from_this, which needs the label to be owned by a shared pointer.
    label->set_fontName(Style::BITMAP_FONT);
    return label;
}

BitmapLabel::BitmapLabel(const std::string& text, FontReadyCallback callback, bool shared) : Label(text, -1, true)
{
    _fontName = Style::BITMAP_FONT;
    _size = Style::BITMAP_FONT_SIZE;
    fontReadyCallback = std::move(callback);
    sharedTilemap = shared;
}

BitmapLabel::~BitmapLabel() = default;

std::string BitmapLabel::fontPath(const std::string& name, const std::string& extension)
{
    // The name serves as both folder and file: "demo" with "png" gives "/fonts/demo/demo.png".
    return "/fonts/" + name + "/" + name + "." + extension;
}

bool BitmapLabel::isAllowedFontName(const std::string& name)
{
    // The default font passes even if util::UI does not know it, so the fallback in set_fontName
    // is itself an allowed name.
    return name == Style::BITMAP_FONT || util::UI::isKnownFont(name);
}

std::string BitmapLabel::set_fontName(const std::string& value)
{
    std::string name = value;
    if (!isAllowedFontName(name)) {
        QLOG("ERROR: unknown bitmap font name:", name, " - using ", Style::BITMAP_FONT);
        name = Style::BITMAP_FONT;
    }
    if (loading) {
        // Applied when the load in flight ends, so a name given right after construction is not lost.
        _pendingFontName = name;
        return value;
    }
    auto& cache = fontCache();
    // The same name is skipped only if its font is cached. Otherwise the code goes on to load it,
    // as happens for a new label whose constructor set the name.
    if (name == _fontName && cache.count(_fontName)) return value;
    // The old field is tied to the old font, so it goes before the name changes; draw makes a new
    // one when it finds none.
    disposeTextField();
    _fontName = name;
    if (cache.count(name)) {
        queueDraw();
        updateBorderStyle();
        return value;
    }
    QLOG("font for new fontname not cached:", name);
    startLoad();
    return value;
}

void BitmapLabel::startLoad()
{
    loading = true;
    // The number is new for each wait, so an entry left from an earlier wait of this label no
    // longer matches.
    const unsigned id = ++_loadId;
    std::weak_ptr<BitmapLabel> weak = std::static_pointer_cast<BitmapLabel>(shared_from_this());
    // One load per font name: a label that asks for a font already on its way waits for that load.
    auto& waiting = platform::runtime::RuntimeContext::current().get<FontLoads>().waiting;
    auto [entry, first] = waiting.try_emplace(_fontName);
    // The label joins the list before the fetch starts, because fontImageLoaded drops a result
    // that nobody waits for, even one that comes at once.
    entry->second.push_back({weak, id});
    if (!first) return;
    // The callback carries the font name and not the label, so the load can outlive the label that
    // began it and still serve the others.
    const std::string name = _fontName;
    auto doFetch = fetch ? fetch : Fetch(&BitmapLabel::defaultFetch);
    doFetch(fontPath(name, "png"), [name](std::optional<std::string> bytes, const std::string& error) {
        fontImageLoaded(name, std::move(bytes), error);
    });
}

// Whether a label still waits for the load of font `name`; a load nobody waits for any more is dropped (its
// result ignored, nothing cached).
bool BitmapLabel::anyoneWaitsFor(const std::string& name)
{
    auto* loads = platform::runtime::RuntimeContext::findLive<FontLoads>();
    if (!loads) return false;
    auto entry = loads->waiting.find(name);
    if (entry == loads->waiting.end()) return false;
    for (const auto& [weak, id] : entry->second) {
        auto label = weak.lock();
        // A label counts if it is alive, has not begun another wait or been cleaned up since, and
        // still wants this font.
        if (label && label->_loadId == id && label->_fontName == name) return true;
    }
    // Without this the next label to ask for the font would find the entry, take the load as under
    // way and wait for a result that has been dropped.
    loads->waiting.erase(entry);
    return false;
}

void BitmapLabel::fontImageLoaded(const std::string& name, std::optional<std::string> bytes, const std::string& error)
{
    // Checked before decoding, so no work is done for labels that have gone.
    if (!anyoneWaitsFor(name)) return;
    if (!bytes) {
        loadEnded(name, nullptr, "unable to load font image: " + error);
        return;
    }
    auto image = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size());
    if (!image) {
        loadEnded(name, nullptr, "font image is not a picture");
        return;
    }
    const std::string path = fontPath(name, "xml");
    QLOG("font image loaded, loading font XML:", assetURL, path);
    auto doFetch = fetch ? fetch : Fetch(&BitmapLabel::defaultFetch);
    doFetch(path, [name, image](std::optional<std::string> xml, const std::string& why) {
        // The labels may have gone during the second fetch, so the check is repeated.
        if (!anyoneWaitsFor(name)) return;
        if (!xml) {
            loadEnded(name, nullptr, "unable to load font XML:" + why);
            return;
        }
        QLOG("font load complete, initializing bitmap font");
        auto font = BitmapFont::fromAngelCode(image, *xml);
        if (!font) {
            loadEnded(name, nullptr, "font descriptor could not be read");
            return;
        }
        // The font has to be in the cache before the labels are told: they look it up there by
        // name when they draw.
        fontCache()[name] = font;
        QLOG("font init complete:", name);
        loadEnded(name, font, "");
    });
}

void BitmapLabel::loadEnded(const std::string& name, const platform::text::BitmapFontPtr& font, const std::string& what)
{
    auto* loads = platform::runtime::RuntimeContext::findLive<FontLoads>();
    if (!loads) return;
    auto entry = loads->waiting.find(name);
    if (entry == loads->waiting.end()) return;
    // The list is taken out and the entry erased before any label is told. A label may call
    // startLoad from inside, which changes the map, and a retry of the same font must begin a new
    // load instead of joining the finished one.
    auto labels = std::move(entry->second);
    loads->waiting.erase(entry);
    for (const auto& [weak, id] : labels) {
        auto label = weak.lock();
        // Dropped by cleanup, or waiting for another load by now.
        if (!label || label->_loadId != id || label->_fontName != name) continue;
        if (font)
            label->fontArrived();
        else
            label->loadFailed(what);
    }
}

void BitmapLabel::fontArrived()
{
    // Cleared before the pending name is taken; with loading still set, set_fontName would merely
    // store the name as pending again.
    loading = false;
    queueDraw();
    updateBorderStyle();
    takePendingFontName();
}

void BitmapLabel::loadFailed(const std::string& what)
{
    // The label stays without text but takes later font changes.
    QLOG("ERROR: ", what, " (font ", _fontName, ")");
    loading = false;
    takePendingFontName();
}

void BitmapLabel::takePendingFontName()
{
    if (!_pendingFontName) return;
    // If the pending name is the font that has just arrived, set_fontName returns at once; if that
    // font failed to load, this tries it once more.
    std::string next = *_pendingFontName;
    _pendingFontName.reset();
    set_fontName(next);
}

void BitmapLabel::defaultFetch(const std::string& path, FetchDone done)
{
    // The path must contain a dot, or substr throws; fontPath supplies one. The extension keeps
    // its dot, so the key is the hash followed by ".png" or ".xml".
    const std::string dot = path.substr(path.rfind('.'));
    // An exported game packages the host's files under the MD5 of their path; the program's own tree may also
    // hold them under the path itself. The descriptor's lookup is logged.
    const std::string key = platform::runtime::Md5::hex(path) + dot;
    const bool descriptor = dot == ".xml";
    if (descriptor) QLOG("check cache :", key, " for url:", path);
    std::string packaged = "assets/" + key;
    // The leading slash is dropped: "/fonts/demo/demo.xml" is looked up as "fonts/demo/demo.xml".
    if (!platform::assets::Assets::exists(packaged)) packaged = path.substr(1);
    if (platform::assets::Assets::exists(packaged)) {
        auto bytes = platform::assets::Assets::getBytes(packaged);
        if (descriptor && bytes) QLOG("font xml cache hit:", std::string(bytes->begin(), bytes->end()));
        // The answer goes through the loop queue instead of being called from here, so that
        // packaged fonts answer in the same way as a failed lookup below.
        platform::app::LoopQueue::post([done, bytes]() {
            if (bytes) {
                done(std::string(bytes->begin(), bytes->end()), "");
            } else {
                done(std::nullopt, "unreadable packaged copy");
            }
        });
        return;
    }
    if (descriptor) QLOG("font xml cache miss:", key, " => null");
    if (assetURL.empty()) {
        platform::app::LoopQueue::post([done, path]() { done(std::nullopt, "no asset host for " + path); });
        return;
    }
    auto loader = platform::net::URLLoader::create();
    // The loader lives until one of its events has run.
    auto holder = std::make_shared<platform::net::URLLoaderPtr>(loader);
    auto finish = [holder, done](std::optional<std::string> bytes, const std::string& error) {
        // The first event empties the holder, so a second one finds nothing and done is not called
        // twice. The local copy keeps the loader alive while done runs. Emptying the holder also
        // breaks the ring in which the loader's listeners hold the loader.
        auto keep = *holder;
        holder->reset();
        if (keep) done(std::move(bytes), error);
    };
    loader->addEventListener(platform::events::Event::COMPLETE,
                             platform::events::Listener::function([finish, raw = loader.get()](auto&) {
                                 // Missing data is passed on as empty bytes, not as a failed load.
                                 finish(raw->data() ? *raw->data() : std::string(), "");
                             }));
    loader->addEventListener(platform::events::IOErrorEvent::IO_ERROR,
                             platform::events::Listener::function(
                                 [finish](platform::events::Event& e) { finish(std::nullopt, e.toString()); }));
    loader->addEventListener("securityError",
                             platform::events::Listener::function(
                                 [finish](platform::events::Event& e) { finish(std::nullopt, e.toString()); }));
    // A refused request is logged by the loader; the label hears of it as a failed load.
    if (!loader->load(platform::net::URLRequest(assetURL + path))) {
        QLOG("Unable to load font def.");
        // Emptied before the failure is reported, so an event that the refused loader may still
        // send does not report a second time.
        holder->reset();
        platform::app::LoopQueue::post([done]() { done(std::nullopt, "the font address was refused"); });
    }
}

void BitmapLabel::makeTextField(const platform::text::BitmapFontPtr& font)
{
    if (sharedTilemap) {
        // Labels with a shared tilemap use the one kept by the font; the others get their own, in
        // the label's present size. Adding the field to the label is left to the caller.
        tilemap = font->sharedTilemap();
    } else {
        tilemap = platform::display::Tilemap::create(platform::runtime::NumberFormat::toInt(_width),
                                                     platform::runtime::NumberFormat::toInt(_height), font->tileset());
    }
    bmTextField = BitmapTextField::create(font, _text, true, tilemap);
}

void BitmapLabel::disposeTextField()
{
    if (!bmTextField) return;
    bmTextField->dispose();
    // The pointer is cleared last, since removeChild still needs it. A null field is how the other
    // methods know that there is nothing to update.
    removeChild(bmTextField);
    bmTextField.reset();
}

void BitmapLabel::addChildren()
{
    auto it = fontCache().find(_fontName);
    // With no cached font there is no field yet; draw makes it once the font has arrived.
    if (it == fontCache().end()) return;
    makeTextField(it->second);
    bmTextField->setSize(_size);
    addChild(bmTextField);
}

void BitmapLabel::draw()
{
    Component::draw();
    auto it = fontCache().find(_fontName);
    if (it == fontCache().end()) {
        QLOG("cannot draw: no font cached for bitmap font:", _fontName, " this:", toString());
        return;
    }
    if (!bmTextField) {
        makeTextField(it->second);
        addChild(bmTextField);
        // Every font the label is given tells its owner when it is ready, not only the first one. A copy runs:
        // the owner may drop the label from inside.
        if (fontReadyCallback) {
            auto keep = weak_from_this().lock();
            auto callback = fontReadyCallback;
            callback(it->second);
        }
    }
    // One layout for all the changes below.
    bmTextField->setAutoUpdate(false);
    // The field takes the colour without its top byte: 0xFF112233 becomes 0x112233.
    bmTextField->setTextColor(_color & 0xFFFFFF);
    bmTextField->setUseTextColor(true);
    bmTextField->setSize(_size);
    updateBorderStyle();
    bmTextField->setText(_text);
    bmTextField->setAutoUpdate(true);
    // Measured after the text, size and border have been applied, and before the tilemap and the
    // alignment below use the result.
    if (_autoSize) {
        _width = bmTextField->textWidth();
        _height = bmTextField->textHeight();
    }
    if (tilemap) {
        tilemap->setWidth(_width);
        tilemap->setHeight(_height);
    }
    // The alignment decides which point of the text lies at the label's own x: its left edge,
    // middle or right edge. A width of 101 puts the field at -50 for "center" and at -101 for
    // "right"; any other word leaves it where it is.
    const double w = get_width();
    if (_textAlign == "center") {
        bmTextField->setX(-std::trunc(w / 2));
    } else if (_textAlign == "left") {
        bmTextField->setX(0);
    } else if (_textAlign == "right") {
        bmTextField->setX(-std::trunc(w));
    }
}

void BitmapLabel::updateBorderStyle()
{
    if (!bmTextField) return;
    bmTextField->setBorderStyle(_borderStyle, _borderColor, _borderSize, 1.0);
}

uint32_t BitmapLabel::set_color(uint32_t value)
{
    if (value == _color) return value;
    _color = value;
    if (bmTextField) bmTextField->setTextColor(value & 0xFFFFFF);
    // The stored colour has its top byte set, so 0x112233 is kept as 0xFF112233, while the caller
    // gets back the value it gave.
    _color |= 0xFF000000;
    queueDraw();
    return value;
}

std::string BitmapLabel::get_borderStyle() const
{
    switch (_borderStyle) {
    case TextBorderStyle::SHADOW:
        return BORDER_STYLE_SHADOW;
    case TextBorderStyle::OUTLINE:
        return BORDER_STYLE_OUTLINE;
    default:
        return BORDER_STYLE_NONE;
    }
}

std::string BitmapLabel::set_borderStyle(const std::string& value)
{
    // A word that is neither of the two known styles means no border.
    TextBorderStyle style = TextBorderStyle::NONE;
    if (value == BORDER_STYLE_OUTLINE) style = TextBorderStyle::OUTLINE;
    if (value == BORDER_STYLE_SHADOW) style = TextBorderStyle::SHADOW;
    if (style == _borderStyle) return value;
    _borderStyle = style;
    updateBorderStyle();
    queueDraw();
    return value;
}

uint32_t BitmapLabel::set_borderColor(uint32_t value)
{
    if (value == _borderColor) return value;
    _borderColor = value;
    updateBorderStyle();
    queueDraw();
    return value;
}

double BitmapLabel::set_borderSize(double value)
{
    _borderSize = value;
    // Goes straight to the field without queueing a draw; while there is no field, the size is
    // kept and applied by draw.
    if (bmTextField) updateBorderStyle();
    return _borderSize;
}

double BitmapLabel::set_size(double value)
{
    _size = value;
    if (bmTextField) bmTextField->setSize(value);
    // Drawn at once, not queued like the colour and alignment changes, so with autosize _width and
    // _height match the new size on return if the font is cached.
    draw();
    return _size;
}

std::string BitmapLabel::set_textAlign(const std::string& value)
{
    if (value == _textAlign) return value;
    _textAlign = value;
    queueDraw();
    return value;
}

double BitmapLabel::width() const
{
    // With autosize the field is measured directly, so a change made since the last draw already
    // counts; _width holds what draw last stored.
    if (!bmTextField || !_autoSize) return _width;
    return bmTextField->textWidth();
}

double BitmapLabel::height() const
{
    if (!bmTextField || !_autoSize) return _height;
    return bmTextField->textHeight();
}

void BitmapLabel::cleanup()
{
    // Makes the label's entry in a waiting list stale, so a result that comes later passes it by.
    // If it was waiting with number 1, this makes 2 and a new startLoad 3: both entries may stand
    // in one list, but only the one with 3 is answered.
    ++_loadId;
    // Lets a later set_fontName act at once instead of leaving its name pending for a load this
    // label no longer follows.
    loading = false;
    _pendingFontName.reset();
    disposeTextField();
}

std::string BitmapLabel::toString() const
{
    return "[BitmapLabel](" + _fontName + "):" + _text;
}

} // namespace components
