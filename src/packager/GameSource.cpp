/*
 * Loads a game's folder into one GameSource value. Problems go into the refusals and reading
 * carries on, so one run can report many of them; only a root that is no folder ends it early. The
 * two top-level records come first, then classes, levels, sounds and hosted pictures, each group
 * in sorted path order. A result can therefore be partial, and the refusals tell whether it is
 * complete.
 */
#include "packager/GameSource.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace packager {

namespace fs = std::filesystem;
using Json = platform::runtime::Json;

namespace {

// The directory iterator gives no fixed order, so the sort is what makes the package repeatable. A
// folder that does not exist gives an empty list, not an error.
std::vector<fs::path> sortedEntries(const fs::path& folder, bool directories)
{
    std::vector<fs::path> out;
    std::error_code error;
    if (!fs::is_directory(folder, error)) return out;
    for (const auto& entry : fs::directory_iterator(folder, error))
        if (entry.is_directory() == directories) out.push_back(entry.path());
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace

std::optional<std::string> GameSource::readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::stringstream s;
    // Inserting an empty file sets the stream's fail bit, but str() still returns "", so an empty
    // file stays distinct from an unreadable one.
    s << in.rdbuf();
    return s.str();
}

std::string GameSource::shown(const std::string& relative) const
{
    return root + "/" + relative;
}

GameSource GameSource::read(const std::string& rootFolder, Refusals& refusals)
{
    GameSource source;
    // "games/demo//" becomes "games/demo", so shown() joins with a single slash; a lone "/" is
    // kept.
    source.root = rootFolder;
    while (source.root.size() > 1 && source.root.back() == '/') source.root.pop_back();
    const fs::path root(source.root);

    // An absent optional file is passed over silently, but one that is there and does not parse is
    // refused like a required one.
    auto json = [&](const std::string& relative, bool required) -> std::optional<Value> {
        auto text = readFile((root / relative).string());
        if (!text) {
            if (required) refusals.add(source.shown(relative), "", "missing");
            return std::nullopt;
        }
        auto value = Json::tryParse(*text);
        if (!value) {
            refusals.add(source.shown(relative), "", "not valid JSON");
            return std::nullopt;
        }
        return value;
    };

    if (!fs::is_directory(root)) {
        refusals.add(source.root, "", "no such folder");
        return source;
    }
    source.hosts = json("hosts.json", true).value_or(Value::object());
    source.game = json("game.json", true).value_or(Value::object());

    for (const auto& folder : sortedEntries(root / "classes", true)) {
        const std::string base = "classes/" + folder.filename().string() + "/";
        ClassSource cls;
        cls.folder = base;
        auto record = json(base + "class.json", true);
        if (!record) continue;
        cls.record = *record;
        // A missing sheet is refused but the class is kept, so its other files are still read and
        // checked.
        cls.sprite = readFile((root / (base + "sprite.txt")).string());
        if (!cls.sprite)
            refusals.add(source.shown(base + "sprite.txt"), "", "missing picture: the class has no sprite sheet");
        cls.animations = json(base + "animations.json", false);
        cls.behavior = json(base + "behavior.json", false);
        source.classes.push_back(std::move(cls));
    }
    for (const auto& folder : sortedEntries(root / "levels", true)) {
        const std::string base = "levels/" + folder.filename().string() + "/";
        auto record = json(base + "level.json", true);
        auto entities = json(base + "entities.json", true);
        // Tested only after both reads, so a level lacking both files gets both refusals.
        if (!record || !entities) continue;
        source.levels.push_back({base, *record, *entities});
    }
    for (const auto& file : sortedEntries(root / "sounds", false)) {
        if (file.extension() != ".json") continue;
        const std::string relative = "sounds/" + file.filename().string();
        auto score = json(relative, true);
        if (score) source.sounds.push_back({relative, *score});
    }
    std::error_code error;
    if (fs::is_directory(root / "hosted", error)) {
        std::vector<fs::path> pictures;
        for (const auto& entry : fs::recursive_directory_iterator(root / "hosted", error))
            if (entry.is_regular_file() && entry.path().extension() == ".txt") pictures.push_back(entry.path());
        std::sort(pictures.begin(), pictures.end());
        for (const auto& picture : pictures) {
            // For hosted/icons/a.txt this is "icons/a.txt", with forward slashes on every
            // platform; cutting the four characters of ".txt" gives the path "/icons/a.png".
            const std::string inside = fs::relative(picture, root / "hosted").generic_string();
            auto text = readFile(picture.string());
            if (!text) continue;
            source.hosted.push_back(
                {"hosted/" + inside, "/" + inside.substr(0, inside.size() - 4) + ".png", std::move(*text)});
        }
    }
    // Looks at the folders, not at source.classes: a lone class with a broken class.json has its
    // own refusal already and must not also be reported as no classes.
    if (sortedEntries(root / "classes", true).empty())
        refusals.add(source.shown("classes"), "", "the game has no entity classes");
    if (sortedEntries(root / "levels", true).empty())
        refusals.add(source.shown("levels"), "", "the game has no levels");
    return source;
}

} // namespace packager
