/*
 * Joins each fault into one line of text, kept in the order added.
 */
#include "packager/Refusals.h"

namespace packager {

void Refusals::add(const std::string& file, const std::string& subject, const std::string& message)
{
    _lines.push_back(file + ": " + (subject.empty() ? "" : subject + ": ") + message);
}

} // namespace packager
