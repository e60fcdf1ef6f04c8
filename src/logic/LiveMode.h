#pragma once
// The nodes and links lit while the game runs live inside the editor; each goes dark once it has not been
// activated again for HIGHLIGHT_DELAY seconds. Statics only. The lists do not own: a node or link leaves them
// when it is cleaned up.

#include <vector>

namespace logic {

class Node;
class Link;

class LiveMode {
public:
    // Seconds a highlight lasts after its last activation.
    static constexpr double HIGHLIGHT_DELAY = 0.6;

    static inline std::vector<Node*> liveNodes;
    static inline std::vector<Link*> liveLinks;

    static void enableNode(Node* node);
    static void enableLink(Link* link);
    // Ends the highlights that are due; `time` is the frame time in seconds.
    static void think(double time);
    static void timeoutNode(Node* node);
    static void timeoutLink(Link* link);
    static void reset();

    // Takes a node or link that is going away off the lists without drawing it.
    static void forgetNode(Node* node);
    static void forgetLink(Link* link);

private:
    // Whole milliseconds of the program clock: a highlight exactly HIGHLIGHT_DELAY old stays lit.
    static bool due(double time, double stamp);
    static double now();
};

} // namespace logic
