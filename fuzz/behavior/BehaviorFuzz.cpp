// Any bytes through fuzzentry::readBehavior (entry/FuzzEntries.h), the same entry the corpus replay test uses.

#include "entry/FuzzEntries.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzentry::readBehavior(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
