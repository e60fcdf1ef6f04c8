/*
 * Builds listeners by filling in a default-constructed object, and describes them as text. A new
 * listener has no space yet, and its handler is only stored here, not called.
 */
#include "platform/physics/InteractionListener.h"

#include <sstream>

namespace platform::physics {

std::shared_ptr<InteractionListener> InteractionListener::create(CbEvent event, InteractionType type,
                                                                 std::shared_ptr<CbType> options1,
                                                                 std::shared_ptr<CbType> options2, Handler handler,
                                                                 int precedence)
{
    // Ids start at 1, so 0 remains the value of a listener that create has not yet filled in.
    static std::uint64_t next = 1;
    std::shared_ptr<InteractionListener> listener(new InteractionListener());
    listener->_id = next++;
    listener->_event = event;
    listener->_type = type;
    listener->_options1 = std::move(options1);
    listener->_options2 = std::move(options2);
    listener->_handler = std::move(handler);
    listener->_precedence = precedence;
    return listener;
}

std::string InteractionListener::toString() const
{
    // Both tables are indexed by the enum's numeric value, so their order must follow the enum
    // declarations: ONGOING is 1 and picks the second name. A new enumerator needs an entry here
    // too.
    static const char* events[] = {"BEGIN", "ONGOING", "END"};
    static const char* types[] = {"COLLISION", "SENSOR", "FLUID", "ANY"};
    std::ostringstream out;
    out << "InteractionListener#" << _id << "(" << events[static_cast<int>(_event)] << " "
        << types[static_cast<int>(_type)] << " " << (_options1 ? _options1->toString() : "any") << " - "
        << (_options2 ? _options2->toString() : "any") << " precedence: " << _precedence << ")";
    return out.str();
}

} // namespace platform::physics
