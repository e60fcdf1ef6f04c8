/*
 * Resolves an address to an absolute http or https one and hands it to an opener. navigateToURL()
 * calls resolve(), which throws on refusal, then the opener set with setOpener() or else
 * spawnOpener(); a guard turns the exceptions into a false result. The base address and the opener
 * live in one process-wide state, so a change affects every later call.
 */
#include "platform/net/URLNavigator.h"

#include "platform/runtime/Error.h"
#include "platform/runtime/Refusal.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

// POSIX leaves this declaration to the program; it passes the current environment on to the child.
extern char** environ;

namespace platform::net {

namespace {

struct State {
    std::string base;
    URLNavigator::Opener opener;
};

State& state()
{
    static State s;
    return s;
}

std::string lower(std::string text)
{
    for (auto& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The scheme of an absolute address ("http" for "HTTP://x"), empty for a relative one.
std::string schemeOf(const std::string& url)
{
    // A scheme starts with a letter and must reach ':' before any other character outside its set.
    // "a/b:c" stops at '/' and counts as relative, while "host:80/x" yields the scheme "host" and
    // is refused later.
    if (url.empty() || !std::isalpha(static_cast<unsigned char>(url[0]))) return {};
    for (size_t i = 1; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (c == ':') return lower(url.substr(0, i));
        if (!(std::isalnum(c) || c == '+' || c == '-' || c == '.')) return {};
    }
    return {};
}

// "https://host:port" of an absolute http(s) address.
std::string originOf(const std::string& url)
{
    size_t hostStart = url.find("//");
    if (hostStart == std::string::npos) return {};
    // When nothing follows the host, hostEnd is npos and substr keeps the whole address.
    size_t hostEnd = url.find_first_of("/?#", hostStart + 2);
    return url.substr(0, hostEnd);
}

bool isWeb(const std::string& scheme)
{
    return scheme == "http" || scheme == "https";
}

} // namespace

void URLNavigator::setBaseURL(const std::string& base)
{
    state().base = base;
}

const std::string& URLNavigator::baseURL()
{
    return state().base;
}

void URLNavigator::setOpener(Opener opener)
{
    state().opener = std::move(opener);
}

std::string URLNavigator::resolve(const std::string& url)
{
    // Always throws, so the code after a refuse() call runs only when the check passed.
    auto refuse = [&](const std::string& why) {
        throw platform::runtime::Error("Error #2137: cannot open " + URLRequest::withoutQuery(url) + ": " + why);
    };
    for (unsigned char c : url)
        if (c < 0x20 || c == 0x7F) refuse("control characters in the address");
    std::string resolved;
    std::string scheme = schemeOf(url);
    if (!scheme.empty()) {
        if (!isWeb(scheme)) refuse("only http and https addresses are opened");
        resolved = url;
    } else {
        const std::string& base = state().base;
        if (!isWeb(schemeOf(base))) refuse("a relative address needs an http or https base");
        // Must be tested before the single '/': "//cdn/x" names its own host and takes only the
        // scheme from the base.
        if (url.rfind("//", 0) == 0) {
            resolved = schemeOf(base) + ":" + url;
        } else if (!url.empty() && url[0] == '/') {
            resolved = originOf(base) + url;
        } else {
            std::string dir = URLRequest::withoutQuery(base);
            size_t slash = dir.rfind('/');
            if (slash == std::string::npos || slash < originOf(dir).size())
                dir = originOf(dir) + "/";
            else
                dir = dir.substr(0, slash + 1);
            resolved = dir + url;
        }
    }
    size_t hostStart = resolved.find("//");
    if (hostStart == std::string::npos || originOf(resolved).size() <= hostStart + 2) refuse("no host");
    return resolved;
}

bool URLNavigator::navigateToURL(const URLRequest& request, const std::string& target)
{
    (void)target;
    return runtime::Refusal::guard([&] {
        std::string url = resolve(request.url());
        bool started = state().opener ? state().opener(url) : spawnOpener(url);
        if (!started)
            throw platform::runtime::Error("Error #2137: cannot open " + URLRequest::withoutQuery(url) +
                                           ": the browser could not be started");
    });
}

bool URLNavigator::spawnOpener(const std::string& url)
{
    std::string program = "xdg-open";
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // Success means the process was started, not that a page was opened.
    if (::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv, environ) != 0) return false;
    // The opener hands the address to the browser and exits; reap it without blocking the loop.
    std::thread([pid] {
        int status = 0;
        // Retries only when a signal interrupts the wait; an exited child that is not waited for
        // would remain a zombie.
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

} // namespace platform::net
