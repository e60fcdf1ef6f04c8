#pragma once
// XML read the way the configuration file and the bitmap-font descriptors need it: every node kept
// (declaration, processing instructions, comments, white-space text), so that "the document's first node" can
// be checked literally, and printed back without added formatting.

#include <pugixml.hpp>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::runtime {

class Xml {
public:
    // Null when the text is not well-formed XML; `error` then says what and where. A text without any element
    // is an empty document, not an error.
    static std::shared_ptr<pugi::xml_document> parse(std::string_view text, std::string* error = nullptr);
    // The document's first node when it is an element; a null node when anything (a declaration, a comment,
    // white space, a byte-order mark) comes before the first element in `sourceText`, the text the document
    // was parsed from, or there is no element.
    static pugi::xml_node firstNodeElement(const pugi::xml_document& document, std::string_view sourceText);
    // Child elements of `parent` with the name, in document order.
    static std::vector<pugi::xml_node> elementsNamed(const pugi::xml_node& parent, std::string_view name);
    // The node value of the element's first child (its text); nothing when the element has no child.
    static std::optional<std::string> firstChildValue(const pugi::xml_node& element);
    // The node (or whole document) as text, exactly as parsed apart from entity forms.
    static std::string toString(const pugi::xml_node& node);
};

} // namespace platform::runtime
