/*
 * Decides what becomes of a refused call: while a Throwing object is counted in the current
 * runtime context the error is thrown, otherwise it is counted and logged.
 */
#include "platform/runtime/Refusal.h"

#include "platform/runtime/Log.h"
#include "platform/runtime/RuntimeContext.h"

namespace platform::runtime {

namespace {
struct RefusalState {
    // A count, not a flag, so nested Throwing objects keep throwing on until the last one ends.
    int throwing = 0;
    size_t refused = 0;
};
} // namespace

void Refusal::refuse(const std::string& message, Place where)
{
    refuse(Error(message), where);
}

void Refusal::refuse(const Error& error, Place where)
{
    auto& state = RuntimeContext::current().get<RefusalState>();
    // Leaves before the increment, so thrown refusals are not part of refusedCount().
    if (state.throwing > 0) throw error;
    ++state.refused;
    Log::write(where.file, where.line, std::string(error.what()) + "; call skipped");
}

size_t Refusal::refusedCount()
{
    return RuntimeContext::current().get<RefusalState>().refused;
}

bool Refusal::isThrowing()
{
    return RuntimeContext::current().get<RefusalState>().throwing > 0;
}

Refusal::Throwing::Throwing()
{
    ++RuntimeContext::current().get<RefusalState>().throwing;
}

Refusal::Throwing::~Throwing()
{
    // The context may have been rebuilt meanwhile; a fresh one starts at 0.
    if (auto* state = RuntimeContext::findLive<RefusalState>(); state && state->throwing > 0) --state->throwing;
}

} // namespace platform::runtime
