/*
 * Hands the node's url to the platform's navigator when the input fires and turns a failure into
 * the node's error message. The output fires whether the page was opened, refused or had no
 * address, so the nodes behind it run in each case.
 */
#include "logic/gameflow/Link.h"

#include "platform/net/URLNavigator.h"
#include "platform/net/URLRequest.h"
#include "platform/runtime/Error.h"
#include "platform/runtime/Log.h"
#include "platform/runtime/Refusal.h"
#include "ui/nodeproperties/NodePropertyLayout.h"

namespace logic::gameflow {

void Link::construct(IBehaviorHost& host, const Value* data)
{
    name = "Open URL";
    iconName = "link.png";
    passIndices = {true};
    inputNames = {"open"};
    outputNames = {"out"};
    initNode(host, data, 1, 1);
    serializable(data, {SavedKey::text<Link>(
                           "url", [](const Link& n) { return n.url; },
                           [](Link& n, const std::optional<std::string>& v) { n.url = v; })});
    set_active(true);
}

void Link::evaluate(const EntityPtr& entity, int value, int inputIndex)
{
    Node::evaluate(entity, value, inputIndex);
    // Only an unset url counts as missing; an empty text is a set value and goes on to the
    // navigator.
    if (!url) {
        errorMessage = "No URL set";
    } else {
        try {
            // The navigator's refusals come back to this node as errors instead of ending in its own log.
            platform::runtime::Refusal::Throwing refusalsThrow;
            platform::net::URLNavigator::navigateToURL(platform::net::URLRequest(*url), TARGET);
        } catch (const platform::runtime::Error& error) {
            QLOG("Unknown exception : ", error.what());
            errorMessage = error.what();
        }
    }
    // Without a renderable the message is only stored, and evaluation goes on to the output.
    if (errorMessage && get_renderable()) displayErrors(errorMessage);
    QLOG("[Link]:", url.value_or("null"));
    evaluateOutputs(entity, value, 0);
}

std::shared_ptr<ui::nodeproperties::PropertyLayout> Link::getPropertyUI()
{
    return ui::nodeproperties::NodePropertyLayout<Link>::create(*this, "game-flow-open-url");
}

} // namespace logic::gameflow
