/*
 * Builds the settings file by appending fields to one string. No offset is computed here: the
 * order and width of the writer calls alone place each field, so the values in SettingsFileOffset
 * hold only while both stay as they are.
 */
#include "support/SettingsFileWriter.h"

#include <cstring>

#include "core/BoundedBytes.h"

namespace test {

SettingsFileFields::SettingsFileFields()
{
    for (int kind = 0; kind < kKinds; ++kind) {
        for (int action = 0; action < kActions; ++action)
            bindings[kind][action] = Binding{kind < 2 ? 1056 : 0, 0};
    }
}

std::string WriteSettingsFile(const SettingsFileFields& fields)
{
    std::string bytes;
    CBoundedWriter out(bytes);
    for (int kind = 0; kind < SettingsFileFields::kKinds; ++kind) {
        for (int action = 0; action < SettingsFileFields::kActions; ++action) {
            out.I32(fields.bindings[kind][action].input);
            out.I32(fields.bindings[kind][action].order);
        }
    }
    static constexpr char kFiller[] = "stuffmorestuffevenmorestuff                 etc";
    // Each piece starts again at the filler's first character. The lengths add up to 51 bytes,
    // which after the 1312 bytes of bindings puts firstPersonAim at 1363.
    for (size_t length : {20, 20, 4, 4, 1, 1, 1})
        out.Bytes(kFiller, length);
    out.U8(fields.firstPersonAim);
    out.F32(fields.mouseHorizontal);
    out.F32(fields.mouseVertical);
    out.U8(fields.invertMouse);
    out.U8(fields.mouseSteering);
    out.U8(fields.effectsVolume);
    out.U8(fields.musicVolume);
    out.I8(fields.radioStation);
    out.I8(fields.speakers);
    out.I8(fields.provider);
    out.U8(fields.reverb);
    out.U8(fields.brightness);
    out.F32(fields.drawDistance);
    out.U8(fields.subtitles);
    out.U8(fields.wideScreen);
    out.U8(fields.verticalSync);
    out.U8(fields.frameLimiter);
    out.U8(fields.videoMode);
    out.U8(fields.trails);
    char skin[256];
    // The fill comes before the copy so that it remains behind the name. At most 255 bytes are
    // copied, so the last byte is always the fill: zero ends even a cut name, while 'x' leaves
    // none after it.
    std::memset(skin, fields.skinTerminated ? 0 : 'x', sizeof skin);
    std::memcpy(skin, fields.skin.data(), fields.skin.size() < 255 ? fields.skin.size() : 255);
    out.Bytes(skin, sizeof skin);
    out.U8(fields.controlMethod);
    out.U8(fields.language);
    return bytes;
}

}  // namespace test
