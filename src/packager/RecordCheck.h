#pragma once
// The keys a game's records must carry and the JSON type of each key: the game record, the level record, the
// entity-class record and the placed entity. The client reads a wrong-typed key as a default without failing,
// so a slip in the source would play as a quietly different game; the packager refuses it instead.

#include "packager/Refusals.h"
#include "platform/runtime/Json.h"

#include <string>
#include <vector>

namespace packager {

class RecordCheck {
public:
    enum class Kind { Number, Integer, Text, Bool, NumberOrText };
    struct Key {
        std::string name;
        Kind kind;
        bool required;
    };

    static const std::vector<Key>& gameKeys();
    static const std::vector<Key>& levelKeys();
    static const std::vector<Key>& classKeys();
    static const std::vector<Key>& entityKeys();

    // Adds one refusal per missing required key, wrong-typed key and key the client does not read.
    static void check(const platform::runtime::Json::Value& record, const std::vector<Key>& keys,
                      const std::string& file, const std::string& subject, Refusals& refusals);
    static std::string kindName(Kind kind);
};

} // namespace packager
