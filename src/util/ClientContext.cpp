/*
 * Switches a process between clients by swapping the bound statics with values stored per context,
 * so one set of statics serves whichever context is current.
 */
#include "util/ClientContext.h"

namespace util {

ClientContext::ClientContext() = default;

ClientContext::~ClientContext()
{
    if (_current == this) leaveAll();
}

std::vector<ClientContext::Binding>& ClientContext::bindings()
{
    static std::vector<Binding> list;
    return list;
}

ClientContext& ClientContext::base()
{
    static ClientContext context;
    return context;
}

void ClientContext::addBinding(Binding binding)
{
    bindings().push_back(std::move(binding));
}

size_t ClientContext::bindingCount()
{
    return bindings().size();
}

// Stored value i belongs to binding i, so bindings must keep their order; missing values are made
// first.
void ClientContext::swapAll()
{
    auto& list = bindings();
    while (_stored.size() < list.size()) _stored.push_back(list[_stored.size()].fresh());
    for (size_t i = 0; i < list.size(); ++i) list[i].swapLive(_stored[i].get());
}

void ClientContext::makeCurrent()
{
    ClientContext* from = _current ? _current : &base();
    if (from == this) return;
    // The live values go to the context that held them, this context's come in.
    from->swapAll();
    swapAll();
    // The base context is recorded as null, which is why the destructor's check never matches it.
    _current = this == &base() ? nullptr : this;
}

void ClientContext::leaveAll()
{
    base().makeCurrent();
}

} // namespace util
