/*
 * Reads the packaged XML text, parses it, and keeps the document and its root node in class-wide
 * state that getKey searches on each call. A missing asset and a failed parse both go through
 * ioErrorHandler, so every path through load ends in dispatchComplete. The shared state is
 * replaced only after a successful parse, so a failed reload leaves the earlier document answering
 * keys.
 */
#include "app/Config.h"

#include "platform/assets/Assets.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Xml.h"

namespace app {

using platform::events::Event;
using platform::events::IOErrorEvent;
using platform::runtime::Xml;

void Config::load()
{
    QLOG("loading runtime config...");
    auto text = platform::assets::Assets::getText(FILE);
    if (!text) {
        IOErrorEvent error(IOErrorEvent::IO_ERROR, false, false, "missing or unreadable asset " + FILE);
        ioErrorHandler(error);
        return;
    }
    QLOG(*text);
    std::string why;
    auto document = Xml::parse(*text, &why);
    // A document without a root element is dropped here, so it takes the same failure path as
    // malformed text.
    if (document && !document->document_element()) {
        document.reset();
        why = "no root element";
    }
    if (!document) {
        IOErrorEvent error(IOErrorEvent::IO_ERROR, false, false, FILE + " is not XML: " + why);
        ioErrorHandler(error);
        return;
    }
    config = document;
    // The root must be the very first node of the text; anything ahead of it means no key can be read.
    root = Xml::firstNodeElement(*config, *text);
    if (!root) QLOG("ERROR: ", FILE, " does not start with its root element; no configuration key is read");
    QLOG("Config file loaded:", Xml::toString(*config));
    dispatchComplete();
}

std::optional<std::string> Config::getKey(const std::string& key, const std::optional<std::string>& defaultValue)
{
    if (!config) {
        QLOG("tried to fetch config value before initialization.");
        return std::nullopt;
    }
    std::optional<std::string> value;
    if (root) {
        // The scan runs to the end, so the last element with content wins: mode elements holding
        // "a", then "b", then nothing give "b".
        for (const auto& element : Xml::elementsNamed(root, key)) {
            // An element without any content holds no value and leaves an earlier one in place.
            if (auto text = Xml::firstChildValue(element)) value = std::move(text);
        }
    }
    return value ? value : defaultValue;
}

void Config::ioErrorHandler(IOErrorEvent& event)
{
    QLOG("IO Error loading config: ", event.text());
    dispatchComplete();
}

void Config::securityErrorHandler(platform::events::SecurityErrorEvent& event)
{
    QLOG("SecurityErrorEvent loading config: ", event.text());
    dispatchComplete();
}

void Config::reset()
{
    config.reset();
    // The node is only a handle into the document and would dangle once that is freed.
    root = pugi::xml_node();
}

void Config::dispatchComplete()
{
    Event complete(Event::COMPLETE);
    dispatchEvent(complete);
}

} // namespace app
