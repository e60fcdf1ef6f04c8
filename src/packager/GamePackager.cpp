/*
 * Turns a game's source tree into the files a packaged program reads in place of service replies.
 * build reads and checks the source, loads the naming configuration, and packs everything into
 * `_files`, a map from packaged path to content; write then puts that map on disk. Problems are
 * collected in `_refusals`, so one run can report many of them. packClasses has to come before
 * packSounds and the level loop, because it fills the sound uses, class links and node types they
 * read.
 */
#include "packager/GamePackager.h"

#include "app/Builder.h"
#include "app/Config.h"
#include "app/NodeTypes.h"
#include "assets/SoundLibrary.h"
#include "buildconfig/BuildConfig.h"
#include "core/EntityClass.h"
#include "logic/Node.h"
#include "packager/GraphCheck.h"
#include "packager/PackageNames.h"
#include "packager/RecordCheck.h"
#include "packager/SpriteGrid.h"
#include "packager/ToneSynth.h"
#include "platform/assets/AssetType.h"
#include "platform/assets/Assets.h"
#include "platform/display/BitmapData.h"
#include "server/RESTClient.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace packager {

namespace fs = std::filesystem;
using Json = platform::runtime::Json;
using Value = GameSource::Value;

namespace {

// configText writes the keys in this order, and checkRecords demands each of them as a text and
// refuses any other key.
const std::vector<std::string> HOST_KEYS = {"servicesURL", "assetURL", "audioAssetURL", "audioUploadURL", "platform"};

// Each input character is looked at once, so the ampersands written here are not escaped again.
// Quotes pass unchanged, so the result fits element text but not attribute values.
std::string xmlEscaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A string serves as a plain byte holder, zero bytes included, so that `_files` can keep pictures,
// sounds and JSON alike.
std::string bytesText(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Background is 0, ordinary 1 and interface 2. A record with both flags set counts as background,
// since "bg" is tested first.
int editorLayer(const Value& record)
{
    if (Json::readBool(record, "bg")) return 0;
    if (Json::readBool(record, "ui")) return 2;
    return 1;
}

} // namespace

std::string GamePackager::configText(const Value& hosts)
{
    // The root element is the file's first node: nothing may stand ahead of it.
    std::string text = "<config>";
    for (const auto& key : HOST_KEYS) {
        const Value* v = Json::find(hosts, key);
        // A key that is missing or no text gets no element at all. In a build checkRecords has
        // already refused such hosts.
        if (v && v->is_string()) text += "<" + key + ">" + xmlEscaped(v->get<std::string>()) + "</" + key + ">";
    }
    return text + "</config>\n";
}

bool GamePackager::build()
{
    // The packing steps only add to these, so what an earlier build on the same object left behind
    // has to go first.
    _files.clear();
    _levelNodeTypes.clear();
    _classNodeTypes.clear();
    _classLinks.clear();
    _soundUses.clear();
    GameSource source = GameSource::read(_options.source, _refusals);
    // The early returns keep each stage from working on input the one before refused: the checks
    // need a source that was read, and packing needs checked records and loaded naming.
    if (!_refusals.empty()) return false;
    checkRecords(source);
    if (!_refusals.empty()) return false;
    loadNaming(source);
    if (!_refusals.empty()) return false;

    Value classRecords = Value::array();
    packClasses(source, classRecords);
    packSounds(source);
    packFonts();
    packHosted(source);

    // Changes go into a copy; the source record stays as it was read.
    Value game = source.game;
    game["entity_classes"] = classRecords;
    Value levels = Value::array();
    for (const auto& level : source.levels) {
        levels.push_back(level.record);
        Value reply = Value::array();
        std::set<int> classes;
        std::vector<int> pending;
        for (const auto& entity : level.entities) {
            // Each entity sits in a record of its own under the key "entity".
            reply.push_back(Value{{"entity", entity}});
            pending.push_back(Json::readInt(entity, "entity_class_id"));
        }
        // Follows the links from the classes placed in the level to parents and to classes their
        // graphs refer to. If the level places class 5, whose parent is 3 and whose graph refers
        // to 8, the set becomes 3, 5 and 8 plus whatever those link to.
        while (!pending.empty()) {
            const int id = pending.back();
            pending.pop_back();
            // A class already in the set is not followed again, which also ends the walk when
            // classes refer to each other in a circle.
            if (!classes.insert(id).second) continue;
            for (int linked : _classLinks[id]) pending.push_back(linked);
        }
        std::set<std::string> types;
        for (int id : classes) {
            // A class without a graph has no entry here and adds no types.
            auto used = _classNodeTypes.find(id);
            if (used != _classNodeTypes.end()) types.insert(used->second.begin(), used->second.end());
        }
        _levelNodeTypes[Json::readString(level.record, "name")] = types;
        _files[PackageNames::reply("entity", "for_level", Json::readInt(level.record, "id"))] = Json::stringify(reply);
    }
    game["levels"] = levels;
    _files[PackageNames::reply("game", "fetch", _gameId)] = Json::stringify(Value{{"game", game}});
    // The start also asks for the user's bundle library; the player of an exported game has none.
    _files[PackageNames::reply("behavior_library", "for_user", 0)] = "[]";
    _files[app::Config::FILE] = configText(source.hosts);
    // Has to be the last packing step, because it lists the paths that `_files` holds at that
    // moment.
    packManifest();
    // The packing steps carry on after a refusal, so the outcome is known only here.
    return _refusals.empty();
}

void GamePackager::checkRecords(const GameSource& source)
{
    const std::string gameFile = source.shown("game.json");
    RecordCheck::check(source.game, RecordCheck::gameKeys(), gameFile, "game", _refusals);
    // Both ids are kept because packaged names are built from them later.
    _gameId = Json::readInt(source.game, "id");
    _authorId = Json::readInt(source.game, "user_id");
    if (_gameId != buildconfig::BuildConfig::gameId)
        _refusals.add(gameFile, "game",
                      "\"id\" is " + std::to_string(_gameId) + ", but the program opens game " +
                          std::to_string(buildconfig::BuildConfig::gameId));

    const std::string hostsFile = source.shown("hosts.json");
    if (!source.hosts.is_object()) {
        _refusals.add(hostsFile, "", "not a JSON object");
    } else {
        for (const auto& key : HOST_KEYS) {
            const Value* v = Json::find(source.hosts, key);
            if (!v || !v->is_string()) _refusals.add(hostsFile, key, "must be a text");
        }
        for (const auto& item : source.hosts.items())
            if (std::find(HOST_KEYS.begin(), HOST_KEYS.end(), item.key()) == HOST_KEYS.end())
                _refusals.add(hostsFile, item.key(), "not a key of the packaged configuration");
    }

    // Maps each id to the folder that used it first. emplace leaves an existing entry alone, so
    // the message about a repeated id can name the earlier folder.
    std::map<int, std::string> classIds;
    std::set<std::string> classNames;
    for (const auto& cls : source.classes) {
        const std::string file = source.shown(cls.folder + "class.json");
        RecordCheck::check(cls.record, RecordCheck::classKeys(), file, "class", _refusals);
        const int id = Json::readInt(cls.record, "id");
        const std::string name = Json::readString(cls.record, "name");
        if (id < 1) _refusals.add(file, "class", "\"id\" must be 1 or more");
        if (!classIds.emplace(id, cls.folder).second)
            _refusals.add(file, "class", "id " + std::to_string(id) + " is also the id of " + classIds[id]);
        if (!classNames.insert(name).second) _refusals.add(file, "class", "a second class named \"" + name + "\"");
        // A record without the key reads as "none" and passes.
        const std::string persistence = Json::readString(cls.record, "persistence", "none");
        if (persistence != "none" && persistence != "global" && persistence != "local")
            _refusals.add(file, "class", "\"persistence\" must be \"none\", \"global\" or \"local\"");
        // The key is optional; it is checked only when present.
        if (const Value* collider = Json::find(cls.record, "collider")) {
            static const std::set<std::string> COLLIDERS = {"circle", "rectangle", "capsule", "polygon"};
            if (!collider->is_string() || !COLLIDERS.count(collider->get<std::string>()))
                _refusals.add(file, "class", "\"collider\" must be circle, rectangle, capsule or polygon");
        }
    }
    // Needs a pass of its own, because a class may come before its parent in the list and all ids
    // must be known. A parent of 0, or none, means there is no parent.
    for (const auto& cls : source.classes) {
        const int parent = Json::readInt(cls.record, "parent");
        if (parent != 0 && !classIds.count(parent))
            _refusals.add(source.shown(cls.folder + "class.json"), "class",
                          "\"parent\" " + std::to_string(parent) + " is no class of the game");
    }

    std::map<int, std::string> levelIds;
    // Declared outside the loop, so entity ids must be unique across all levels: id 7 in two
    // different levels is refused.
    std::map<int, std::string> entityIds;
    for (const auto& level : source.levels) {
        const std::string file = source.shown(level.folder + "level.json");
        RecordCheck::check(level.record, RecordCheck::levelKeys(), file, "level", _refusals);
        const int id = Json::readInt(level.record, "id");
        if (id < 1) _refusals.add(file, "level", "\"id\" must be 1 or more");
        if (!levelIds.emplace(id, level.folder).second)
            _refusals.add(file, "level", "id " + std::to_string(id) + " is also the id of " + levelIds[id]);
        const std::string entitiesFile = source.shown(level.folder + "entities.json");
        if (!level.entities.is_array()) {
            _refusals.add(entitiesFile, "", "must be a list of entity records");
            // Without a list there are no entities to look at, but the remaining levels are still
            // checked.
            continue;
        }
        for (size_t i = 0; i < level.entities.size(); ++i) {
            const auto& entity = level.entities[i];
            // Counted from 1, so the first record of the list is "entity 1".
            const std::string subject = "entity " + std::to_string(i + 1);
            RecordCheck::check(entity, RecordCheck::entityKeys(), entitiesFile, subject, _refusals);
            const int id = Json::readInt(entity, "id");
            if (id < 1) _refusals.add(entitiesFile, subject, "\"id\" must be 1 or more");
            if (!entityIds.emplace(id, level.folder).second)
                _refusals.add(entitiesFile, subject,
                              "id " + std::to_string(id) + " is also placed in " + entityIds[id]);
            const int classId = Json::readInt(entity, "entity_class_id");
            if (!classIds.count(classId))
                _refusals.add(entitiesFile, subject,
                              "\"entity_class_id\" " + std::to_string(classId) + " is no class of the game");
        }
    }
}

void GamePackager::loadNaming(const GameSource& source)
{
    // The client's naming reads the configuration through the asset store; it gets the file it will be
    // packaged with, from a scratch tree of its own.
    std::error_code error;
    // The process id in the name keeps packagers running at the same time out of each other's
    // folder.
    const fs::path scratch = fs::temp_directory_path(error) / ("quarvel_gamepack_" + std::to_string(::getpid()));
    fs::create_directories(scratch / "assets/config", error);
    {
        // The stream lives in a block of its own so that it is closed, and its text is in the
        // file, before the configuration is loaded below.
        std::ofstream out(scratch / app::Config::FILE, std::ios::binary);
        out << configText(source.hosts);
        if (!out) _refusals.add(scratch.string(), "", "cannot write the scratch configuration");
    }
    const std::string previousRoot = platform::assets::Assets::rootPath();
    platform::assets::Assets::setRootPath(scratch.string() + "/");
    auto config = app::Config::create();
    config->load();
    // The root path is shared by the whole program, so it is put back as soon as the configuration
    // is loaded, before the scratch tree is deleted.
    platform::assets::Assets::setRootPath(previousRoot);
    fs::remove_all(scratch, error);
    // load returns nothing that is looked at here; a missing services key is the sign that the
    // configuration could not be read.
    if (!app::Config::getKey(app::Config::SERVICES)) _refusals.add(source.shown("hosts.json"), "", "unreadable");

    // The sound hosts as a play-only program sets them (no sound list is asked for).
    const bool playOnly = app::Builder::playOnly;
    app::Builder::playOnly = true;
    assets::SoundLibrary::create()->init();
    // The flag is program-wide, so its earlier value is put back once the sound library is set up.
    app::Builder::playOnly = playOnly;
}

void GamePackager::packClasses(const GameSource& source, Value& classRecords)
{
    app::registerNodeTypes();
    for (const auto& cls : source.classes) {
        const int id = Json::readInt(cls.record, "id");
        Value record = cls.record;
        // A parent counts as a link, so a level that places only the child class also gets the
        // node types of the parent's graph.
        if (const int parent = Json::readInt(cls.record, "parent"); parent > 0) _classLinks[id].insert(parent);
        packSprite(source, cls, id);
        const int animations = packAnimations(source, cls, id);
        int nodes = 0;
        if (cls.behavior) {
            const std::string file = source.shown(cls.folder + "behavior.json");
            auto host =
                core::EntityClass::create(platform::display::BitmapData::create(32, 32), editorLayer(cls.record));
            // The graph is checked against a temporary entity class filled from this record. It is
            // cleaned up right after the check, and only the collected result is used from there
            // on.
            host->unmarshallFromJSON(cls.record);
            auto result = GraphCheck::check(*cls.behavior, *host, file, _refusals);
            host->cleanup();
            nodes = result.nodeCount;
            _classNodeTypes[id] = result.types;
            _classLinks[id].insert(result.classes.begin(), result.classes.end());
            for (const auto& use : result.sounds)
                _soundUses[PackageNames::sound(use.key, use.type)] = {use.key, file + ": " + use.node};
            // A graph without nodes gets no reply file, and its class is recorded with a count of
            // 0.
            if (nodes > 0) {
                Value reply = Value{{"id", id}, {"version", 1}, {"data", *cls.behavior}};
                _files[PackageNames::reply("behavior", "for_entity_class", id)] = Json::stringify(reply);
            }
        }
        // The counts come from what was just packed, not from the source: two animations and a
        // graph of seven nodes give 2 and 7.
        record["assets_count"] = animations;
        record["behaviors_count"] = nodes;
        classRecords.push_back(record);
    }
    logic::Node::cleanupAll();
}

void GamePackager::packSprite(const GameSource& source, const GameSource::ClassSource& cls, int classId)
{
    if (!cls.sprite) return;
    const std::string file = source.shown(cls.folder + "sprite.txt");
    auto picture = SpriteGrid::parse(*cls.sprite, file, _refusals);
    if (!picture) return;
    // A frame is "cols" by "rows" cells of 32 pixels, so 2 columns and 1 row make 64 x 32. Values
    // below 1 are raised to 1, which also keeps the remainders below from dividing by zero.
    const int frameWidth = 32 * std::max(1, Json::readInt(cls.record, "cols", 1));
    const int frameHeight = 32 * std::max(1, Json::readInt(cls.record, "rows", 1));
    // With frames of 64 x 32, a picture of 128 x 64 passes and one of 100 x 32 is refused. The
    // remainder alone would let a width of 0 through, so the smaller-than tests are needed too.
    if (picture->width() < frameWidth || picture->height() < frameHeight || picture->width() % frameWidth ||
        picture->height() % frameHeight) {
        _refusals.add(file, "",
                      "the picture is " + std::to_string(picture->width()) + " x " + std::to_string(picture->height()) +
                          " pixels; it must be whole cells of " + std::to_string(frameWidth) + " x " +
                          std::to_string(frameHeight));
        return;
    }
    _files[PackageNames::sheet(_authorId, _gameId, classId)] = bytesText(picture->encodePNG(picture->rect()));
}

// Checks the animation list and packs it as it stands. The answer is the number of animations,
// which packClasses writes into the class record.
int GamePackager::packAnimations(const GameSource& source, const GameSource::ClassSource& cls, int classId)
{
    if (!cls.animations) return 0;
    const std::string file = source.shown(cls.folder + "animations.json");
    const Value* list = Json::find(*cls.animations, "animations");
    if (!list || !list->is_array()) {
        _refusals.add(file, "", "expected {\"animations\": [...]}");
        return 0;
    }
    // The cells the sprite sheet holds, to find frames that lie outside it.
    int cellsX = 0, cellsY = 0;
    if (cls.sprite) {
        // packSprite has already parsed this picture and reported its problems, so the refusals of
        // this second parse are thrown away.
        Refusals quiet;
        if (auto picture = SpriteGrid::parse(*cls.sprite, file, quiet)) {
            // A sheet 128 pixels wide with 2 columns to a frame gives 2 cells across. Without a
            // readable sprite both numbers stay 0, which turns off the range check on frames
            // below.
            cellsX = picture->width() / (32 * std::max(1, Json::readInt(cls.record, "cols", 1)));
            cellsY = picture->height() / (32 * std::max(1, Json::readInt(cls.record, "rows", 1)));
        }
    }
    std::set<std::string> names;
    for (size_t i = 0; i < list->size(); ++i) {
        const auto& animation = (*list)[i];
        const std::string name = Json::readString(animation, "name");
        // An animation without a name is called by its position, counted from 1.
        const std::string subject = "animation " + (name.empty() ? std::to_string(i + 1) : "\"" + name + "\"");
        const Value* delay = Json::find(animation, "delay");
        const Value* offsets = Json::find(animation, "offsets");
        const Value* nameValue = Json::find(animation, "name");
        if (!nameValue || !nameValue->is_string() || name.empty())
            _refusals.add(file, subject, "\"name\" must be a text");
        if (!names.insert(name).second) _refusals.add(file, subject, "a second animation of this name");
        // A delay of 0 is accepted; a negative or fractional one is refused.
        if (!delay || !delay->is_number_integer() || delay->get<int>() < 0)
            _refusals.add(file, subject, "\"delay\" must be a whole number of ticks");
        if (!offsets || !offsets->is_array()) {
            _refusals.add(file, subject, "\"offsets\" must be a list of {\"x\", \"y\"} cells");
            continue;
        }
        for (const auto& cell : *offsets) {
            const Value* x = Json::find(cell, "x");
            const Value* y = Json::find(cell, "y");
            if (!x || !y || !x->is_number_integer() || !y->is_number_integer()) {
                _refusals.add(file, subject, "a frame's \"x\" and \"y\" must be whole cell numbers");
                continue;
            }
            // Cells count from 0, so on a sheet of 2 x 2 cells (1, 1) is the last one and (2, 0)
            // lies outside.
            if (cellsX > 0 && cellsY > 0 &&
                (x->get<int>() < 0 || y->get<int>() < 0 || x->get<int>() >= cellsX || y->get<int>() >= cellsY))
                _refusals.add(file, subject,
                              "frame cell (" + std::to_string(x->get<int>()) + ", " + std::to_string(y->get<int>()) +
                                  ") lies outside the sprite sheet of " + std::to_string(cellsX) + " x " +
                                  std::to_string(cellsY) + " cells");
        }
    }
    // An empty list gets no reply file, in line with the count of 0.
    if (list->empty()) return 0;
    _files[PackageNames::reply("asset_image", "animations_for_entity_class", classId)] =
        Json::stringify(*cls.animations);
    return static_cast<int>(list->size());
}

// Works in two passes: the first makes every sound of the source and packs it under its own key,
// the second adds the paths under which the graphs' nodes ask for sounds. The same bytes may
// therefore sit under more than one path.
void GamePackager::packSounds(const GameSource& source)
{
    std::map<std::string, std::string> byKey; // sound key -> WAV bytes
    Value list = Value::array();
    for (const auto& sound : source.sounds) {
        const std::string file = source.shown(sound.file);
        const Value* key = Json::find(sound.score, "file");
        if (!key || !key->is_string() || key->get<std::string>().empty()) {
            _refusals.add(file, "file", "must name the sound's file on the sound host");
            continue;
        }
        auto wav = ToneSynth::synthesise(sound.score, file, _refusals);
        if (!wav) continue;
        const std::string name = key->get<std::string>();
        // The first sound with a name keeps it; a later one is refused and does not replace it.
        if (byKey.count(name)) {
            _refusals.add(file, "file", "\"" + name + "\" is also the file of another sound");
            continue;
        }
        byKey[name] = bytesText(*wav);
        list.push_back(name);
        _files[PackageNames::sound(name, assets::SoundType::S3)] = byKey[name];
    }
    for (const auto& [packaged, use] : _soundUses) {
        // `use.first` is the key the node names and `use.second` tells where it does so, which is
        // what the refusal points at.
        auto found = byKey.find(use.first);
        if (found == byKey.end()) {
            _refusals.add(use.second, "",
                          "missing sound: \"" + use.first + "\" is not the file of any sound in " +
                              source.shown("sounds"));
            continue;
        }
        _files[packaged] = found->second;
    }
    // Holds the names in the order of the source, without the sounds that were refused.
    _files["assets/sounds.json"] = Json::stringify(list);
}

void GamePackager::packFonts()
{
    for (const auto& folder : _options.fonts) {
        // The font is named after its folder: "fonts/tiny" must hold tiny.xml and tiny.png. The
        // folder must be given without a slash at its end, as the name would then be empty.
        const std::string name = fs::path(folder).filename().string();
        for (const std::string extension : {"xml", "png"}) {
            const fs::path file = fs::path(folder) / (name + "." + extension);
            auto bytes = GameSource::readFile(file.string());
            if (!bytes) {
                _refusals.add(file.string(), "", "missing: the font " + name + " has no " + extension + " file");
                // Goes on to the other extension, so a folder lacking both files is reported for
                // both.
                continue;
            }
            _files[PackageNames::font(name, extension)] = *bytes;
        }
    }
}

void GamePackager::packHosted(const GameSource& source)
{
    for (const auto& picture : source.hosted) {
        auto bitmap = SpriteGrid::parse(picture.text, source.shown(picture.file), _refusals);
        // The remaining pictures are still parsed, so one run covers them all.
        if (!bitmap) continue;
        // The image queue looks a picture up by its path exactly as queued.
        _files[server::RESTClient::packagedName(picture.path, ".png")] = bytesText(bitmap->encodePNG(bitmap->rect()));
    }
}

void GamePackager::packManifest()
{
    // A set gives sorted paths without repeats: an include that is also a generated file is listed
    // once, and the same input gives the same list.
    std::set<std::string> ids;
    for (const auto& [path, content] : _files) ids.insert(path);
    for (const auto& include : _options.includes) {
        if (!platform::assets::Assets::isSafeRelativePath(include)) {
            _refusals.add(include, "", "not a relative path inside the tree");
            continue;
        }
        // Includes are only listed. Their content is not in `_files`, so write does not create
        // them in the output tree.
        ids.insert(include);
    }
    Value assetsList = Value::array();
    for (const auto& id : ids)
        assetsList.push_back(Value{{"id", id},
                                   {"path", id},
                                   {"type", platform::assets::assetTypeName(platform::assets::assetTypeFromPath(id))}});
    // Added after the paths were collected, so the manifest does not list itself.
    _files[platform::assets::Assets::MANIFEST] =
        Value{{"name", platform::assets::Assets::DEFAULT_LIBRARY}, {"assets", assetsList}}.dump(1) + "\n";
}

// Puts the result of build on disk. It does not look at earlier refusals, so call it only after
// build has answered true.
bool GamePackager::write()
{
    const fs::path root(_options.output);
    std::error_code error;
    // Files an earlier package listed that this one no longer makes are taken away, so a stale reply can never
    // answer a request.
    if (auto previous = GameSource::readFile((root / platform::assets::Assets::MANIFEST).string())) {
        // If the old manifest cannot be parsed or has no list, nothing is removed.
        auto manifest = Json::tryParse(*previous);
        const Value* list = manifest ? Json::find(*manifest, "assets") : nullptr;
        if (list && list->is_array())
            for (const auto& entry : *list) {
                const std::string id = Json::readString(entry, "id");
                const bool included =
                    std::find(_options.includes.begin(), _options.includes.end(), id) != _options.includes.end();
                // A file goes only if the old manifest listed it, this build does not make it, it
                // is not an include, and its path stays inside the output tree. The last test
                // matters because the path comes from a file on disk, not from this build.
                if (!id.empty() && !_files.count(id) && !included && platform::assets::Assets::isSafeRelativePath(id))
                    fs::remove(root / id, error);
            }
    }
    for (const auto& [path, content] : _files) {
        // Held back until all other files are written, so a failure on the way returns before a
        // manifest listing unwritten files is in place.
        if (path == platform::assets::Assets::MANIFEST) continue;
        const fs::path target = root / path;
        // Files whose content has not changed are left untouched, which also keeps their
        // modification times.
        if (GameSource::readFile(target.string()) == content) continue;
        // The error code is not looked at, because a folder that could not be made shows up as a
        // stream that cannot be written.
        fs::create_directories(target.parent_path(), error);
        std::ofstream out(target, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) {
            _refusals.add(target.string(), "", "cannot be written");
            return false;
        }
    }
    const fs::path manifest = root / platform::assets::Assets::MANIFEST;
    fs::create_directories(manifest.parent_path(), error);
    std::ofstream out(manifest, std::ios::binary | std::ios::trunc);
    out << _files[platform::assets::Assets::MANIFEST];
    if (!out) {
        _refusals.add(manifest.string(), "", "cannot be written");
        return false;
    }
    return true;
}

} // namespace packager
