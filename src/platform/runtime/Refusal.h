#pragma once
// What the platform layer does with a call it refuses at its border: a NaN position or velocity, moving a static
// body inside a space, a load on a loader that is not shared, an address that cannot be fetched. The checks
// inside the layer throw platform::runtime::Error; the public operation runs them through guard(), which logs the
// reason in the program's format ("file:line: message", the operation's own file and line) and skips the call,
// so a bad value from game data never ends the game through the fatal-error path.
//
// A test that checks the reasons themselves keeps a Refusal::Throwing alive: guard() then passes the error on to
// the caller. The setting belongs to the runtime context, so a fresh context logs again.

#include "platform/runtime/Error.h"

#include <string>
#include <utility>

namespace platform::runtime {

class Refusal {
public:
    // The caller's file and line, taken where the default argument is evaluated (as std::source_location does;
    // written with the builtins so that the clang of the fuzz build, whose library lacks it, compiles this too).
    struct Place {
        const char* file;
        int line;
        static constexpr Place current(const char* file = __builtin_FILE(), int line = __builtin_LINE())
        {
            return {file, line};
        }
    };

    // Runs `call`. An Error it throws is refused: logged (or rethrown while throwing is on). Returns false when
    // the call was refused. Other exceptions pass: they are faults, not bad input.
    template <typename F> static bool guard(F&& call, Place where = Place::current())
    {
        try {
            std::forward<F>(call)();
            return true;
        } catch (const Error& error) {
            refuse(error, where);
            return false;
        }
    }

    // Refuses with `message` as guard() refuses a thrown Error: throws while throwing is on, else logs.
    static void refuse(const std::string& message, Place where = Place::current());
    static void refuse(const Error& error, Place where);

    // Refusals logged in the live context so far (for tests and diagnostics).
    static size_t refusedCount();
    static bool isThrowing();

    // While one lives, refusals throw the Error to the caller instead of being logged.
    class Throwing {
    public:
        Throwing();
        ~Throwing();
        Throwing(const Throwing&) = delete;
        Throwing& operator=(const Throwing&) = delete;
    };
};

} // namespace platform::runtime
