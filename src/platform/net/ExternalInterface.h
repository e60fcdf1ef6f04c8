#pragma once
// The bridge to a hosting web page. A desktop program has no page: available() is false, call() does nothing
// and answers null, and callbacks are only kept. A probe or test may attach a page of its own (a loop-back
// between two clients, for instance); then available() is true and calls go to it.

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform::net {

class ExternalInterface {
public:
    using Value = nlohmann::ordered_json;
    using Callback = std::function<Value(const std::vector<Value>& args)>;
    // Receives a call made by the program: function name and arguments.
    using Page = std::function<Value(const std::string& name, const std::vector<Value>& args)>;

    static bool available();
    // Calls a page function; null without a page.
    static Value call(const std::string& name, const std::vector<Value>& args = {});
    // Registers a function the page may call; a second registration of a name replaces the first.
    static void addCallback(const std::string& name, Callback callback);
    static bool hasCallback(const std::string& name);
    // What the page does: runs a registered callback (null when there is none).
    static Value invokeCallback(const std::string& name, const std::vector<Value>& args = {});

    // Attaches a page (empty detaches it) and forgets nothing else. The program attaches none.
    static void setPage(Page page);
    // Forgets the page and every callback.
    static void reset();

    // The bridge's whole state: one page and one callback table per client. A process that plays several
    // clients keeps one per client and exchanges it in while that client runs.
    struct Bridge {
        Page page;
        std::map<std::string, Callback> callbacks;
    };
    // Installs `next` and returns the state that was installed.
    static Bridge exchangeBridge(Bridge next);

private:
    static Bridge& state();
};

} // namespace platform::net
