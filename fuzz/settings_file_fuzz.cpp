// The settings file "krv3.set" in the user files folder: the input bindings block read as the
// program starts, then the whole file as the menu reads it.
#include "FuzzFolder.h"
#include "core/InputBindings.h"
#include "frontend/FrontendMenu.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::GameFolder& folder = fuzz::GameFolder::Get();
    folder.Write("user/krv3.set", data, size);
    CFileAccess::SetUserFilesFolder(folder.Path("user").c_str());
    CFileAccess::SetDirToUserFiles();
    if (os::File* settings = CFileAccess::OpenFile("krv3.set", "rb")) {
        CInputBindings::LoadFromFile(settings);
        CFileAccess::CloseFile(settings);
    }
    CFileAccess::SetDir("");
    CFrontendMenu::LoadSettings();
    CFrontendMenu::Reset();
    CInputBindings::Reset();
    return 0;
}
