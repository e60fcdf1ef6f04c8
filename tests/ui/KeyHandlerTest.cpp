// The keyboard dispatcher: registrations, key states for the Keyboard nodes, networked keys, remote key
// states and the fixed keys, driven by SDL key events through the stage as the display list maps them.
#include "ui/KeyHandler.h"

#include "KeyFixtures.h"
#include "app/Builder.h"
#include "app/Grid.h"
#include "app/Main.h"
#include "platform/display/Keyboard.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"
#include "support/EventRecorder.h"
#include "support/LogCapture.h"
#include "support/SyntheticInput.h"
#include "util/NetworkDebugDraw.h"

#include <gtest/gtest.h>

using namespace keyfixtures;
using platform::display::Keyboard;
using platform::display::Stage;
using ui::KeyHandler;

namespace {

// Handlers are keyed by the platform's key codes, not by SDL's: SDLK_a is 97 but arrives as 65,
// and the left arrow arrives as 37.
constexpr int KEY_A = 65;
constexpr int KEY_LEFT = static_cast<int>(Keyboard::LEFT);

// The handler tables, remote key states and shift flag are static, so they are reset both before
// and after a test. Input goes through the stage, which translates the SDL event before the
// handler sees it; the handler is therefore created on the stage that press and release use.
class KeyHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        KeyHandler::resetAll();
        stage = Stage::create(640, 384);
        handler = KeyHandler::create(*stage);
    }
    void TearDown() override
    {
        KeyHandler::resetAll();
        // A controller put on a stage runs its whole start, which sets these.
        app::Builder::playOnly = app::Builder::bundled = false;
        app::Builder::mode = app::Builder::gameId = 0;
        // The factory is static too; left in place, it would decide which world a later test's
        // controller gets.
        app::Builder::worldFactory = nullptr;
    }

    void press(SDL_Keycode sym, Uint16 mod = KMOD_NONE, bool repeat = false)
    {
        stage->handleInput(testsupport::key(true, sym, mod, repeat));
    }
    void release(SDL_Keycode sym, Uint16 mod = KMOD_NONE) { stage->handleInput(testsupport::key(false, sym, mod)); }

    // The names of the nodes in a table's list for a key code, in order; empty when the code has no list.
    static std::vector<std::string> names(const KeyHandler::HandlerMap& map, int code)
    {
        std::vector<std::string> out;
        auto it = map.find(code);
        // A code without an entry and a code with an empty list both give an empty result. A test
        // that must tell them apart looks at the table itself.
        if (it == map.end()) return out;
        // An entry does not own its node: get() is null once the node's last owner has let go, and
        // such an entry shows up as "gone".
        for (const auto& h : *it->second) out.push_back(h.get() ? h.get()->toString() : "gone");
        return out;
    }

    std::shared_ptr<Stage> stage;
    std::shared_ptr<KeyHandler> handler;
};

// The order matters throughout, because the tables carry over from one step to the next.
// Registering the same node twice in one table is refused with a log line, while the same node may
// stand once in each table.
TEST_F(KeyHandlerTest, RegisterAndUnregister)
{
    auto a = keyboard("a", KEY_A), b = keyboard("b", KEY_A), c = keyboard("c", KEY_A);
    testsupport::LogCapture logs;

    KeyHandler::register_(a, false);
    KeyHandler::register_(a, false);
    EXPECT_TRUE(logs.contains("refusing to duplicate key handler"));
    KeyHandler::register_(a, true);
    EXPECT_EQ(names(KeyHandler::localHandlers, KEY_A), (std::vector<std::string>{"[Node:a]"}));
    EXPECT_EQ(names(KeyHandler::networkedHandlers, KEY_A), (std::vector<std::string>{"[Node:a]"}))
        << "local and networked are two tables";
    EXPECT_TRUE(logs.contains("register new key handler for:65 networked:true ec:null"));

    KeyHandler::register_(b, false);
    KeyHandler::register_(c, false);
    logs.clear();
    // Removing from a list of several puts the remaining nodes back one by one, which is why the
    // log names [Node:c] as reinserted and why the order has to be checked.
    KeyHandler::unregister(*b, false);
    EXPECT_EQ(names(KeyHandler::localHandlers, KEY_A), (std::vector<std::string>{"[Node:a]", "[Node:c]"}))
        << "the others keep their order";
    EXPECT_TRUE(logs.contains("attempt unregister old key handler for '65' networked:false"));
    EXPECT_TRUE(logs.contains("removal succeeded, had keyCode:65"));
    EXPECT_TRUE(logs.contains("reinsert handler:[Node:c]"));

    // The rows form a sequence: each starts from the tables the row before it left. They begin
    // with a and c local and a networked. The second row asks for c where the single networked
    // node is a, so a must survive; the third removes a, and the fourth finds no list at all.
    struct Case {
        const char* what;
        std::shared_ptr<TestKeyboard> node;
        bool networked;
        std::vector<std::string> local, net;
        const char* logged;
    } cases[] = {
        {"a node not in a longer list",
         b,
         false,
         {"[Node:a]", "[Node:c]"},
         {"[Node:a]"},
         "Error: unable to find & remove handler"},
        {"one other node stays",
         c,
         true,
         {"[Node:a]", "[Node:c]"},
         {"[Node:a]"},
         "Error: unable to find & remove handler"},
        {"the single node asked for goes", a, true, {"[Node:a]", "[Node:c]"}, {}, "wipe single existing hander:65"},
        {"nothing left for the code", a, true, {"[Node:a]", "[Node:c]"}, {}, "... no handlers found"},
        {"longer list", a, false, {"[Node:c]"}, {}, "removal succeeded, had keyCode:65"},
        {"last node", c, false, {}, {}, "wipe single existing hander:65"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        logs.clear();
        KeyHandler::unregister(*tc.node, tc.networked);
        EXPECT_EQ(names(KeyHandler::localHandlers, KEY_A), tc.local);
        EXPECT_EQ(names(KeyHandler::networkedHandlers, KEY_A), tc.net);
        EXPECT_TRUE(logs.contains(tc.logged));
    }
    // The entry for the code is erased along with its last node, so the table itself is empty and
    // does not hold an empty list under 65.
    EXPECT_TRUE(KeyHandler::localHandlers.empty());
}

// A node gets the key whichever table it is in, so the local and the networked node record the
// same four values: the press, two repeats and the release. The node for A records nothing.
TEST_F(KeyHandlerTest, KeyStatesReachTheNodesOfTheirCodeOnly)
{
    TestClass hero(4, "Hero");
    auto left = keyboard("left", KEY_LEFT, &hero), other = keyboard("a", KEY_A), shared = keyboard("net", KEY_LEFT);
    KeyHandler::register_(left, false);
    KeyHandler::register_(other, false);
    KeyHandler::register_(shared, true);

    press(SDLK_LEFT);
    press(SDLK_LEFT, KMOD_NONE, true);
    press(SDLK_LEFT, KMOD_NONE, true);
    release(SDLK_LEFT);
    EXPECT_EQ(left->states, (std::vector<bool>{true, true, true, false})) << "every repeat sets keyDown again";
    EXPECT_EQ(shared->states, left->states);
    EXPECT_TRUE(other->states.empty());

    testsupport::LogCapture logs;
    // With no node registered for this code, the event must pass through without reaching the
    // other nodes and without leaving a mark for a later release.
    press(SDLK_F5); // a key no node waits for
    release(SDLK_F5);
    EXPECT_TRUE(other->states.empty());
    EXPECT_FALSE(logs.contains("found networked keyhandler"));
    EXPECT_TRUE(handler->sentRemoteInputs().empty()) << "no multiplayer game, nothing sent or marked";
}

// Sending depends on a mark per held key: a key-down with a controller present sends event 0 and
// sets the mark, repeats find it set and stay silent, and the key-up sends event 1 and clears it.
// The nodes themselves are still told about every repeat.
TEST_F(KeyHandlerTest, NetworkedKeysAreSentOncePerHold)
{
    auto net = keyboard("net", KEY_LEFT), local = keyboard("local", KEY_A);
    KeyHandler::register_(net, true);
    KeyHandler::register_(local, false);
    TestWorld world;

    // Pressed before the multiplayer game exists: neither the press nor its release go out.
    press(SDLK_LEFT);
    // The test keeps its own reference, so the recorder and its list survive when the world lets
    // go of the controller further down.
    auto peers = std::make_shared<RecordingMultiplayer>();
    world.multiplayer = peers;
    // This is a repeat, yet it is sent, because the press before it found no controller and so set
    // no mark. What counts is the mark, not SDL's repeat flag.
    press(SDLK_LEFT, KMOD_NONE, true);
    EXPECT_EQ(peers->sent, (std::vector<std::pair<int, int>>{{0, KEY_LEFT}}))
        << "the first key-down seen with a controller is sent";
    peers->sent.clear();
    release(SDLK_LEFT);
    EXPECT_EQ(peers->sent, (std::vector<std::pair<int, int>>{{1, KEY_LEFT}}));

    peers->sent.clear();
    testsupport::LogCapture logs;
    // The first of the four is a fresh press and the other three are repeats; together they may
    // send one event.
    for (int i = 0; i < 4; ++i) press(SDLK_LEFT, KMOD_NONE, i > 0);
    release(SDLK_LEFT);
    press(SDLK_a);
    release(SDLK_a);
    EXPECT_EQ(peers->sent, (std::vector<std::pair<int, int>>{{0, KEY_LEFT}, {1, KEY_LEFT}}))
        << "one KEY_DOWN per hold, one KEY_UP per release, nothing for local keys";
    // The first hold gives true, true, false and the second true four times, then false: eight
    // entries. The presses of A go to the local node and add nothing here.
    EXPECT_EQ(net->states, (std::vector<bool>{true, true, false, true, true, true, true, false}));
    EXPECT_TRUE(logs.contains("found networked keyhandler for code:37"));
    EXPECT_TRUE(logs.contains("setting networked keydown true:[Node:net]"));
    EXPECT_TRUE(logs.contains("Sending key down..."));

    // A key-up whose key-down went out before the controller went away is not sent by the next one either.
    press(SDLK_LEFT);
    // The press above was sent and marked. Without a controller the following release sends
    // nothing and leaves the mark, so once the controller is back the next release still sends {1,
    // 37}.
    world.multiplayer.reset();
    release(SDLK_LEFT);
    world.multiplayer = peers;
    peers->sent.clear();
    release(SDLK_LEFT);
    EXPECT_EQ(peers->sent, (std::vector<std::pair<int, int>>{{1, KEY_LEFT}}))
        << "the mark stayed while no controller could send the release";
}

// Remote keys are kept per peer and key code, apart from the nodes' own key states. Receiving one
// raises remoteActive on the networked nodes of that code, whatever their entity class; clearing
// for a pawn narrows this to the nodes of the pawn's class.
TEST_F(KeyHandlerTest, RemoteKeyStatesAndTheLeavingPawn)
{
    TestClass hero(4, "Hero"), crate(5, "Crate");
    auto heroLeft = keyboard("heroLeft", KEY_LEFT, &hero), crateLeft = keyboard("crateLeft", KEY_LEFT, &crate);
    auto heroJump = keyboard("heroJump", 38, &hero);
    for (auto& n : {heroLeft, crateLeft, heroJump}) KeyHandler::register_(n, true);

    EXPECT_EQ(KeyHandler::remoteKeyState("peerA", KEY_LEFT), nullptr);
    KeyHandler::remoteKeyHandler("peerA", KEY_LEFT, true);
    KeyHandler::remoteKeyHandler("peerA", 38, false);
    KeyHandler::remoteKeyHandler("peerB", KEY_LEFT, true);
    EXPECT_TRUE(heroLeft->remoteActive && crateLeft->remoteActive && heroJump->remoteActive);
    EXPECT_TRUE(heroLeft->states.empty()) << "remote keys never touch keyDown";
    auto* state = KeyHandler::remoteKeyState("peerA", 38);
    ASSERT_NE(state, nullptr);
    // active says that the state has not been consumed yet, down says where the key stands. A
    // key-up therefore arrives as active with down false.
    EXPECT_TRUE(state->active);
    EXPECT_FALSE(state->down);

    // A node consumes a state in place.
    KeyHandler::remoteKeyState("peerA", KEY_LEFT)->active = false;
    // The question is asked across peers: it stays true while at least one peer has an unconsumed
    // state for the code, and another code does not count.
    EXPECT_TRUE(KeyHandler::hasActiveKeyState(KEY_LEFT)) << "peerB's is still active";
    KeyHandler::remoteKeyState("peerB", KEY_LEFT)->active = false;
    EXPECT_FALSE(KeyHandler::hasActiveKeyState(KEY_LEFT));
    EXPECT_TRUE(KeyHandler::hasActiveKeyState(38));

    // Clearing removes the record, so the lookup returns null again, whereas consuming a state
    // just lowers its flag. The result is false when there was nothing to remove.
    EXPECT_TRUE(KeyHandler::clearKeyState("peerB", KEY_LEFT));
    EXPECT_EQ(KeyHandler::remoteKeyState("peerB", KEY_LEFT), nullptr);
    EXPECT_FALSE(KeyHandler::clearKeyState("nobody", KEY_LEFT));

    TestPawn pawn(&hero);
    // This name links the pawn to the stored states: those of peerA are removed for both codes, 37
    // and 38.
    pawn.peerController = "peerA";
    // The flags are raised by hand so that the checks below show what the clearing does, whatever
    // the earlier steps left.
    heroLeft->remoteActive = crateLeft->remoteActive = heroJump->remoteActive = true;
    EXPECT_TRUE(KeyHandler::clearKeyStatesForPawn(pawn));
    EXPECT_EQ(KeyHandler::remoteKeyState("peerA", KEY_LEFT), nullptr);
    EXPECT_EQ(KeyHandler::remoteKeyState("peerA", 38), nullptr);
    EXPECT_FALSE(heroLeft->remoteActive || heroJump->remoteActive) << "the pawn's class's nodes are cleared";
    EXPECT_TRUE(crateLeft->remoteActive) << "another class keeps its flag";
    // The nodes stay registered: this computer's own hero runs the same graph and still gets its keys.
    EXPECT_EQ(names(KeyHandler::networkedHandlers, KEY_LEFT),
              (std::vector<std::string>{"[Node:heroLeft]", "[Node:crateLeft]"}));
    EXPECT_EQ(names(KeyHandler::networkedHandlers, 38), (std::vector<std::string>{"[Node:heroJump]"}));
    press(SDLK_LEFT);
    // The single entry is this press: nothing remote was ever written to the node's key states.
    EXPECT_EQ(heroLeft->states, (std::vector<bool>{true}));

    testsupport::LogCapture logs;
    EXPECT_FALSE(KeyHandler::clearKeyStatesForPawn(pawn)) << "already cleared";
    TestPawn mine(&hero);
    // A pawn of this computer takes another path: it is logged and the result is false, as no
    // peer's states are removed for it.
    mine.isMine = true;
    EXPECT_FALSE(KeyHandler::clearKeyStatesForPawn(mine));
    EXPECT_TRUE(logs.contains("removed pawn is mine, clean up local keyhandler"));
}

// The dispatcher has to cope with its list changing while it walks it. It goes on over the nodes
// it started with, skips those that have been freed meanwhile, and leaves additions for the next
// key.
TEST_F(KeyHandlerTest, GoneNodesAreNeverReachedAndChangesDuringAKeyWaitForTheNextOne)
{
    auto first = keyboard("first", KEY_A), doomed = keyboard("doomed", KEY_A), last = keyboard("last", KEY_A);
    auto late = keyboard("late", KEY_A);
    for (auto& n : {first, doomed, last}) KeyHandler::register_(n, false);

    // The first node's reaction drops the second, unregisters the last and registers a new one.
    first->onKey = [&](bool down) {
        // The reaction must run on the press alone. By the time of the release late has been
        // reset, and a second run would register a null node.
        if (!down) return;
        // This drops the last owner: the copies in the registration loop's list ended with that
        // loop. The entry is now dead in the middle of the walk.
        doomed.reset();
        KeyHandler::unregister(*last, false);
        KeyHandler::register_(late, false);
    };
    press(SDLK_a);
    EXPECT_EQ(last->states, (std::vector<bool>{true})) << "the walk goes on over the nodes it started with";
    EXPECT_TRUE(late->states.empty()) << "a node registered during the key waits for the next one";
    // doomed was never unregistered; its entry disappears because the node is gone. late follows
    // first, since new nodes go to the end.
    EXPECT_EQ(names(KeyHandler::localHandlers, KEY_A), (std::vector<std::string>{"[Node:first]", "[Node:late]"}));

    late.reset();
    // late was freed between two keys this time, so it is the handling of this key that clears its
    // entry out of the list.
    release(SDLK_a);
    EXPECT_EQ(first->states, (std::vector<bool>{true, false}));
    EXPECT_EQ(names(KeyHandler::localHandlers, KEY_A), (std::vector<std::string>{"[Node:first]"}))
        << "gone nodes are dropped";
}

// The table pairs shortcuts with near misses. Either Ctrl key is accepted, as the left and right
// modifiers show, while a letter alone, with Shift, or with no shortcut assigned must stay silent.
TEST_F(KeyHandlerTest, FixedKeys)
{
    testsupport::EventRecorder rec;
    rec.listen(*handler, "keys",
               {KeyHandler::MODE_CHANGE, KeyHandler::SCREEN_SHOT, KeyHandler::DEBUG_MODE, KeyHandler::PING});
    struct Case {
        const char* what;
        SDL_Keycode sym;
        Uint16 mod;
        std::vector<std::string> events;
        const char* logged;
    } cases[] = {
        {"Escape in the builder", SDLK_ESCAPE, KMOD_NONE, {"modeChange@keys"}, "escape key pressed"},
        {"Ctrl+S", SDLK_s, KMOD_LCTRL, {"screenShot@keys"}, "screenshot"},
        {"Ctrl+D", SDLK_d, KMOD_RCTRL, {"debugMode@keys"}, "debug mode"},
        {"Ctrl+E", SDLK_e, KMOD_LCTRL, {"ping@keys"}, "ping..."},
        {"S alone", SDLK_s, KMOD_NONE, {}, nullptr},
        {"D alone", SDLK_d, KMOD_NONE, {}, nullptr},
        {"E with Shift", SDLK_e, KMOD_LSHIFT, {}, nullptr},
        {"Ctrl+A", SDLK_a, KMOD_LCTRL, {}, nullptr},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        rec.log.clear();
        testsupport::LogCapture logs;
        press(tc.sym, tc.mod);
        // The release is part of the row, so the expected list also proves that letting go of the
        // key dispatches no second event.
        release(tc.sym, tc.mod);
        EXPECT_EQ(rec.log, tc.events);
        if (tc.logged) {
            EXPECT_TRUE(logs.contains(tc.logged));
        } else {
            // No node is registered in this test, so a key that is not a shortcut should leave the
            // log completely empty.
            EXPECT_TRUE(logs.lines().empty());
        }
    }

    // Shift follows the Shift key alone.
    press(SDLK_LSHIFT, KMOD_LSHIFT);
    press(SDLK_a, KMOD_LSHIFT);
    // Releasing A while Shift is held must not clear the flag; that takes the release of the Shift
    // key itself.
    release(SDLK_a, KMOD_LSHIFT);
    EXPECT_TRUE(KeyHandler::shiftDown);
    release(SDLK_LSHIFT);
    EXPECT_FALSE(KeyHandler::shiftDown);
}

// The same key that dispatches a mode change in the builder toggles full screen here. What decides
// is playOnly together with a controller on the stage.
TEST_F(KeyHandlerTest, EscapeInAPlayOnlyClientSwitchesFullScreenAndDispatchesNothing)
{
    // The controller only has to be on the stage: without a game container its start opens no game, so no
    // second dispatcher (a loaded game's) hears the keys.
    app::Builder::worldFactory = [] { return std::shared_ptr<app::IBuilderWorld>(); };
    auto builder = app::Builder::create();
    stage->addChild(builder);
    // Set after addChild because putting the controller on the stage runs its start, which writes
    // this flag itself.
    app::Builder::playOnly = true;
    testsupport::EventRecorder rec;
    rec.listen(*handler, "keys", {KeyHandler::MODE_CHANGE});
    // Stands for the window: it accepts any requested state, so isFullScreen follows the toggle
    // without a real window.
    stage->setFullScreenHandler([](bool full) { return full; });
    press(SDLK_ESCAPE);
    EXPECT_TRUE(stage->isFullScreen());
    release(SDLK_ESCAPE);
    press(SDLK_ESCAPE);
    EXPECT_FALSE(stage->isFullScreen()) << "twice returns to the window";
    EXPECT_TRUE(rec.log.empty());
    stage->removeChild(builder);
}

// The overlay is a shared instance that switching on adds to Main's overlay sprite and switching
// off removes again, so both the flag and the parent are checked.
TEST_F(KeyHandlerTest, CtrlNTwiceLeavesTheNetworkOverlayAsItWas)
{
    // The parent must exist before the first Ctrl+N, as the overlay is added to it; it is released
    // at the end because it is static.
    app::Main::overlay = platform::display::Sprite::create();
    auto& overlay = util::NetworkDebugDraw::get_instance();
    // The toggle is relative, so the steps below make sense only if the shared instance starts
    // switched off.
    ASSERT_FALSE(overlay->get_enabled());
    testsupport::LogCapture logs;
    press(SDLK_n, KMOD_LCTRL);
    EXPECT_TRUE(overlay->get_enabled());
    EXPECT_TRUE(app::Main::overlay->contains(overlay.get()));
    EXPECT_TRUE(logs.contains("net debug mode:true"));
    release(SDLK_n, KMOD_LCTRL);
    press(SDLK_n, KMOD_LCTRL);
    EXPECT_FALSE(overlay->get_enabled());
    EXPECT_FALSE(app::Main::overlay->contains(overlay.get()));
    EXPECT_TRUE(logs.contains("net debug mode:false"));
    press(SDLK_n);
    EXPECT_FALSE(overlay->get_enabled()) << "N without Ctrl";
    app::Main::overlay.reset();
}

// Backspace is both an editor command and an ordinary key. With an input field in focus it belongs
// to the text and must delete no entity, but a registered node hears it in every case.
TEST_F(KeyHandlerTest, BackspaceDeletesOnlyOutsideAnEditableTextField)
{
    auto grid = app::Grid::create(nullptr, 32);
    auto node = keyboard("back", static_cast<int>(Keyboard::BACKSPACE));
    KeyHandler::register_(node, false);
    auto field = platform::text::TextField::create();
    stage->addChild(field);
    app::Builder::mode = app::Builder::BUILD_MODE;
    struct Case {
        const char* what;
        bool focusField;
        platform::text::TextFieldType type;
        // No entity is selected here, so a delete that goes ahead shows itself by the log line
        // saying that there is nothing to delete.
        bool deletes;
    } cases[] = {
        {"no focus", false, platform::text::TextFieldType::DYNAMIC, true},
        {"a dynamic text field", true, platform::text::TextFieldType::DYNAMIC, true},
        {"an input field", true, platform::text::TextFieldType::INPUT, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.what);
        field->setType(tc.type);
        // The same field serves the last two rows, so its type makes the difference: focus on a
        // DYNAMIC field does not block the delete, focus on an INPUT field does.
        stage->setFocus(tc.focusField ? field.get() : nullptr);
        node->states.clear();
        testsupport::LogCapture logs;
        press(SDLK_BACKSPACE);
        EXPECT_TRUE(logs.contains("delete key pressed"));
        EXPECT_EQ(logs.contains("no entity is selected, nothing to delete..."), tc.deletes);
        EXPECT_EQ(node->states, (std::vector<bool>{true})) << "the node gets the key either way";
    }
    // The focus is cleared first, so that the skipped delete below can be due to the play mode
    // alone and not to the input field of the last row.
    stage->setFocus(nullptr);
    app::Builder::mode = app::Builder::PLAY_MODE;
    testsupport::LogCapture logs;
    press(SDLK_BACKSPACE);
    EXPECT_TRUE(logs.contains("skip delete mode:false cw:null"));
    app::Builder::mode = 0;
}

} // namespace
