#pragma once
// The one container of the open game: a display sprite (the current level is its child) holding the game's
// properties, its library of entity classes, its levels and the current level; it loads a game by id, switches
// levels and runs the frame loop on its own "enterFrame".
//
// Ownership. The world owns the library (which owns the classes), `levels`, the current level (also the "data
// missing" placeholder, which is in no list), the classes in `loading`, its windows and the clients of its
// running requests. Handlers may drop the object whose call is running (a packaged reply answers inside
// invoke, so restClient is cleared inside its own invoke and `loading` inside the loop that walks it): every
// caller holds a strong reference until its call returns, and walks go over a copy.

#include "components/Label.h"
#include "components/ProgressBar.h"
#include "core/IEntityClass.h"
#include "core/IEntityWorld.h"
#include "game/IWorld.h"
#include "game/Level.h"
#include "game/Library.h"
#include "platform/display/BitmapData.h"
#include "platform/display/Sprite.h"
#include "platform/runtime/Json.h"
#include "server/RESTClient.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace server {
class RESTClientEvent;
}
namespace ui {
class Growl;
}
namespace ui::hud {
class HUDWindow;
}

namespace game {

class World : public platform::display::Sprite, public IWorld, public core::IEntityWorld {
public:
    using JsonValue = platform::runtime::Json::Value;
    using ClassPtr = std::shared_ptr<core::IEntityClass>;

    static constexpr int SS_WIDTH = 300;
    static constexpr int SS_HEIGHT = 300;
    inline static const std::string DEVICE_IPHONE = "iPhone";
    inline static const std::string DEVICE_NONE = "None";
    inline static const std::string ORIENTATION_TALL = "tall";
    inline static const std::string ORIENTATION_WIDE = "wide";
    inline static const std::string COMPLETE = "complete";

    // Frames processed since start-up (skipped enter-frames do not count).
    static inline int frame = 0;
    // The client of the latest game fetch or reload; each handler cleans up the client that answered it.
    static inline server::RESTClientPtr restClient;
    static inline server::RESTClientPtr pngClient;

    // Another maker of an entity class over a bitmap for an editor layer, and another receiver of the game's
    // physics drag (the tests' stand-ins); empty: core::EntityClass::create and sim::NapeSim::set_drag.
    using ClassFactory = std::function<ClassPtr(const platform::display::BitmapDataPtr&, int layer)>;
    static inline ClassFactory classFactory;
    static inline std::function<void(double)> dragSetter;

    // The one world, made on first use.
    static std::shared_ptr<World> get_instance();
    // Whether the one world exists, without making it.
    static bool exists() { return bool(_instance); }
    // Drops the one world (tests and the end of the program); the next get_instance makes a fresh one.
    static void releaseInstance();
    static void loadById(int id);

    World() = default;
    ~World() override;

    // ---- game record ----
    void unmarshallProperties(const JsonValue& record);
    std::string toJSON() const;

    // ---- levels and the load ----
    ILevel* get_level() const override { return _currentLevel.get(); }
    const LevelPtr& get_currentLevel() const { return _currentLevel; }
    LevelPtr set_level(LevelPtr level);
    void unloadLevel();
    void unload();
    void pause();
    void play();
    void dataLoadComplete(server::RESTClientEvent& event);
    void entityClassLoaded(platform::events::Event& event);
    void checkComplete();
    void onLevelLoad(platform::events::Event& event);
    void think(platform::events::Event& event);

    // ---- what entities and classes reach of the open game ----
    int get_quarvelVersion() const override { return quarvelVersion; }
    std::shared_ptr<core::EntityClass> classById(int classId) const override;

    // ---- properties ----
    int get_viewWidth() const override { return _viewWidth; }
    int set_viewWidth(int value);
    int get_viewHeight() const override { return _viewHeight; }
    int set_viewHeight(int value);
    int get_originX() const;
    int get_originY() const;
    bool get_teamEnabled() const { return _devTeamId > 0; }
    int get_devTeamId() const { return _devTeamId; }
    int set_devTeamId(int value);
    int get_maxPlayers() const { return _maxPlayers; }
    int set_maxPlayers(int value);
    // Multiplayer is not started by the world.
    void startMultiplayer() { }

    // ---- maintenance ----
    void initWindows();
    void align();
    void showReturnWindow();
    void updateReturnWindow(platform::events::Event& event);
    void deleteLevel(const LevelPtr& level, std::function<void()> callback);
    void deleteFromLevelsList(const LevelPtr& level);
    void checkVersion();
    void onVersionCheck(server::RESTClientEvent& event);
    void reloadProperties();
    void onReloadProperties(server::RESTClientEvent& event);
    void reloadLevelProperties();
    void onReloadLevelProperties(server::RESTClientEvent& event);
    void screenShot();
    void screenShotHandler(server::RESTClientEvent& event);
    void flashNotification() override;
    std::vector<ClassPtr> get_libraryFG() const override { return library.get_allFG(); }
    std::vector<ClassPtr> get_libraryUI() const override { return library.get_allUI(); }
    ClassPtr libraryByName(const std::string& name) const override { return library.byName(name); }

    Library library;
    std::vector<LevelPtr> levels;
    int quarvelVersion = 0;
    int clientVersion = 0;
    int clientPlatform = 0;
    std::optional<std::string> device = DEVICE_NONE;
    std::optional<std::string> orientation = std::string("None");
    bool privateGame = false;
    bool pauseObjects = false;
    std::shared_ptr<ui::hud::HUDWindow> loadingWindow;
    std::shared_ptr<components::ProgressBar> loadingBar;
    std::shared_ptr<ui::Growl> growl;
    std::shared_ptr<ui::hud::HUDWindow> returnWindow;
    std::shared_ptr<components::Label> returnLabel;
    int returnWindowDelay = 0;
    server::RESTClientPtr versionRestClient;
    bool empty = false;
    // The classes of the running load, in record order; none once the load has completed.
    std::optional<std::vector<ClassPtr>> loading = std::vector<ClassPtr>();
    unsigned loadCount = 0;
    double curTimeSecs = 0;
    double deltaTimeMS = 0;
    double prevTimeSecs = 0;
    double targetFrameDelta = 1000.0 / 30;
    int skipped = 0;

private:
    void init();
    void startLoad(int id);
    // Whether anything of a game (or of a failed load) is still held.
    bool holdsAGame() const;
    // Takes the reply's listeners off the client that delivered it and cleans it up; clears restClient
    // when it still names that client.
    static server::RESTClientPtr releaseAnsweringClient(server::RESTClientEvent& event,
                                                        void (World::*handler)(server::RESTClientEvent&), World* self);

    static inline std::shared_ptr<World> _instance;
    LevelPtr _currentLevel;
    int _devTeamId = 0;
    int _maxPlayers = 0;
    int _viewWidth = 0;
    int _viewHeight = 0;
};

using WorldPtr = std::shared_ptr<World>;

} // namespace game
