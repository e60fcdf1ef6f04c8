/*
 * Keeps named sets of JSON values in memory and stores each as one file in a per-user folder.
 * getLocal checks the name, then returns the cached object or makes one and fills it from its
 * file. Changes reach the disk only through flush, which replaces the file as a whole, while clear
 * empties the values and removes the file at once. An object with an empty path lives in memory
 * only.
 */
#include "platform/storage/SharedObject.h"

#include "platform/app/ApplicationMeta.h"
#include "platform/runtime/Log.h"

#include <SDL.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::storage {

namespace {

// Used when the application meta names no (safe) folder.
const char* const FALLBACK_COMPANY = "Quarvel";
const char* const FALLBACK_FILE = "Marrowdune";

struct Settings {
    std::string folderOverride;
    std::map<std::string, std::shared_ptr<SharedObject>> cache;
};

Settings& settings()
{
    static Settings s;
    return s;
}

// The per-user folder, created when missing; empty when there is none.
std::string storageFolder()
{
    auto& s = settings();
    if (!s.folderOverride.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(s.folderOverride, ec);
        std::string folder = s.folderOverride;
        if (folder.back() != '/') folder += '/';
        return folder;
    }
    std::string company = platform::app::ApplicationMeta::get("company");
    std::string file = platform::app::ApplicationMeta::get("file");
    if (!SharedObject::isValidName(company)) company = FALLBACK_COMPANY;
    if (!SharedObject::isValidName(file)) file = FALLBACK_FILE;
    // SDL returns a path that already ends in a separator, and the caller must release it with
    // SDL_free.
    char* pref = SDL_GetPrefPath(company.c_str(), file.c_str());
    if (!pref) {
        QLOG("ERROR: no per-user data folder for stored values: ", SDL_GetError());
        return {};
    }
    std::string folder(pref);
    SDL_free(pref);
    return folder;
}

bool writeAll(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text: if 4 of 10 bytes are accepted, the next call
        // starts at offset 4. An interrupted call is repeated.
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool SharedObject::isValidName(const std::string& name)
{
    // The name becomes part of a file name, so separators and dots are refused along with
    // everything else outside the set.
    if (name.empty() || name.size() > 128) return false;
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-')) return false;
    return true;
}

void SharedObject::setFolderOverride(const std::string& folder)
{
    // Objects already cached keep the path they were made with; only those created later use the
    // new folder.
    settings().folderOverride = folder;
}

void SharedObject::resetCache()
{
    // Holders of an object keep it, but the next getLocal for its name builds a separate one from
    // the file, without values that were not flushed.
    settings().cache.clear();
}

std::shared_ptr<SharedObject> SharedObject::getLocal(const std::string& name, const std::string& localPath, bool secure)
{
    // Every store lives in the one per-user folder; the local path and the secure flag choose nothing here.
    (void)localPath;
    (void)secure;
    auto& cache = settings().cache;
    if (!isValidName(name)) {
        QLOG("ERROR: invalid stored-values name \"", name, "\": values are kept in memory only");
        // Not cached, so each call with an invalid name gets its own empty object.
        return std::shared_ptr<SharedObject>(new SharedObject(name, {}));
    }
    auto found = cache.find(name);
    if (found != cache.end()) return found->second;
    std::string folder = storageFolder();
    auto object = std::shared_ptr<SharedObject>(new SharedObject(name, folder.empty() ? "" : folder + name + ".json"));
    object->read();
    // Cached even when the path is empty, so callers using the same name still share their values.
    cache[name] = object;
    return object;
}

SharedObject::SharedObject(std::string name, std::string path) : _name(std::move(name)), _path(std::move(path)) { }

void SharedObject::read()
{
    if (_path.empty()) return;
    std::ifstream in(_path, std::ios::binary);
    if (!in) return; // nothing stored yet
    std::stringstream text;
    text << in.rdbuf();
    // With exceptions turned off, a syntax error yields a discarded value; valid JSON that is not
    // an object is refused as well.
    Json parsed = Json::parse(text.str(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        QLOG("ERROR: stored values of \"", _name, "\" are unreadable; starting empty");
        return;
    }
    _data = std::move(parsed);
}

SharedObject::Json SharedObject::get(const std::string& key) const
{
    auto it = _data.find(key);
    // A missing key gives JSON null, the same as a key stored with null.
    return it == _data.end() ? Json() : *it;
}

bool SharedObject::flush()
{
    if (_path.empty()) {
        QLOG("ERROR: stored values of \"", _name, "\" cannot be written");
        return false;
    }
    // Invalid UTF-8 in a string is written as the replacement character; the default handler would
    // throw.
    std::string text = _data.dump(-1, ' ', false, Json::error_handler_t::replace);
    // In the same folder as the target, so the rename stays within one file system; the process id
    // keeps two processes from sharing a temporary file.
    std::string temp = _path + ".tmp" + std::to_string(::getpid());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        QLOG("ERROR: cannot write stored values of \"", _name, "\": ", std::strerror(errno));
        return false;
    }
    // The content must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    bool ok = writeAll(fd, text) && ::fsync(fd) == 0;
    // Saved now because close and unlink may overwrite errno before it is logged.
    int err = errno;
    ::close(fd);
    if (ok && ::rename(temp.c_str(), _path.c_str()) != 0) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        QLOG("ERROR: cannot write stored values of \"", _name, "\": ", std::strerror(err));
        return false;
    }
    // The rename itself must reach the disk too.
    std::string folder = std::filesystem::path(_path).parent_path().string();
    int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open the folder does not fail the flush, as the new file is already in place.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void SharedObject::clear()
{
    // The object stays in the cache and usable; a later flush creates the file again.
    _data = Json::object();
    if (!_path.empty()) ::unlink(_path.c_str());
}

} // namespace platform::storage
