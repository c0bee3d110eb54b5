/*
 * Makes a uniquely named folder and remembers the current one, so that destruction can restore it
 * and delete the new folder. If the folder cannot be made, mPath stays empty.
 */
#include "support/TempFolder.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

namespace test {

TempFolder::TempFolder()
{
    std::error_code error;
    mOldCurrent = std::filesystem::current_path(error).string();
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string.
    std::string pattern = (std::filesystem::temp_directory_path(error) / "krv3-XXXXXX").string();
    // The real path, so that it compares equal to what the system reports as the current folder.
    if (::mkdtemp(pattern.data()))
        mPath = std::filesystem::canonical(pattern, error).string();
}

TempFolder::~TempFolder()
{
    // The error-code overloads report failure without throwing, which matters in a destructor.
    std::error_code error;
    // Moving back comes first, so the process is not left standing in a folder that is about to be
    // removed.
    if (!mOldCurrent.empty())
        std::filesystem::current_path(mOldCurrent, error);
    if (!mPath.empty())
        std::filesystem::remove_all(mPath, error);
}

std::string TempFolder::Path(std::string_view relative) const
{
    return mPath + "/" + std::string(relative);
}

void TempFolder::MakeFolder(std::string_view relative) const
{
    std::error_code error;
    std::filesystem::create_directories(Path(relative), error);
}

void TempFolder::WriteFile(std::string_view relative, std::string_view bytes) const
{
    std::ofstream out(Path(relative), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempFolder::ReadFile(std::string_view relative) const
{
    std::ifstream in(Path(relative), std::ios::binary);
    // A stream that did not open yields no characters, hence the empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test
