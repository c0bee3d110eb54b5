#include "frontend/FrontendMenu.h"

#include "core/FileAccess.h"
#include "core/InputBindings.h"
#include "platform/os/Files.h"

bool CFrontendMenu::visible = false;
uint8_t CFrontendMenu::invertMouse = 0;
uint8_t CFrontendMenu::vibrationOn = 0;
int32_t CFrontendMenu::controlMethod = 0;
bool CFrontendMenu::mouseLook = false;

bool CFrontendMenu::openRequested = false;
bool CFrontendMenu::loadRequested = false;
bool CFrontendMenu::savedGamePending = false;
bool CFrontendMenu::texturesLoaded = false;
int32_t CFrontendMenu::currentVideoMode = 0;
int32_t CFrontendMenu::pendingVideoMode = 0;
uint8_t CFrontendMenu::frameLimiter = 1;
uint8_t CFrontendMenu::verticalSync = 0;
int32_t CFrontendMenu::language = 0;
int8_t CFrontendMenu::provider3d = -99;
int32_t CFrontendMenu::speakerSetting = 0;
uint8_t CFrontendMenu::reverbOn = 1;
int32_t CFrontendMenu::musicVolume = 102;
int32_t CFrontendMenu::effectsVolume = 102;
uint8_t CFrontendMenu::wideScreen = 0;
int32_t CFrontendMenu::brightness = 256;
char CFrontendMenu::skinName[256] = "$$\"\"";  // the built-in player picture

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

void CFrontendMenu::LoadSettings()
{
    CFileAccess::SetDirToUserFiles();
    invertMouse = 1;
    os::File* file = CFileAccess::OpenFile(kSettingsFile, "rb");
    if (file != nullptr) {
        CInputBindings::LoadFromFile(file);
        CFileAccess::CloseFile(file);
    }
    CFileAccess::SetDir("");
}

void CFrontendMenu::LoadTextures()
{
    texturesLoaded = true;
}

void CFrontendMenu::UnloadTextures()
{
    texturesLoaded = false;
}

void CFrontendMenu::Process()
{
    UpdateOpenState();
}

void CFrontendMenu::Render()
{}

void CFrontendMenu::RequestOpen()
{
    openRequested = true;
}

void CFrontendMenu::UpdateOpenState()
{
    if (!openRequested)
        return;
    openRequested = false;
    visible = true;
}

// The menu draws nothing yet.
void CFrontendMenu::DrawMessageBox(const char*)
{}
