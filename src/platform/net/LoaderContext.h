#pragma once
// Options of an image load. Policy files mean nothing on the desktop: the flag is kept for callers that set it.

namespace platform::net {

struct LoaderContext {
    explicit LoaderContext(bool checkPolicyFile = false) : checkPolicyFile(checkPolicyFile) { }
    bool checkPolicyFile;
};

} // namespace platform::net
