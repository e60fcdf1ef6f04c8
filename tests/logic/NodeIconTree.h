#pragma once
// The node pictures for view tests: while one of these lives, the image loaders answer from the packaged tree
// the build writes beside the program (found upward from the test program's own folder), so a node view built
// meanwhile shows its icon at once. Without the tree (it is always built with the program) the test fails.

#include "app/Builder.h"
#include "assets/AssetLoader.h"
#include "platform/assets/Assets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace graphtest {

class NodeIconTree {
public:
    NodeIconTree() : _previousRoot(platform::assets::Assets::rootPath()), _previousBundled(app::Builder::bundled)
    {
        const std::string root = packagedTree();
        EXPECT_FALSE(root.empty()) << "no packaged tree with the node pictures above the test program";
        if (root.empty()) return;
        platform::assets::Assets::setRootPath(root);
        app::Builder::bundled = true;
        assets::AssetLoader::resetShared();
    }
    ~NodeIconTree()
    {
        app::Builder::bundled = _previousBundled;
        platform::assets::Assets::setRootPath(_previousRoot);
        assets::AssetLoader::resetShared();
    }
    NodeIconTree(const NodeIconTree&) = delete;
    NodeIconTree& operator=(const NodeIconTree&) = delete;

    // The folder (ending in "/") above the running program that holds the packaged node pictures, or "".
    static std::string packagedTree()
    {
        namespace fs = std::filesystem;
        std::error_code error;
        fs::path at = fs::read_symlink("/proc/self/exe", error).parent_path();
        for (; !error && !at.empty() && at != at.root_path(); at = at.parent_path())
            if (fs::exists(at / "manifest" / "default.json") && fs::exists(at / "assets" / "icons" / "behaviors"))
                return at.string() + "/";
        return {};
    }

private:
    std::string _previousRoot;
    bool _previousBundled;
};

} // namespace graphtest
