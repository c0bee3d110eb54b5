// The settings file "krv3.set" in the user files folder: the bindings block, then the menu's
// settings in a fixed order, 1649 bytes in all, little-endian, without padding.
//
//   offset  size  field
//   0       1312  the input bindings block
//   1312    62    filler (pieces of a fixed text)
//   1363    1     first-person aiming option ("FEC_GSL")
//   1364    4     float horizontal mouse sensitivity
//   1368    4     float vertical mouse sensitivity
//   1372    1     invert byte ("FEC_IVV", 0 shown as on)
//   1373    1     mouse-steering byte ("FET_MST", 0 shown as on)
//   1374    1     effects volume (low 8 bits)
//   1375    1     music volume (low 8 bits)
//   1376    1     radio station (signed)
//   1377    1     speaker setting (signed)
//   1378    1     3D provider (signed; -1 none, -99 none chosen)
//   1379    1     reverb
//   1380    1     brightness (low 8 bits)
//   1381    4     float draw distance
//   1385    1     subtitles
//   1386    1     wide screen
//   1387    1     "FEM_VSC" (the pending value)
//   1388    1     frame limiter
//   1389    1     video mode (low 8 bits of the current mode; read into the pending mode)
//   1390    1     trails
//   1391    256   skin name, NUL-terminated, zeros after it
//   1647    1     control method (low 8 bits)
//   1648    1     language (low 8 bits)
//
// One-byte fields of wider settings replace only the low 8 bits of the setting when read, so a
// brightness above 255 keeps its ninth bit from before (256 by default).
#include "frontend/FrontendMenu.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/InputBindings.h"
#include "frontend/TextTable.h"

namespace {

constexpr const char* kSettingsFile = "krv3.set";
constexpr const char* kSettingsTempFile = "krv3.set.tmp";
constexpr const char kNotValidYet[] = "THIS FILE IS NOT VALID YET";
constexpr const char kFiller[] = "stuffmorestuffevenmorestuff                 etc";
constexpr const char* kBuiltInSkin = "$$\"\"";
constexpr size_t kFillerSize = 20 + 20 + 4 + 4 + 1 + 1 + 1;

static_assert(CInputBindings::BLOCK_SIZE + kFillerSize + 286 == CFrontendMenu::kSettingsFileSize,
              "the settings file is 1649 bytes");

int32_t WithLowByte(int32_t setting, uint8_t low)
{
    return static_cast<int32_t>((static_cast<uint32_t>(setting) & ~0xFFu) | low);
}

bool SensitivityInRange(float value)
{
    return std::isfinite(value) && value >= 0.0003125f && value <= 0.005f;
}

}  // namespace

void CFrontendMenu::WriteSettings(uint8_t (&bytes)[kSettingsFileSize])
{
    const CFrontendMenu& m = sMenu;
    uint8_t block[CInputBindings::BLOCK_SIZE];
    CInputBindings::WriteBlock(block);
    CBoundedWriter out(bytes, sizeof bytes);
    out.Bytes(block, sizeof block);
    out.Bytes(kFiller, 20);
    out.Bytes(kFiller, 20);
    out.Bytes(kFiller, 4);
    out.Bytes(kFiller, 4);
    out.Bytes(kFiller, 1);
    out.Bytes(kFiller, 1);
    out.Bytes(kFiller, 1);
    out.U8(TheCamera.cameraOption);
    out.F32(TheCamera.mouseLookScaleX);
    out.F32(TheCamera.mouseLookScaleY);
    out.U8(m.mInvertMouse);
    out.U8(m.mMouseSteering);
    out.U8(static_cast<uint8_t>(m.mEffectsVolume));
    out.U8(static_cast<uint8_t>(m.mMusicVolume));
    out.I8(static_cast<int8_t>(m.mRadioStation));
    out.I8(static_cast<int8_t>(m.mSpeakerSetting));
    out.I8(m.mProvider3d);
    out.U8(m.mReverbOn);
    out.U8(static_cast<uint8_t>(m.mBrightness));
    out.F32(m.mDrawDistance);
    out.U8(m.mSubtitles);
    out.U8(m.mWideScreen);
    out.U8(m.mPendingVerticalSync);
    out.U8(m.mFrameLimiter);
    out.U8(static_cast<uint8_t>(m.mCurrentVideoMode));
    out.U8(m.mTrails);
    // The name's field holds nothing but the name: zeros after it.
    out.Name(m.mSkinName, kSkinNameSize);
    out.U8(static_cast<uint8_t>(m.mControlMethod));
    out.U8(static_cast<uint8_t>(m.mLanguage));
}

bool CFrontendMenu::SaveSettings()
{
    uint8_t bytes[kSettingsFileSize];
    WriteSettings(bytes);

    // The old file is replaced only by a whole new one.
    CFileAccess::SetDirToUserFiles();
    os::File* file = CFileAccess::OpenFileForWriting(kSettingsTempFile);
    bool written = file != nullptr && CFileAccess::Write(file, bytes, sizeof bytes) == sizeof bytes;
    written = written && !CFileAccess::GetFileError(file);
    const bool closed = file != nullptr && CFileAccess::CloseFile(file) == 0;
    bool saved = false;
    if (written && closed)
        saved = CFileAccess::RenameFile(kSettingsTempFile, kSettingsFile);
    if (!saved && file != nullptr)
        CFileAccess::RemoveFile(kSettingsTempFile);
    CFileAccess::SetDir("");
    return saved;
}

bool CFrontendMenu::ReadSettings(const uint8_t* data, size_t size)
{
    if (data == nullptr || size < CInputBindings::BLOCK_SIZE) {
        TraceMessage("krv3.set is %zu bytes, shorter than its bindings: the settings stay as they are",
                     data ? size : 0);
        return false;
    }
    if (std::memcmp(data, kNotValidYet, sizeof kNotValidYet - 1) == 0) {
        TraceMessage("krv3.set is not valid yet: the settings stay as they are");
        return false;
    }
    if (size > kSettingsFileSize) {
        TraceMessage("krv3.set is %zu bytes: its first %d are read", size, kSettingsFileSize);
        size = kSettingsFileSize;
    }
    if (!CInputBindings::ReadBlock(data, CInputBindings::BLOCK_SIZE)) {
        TraceMessage("krv3.set holds bindings out of range: the settings stay as they are");
        return false;
    }

    CFrontendMenu& m = sMenu;
    CBoundedReader in(data + CInputBindings::BLOCK_SIZE, size - CInputBindings::BLOCK_SIZE);
    in.Skip(kFillerSize);
    // A field the file holds whole is taken; an older or cut file ends before some, and those
    // keep what they hold (a read past the end fails, and so does every read after it). A field
    // out of its range keeps its value too, which at start-up is its default.
    auto take = [&in](bool inRange, auto& setting, auto value, const char* field) {
        if (in.Failed())
            return;
        if (inRange)
            setting = value;
        else
            TraceMessage("krv3.set: %s out of range, kept as it was", field);
    };

    take(true, TheCamera.cameraOption, in.U8(), "first-person aiming option");
    const float horizontal = in.F32();
    take(SensitivityInRange(horizontal), TheCamera.mouseLookScaleX, horizontal, "horizontal mouse sensitivity");
    const float vertical = in.F32();
    take(SensitivityInRange(vertical), TheCamera.mouseLookScaleY, vertical, "vertical mouse sensitivity");
    take(true, m.mInvertMouse, in.U8(), "invert byte");
    take(true, m.mMouseSteering, in.U8(), "mouse-steering byte");
    take(true, m.mEffectsVolume, WithLowByte(m.mEffectsVolume, in.U8()), "effects volume");
    take(true, m.mMusicVolume, WithLowByte(m.mMusicVolume, in.U8()), "music volume");
    const int8_t station = in.I8();
    take(station >= 0 && station <= 9, m.mRadioStation, int32_t(station), "radio station");
    const int8_t speaker = in.I8();
    take(speaker >= 0 && speaker <= 2, m.mSpeakerSetting, int32_t(speaker), "speaker setting");
    // A stored "none" asks for the default provider again at start-up.
    const int8_t provider = in.I8();
    take(provider >= -2 || provider == -99, m.mProvider3d, int8_t(provider == -1 ? -2 : provider), "3D provider");
    take(true, m.mReverbOn, in.U8(), "reverb");
    take(true, m.mBrightness, WithLowByte(m.mBrightness, in.U8()), "brightness");
    const float drawDistance = in.F32();
    take(std::isfinite(drawDistance) && drawDistance >= 0.8f && drawDistance <= 1.8f, m.mDrawDistance, drawDistance,
         "draw distance");
    take(true, m.mSubtitles, in.U8(), "subtitles");
    take(true, m.mWideScreen, in.U8(), "wide screen");
    take(true, m.mPendingVerticalSync, in.U8(), "vertical sync");
    take(true, m.mFrameLimiter, in.U8(), "frame limiter");
    // The video mode list is not known before the render kit starts; the mode is checked against
    // it where it is used (the start's mode choice, the display screen).
    take(true, m.mPendingVideoMode, WithLowByte(m.mPendingVideoMode, in.U8()), "video mode");
    take(true, m.mTrails, in.U8(), "trails");
    char skin[kSkinNameSize];
    in.Bytes(skin, sizeof skin);
    if (!in.Failed()) {
        if (std::memchr(skin, 0, sizeof skin) != nullptr)
            std::memcpy(m.mSkinName, skin, sizeof skin);
        else
            TraceMessage("krv3.set: skin name out of range, kept as it was");
    }
    const uint8_t method = in.U8();
    take(method <= 1, m.mControlMethod, WithLowByte(m.mControlMethod, method), "control method");
    const uint8_t language = in.U8();
    take(language < CTextTable::kNumLanguages, m.mLanguage, WithLowByte(m.mLanguage, language), "language");
    if (in.Failed())
        TraceMessage("krv3.set ends at byte %zu of its %d: the settings after it stay as they are", size,
                     kSettingsFileSize);
    return true;
}

void CFrontendMenu::LoadSettings()
{
    CFrontendMenu& m = sMenu;
    CFileAccess::SetDirToUserFiles();
    const int32_t languageInUse = m.mLanguage;
    m.mTrails = 1;
    m.mInvertMouse = 1;
    if (os::File* file = CFileAccess::OpenFile(kSettingsFile, "rb")) {
        // One byte more than a settings file tells a longer file from a whole one.
        std::vector<uint8_t> bytes(kSettingsFileSize + 1);
        const uint32_t length = CFileAccess::Read(file, bytes.data(), static_cast<uint32_t>(bytes.size()));
        if (!CFileAccess::GetFileError(file))
            ReadSettings(bytes.data(), length);
        CFileAccess::CloseFile(file);
    }
    CFileAccess::SetDir("");

    m.mVerticalSync = m.mPendingVerticalSync;
    SetDrawDistance(m.mDrawDistance);
    if (m.mLanguage != languageInUse) {
        m.mLanguageChanged = true;
        CTextTable::Unload();
        CTextTable::Load();
        // The menu's own language switch sets the layout flags and reloads once more.
        SetLanguagePending();
        ApplyLanguageChange();
        TraceMessage("The previously saved language is now in use");
    } else {
        m.mLanguageChanged = false;
    }

    // The saved skin must still be there, under exactly its name.
    bool found = false;
    std::vector<std::string> names;
    if (CFileAccess::ListFolder((CFileAccess::GetRootDir() + "skins").c_str(), names)) {
        const std::string wanted = std::string(m.mSkinName) + ".bmp";
        for (const std::string& name : names) {
            if (name == wanted) {
                found = true;
                break;
            }
        }
    }
    if (!found) {
        TraceMessage("Default skin set as no other skins are available OR saved skin not found!");
        SetSkinName(kBuiltInSkin);
        std::strcpy(m.mHighlightedSkin, kBuiltInSkin);
    }
}
