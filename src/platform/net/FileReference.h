#pragma once
// A file picked by the user. SDL has no file dialog, so this desktop build picks nothing: browse() logs and
// answers false, no "select" follows, and load() (which needs a pick) raises platform::runtime::Error.

#include "platform/events/EventDispatcher.h"
#include "platform/net/ByteArray.h"

#include <memory>
#include <string>

namespace platform::net {

class FileReference : public platform::events::EventDispatcher {
public:
    static std::shared_ptr<FileReference> create() { return std::make_shared<FileReference>(); }

    bool browse();
    void load();

    // Empty: nothing is ever picked.
    const std::string& name() const { return _name; }
    const ByteArray& data() const { return _data; }

private:
    std::string _name;
    ByteArray _data;
};

} // namespace platform::net
