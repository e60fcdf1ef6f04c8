// Any bytes through fuzzentry::receivePeerMessages (entry/FuzzEntries.h), the same entry the corpus replay test
// uses: peer messages from the page reaching a client in a loaded level.

#include "entry/FuzzEntries.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::receivePeerMessages(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
