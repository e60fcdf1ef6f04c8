/*
 * Carries a service result to listeners. clone copies the reply along with the type and both
 * flags, while toString hands on only the class name.
 */
#include "server/RESTClientEvent.h"

namespace server {

RESTClientEvent::RESTClientEvent(std::string type, platform::runtime::Json::Value value, bool bubbles, bool cancelable)
    : Event(std::move(type), bubbles, cancelable), response(std::move(value))
{
}

std::shared_ptr<platform::events::Event> RESTClientEvent::clone() const
{
    return std::make_shared<RESTClientEvent>(type(), response, bubbles(), cancelable());
}

std::string RESTClientEvent::toString() const
{
    return formatToString("RESTClientEvent");
}

} // namespace server
