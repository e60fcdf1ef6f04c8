/*
 * Turns an error into a printed stack, a message and the end of the process. Both handlers reduce
 * their error to text and pass it to raise, which collects the frames, picks the message box or
 * standard error through hasDisplay, and exits. The headless flag is shared state and must be set
 * before an error for it to count.
 */
#include "platform/app/FatalError.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <execinfo.h>
#include <memory>

namespace platform::app {

namespace {
bool& headlessFlag()
{
    static bool headless = false;
    return headless;
}

// "binary(_ZN3foo3barEv+0x1c) [0x55...]" -> "binary(foo::bar()+0x1c) [0x55...]".
std::string demangleFrame(const char* symbol)
{
    std::string text = symbol;
    auto open = text.find('(');
    auto plus = text.find('+', open == std::string::npos ? 0 : open);
    // With nothing between "(" and "+", as in "binary(+0x1c)", there is no name to demangle and
    // the text stays as it is.
    if (open == std::string::npos || plus == std::string::npos || plus <= open + 1) return text;
    std::string mangled = text.substr(open + 1, plus - open - 1);
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence std::free as the deleter.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status),
                                                std::free);
    if (status != 0 || !name) return text;
    return text.substr(0, open + 1) + name.get() + text.substr(plus);
}

bool hasDisplay()
{
    if (headlessFlag()) return false;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver) return false;
    // These two drivers put nothing on a screen, so a message box would go unseen.
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}
} // namespace

std::vector<std::string> FatalError::stackFrames()
{
    void* addresses[128];
    int count = backtrace(addresses, 128);
    std::vector<std::string> frames;
    char** symbols = backtrace_symbols(addresses, count);
    if (!symbols) return frames;
    // Entry 0 is this function's own frame.
    for (int i = 1; i < count; ++i) frames.push_back(demangleFrame(symbols[i]));
    // One block holds the array and its strings, so a single free, after the copies are made,
    // releases it all.
    std::free(symbols);
    return frames;
}

void FatalError::setHeadless(bool headless)
{
    headlessFlag() = headless;
}

void FatalError::raise(const std::string& text)
{
    std::fflush(stdout);
    auto frames = stackFrames();
    // The frames of this reporting itself say nothing about the error.
    size_t first = 0;
    while (first < frames.size() && frames[first].find("platform::app::FatalError::") != std::string::npos) ++first;
    for (size_t i = first; i < frames.size(); ++i) std::printf("Called from %s\n", frames[i].c_str());
    // _Exit need not flush stdio buffers, so the stack lines are pushed out here, before a message
    // box can block.
    std::fflush(stdout);
    bool shown = false;
    if (hasDisplay()) shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Error", text.c_str(), nullptr) == 0;
    if (!shown) {
        std::fprintf(stderr, "Error: %s\n", text.c_str());
        std::fflush(stderr);
    }
    // Nothing of the program may run after this (no static destructors over a broken state).
    std::_Exit(-1);
}

void FatalError::handle(const std::exception& error)
{
    raise(error.what());
}

void FatalError::handleUnknown()
{
    raise("Unknown error");
}

} // namespace platform::app
