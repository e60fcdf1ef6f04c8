/*
 * Takes the program from its start arguments to the loop's result code. main stores the arguments,
 * and create opens the window and has install wire the stage and queue the libraries. The
 * preloader's completion handler then calls start, which builds the document. Application and
 * stage point at each other without owning, so the order in which create lets go of them matters.
 */
#include "app/ApplicationMain.h"

#include "app/DocumentClass.h"
#include "app/ManifestResources.h"
#include "app/Preloader.h"
#include "platform/app/ApplicationMeta.h"
#include "platform/app/FatalError.h"
#include "platform/display/Lib.h"
#include "platform/display/MovieClip.h"
#include "platform/events/FullScreenEvent.h"
#include "platform/runtime/Log.h"

#include <SDL.h>

namespace app {

using platform::display::Stage;
using platform::display::StagePtr;

int ApplicationMain::main(int argc, char** argv)
{
    // Cleared first so that a second call does not pile up arguments. Index 0, the program's own
    // name, is left out, and a null entry becomes an empty string.
    _arguments.clear();
    for (int i = 1; i < argc; ++i) _arguments.emplace_back(argv[i] ? argv[i] : "");
    return create(nullptr);
}

platform::app::WindowAttributes ApplicationMain::windowAttributes(const nlohmann::ordered_json* config)
{
    platform::app::WindowAttributes attributes;
    if (config) attributes.applyConfig(*config);
    attributes.parseArguments(_arguments);
    return attributes;
}

int ApplicationMain::create(const nlohmann::ordered_json* config)
{
    // install walks the library lists of ManifestResources, so this has to come before it.
    ManifestResources::init(config);
    using platform::app::ApplicationMeta;
    ApplicationMeta::set("build", "3");
    ApplicationMeta::set("company", "Quarvel");
    ApplicationMeta::set("file", "Marrowdune");
    ApplicationMeta::set("name", "Marrowdune");
    ApplicationMeta::set("packageName", "MarrowduneFull");

    auto application = platform::app::Application::create(windowAttributes(config));
    if (!application) return 1;
    StagePtr stage = install(*application);
    int result = application->exec();
    // The loop client is a bare pointer, so it is cleared before the stage goes. The stage goes
    // before the application because its handlers hold a reference to it, and SDL shuts down last.
    application->setLoopClient(nullptr);
    stage.reset();
    application.reset();
    SDL_Quit();
    return result;
}

StagePtr ApplicationMain::install(platform::app::Application& application)
{
    StagePtr stage = Stage::create(application.windowWidth(), application.windowHeight());
    stage->setColor(application.attributes().context.background);
    stage->setFrameRate(application.frameRate());
    stage->setFrameRateHandler([&application](double fps) { application.setFrameRate(fps); });
    // Answers with the state the window really has, which may differ from the one asked for.
    stage->setFullScreenHandler([&application](bool on) {
        application.setFullScreen(on);
        return application.isFullScreen();
    });
    stage->setErrorHandler([](const std::exception& error) { platform::app::FatalError::handle(error); });
    // The window may open in full screen from its attributes, without the stage having asked for
    // it, so the stage is told here.
    if (application.isFullScreen())
        stage->noteDisplayState(platform::display::StageDisplayState::FULL_SCREEN_INTERACTIVE);
    application.setLoopClient(stage.get());

    // The framework's root container is the stage's first child.
    platform::display::Lib::attachRoot(stage);

    auto display = Preloader::create();
    stage->addChild(display);
    auto& preloader = application.preloader();
    preloader.setDisplay(display);
    // Weak, so that the handler does not keep the stage alive; once the stage is gone, completion
    // does nothing.
    std::weak_ptr<Stage> weakStage = stage;
    preloader.setCompleteHandler([weakStage, display] {
        auto s = weakStage.lock();
        if (!s) return;
        s->removeChild(display);
        start(s);
    });
    for (const auto& name : ManifestResources::preloadLibraries) preloader.addLibraryName(name);
    for (const auto& name : ManifestResources::preloadLibraryNames) preloader.addLibraryName(name);
    preloader.load();
    return stage;
}

void ApplicationMain::start(const StagePtr& stage)
{
    if (!stage) return;
    try {
        // The document goes into the stage's first child, the root that install attached, or into
        // a new clip when there is no such container.
        platform::display::DisplayObjectContainerPtr current;
        if (stage->numChildren() > 0) {
            auto first = stage->getChildAt(0);
            current = std::dynamic_pointer_cast<platform::display::DisplayObjectContainer>(first);
        }
        if (!current) {
            auto clip = platform::display::MovieClip::create();
            stage->addChild(clip);
            current = clip;
        }
        DocumentClass::create(current);

        // The document did not exist when the window got its size, so the resize is announced once
        // more for it; the same holds for full screen below.
        platform::events::Event resize(platform::events::Event::RESIZE);
        stage->dispatchEvent(resize);
        if (stage->isFullScreen()) {
            platform::events::FullScreenEvent fullScreen(platform::events::FullScreenEvent::FULL_SCREEN, false, false,
                                                         true, true);
            stage->dispatchEvent(fullScreen);
        }
    } catch (const std::exception& error) {
        stage->handleError(error);
    }
}

} // namespace app
