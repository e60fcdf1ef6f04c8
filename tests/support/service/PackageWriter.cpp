/*
 * Builds a throwaway package tree on disk and can point the process-wide asset store at it. The
 * reply, image, sound and font calls derive a hashed name and pass it to file(), which does the
 * writing. Once install() has run, a later write or removal sets the store's root again, so the
 * store sees the change.
 */
#include "support/service/PackageWriter.h"

#include "platform/assets/Assets.h"
#include "platform/runtime/Md5.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace servicetest {

PackageWriter::PackageWriter()
{
    // mkdtemp replaces the six X characters in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path() / "quarvel-package-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary package folder");
    _root = pattern + "/";
}

PackageWriter::~PackageWriter()
{
    // The store goes back to its old root before the tree is deleted, so it is not left pointing
    // at a missing folder.
    if (_installed) platform::assets::Assets::setRootPath(_previousRoot);
    std::error_code ignored;
    std::filesystem::remove_all(_root, ignored);
}

std::string PackageWriter::packagedName(const std::string& source, const std::string& suffix)
{
    return "assets/" + platform::runtime::Md5::hex(source) + suffix;
}

void PackageWriter::file(const std::string& id, const std::string& bytes)
{
    std::filesystem::path path = std::filesystem::path(_root) / id;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
    // Closing flushes the bytes to disk before the store reads the tree again.
    out.close();
    // The store lists the tree's files once; a change is seen after it reloads.
    if (_installed) platform::assets::Assets::setRootPath(_root);
}

void PackageWriter::remove(const std::string& id)
{
    std::error_code ignored;
    std::filesystem::remove(std::filesystem::path(_root) / id, ignored);
    if (_installed) platform::assets::Assets::setRootPath(_root);
}

std::string PackageWriter::reply(const std::string& url, const std::string& json)
{
    std::string name = packagedName(url, ".json");
    file(name, json);
    return name;
}

std::string PackageWriter::image(const std::string& queuedPath, const std::vector<uint8_t>& png)
{
    return image(queuedPath, std::string(png.begin(), png.end()));
}

std::string PackageWriter::image(const std::string& queuedPath, const std::string& png)
{
    std::string name = packagedName(queuedPath, ".png");
    file(name, png);
    return name;
}

std::string PackageWriter::sound(const std::string& url, const std::string& bytes)
{
    std::string name = packagedName(url, ".mp3.ogg");
    file(name, bytes);
    return name;
}

std::string PackageWriter::fontDefinition(const std::string& path, const std::string& xml)
{
    std::string name = packagedName(path, ".xml");
    file(name, xml);
    return name;
}

void PackageWriter::install()
{
    // Only the first install records the old root; a second would otherwise record this tree as
    // its own predecessor.
    if (!_installed) _previousRoot = platform::assets::Assets::rootPath();
    _installed = true;
    platform::assets::Assets::setRootPath(_root);
}

} // namespace servicetest
