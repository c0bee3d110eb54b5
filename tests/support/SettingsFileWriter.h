// Writes settings files "krv3.set" field by field as the menu lays them out: the bindings block
// (4 kinds x 41 actions x {int32 input, int32 order}, kind-major), the filler, then the menu's
// settings from offset 1363 to 1648, little-endian, 1649 bytes in all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct SettingsFileFields
{
    static constexpr int kActions = 41;
    static constexpr int kKinds = 4;

    struct Binding
    {
        int32_t input = 0;
        int32_t order = 0;
    };
    // Every binding none at first: key 1056 for the two keyboard kinds, button 0 for the others.
    Binding bindings[kKinds][kActions];

    uint8_t firstPersonAim = 0;
    float mouseHorizontal = 0.0025f;
    float mouseVertical = 0.003f;
    uint8_t invertMouse = 1;
    uint8_t mouseSteering = 1;
    uint8_t effectsVolume = 102;
    uint8_t musicVolume = 102;
    int8_t radioStation = 0;
    int8_t speakers = 0;
    int8_t provider = -99;
    uint8_t reverb = 1;
    uint8_t brightness = 0;  // the low byte of 256
    float drawDistance = 1.2f;
    uint8_t subtitles = 1;
    uint8_t wideScreen = 0;
    uint8_t verticalSync = 1;
    uint8_t frameLimiter = 1;
    uint8_t videoMode = 0;
    uint8_t trails = 1;
    std::string skin = "$$\"\"";    // at most 255 characters are kept, zeros after them
    bool skinTerminated = true;     // false: the field's 256 bytes are all the name's ('x' after it)
    uint8_t controlMethod = 0;
    uint8_t language = 0;

    SettingsFileFields();
};

constexpr size_t kSettingsFileSize = 1649;
constexpr size_t kSettingsBindingsSize = 1312;

// The file's bytes.
std::string WriteSettingsFile(const SettingsFileFields& fields);
// The offset of each settings field, for tests that damage one byte.
enum SettingsFileOffset : size_t
{
    SETTINGS_FIRST_PERSON_AIM = 1363,
    SETTINGS_MOUSE_HORIZONTAL = 1364,
    SETTINGS_MOUSE_VERTICAL = 1368,
    SETTINGS_INVERT = 1372,
    SETTINGS_MOUSE_STEERING = 1373,
    SETTINGS_EFFECTS_VOLUME = 1374,
    SETTINGS_MUSIC_VOLUME = 1375,
    SETTINGS_RADIO_STATION = 1376,
    SETTINGS_SPEAKERS = 1377,
    SETTINGS_PROVIDER = 1378,
    SETTINGS_REVERB = 1379,
    SETTINGS_BRIGHTNESS = 1380,
    SETTINGS_DRAW_DISTANCE = 1381,
    SETTINGS_SUBTITLES = 1385,
    SETTINGS_WIDE_SCREEN = 1386,
    SETTINGS_VERTICAL_SYNC = 1387,
    SETTINGS_FRAME_LIMITER = 1388,
    SETTINGS_VIDEO_MODE = 1389,
    SETTINGS_TRAILS = 1390,
    SETTINGS_SKIN = 1391,
    SETTINGS_CONTROL_METHOD = 1647,
    SETTINGS_LANGUAGE = 1648,
};

}  // namespace test
