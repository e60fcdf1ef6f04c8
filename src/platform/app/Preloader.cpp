/*
 * Runs start-up completion in steps: load() arms it, then poll() sends one progress report and
 * tries to complete. A prevented "complete" leaves it disarmed but not complete, so load() can arm
 * it again.
 */
#include "platform/app/Preloader.h"

#include "platform/events/ProgressEvent.h"

namespace platform::app {

void Preloader::load()
{
    if (_loading || _complete) return;
    _loading = true;
}

void Preloader::update(double loaded, double total)
{
    if (!_display) return;
    auto keep = _display;
    events::ProgressEvent progress(events::ProgressEvent::PROGRESS, false, false, loaded, total);
    keep->dispatchEvent(progress);
}

void Preloader::start()
{
    if (_complete) return;
    _loading = false;
    bool go = true;
    if (_display) {
        // This reference keeps the display alive if a listener replaces it through setDisplay().
        auto keep = _display;
        events::Event complete(events::Event::COMPLETE, false, true);
        go = keep->dispatchEvent(complete);
    }
    if (!go) return;
    _complete = true;
    if (_onComplete) {
        // Moved out and cleared first, so a nested start() cannot run it twice.
        auto handler = std::move(_onComplete);
        _onComplete = nullptr;
        handler();
    }
}

void Preloader::poll()
{
    if (!_loading) return;
    // Every library is on disk beside the program: one report covers all of them.
    double total = static_cast<double>(_libraryNames.size());
    update(total, total);
    start();
}

} // namespace platform::app
