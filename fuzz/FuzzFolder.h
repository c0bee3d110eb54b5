// What every fuzz target shares: the game folder of the fuzzing process, a temporary folder made
// at the first input and removed at exit, which is the process's current folder and the file
// access root, so that a reader given a path finds the input there as the game would find it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/FileAccess.h"
#include "platform/os/Files.h"
#include "support/TempFolder.h"

namespace fuzz {

class GameFolder
{
public:
    static GameFolder& Get()
    {
        static GameFolder folder;
        return folder;
    }

    // The input as the file at `relative` ("/" separated, its folders made as needed); the file
    // access is back at the game folder's root.
    void Write(std::string_view relative, const uint8_t* data, size_t size)
    {
        const size_t slash = relative.rfind('/');
        if (slash != std::string_view::npos)
            mFolder.MakeFolder(relative.substr(0, slash));
        mFolder.WriteFile(relative, std::string_view(reinterpret_cast<const char*>(data), size));
        Enter();
    }
    void Write(std::string_view relative, std::string_view bytes)
    {
        Write(relative, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // Back to the game folder's root, as the game stands when a reader starts.
    void Enter()
    {
        os::SetCurrentFolder(mFolder.Path().c_str());
        CFileAccess::Initialise();
    }
    std::string Path(std::string_view relative) const { return mFolder.Path(relative); }

private:
    GameFolder() { Enter(); }
    test::TempFolder mFolder;
};

}  // namespace fuzz
