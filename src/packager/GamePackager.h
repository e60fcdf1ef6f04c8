#pragma once
// Turns a game's source folder (GameSource) into the packaged tree of an exported game: the service replies
// the play road asks for, each class's sprite sheet, the sounds with their list, the bitmap fonts, the runtime
// configuration and the manifest listing every file. Every name comes from the client's own functions
// (PackageNames). Nothing is written unless the whole source passes its checks; then the same source always
// gives the same bytes.

#include "packager/GameSource.h"
#include "packager/Refusals.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace packager {

class GamePackager {
public:
    struct Options {
        std::string source;
        std::string output;
        // Folders of bitmap fonts (<folder>/<name>.xml and .png, the folder named like the font).
        std::vector<std::string> fonts;
        // Files that other build steps put into the tree, listed in the manifest as they are.
        std::vector<std::string> includes;
    };

    explicit GamePackager(Options options) : _options(std::move(options)) { }

    // Reads and checks the source and makes every file in memory; false with the refusals.
    bool build();
    // Writes the files made by build under the output folder, drops files an earlier package listed that are
    // no longer made, and writes the manifest last. False (with a refusal) when a file cannot be written.
    bool write();

    const Refusals& refusals() const { return _refusals; }
    // Relative path in the tree -> content.
    const std::map<std::string, std::string>& files() const { return _files; }
    // The node types each level's graphs use, by level name: the graphs of the classes placed there, of their
    // ancestors and of the classes their graphs bring in (spawned, emitted, attached).
    const std::map<std::string, std::set<std::string>>& levelNodeTypes() const { return _levelNodeTypes; }

    // The runtime configuration's file as written for `hosts`.
    static std::string configText(const GameSource::Value& hosts);

private:
    void checkRecords(const GameSource& source);
    void loadNaming(const GameSource& source);
    void packClasses(const GameSource& source, GameSource::Value& classRecords);
    void packSprite(const GameSource& source, const GameSource::ClassSource& cls, int classId);
    int packAnimations(const GameSource& source, const GameSource::ClassSource& cls, int classId);
    void packSounds(const GameSource& source);
    void packFonts();
    void packHosted(const GameSource& source);
    void packManifest();

    Options _options;
    Refusals _refusals;
    std::map<std::string, std::string> _files;
    std::map<std::string, std::set<std::string>> _levelNodeTypes;
    std::map<int, std::set<std::string>> _classNodeTypes;
    // Per class: its parent and the classes its graph brings in.
    std::map<int, std::set<int>> _classLinks;
    // Sounds the graphs play: packaged name -> (key as the node names it, the node that plays it).
    std::map<std::string, std::pair<std::string, std::string>> _soundUses;
    int _gameId = 0;
    int _authorId = 0;
};

} // namespace packager
