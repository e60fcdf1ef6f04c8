#pragma once
// What a Loader reports about its load: "progress", "httpStatus", then "complete" (content() is the decoded
// Bitmap), "ioError" or "securityError", all on the loop thread. Listeners find the Loader through loader().

#include "platform/display/DisplayObject.h"
#include "platform/events/EventDispatcher.h"

#include <memory>
#include <string>

namespace platform::net {

class Loader;

class LoaderInfo : public platform::events::EventDispatcher {
public:
    explicit LoaderInfo(Loader* loader) : _loader(loader) { }

    // The loader this belongs to; null once it is gone.
    Loader* loader() const { return _loader; }
    platform::display::DisplayObjectPtr content() const;
    // The address of the last load, without its query.
    const std::string& url() const { return _url; }
    double bytesLoaded() const { return _bytesLoaded; }
    double bytesTotal() const { return _bytesTotal; }

private:
    friend class Loader;
    Loader* _loader;
    std::string _url;
    double _bytesLoaded = 0;
    double _bytesTotal = 0;
};

using LoaderInfoPtr = std::shared_ptr<LoaderInfo>;

} // namespace platform::net
