/*
 * Compares a parsed JSON record with a table of allowed keys and reports each mismatch as a
 * refusal. Four functions hand out the tables, one per sort of record, and the caller passes the
 * fitting one to the check along with the record. The check goes both ways: first from table to
 * record, for missing and wrong-typed keys, then from record to table, for keys the table lacks.
 * Nothing is thrown or returned, so the caller learns the outcome from the refusals alone.
 */
#include "packager/RecordCheck.h"

#include <cmath>

namespace packager {

using Json = platform::runtime::Json;
using Kind = RecordCheck::Kind;

// The table is built on the first call and lives until the program ends, so the returned reference
// stays valid. A key absent from it is refused in a record checked against it, so a new key has to
// be added here before a game can use it.
const std::vector<RecordCheck::Key>& RecordCheck::gameKeys()
{
    static const std::vector<Key> KEYS = {
        {"id", Kind::Integer, true},
        {"name", Kind::Text, true},
        {"gridSize", Kind::Integer, true},
        {"width", Kind::Number, true},
        {"height", Kind::Number, true},
        {"gravityX", Kind::Integer, false},
        {"gravityY", Kind::Integer, false},
        {"drag", Kind::Number, false},
        {"user_id", Kind::Integer, true},
        {"device", Kind::Text, false},
        {"orientation", Kind::Text, false},
        {"quarvel_version", Kind::Integer, true},
        {"private_game", Kind::Bool, false},
        {"version", Kind::Integer, false},
        {"pause_objects", Kind::Bool, false},
        {"dev_team_id", Kind::Integer, false},
        {"max_players", Kind::Integer, false},
        {"client_version", Kind::Integer, false},
        {"client_platform", Kind::Integer, false},
    };
    return KEYS;
}

const std::vector<RecordCheck::Key>& RecordCheck::levelKeys()
{
    static const std::vector<Key> KEYS = {
        {"id", Kind::Integer, true},      {"name", Kind::Text, true},        {"bg_color", Kind::NumberOrText, false},
        {"ordinal", Kind::Integer, true}, {"game_id", Kind::Integer, false},
    };
    return KEYS;
}

// A record that writes one of the two counted keys itself is refused as holding an unknown key,
// because the table leaves them out.
const std::vector<RecordCheck::Key>& RecordCheck::classKeys()
{
    // "assets_count" and "behaviors_count" are not written in the source: the packager counts them.
    static const std::vector<Key> KEYS = {
        {"id", Kind::Integer, true},
        {"name", Kind::Text, true},
        {"collides", Kind::Bool, false},
        {"solid", Kind::Bool, false},
        {"moves", Kind::Bool, false},
        {"gravity", Kind::Bool, false},
        {"physics_rot", Kind::Bool, false},
        {"friction", Kind::Number, false},
        {"forward", Kind::Text, false},
        {"collider", Kind::Text, false},
        {"collisionFilter", Kind::Integer, false},
        {"restitution", Kind::Number, false},
        {"linear_damping", Kind::Number, false},
        {"density", Kind::Number, false},
        {"bg", Kind::Bool, false},
        {"ui", Kind::Bool, false},
        {"rows", Kind::Integer, false},
        {"cols", Kind::Integer, false},
        {"persistence", Kind::Text, false},
        {"layer", Kind::Integer, false},
        {"version", Kind::Integer, false},
        {"replication_policy", Kind::Integer, false},
        {"sprite_version", Kind::Integer, false},
        {"parent", Kind::Integer, false},
    };
    return KEYS;
}

// Positions and scales are plain numbers, so a grid_pos_x of 2.5 passes, while an entity_class_id
// of 2.5 is refused.
const std::vector<RecordCheck::Key>& RecordCheck::entityKeys()
{
    static const std::vector<Key> KEYS = {
        {"id", Kind::Integer, true},        {"entity_class_id", Kind::Integer, true},
        {"grid_pos_x", Kind::Number, true}, {"grid_pos_y", Kind::Number, true},
        {"name", Kind::Text, false},        {"scale_x", Kind::Number, false},
        {"scale_y", Kind::Number, false},
    };
    return KEYS;
}

// The wording has to fit after "must be" in the refusal that the check builds.
std::string RecordCheck::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return "a number";
    case Kind::Integer:
        return "a whole number";
    case Kind::Text:
        return "a text";
    case Kind::Bool:
        return "true or false";
    case Kind::NumberOrText:
        return "a number or a text";
    }
    // Reached only by a value outside the enumerators; a new kind needs a case both here and in
    // hasKind.
    return "";
}

namespace {

bool hasKind(const Json::Value& value, Kind kind)
{
    switch (kind) {
    case Kind::Number:
        return value.is_number();
    case Kind::Integer:
        // A number written with a decimal point still counts as whole when it has no fraction: 3.0
        // equals its floor and passes, 3.5 has floor 3 and fails.
        return value.is_number_integer() ||
               (value.is_number_float() && std::floor(value.get<double>()) == value.get<double>());
    case Kind::Text:
        return value.is_string();
    case Kind::Bool:
        return value.is_boolean();
    case Kind::NumberOrText:
        return value.is_number() || value.is_string();
    }
    return false;
}

} // namespace

void RecordCheck::check(const Json::Value& record, const std::vector<Key>& keys, const std::string& file,
                        const std::string& subject, Refusals& refusals)
{
    // The steps below look keys up by name, which only an object allows, so this one refusal ends
    // the check.
    if (!record.is_object()) {
        refusals.add(file, subject, "not a JSON object");
        return;
    }
    for (const auto& key : keys) {
        const Json::Value* value = Json::find(record, key.name);
        if (!value) {
            // An absent optional key is no fault, but either way there is no value whose type
            // could be tested.
            if (key.required) refusals.add(file, subject, "key \"" + key.name + "\" is missing");
            continue;
        }
        if (!hasKind(*value, key.kind))
            refusals.add(file, subject,
                         "key \"" + key.name + "\" must be " + kindName(key.kind) + ", not " + Json::stringify(*value));
    }
    for (const auto& item : record.items()) {
        bool known = false;
        // Names are compared exactly, so a slip in case such as "Name" yields two refusals: "name"
        // is missing and "Name" is unknown.
        for (const auto& key : keys) known = known || key.name == item.key();
        if (!known) refusals.add(file, subject, "key \"" + item.key() + "\" is not read by the client");
    }
}

} // namespace packager
