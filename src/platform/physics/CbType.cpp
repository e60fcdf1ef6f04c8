/*
 * Numbers collision tags from 1 in creation order using one counter shared by all callers, and
 * prints that number.
 */
#include "platform/physics/CbType.h"

#include <sstream>

namespace platform::physics {

std::shared_ptr<CbType> CbType::create()
{
    static std::uint64_t next = 1;
    return std::shared_ptr<CbType>(new CbType(next++));
}

std::string CbType::toString() const
{
    std::ostringstream out;
    out << "CbType#" << _id;
    return out.str();
}

} // namespace platform::physics
