// A folder of its own for a test, made under the system's temporary folder and removed with
// everything in it when the object goes. While it lives, the process's current folder is put
// back on destruction too, so a test may move it freely.
#pragma once

#include <string>
#include <string_view>

namespace test {

class TempFolder
{
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder's absolute path, without a trailing "/".
    const std::string& Path() const { return mPath; }
    // Path() + "/" + relative.
    std::string Path(std::string_view relative) const;
    // Creates a folder (and its parents) below this one.
    void MakeFolder(std::string_view relative) const;
    // Writes a file below this one (its folder must exist), replacing any old one.
    void WriteFile(std::string_view relative, std::string_view bytes) const;
    // The bytes of a file below this one; empty when it cannot be read.
    std::string ReadFile(std::string_view relative) const;

private:
    std::string mPath;
    std::string mOldCurrent;
};

}  // namespace test
