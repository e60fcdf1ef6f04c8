#pragma once
// The program-wide record of names that must be unique: entity-class names, and per entity class its
// animation names. It answers questions and computes free names; callers decide what to rename.

#include "util/OrderedMap.h"

#include <memory>
#include <string>

namespace util {

class TagRegistry {
public:
    using NameSet = OrderedMap<std::string, bool>;

    static TagRegistry* get_instance();

    void registerClass(const std::string& name);
    void unregisterClass(const std::string& name);
    bool isClassRegistered(const std::string& name) const;

    void registerAnimation(int classId, const std::string& name);
    void unregisterAnimation(int classId, const std::string& name);
    bool isAnimationRegistered(int classId, const std::string& name) const;

    // A name that is not a key of `taken`: the first "-<digits>" run is counted up (every occurrence of that
    // number in the name is replaced), or "-2" is appended when there is none. The result is not registered.
    std::string findNewName(std::string name, const NameSet& taken) const;
    void dumpTags(const NameSet& taken) const;

    NameSet eClasses;
    OrderedMap<int, NameSet> animations;

private:
    static std::unique_ptr<TagRegistry> _instance;
};

} // namespace util
