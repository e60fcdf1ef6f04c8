#pragma once
// The system clipboard for text fields: SDL's clipboard while SDL video runs, otherwise (tests, tools) a
// clipboard inside the process, so copy and paste behave the same either way.

#include <string>

namespace platform::text {

class Clipboard {
public:
    static void setText(const std::string& utf8);
    static std::string text();
};

} // namespace platform::text
