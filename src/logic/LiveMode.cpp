/*
 * Keeps two lists of lit nodes and links and darkens entries whose last activation is too old.
 * Each activation renews the item's liveStamp, and think, given a time on the same clock, drops
 * expired entries and hands them to the timeout methods. A stamp above 0 doubles as the mark of
 * being listed, so the timeouts set it to -1.
 */
#include "logic/LiveMode.h"

#include "components/SimpleSprite.h"
#include "logic/Link.h"
#include "logic/Node.h"
#include "platform/app/Clock.h"

#include <algorithm>
#include <cmath>

namespace logic {

double LiveMode::now()
{
    return platform::app::Clock::getTimer() / 1000.0;
}

bool LiveMode::due(double time, double stamp)
{
    // Compared in whole milliseconds, so that 0.6 s read back from two clock readings is exactly 600.
    long long ms = std::llround(time * 1000.0) - std::llround(stamp * 1000.0);
    // With a stamp of 1.0, time 1.6 gives 600 > 600, still lit; 1.601 gives 601 and expires.
    return ms > std::llround(HIGHLIGHT_DELAY * 1000.0);
}

void LiveMode::enableNode(Node* node)
{
    if (!node) return;
    bool listed = node->liveStamp > 0;
    node->liveStamp = now();
    // A clock reading of 0 would read as "not listed"; keep the stamp above 0.
    if (node->liveStamp <= 0) node->liveStamp = 1e-9;
    // A repeat activation only renews the stamp, so the list holds no duplicates.
    if (!listed) liveNodes.push_back(node);
}

void LiveMode::enableLink(Link* link)
{
    if (!link) return;
    bool listed = link->liveStamp > 0;
    link->liveStamp = now();
    if (link->liveStamp <= 0) link->liveStamp = 1e-9;
    if (!listed) liveLinks.push_back(link);
}

void LiveMode::think(double time)
{
    // Walking backwards, an erase shifts only entries already visited; the size is checked again
    // in case a timeout shortened the list.
    for (size_t i = liveNodes.size(); i-- > 0;) {
        if (i >= liveNodes.size()) continue;
        Node* node = liveNodes[i];
        if (due(time, node->liveStamp)) {
            liveNodes.erase(liveNodes.begin() + static_cast<long>(i));
            timeoutNode(node);
        }
    }
    for (size_t i = liveLinks.size(); i-- > 0;) {
        if (i >= liveLinks.size()) continue;
        Link* link = liveLinks[i];
        if (due(time, link->liveStamp)) {
            liveLinks.erase(liveLinks.begin() + static_cast<long>(i));
            timeoutLink(link);
        }
    }
}

void LiveMode::timeoutNode(Node* node)
{
    node->liveStamp = -1;
    node->indicateSelected(false);
}

void LiveMode::timeoutLink(Link* link)
{
    // Cleared before the sprite check, so that a link without a sprite can be listed again.
    link->liveStamp = -1;
    if (!link->sprite) return;
    if (link->indicator) link->indicator->setVisible(false);
    link->highlight = false;
    link->render(false);
}

void LiveMode::reset()
{
    // Popped before its timeout, so the loop ends even if that call changes the list.
    while (!liveNodes.empty()) {
        Node* node = liveNodes.back();
        liveNodes.pop_back();
        timeoutNode(node);
    }
    while (!liveLinks.empty()) {
        Link* link = liveLinks.back();
        liveLinks.pop_back();
        timeoutLink(link);
    }
}

void LiveMode::forgetNode(Node* node)
{
    // Compares pointers only; one that is not listed changes nothing.
    liveNodes.erase(std::remove(liveNodes.begin(), liveNodes.end(), node), liveNodes.end());
}

void LiveMode::forgetLink(Link* link)
{
    liveLinks.erase(std::remove(liveLinks.begin(), liveLinks.end(), link), liveLinks.end());
}

} // namespace logic
