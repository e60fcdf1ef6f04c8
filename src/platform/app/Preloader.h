#pragma once
// The start-up preloader. The program's assets sit beside the executable, so there is nothing to fetch:
// after load() the next loop iteration reports progress once and then completion. Progress goes to the
// display as "progress"; completion sends it a cancelable "complete" and, unless a listener prevents it, calls
// the complete handler (which takes the display off the stage and starts the program). Owned by Application.

#include "platform/events/EventDispatcher.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::app {

class Preloader {
public:
    // The display object told about progress and completion (may stay unset).
    void setDisplay(std::shared_ptr<events::EventDispatcher> display) { _display = std::move(display); }
    const std::shared_ptr<events::EventDispatcher>& display() const { return _display; }
    // Runs once, when "complete" was not prevented.
    void setCompleteHandler(std::function<void()> handler) { _onComplete = std::move(handler); }

    // Libraries to load, by name, in the order given.
    void addLibraryName(const std::string& name) { _libraryNames.push_back(name); }
    const std::vector<std::string>& libraryNames() const { return _libraryNames; }

    // Arms the preloader; the loop finishes it in its next iteration.
    void load();
    bool isLoading() const { return _loading; }
    bool isComplete() const { return _complete; }

    // "progress" (bytes loaded, bytes total) on the display.
    void update(double loaded, double total);
    // Cancelable "complete" on the display, then the complete handler unless prevented.
    void start();

    // Called by the loop every iteration: finishes an armed load.
    void poll();

private:
    std::shared_ptr<events::EventDispatcher> _display;
    std::function<void()> _onComplete;
    std::vector<std::string> _libraryNames;
    bool _loading = false;
    bool _complete = false;
};

} // namespace platform::app
