/*
 * Passes calls between the program and an attached page through one process-wide Bridge. call()
 * goes out to the page, while invokeCallback() comes in through the callback table; both answer
 * null when there is no target.
 */
#include "platform/net/ExternalInterface.h"

namespace platform::net {

ExternalInterface::Bridge& ExternalInterface::state()
{
    static Bridge s;
    return s;
}

ExternalInterface::Bridge ExternalInterface::exchangeBridge(Bridge next)
{
    // After the swap, next holds the former state, which the caller can install again later.
    std::swap(state(), next);
    return next;
}

bool ExternalInterface::available()
{
    return static_cast<bool>(state().page);
}

ExternalInterface::Value ExternalInterface::call(const std::string& name, const std::vector<Value>& args)
{
    // A copy, so the function survives if the page detaches or replaces itself during the call.
    auto page = state().page;
    return page ? page(name, args) : Value();
}

void ExternalInterface::addCallback(const std::string& name, Callback callback)
{
    state().callbacks[name] = std::move(callback);
}

bool ExternalInterface::hasCallback(const std::string& name)
{
    return state().callbacks.count(name) > 0;
}

ExternalInterface::Value ExternalInterface::invokeCallback(const std::string& name, const std::vector<Value>& args)
{
    auto it = state().callbacks.find(name);
    // A name registered with an empty function counts for hasCallback(), yet answers null here.
    if (it == state().callbacks.end() || !it->second) return Value();
    auto callback = it->second; // it may replace itself while it runs
    return callback(args);
}

void ExternalInterface::setPage(Page page)
{
    state().page = std::move(page);
}

void ExternalInterface::reset()
{
    state() = Bridge();
}

} // namespace platform::net
