/*
 * Wraps pugixml for parsing, simple queries and printing. parse() hands out a shared document, and
 * the nodes that the other methods take or return are light handles into it, so the document must
 * outlive them. Failure shows as a null pointer, a null node or an empty optional, not as an
 * exception raised here.
 */
#include "platform/runtime/Xml.h"

#include <sstream>

namespace platform::runtime {

std::shared_ptr<pugi::xml_document> Xml::parse(std::string_view text, std::string* error)
{
    auto document = std::make_shared<pugi::xml_document>();
    unsigned options =
        pugi::parse_default | pugi::parse_declaration | pugi::parse_pi | pugi::parse_comments | pugi::parse_ws_pcdata;
    pugi::xml_parse_result result = document->load_buffer(text.data(), text.size(), options, pugi::encoding_utf8);
    // pugixml reports a text without an element as an error, though the nodes it did read are in
    // the document; that status is let through. On success `error` is left untouched.
    if (!result && result.status != pugi::status_no_document_element) {
        if (error) *error = std::string(result.description()) + " at offset " + std::to_string(result.offset);
        return nullptr;
    }
    return document;
}

pugi::xml_node Xml::firstNodeElement(const pugi::xml_document& document, std::string_view sourceText)
{
    // The parser drops white space and a byte-order mark outside the root, so the text itself is checked.
    if (sourceText.empty() || sourceText[0] != '<') return pugi::xml_node();
    pugi::xml_node first = document.first_child();
    // For an empty document first_child() is a null node, whose type is not node_element, so the
    // result is null too.
    return first.type() == pugi::node_element ? first : pugi::xml_node();
}

std::vector<pugi::xml_node> Xml::elementsNamed(const pugi::xml_node& parent, std::string_view name)
{
    std::vector<pugi::xml_node> found;
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        // Direct children only; deeper descendants are not searched.
        if (child.type() == pugi::node_element && name == child.name()) found.push_back(child);
    }
    return found;
}

std::optional<std::string> Xml::firstChildValue(const pugi::xml_node& element)
{
    pugi::xml_node child = element.first_child();
    if (!child) return std::nullopt;
    // An element has no value of its own, so <a><b/></a> gives "" while <a/> gives no value.
    return std::string(child.value());
}

std::string Xml::toString(const pugi::xml_node& node)
{
    std::ostringstream out;
    // format_raw adds no indentation or line breaks, which would otherwise mix with the
    // white-space text kept by parse().
    node.print(out, "", pugi::format_raw);
    return out.str();
}

} // namespace platform::runtime
