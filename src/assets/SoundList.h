#pragma once
// The folder tree of the editor's sound picker: the stock sounds of the packaged list "assets/sounds.json" plus
// one folder "uploaded" with the user's uploaded sounds, fetched from the service. Belongs to the picker that
// makes it; "complete" follows every uploads reply, failures included.

#include "platform/events/EventDispatcher.h"
#include "platform/runtime/Json.h"
#include "server/RESTClient.h"

#include <memory>
#include <string>

namespace server {
class RESTClientEvent;
}

namespace assets {

class SoundList : public platform::events::EventDispatcher {
public:
    // Asset id of the list file.
    static inline const std::string FILE = "assets/sounds.json";
    // The folder of uploaded sounds, appended as the root's last element.
    static inline const std::string UPLOADED = "uploaded";

    // Reads the list file; a missing or unreadable file, or one whose root is not an array, is logged and the
    // list starts empty (with the uploads folder).
    static std::shared_ptr<SoundList> create();
    SoundList();

    // Asks the service for the user's uploaded sounds; each call appends its reply again.
    void fetchUploaded();
    void onList(server::RESTClientEvent& event);
    // Entries of the uploads folder.
    int uploadedCount() const;

    // The list file's root array with {"uploaded": [...]} as its last element.
    platform::runtime::Json::Value soundsJson = platform::runtime::Json::Value::array();
    // The client of the last uploads request.
    server::RESTClientPtr restClient;

private:
    void readFile();
    platform::runtime::Json::Value& uploads();
};

using SoundListPtr = std::shared_ptr<SoundList>;

} // namespace assets
