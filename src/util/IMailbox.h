#pragma once
// What the message registry reads of a Mailbox node: the message name it receives.

#include <string>

namespace util {

class IMailbox {
public:
    virtual ~IMailbox() = default;
    virtual std::string get_msg() const = 0;
};

} // namespace util
