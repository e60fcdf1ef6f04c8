#pragma once
// The end of the program for an error that nothing caught: the call stack goes to standard output as
// "Called from <frame>" lines, the error text to a message box titled "Error" (standard error when there is no
// display), and the process exits with status -1 (seen by the parent as 255).

#include <exception>
#include <string>
#include <vector>

namespace platform::app {

class FatalError {
public:
    // Never returns.
    [[noreturn]] static void raise(const std::string& text);
    // The text of a caught exception, then raise().
    [[noreturn]] static void handle(const std::exception& error);
    [[noreturn]] static void handleUnknown();

    // The current call stack, one readable frame per entry (innermost first, this function left out).
    static std::vector<std::string> stackFrames();

    // Forces standard error instead of the message box (headless runs and tests).
    static void setHeadless(bool headless);
};

} // namespace platform::app
