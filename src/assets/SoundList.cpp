/*
 * Builds the sound picker's tree as one JSON array whose last element is the folder of uploads.
 * The constructor reads the packaged list and then appends the folder; fetchUploaded sends a
 * request, and onList adds the reply to the folder and dispatches COMPLETE. The folder is found by
 * its position, so nothing may be appended to the root after it.
 */
#include "assets/SoundList.h"

#include "platform/assets/Assets.h"
#include "platform/runtime/Log.h"
#include "server/RESTClientEvent.h"

#include <exception>

namespace assets {

using platform::runtime::Json;
using server::RESTClientEvent;

std::shared_ptr<SoundList> SoundList::create()
{
    return std::make_shared<SoundList>();
}

SoundList::SoundList()
{
    readFile();
    // Added even when readFile left the array empty, so the calls to back() elsewhere have an
    // element to return.
    Json::Value folder = Json::Value::object();
    folder[UPLOADED] = Json::Value::array();
    soundsJson.push_back(std::move(folder));
}

void SoundList::readFile()
{
    auto text = platform::assets::Assets::getText(FILE);
    if (!text) {
        QLOG("ERROR: sound list ", FILE, " is missing; the picker lists uploaded sounds only");
        return;
    }
    try {
        // Parsed into a local value first, so bad JSON or a root of another kind leaves soundsJson
        // an empty array.
        Json::Value root = Json::parse(*text);
        if (!root.is_array()) {
            QLOG("ERROR: sound list ", FILE, " does not hold a list; the picker lists uploaded sounds only");
            return;
        }
        soundsJson = std::move(root);
    } catch (const std::exception& e) {
        QLOG("ERROR: sound list ", FILE, " is not valid JSON (", e.what(), "); the picker lists uploaded sounds only");
    }
}

Json::Value& SoundList::uploads()
{
    return soundsJson.back()[UPLOADED];
}

void SoundList::fetchUploaded()
{
    restClient = server::RESTClient::create("asset_sound");
    restClient->addEventListener(RESTClientEvent::SUCCESS, this, &SoundList::onList);
    restClient->addEventListener(RESTClientEvent::FAILURE, this, &SoundList::onList);
    restClient->invoke("list_uploads");
}

void SoundList::onList(RESTClientEvent& event)
{
    // A COMPLETE listener may drop the last outside reference to this list; this one keeps it
    // alive until the handler returns.
    auto keep = sharedAs<SoundList>();
    if (restClient) {
        restClient->removeEventListener(RESTClientEvent::SUCCESS, this, &SoundList::onList);
        restClient->removeEventListener(RESTClientEvent::FAILURE, this, &SoundList::onList);
    }
    if (event.response.is_null()) {
        QLOG("ERROR - no response from sound list");
    } else if (const Json::Value* objects = Json::find(event.response, "objects")) {
        if (objects->is_array()) {
            for (const auto& sound : *objects) uploads().push_back(sound);
        } else {
            QLOG("ERROR: uploaded sounds reply holds \"objects\" that is not a list; nothing added");
        }
    }
    // Reached on every path, so whoever waits for the uploads is told after a failure too, with
    // the folder unchanged.
    platform::events::Event complete(platform::events::Event::COMPLETE);
    dispatchEvent(complete);
}

int SoundList::uploadedCount() const
{
    const Json::Value* folder = Json::find(soundsJson.back(), UPLOADED);
    // A missing folder, or one that is not an array, counts as 0.
    return folder && folder->is_array() ? static_cast<int>(folder->size()) : 0;
}

} // namespace assets
