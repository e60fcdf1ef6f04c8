#pragma once
// A game's source folder as the packager reads it (every name below is relative to the folder):
//   hosts.json                      the runtime configuration's hosts and platform
//   game.json                       the game record without its lists
//   classes/<folder>/class.json     an entity-class record (the packager adds the asset and behaviour counts)
//   classes/<folder>/sprite.txt     the class's sprite sheet as pixel-art text (SpriteGrid)
//   classes/<folder>/animations.json  optional: {"animations": [{"name", "delay", "offsets": [{"x", "y"}]}]}
//   classes/<folder>/behavior.json  optional: the behaviour graph {"behavior": {"v": "2", "nodes", "links"}}
//   levels/<folder>/level.json      a level record
//   levels/<folder>/entities.json   the level's placed entities: a list of entity records
//   sounds/<name>.json              a sound as a score (ToneSynth), under its "file" key
//   hosted/<path>.txt               a picture the program fetches from the asset host at "/<path>.png" (the
//                                   toolbar's icons), as pixel-art text (SpriteGrid)
// Folders are read in name order, so the same source always gives the same package.

#include "packager/Refusals.h"
#include "platform/runtime/Json.h"

#include <optional>
#include <string>
#include <vector>

namespace packager {

class GameSource {
public:
    using Value = platform::runtime::Json::Value;

    struct ClassSource {
        std::string folder;
        Value record;
        std::optional<std::string> sprite;
        std::optional<Value> animations;
        std::optional<Value> behavior;
    };
    struct LevelSource {
        std::string folder;
        Value record;
        Value entities;
    };
    struct SoundSource {
        std::string file;
        Value score;
    };
    struct HostedPicture {
        // The source file, relative to the folder, and the path the program queues it under.
        std::string file;
        std::string path;
        std::string text;
    };

    // Reads the folder; what cannot be read or parsed is added to `refusals`.
    static GameSource read(const std::string& root, Refusals& refusals);

    // A file's bytes; nothing when it cannot be read.
    static std::optional<std::string> readFile(const std::string& path);

    // The file's name as refusals show it: the root as given, then the relative name.
    std::string shown(const std::string& relative) const;

    std::string root;
    Value hosts;
    Value game;
    std::vector<ClassSource> classes;
    std::vector<LevelSource> levels;
    std::vector<SoundSource> sounds;
    std::vector<HostedPicture> hosted;
};

} // namespace packager
