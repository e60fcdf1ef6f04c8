/*
 * Turns an instant into local calendar fields: now() takes the seconds from the replaceable
 * source, or from std::time when that is empty, and at() does the conversion.
 */
#include "platform/runtime/LocalTime.h"

#include <ctime>

namespace platform::runtime {

namespace {
LocalTime::Source& localTimeSource()
{
    static LocalTime::Source s;
    return s;
}
} // namespace

LocalTime LocalTime::now()
{
    if (const auto& s = localTimeSource()) return at(s());
    return at(static_cast<int64_t>(std::time(nullptr)));
}

void LocalTime::setSource(Source s)
{
    localTimeSource() = std::move(s);
}

LocalTime LocalTime::at(int64_t secondsSince1970)
{
    LocalTime t;
    auto seconds = static_cast<time_t>(secondsSince1970);
    std::tm parts{};
    // A failed conversion returns the default reading, 1970-01-01 with stamp 0.
    if (!localtime_r(&seconds, &parts)) return t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.weekday = parts.tm_wday + 1;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    // Keeps the low 32 bits, so 2147483648 becomes -2147483648.
    t.stamp = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(secondsSince1970)));
    return t;
}

} // namespace platform::runtime
