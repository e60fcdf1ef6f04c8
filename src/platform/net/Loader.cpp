/*
 * Fetches an image through a URLLoader and shows it as a child Bitmap. load() subscribes to a
 * fresh transfer; its handlers update the shared LoaderInfo and send new events from it, so
 * listeners watch the info and not the transfer. On completion the bytes are decoded and the
 * Bitmap is swapped in before COMPLETE goes out. Each end of a transfer, good or bad, drops it
 * before listeners are told, so they may call load() again at once.
 */
#include "platform/net/Loader.h"

#include "platform/display/BitmapData.h"
#include "platform/events/HTTPStatusEvent.h"
#include "platform/events/IOErrorEvent.h"
#include "platform/events/ProgressEvent.h"
#include "platform/events/SecurityErrorEvent.h"
#include "platform/runtime/Refusal.h"

namespace platform::net {

using platform::events::Event;
using platform::events::HTTPStatusEvent;
using platform::events::IOErrorEvent;
using platform::events::ProgressEvent;
using platform::events::SecurityErrorEvent;

Loader::Loader() : _info(std::make_shared<LoaderInfo>(this)) { }

Loader::~Loader()
{
    // Others may hold the info longer than this Loader, so its raw back pointer must be cleared.
    _info->_loader = nullptr;
    dropTransfer();
}

void Loader::dropTransfer()
{
    if (!_transfer) return;
    // The transfer may outlive this reference; without its listeners it can no longer call into
    // this Loader.
    _transfer->removeAllEventListeners();
    _transfer.reset();
}

bool Loader::load(const URLRequest& request, const LoaderContext*)
{
    // Checked before anything changes: a refused address leaves the load in flight and the shown
    // content as they were.
    if (!runtime::Refusal::guard([&] { URLLoader::checkURL(request.url()); })) return false;
    dropTransfer();
    // Kept without its query because the decoding error in onComplete() quotes it.
    _info->_url = URLRequest::withoutQuery(request.url());
    _info->_bytesLoaded = 0;
    _info->_bytesTotal = 0;
    auto transfer = URLLoader::create();
    transfer->addEventListener(ProgressEvent::PROGRESS, this, &Loader::onProgress);
    transfer->addEventListener(HTTPStatusEvent::HTTP_STATUS, this, &Loader::onStatus);
    transfer->addEventListener(Event::COMPLETE, this, &Loader::onComplete);
    transfer->addEventListener(IOErrorEvent::IO_ERROR, this, &Loader::onFailed);
    transfer->addEventListener(SecurityErrorEvent::SECURITY_ERROR, this, &Loader::onFailed);
    bool started = transfer->load(request);
    _transfer = std::move(transfer);
    return started;
}

void Loader::unload()
{
    // Dropped first, so a late result cannot bring content back. The URL and byte counts in the
    // info stay as they were.
    dropTransfer();
    if (_content) {
        removeChild(_content);
        _content.reset();
    }
}

void Loader::onProgress(Event& event)
{
    auto& progress = static_cast<ProgressEvent&>(event);
    // Stored before the event goes out, so a listener that reads the info sees the same counts as
    // in the event.
    _info->_bytesLoaded = progress.bytesLoaded();
    _info->_bytesTotal = progress.bytesTotal();
    ProgressEvent forwarded(ProgressEvent::PROGRESS, false, false, progress.bytesLoaded(), progress.bytesTotal());
    _info->dispatchEvent(forwarded);
}

void Loader::onStatus(Event& event)
{
    HTTPStatusEvent forwarded(HTTPStatusEvent::HTTP_STATUS, false, false,
                              static_cast<HTTPStatusEvent&>(event).status());
    _info->dispatchEvent(forwarded);
}

void Loader::onComplete(Event&)
{
    // Keeps the transfer alive past dropTransfer(), since data below is a reference into it.
    auto transfer = _transfer;
    dropTransfer();
    const auto& data = transfer->data();
    std::shared_ptr<platform::display::BitmapData> bitmap;
    if (data && !data->empty())
        bitmap = platform::display::BitmapData::decode(reinterpret_cast<const uint8_t*>(data->data()), data->size());
    // An empty body and bytes that do not decode both end here, and an earlier image stays on
    // show.
    if (!bitmap) {
        IOErrorEvent failed(IOErrorEvent::IO_ERROR, false, false,
                            "Error #2124: Loaded file is an unknown type. URL: " + _info->_url, 2124);
        _info->dispatchEvent(failed);
        return;
    }
    _info->_bytesLoaded = static_cast<double>(data->size());
    // Raises a total that was unknown or too small: with 5000 bytes loaded and a total of 0, both
    // become 5000.
    if (_info->_bytesTotal < _info->_bytesLoaded) _info->_bytesTotal = _info->_bytesLoaded;
    if (_content) removeChild(_content);
    _content = platform::display::Bitmap::create(bitmap);
    addChild(_content);
    Event complete(Event::COMPLETE);
    _info->dispatchEvent(complete);
}

void Loader::onFailed(Event& event)
{
    dropTransfer();
    // Both failure events are bound to this handler, so the type is tested here; what is not a
    // security error must be an IOErrorEvent, which makes the static_cast below valid.
    if (auto* sec = dynamic_cast<SecurityErrorEvent*>(&event)) {
        SecurityErrorEvent forwarded(SecurityErrorEvent::SECURITY_ERROR, false, false, sec->text(), sec->errorID());
        _info->dispatchEvent(forwarded);
        return;
    }
    auto& io = static_cast<IOErrorEvent&>(event);
    IOErrorEvent forwarded(IOErrorEvent::IO_ERROR, false, false, io.text(), io.errorID());
    _info->dispatchEvent(forwarded);
}

} // namespace platform::net
