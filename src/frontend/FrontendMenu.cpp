#include "frontend/FrontendMenu.h"

#include <cstdio>

#include "core/FileAccess.h"
#include "core/InputBindings.h"
#include "platform/os/Files.h"

CFrontendMenu::State CFrontendMenu::sState;

namespace {

constexpr const char* kSettingsFile = "krv3.set";
constexpr const char* kSettingsTempFile = "krv3.set.tmp";

}  // namespace

bool CFrontendMenu::SaveSettings()
{
    CFileAccess::SetDirToUserFiles();
    os::File* file = CFileAccess::OpenFileForWriting(kSettingsTempFile);
    bool written = file != nullptr && CInputBindings::SaveToFile(file);
    written = written && !CFileAccess::GetFileError(file);
    const bool closed = file != nullptr && CFileAccess::CloseFile(file) == 0;
    bool saved = false;
    if (written && closed) {
        saved = os::RenameFile(kSettingsTempFile, kSettingsFile);
    }
    if (!saved && file != nullptr) {
        os::RemoveFile(kSettingsTempFile);
    }
    CFileAccess::SetDir("");
    return saved;
}

void CFrontendMenu::SetSkinName(const char* name)
{
    std::snprintf(sState.skinName, sizeof(sState.skinName), "%s", name ? name : "");
}

void CFrontendMenu::Reset()
{
    UnloadTextures();
    sState = State{};
}

void CFrontendMenu::LoadSettings()
{
    CFileAccess::SetDirToUserFiles();
    sState.invertMouse = 1;
    os::File* file = CFileAccess::OpenFile(kSettingsFile, "rb");
    if (file != nullptr) {
        CInputBindings::LoadFromFile(file);
        CFileAccess::CloseFile(file);
    }
    CFileAccess::SetDir("");
}

void CFrontendMenu::LoadTextures()
{
    sState.texturesLoaded = true;
}

void CFrontendMenu::UnloadTextures()
{
    sState.texturesLoaded = false;
}

void CFrontendMenu::Process()
{
    UpdateOpenState();
}

void CFrontendMenu::Render()
{}

void CFrontendMenu::RequestOpen()
{
    sState.openRequested = true;
}

void CFrontendMenu::UpdateOpenState()
{
    if (!sState.openRequested)
        return;
    sState.openRequested = false;
    sState.visible = true;
}

// The menu draws nothing yet.
void CFrontendMenu::DrawMessageBox(const char*)
{}
