#pragma once
// Base of every behaviour block of a graph: triggers, logic and action nodes, bundles and their input and output
// nodes. A node belongs to one entity class (whose graph all its entities share), owns its numbered input and
// output ports and sends Int signals along their links at once, depth first. The class's behaviour component
// owns the node; `entityClass` is a back-link.
//
// Built in two phases: a factory (NodeRegistry) makes the object, then `construct` runs the type's construction:
// its names and defaults, the base construction (initNode), then its own steps.

#include "app/Builder.h"
#include "logic/LinkList.h"
#include "logic/SavedKey.h"
#include "logic/SavedRecord.h"
#include "logic/ViewSprite.h"
#include "platform/events/Connection.h"
#include "platform/runtime/Json.h"
#include "util/OrderedMap.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace assets {
class AssetLoader;
}
namespace components {
class SimpleSprite;
class Label;
} // namespace components
namespace core {
class IEntity;
}
namespace platform::display {
class Bitmap;
class BitmapData;
class Shape;
} // namespace platform::display
namespace platform::events {
class Event;
}
namespace ui {
class NodeErrorPopup;
}
namespace ui::nodeproperties {
class PropertyLayout;
}

namespace logic {

class IBehaviorHost;
class Port;
class Node;
class Link;

using NodePtr = std::shared_ptr<Node>;
using PortPtr = std::shared_ptr<Port>;
using LinkPtr = std::shared_ptr<Link>;
using EntityPtr = std::shared_ptr<core::IEntity>;

// On cache lines of its own: a signal reads the start of the sending node (its vtable pointer and output 0's
// route) at every hop.
class alignas(64) Node : public std::enable_shared_from_this<Node> {
public:
    using Value = platform::runtime::Json::Value;

    static inline const std::string BEHAVIOR_PATH = "/assets/icons/behaviors/";
    static constexpr int HEADER_H = 20;
    static constexpr int SEGMENT_H = 12;
    static constexpr int MIN_HEIGHT = 40;
    static constexpr int LABEL_MAX = 8;
    // Most ports a node takes on one side, from stored counts or by bundle growth; more are clamped (logged).
    static constexpr int MAX_PORTS = 1024;

    // A node is being dragged in the editor.
    static inline bool dragging = false;
    // Drag-frame counter: each node redraws its links once per value while dragging.
    static inline int linkCycleDetect = 0;
    // Live play is paused (written by the behaviour window).
    static inline bool livePaused = false;
    // Stateful nodes reset when play starts or stops; a node leaves it when it is cleaned up.
    static inline util::OrderedMap<Node*, NodePtr> resetOnToggleMode;

    Node() = default;
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    // The type's construction (see the class comment). The base runs initNode with one input and one output.
    virtual void construct(IBehaviorHost& host, const Value* data);

private:
    // Output 0's route: where its links lead as of change count _routeAt (LinkList::changes), the port and its
    // first target. Most nodes send on output 0 along one link; then a hop reads nothing but this line of the
    // sender. First among the fields, so it shares the line with the vtable pointer.
    mutable uint64_t _routeAt = 0;
    mutable Port* _routePort = nullptr;
    mutable Node* _routeNode = nullptr;
    mutable int _routeIndex = 0;
    mutable uint32_t _routeCount = 0;

public:
    // ---- model ----
    // Ports by index, 0 first. Changing either list counts as a change of links (LinkList::changed), so that
    // output 0's route is taken again.
    std::vector<PortPtr> outputs;
    std::vector<PortPtr> inputs;
    IBehaviorHost* entityClass = nullptr;
    // Dotted class name of the node type ("logic.triggers.Timer").
    std::optional<std::string> behaviorType;
    std::optional<std::string> name;
    int inputCount = 0;
    int outputCount = 0;
    std::vector<std::string> inputNames;
    std::vector<std::string> outputNames;
    // By input index: the input's value passes through the node to an output.
    std::vector<bool> passIndices;
    std::string iconName;
    // The saved keys, in the order given to serializable.
    std::vector<std::string> serialize;
    bool isTrigger = false;
    bool runWhenPaused = false;
    std::optional<std::string> errorMessage;
    // Seconds at which live play last lit the node; 0 or less: not lit.
    double liveStamp = 0;

    const std::string& get_id() const { return _id; }
    virtual std::string set_id(const std::optional<std::string>& value);
    const std::optional<std::string>& get_group() const { return _group; }
    void set_group(std::optional<std::string> value) { _group = std::move(value); }
    bool set_active(bool value) { return _active = value; }
    virtual bool get_active() const { return _active; }
    const std::optional<std::string>& get_tag() const { return _tag; }
    virtual std::optional<std::string> set_tag(std::optional<std::string> value);
    const std::optional<std::string>& get_status() const { return _status; }
    std::optional<std::string> set_status(std::optional<std::string> value);

    // ---- signals ----
    // A value arrives on input `inputIndex`. The base only lights the node in live play. Inline, as every node
    // type's evaluate calls it first.
    virtual void evaluate(const EntityPtr& entity, int value, int inputIndex = 0)
    {
        if (app::Builder::live) showHighlight();
    }
    // Sends `value` along every link of output `outputIndex`, in link order, depth first. Output 0 along its
    // one link, while nothing changed since its route was taken and nothing is lit, is the way most signals go:
    // inline, it keeps no frame of its own (everything else goes on in walkOutputs).
    void evaluateOutputs(const EntityPtr& entity, int value, int outputIndex)
    {
        if (outputIndex == 0 && _routeCount == 1 && _routeAt == LinkList::changes() && !app::Builder::live) [[likely]] {
            sendOnRoute(entity, value);
            return;
        }
        walkOutputs(entity, value, outputIndex);
    }
    // The per-frame poll of a trigger; the base logs "not a trigger.".
    virtual void trigger(const EntityPtr& entity, double time);

    // ---- ports ----
    void buildPorts(int inputCount, int outputCount, const Value* data = nullptr,
                    const Value* portDescription = nullptr);
    Port* inputById(const std::string& id) const;
    Port* outputById(const std::string& id) const;
    // The node and every node linked to it in either direction, each once, depth first.
    std::vector<Node*> allConnections(std::vector<Node*> list = {}) const;

    // ---- saved keys ----
    void serializable(const Value* data, std::vector<SavedKey> keys);
    // The node's JSON object; the keys already in `obj` come first. Built from writeData.
    Value data(Value obj = nullptr) const;
    // One saved key's current value, read through its getter; null for a name that is none of the saved keys.
    Value savedValue(std::string_view key) const;
    // Puts the node's saved keys into `record`: the common keys, then the saved keys in order. A node type that
    // stores more sets its own keys before or after calling the base (a key set twice keeps its first place).
    virtual void writeData(SavedRecord& record) const;

    // ---- life ----
    // A new property panel for this node, shown by the editor's property pop-up. The base's is the bare frame,
    // bound to no node.
    virtual std::shared_ptr<ui::nodeproperties::PropertyLayout> getPropertyUI();
    virtual void validate() { }
    virtual void onLinkChanged() { }
    virtual void reset(bool flag) { }
    virtual void resetEntity(core::IEntity& entity) { }
    // Releases the node once; a second call only resets it.
    virtual void cleanup();
    bool isCleanedUp() const { return _cleanedUp; }
    // Puts this node into resetOnToggleMode (stateful node types call it in their construction).
    void registerForReset();

    static void resetAll(bool flag);
    static void resetAllForEntity(core::IEntity& entity);
    static void cleanupAll();

    virtual std::string toString() const;

    // ---- view (editor only; nothing of it is built when Builder::playOnly) ----
    // The node's container on its canvas; its place is the node's stored "x" and "y". Made at construction in
    // the editor, when first reached for in play only.
    ViewSprite sprite;
    // Holds the icon picture; made when the icon has loaded (absent while the node is not drawn).
    std::shared_ptr<::components::SimpleSprite> icon;
    // Loads the icon from BEHAVIOR_PATH + iconName.
    std::shared_ptr<assets::AssetLoader> loader;
    // The error bubble above the body.
    std::shared_ptr<ui::NodeErrorPopup> errorPopup;
    int bodyHeight = 0;
    int FULL_WIDTH = 120;
    int drawWidth = 120;
    int xOffset = 16;
    int yOffset = 16;
    bool moved = false;
    std::optional<std::string> previousGroup;
    double startDragX = 0;
    double startDragY = 0;
    // The view is lifted into the behaviour window's drag layer; it moves alone (Shift was held at the lift).
    bool poppedOut = false;
    bool poppedOutSingle = false;
    // The links of the lifted view were redrawn once since the lift; linkCycleDetect at their last redraw.
    bool poppedOutLinksRendered = false;
    int lastUpdatedLinks = 0;
    uint32_t _portColorThrough = 0;
    uint32_t _portColorIn = 0;
    uint32_t _portColorOut = 0;
    uint32_t _portBorder = 0;

    static inline std::shared_ptr<platform::display::BitmapData> textureRect;
    static inline std::shared_ptr<platform::display::BitmapData> textureRound;

    bool get_renderable() const { return _renderable; }
    // The body's height as drawn: header, ports, and a status line when there is one.
    int viewHeight() const;
    // Pointer handlers of the view (the editor wires them; tests call them with synthetic events).
    void onMouseDown(double stageX, double stageY);
    void onMouseUp();
    void tick(double stageX, double stageY);
    bool get_selected() const { return _selected; }
    bool set_selected(bool value);
    virtual void makeRenderable(bool force = false);
    void draw();
    void indicateSelected(bool on);
    // Live mode: the node lit and every link of `port` lit and shown carrying `value`.
    void lightSignal(const Port& port, int value);
    void showHighlight();
    void displayErrors(const std::optional<std::string>& message);
    // The icon loader's completion: the picture into the icon holder, centred in the body.
    virtual void addImage();
    void alignIcon();
    // Turns the icon upside down (Switch and Toggle Switch show their position so), or back.
    void flipIcon(bool upsideDown);
    // Hovering shows the selection frame.
    void onRollOver();
    void onRollOut();
    // Lifts the view into the behaviour window's drag layer with the links that must follow it, and, unless
    // Shift is held, every node downstream of it; popIn drops them all back onto the canvas in focus, snapped.
    void popOut();
    void popIn();
    // Redraws, once per drag frame, the lifted links whose fixed end lies on the canvas.
    void redrawPoppedLinks();
    void snap();
    void addToWorkbench();
    // Puts the node in the middle of the visible canvas area and makes its selection frame blink.
    void centerAndFocus();
    // Whether the view is on a stage (live highlighting only draws what is shown).
    bool isOnStage() const;

protected:
    // The base construction of every node (steps 1 to 10 of a node's life).
    void initNode(IBehaviorHost& host, const Value* data, int inputCount = 1, int outputCount = 1,
                  const Value* portDescription = nullptr);
    // Empty hook run at the end of buildPorts' first call.
    virtual void init() { }
    // Sends `value` along every link of `port` in link order, depth first, under the nesting limit (one level,
    // named after `sender`); false when the limit cut the flow.
    static bool deliver(const Port& port, const EntityPtr& entity, int value, const Node* sender);
    // Sends along output 0's one link by its route (takeRoute made it current).
    bool sendOnRoute(const EntityPtr& entity, int value);
    // evaluateOutputs beyond output 0's one current link.
    [[gnu::noinline]] void walkOutputs(const EntityPtr& entity, int value, int outputIndex);
    void takeRoute() const;
    // evaluateOutputs past its one-line case of output 0 without links (which then needs no registers saved).
    [[gnu::noinline]] void sendOnPort(const EntityPtr& entity, int value, int outputIndex);
    std::optional<std::string> _tag;
    std::optional<std::string> _status;
    bool _renderable = false;
    bool _selected = false;

    // View parts, made by makeRenderable.
    std::shared_ptr<::components::SimpleSprite> _background;
    std::shared_ptr<::components::Label> _label;
    std::shared_ptr<::components::Label> _tagLabel;
    std::shared_ptr<::components::Label> _statusLabel;
    std::shared_ptr<platform::display::Shape> _hover;
    std::shared_ptr<platform::display::Bitmap> _bitmapTop;
    std::shared_ptr<platform::display::Bitmap> _bitmapMid;
    std::shared_ptr<platform::display::Bitmap> _bitmapBtm;
    // Takes the view's listeners and loader down (the node's cleanup).
    void releaseView();

private:
    int clampCount(int count, const char* side) const;
    void placePorts();
    void restoreKey(const SavedKey& key, const Value& data);

    std::string _id;
    std::optional<std::string> _group = std::string();
    bool _active = false;
    bool _cleanedUp = false;
    std::vector<SavedKey> _savedKeys;
    // Ports of a cleaned-up node: kept until the node itself goes, so a flow still walking them stays safe.
    std::vector<PortPtr> _retiredPorts;
    // The view's pointer and stage listeners, and those of one press (frames and the stage's release).
    std::vector<platform::events::Connection> _viewConnections;
    std::vector<platform::events::Connection> _pressConnections;
    // The view's own "mouseUp", dropped while the view is lifted.
    platform::events::Connection _upConnection;
    void listenForView();
    void listenForUp();
    void listenForPress();
    void endPress();
};

} // namespace logic
