#include "render/ParticleMgr.h"

#include <cstdlib>
#include <cstring>

#include "core/Debug.h"
#include "core/FileAccess.h"

CParticleMgr gParticleMgr;

namespace {

// The whole file is read into this buffer (the file must be smaller) and its lines copied, one at
// a time, into the line buffer, both static: the table is read at every level start.
char gFileBuffer[CParticleMgr::kFileBufferSize];
char gLineBuffer[CParticleMgr::kLineSize + 1];

constexpr const char* kEndMarker = ";the end";

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

template <class T> T AsInteger(const char* token)
{
    return static_cast<T>(std::atoi(token));
}

float AsFloat(const char* token)
{
    return static_cast<float>(std::atof(token));
}

// Writes one column of a data line (1..37) into the record.
void StoreColumn(CParticleTypeInfo& info, int column, const char* token)
{
    switch (column) {
    case 1:
        info.startColour.r = AsInteger<uint8_t>(token);
        break;
    case 2:
        info.startColour.g = AsInteger<uint8_t>(token);
        break;
    case 3:
        info.startColour.b = AsInteger<uint8_t>(token);
        break;
    case 4: {
        // A percentage: anything above 100 counts as 100 (and nothing below 0 is a brightening).
        const int value = std::atoi(token);
        info.colourVariation =
            static_cast<uint8_t>(value < 0 ? 0 : (value > CParticleMgr::kMaxColourVariation ? 100 : value));
        break;
    }
    case 5:
        info.endColour.r = AsInteger<uint8_t>(token);
        break;
    case 6:
        info.endColour.g = AsInteger<uint8_t>(token);
        break;
    case 7:
        info.endColour.b = AsInteger<uint8_t>(token);
        break;
    case 8:
        info.colourFadeTime = AsInteger<int32_t>(token);
        break;
    case 9:
        info.defaultSize = AsFloat(token);
        break;
    case 10:
        info.sizeChange = AsFloat(token);
        break;
    case 11:
        info.intensityStart = AsInteger<uint8_t>(token);
        break;
    case 12:
        info.intensityDelay = AsInteger<uint16_t>(token);
        break;
    case 13:
        info.intensityStep = AsInteger<int16_t>(token);
        break;
    case 14:
        info.alphaStart = AsInteger<uint8_t>(token);
        break;
    case 15:
        info.alphaDelay = AsInteger<uint16_t>(token);
        break;
    case 16:
        info.alphaStep = AsInteger<int16_t>(token);
        break;
    case 17:
        info.swirlAngleStart = AsInteger<int16_t>(token);
        break;
    case 18:
        info.swirlAngleDelay = AsInteger<uint16_t>(token);
        break;
    case 19:
        info.swirlAngleStep = AsInteger<int16_t>(token);
        break;
    case 20:
        info.swirlRadiusStart = AsFloat(token);
        break;
    case 21:
        info.swirlRadiusDelay = AsInteger<uint16_t>(token);
        break;
    case 22:
        info.swirlRadiusStep = AsFloat(token);
        break;
    case 23:
        info.frameDelay = AsInteger<uint16_t>(token);
        break;
    case 24:
        info.firstFrame = AsInteger<int16_t>(token);
        break;
    case 25:
        info.lastFrame = AsInteger<uint16_t>(token);
        break;
    case 26:
        info.spinSpeed = AsInteger<int16_t>(token);
        break;
    case 27:
        info.gravity = AsFloat(token);
        break;
    case 28:
        info.frictionCode = AsInteger<int32_t>(token);
        break;
    case 29:
        info.lifeSpan = AsInteger<int32_t>(token);
        break;
    case 30:
        info.positionJitter = AsFloat(token);
        break;
    case 31:
        info.velocityJitter = AsFloat(token);
        break;
    case 32:
        info.sizeChangeJitter = AsFloat(token);
        break;
    case 33:
        info.spinJitter = AsInteger<int32_t>(token);
        break;
    case 34:
        info.lifeJitter = AsInteger<int32_t>(token);
        break;
    case 35:
        info.stretch = AsFloat(token);
        break;
    case 36: {
        const float range = AsFloat(token);
        info.createRangeSquared = range * range;
        break;
    }
    case 37:
        info.flags = AsInteger<uint32_t>(token);
        break;
    default:
        break;
    }
}

}  // namespace

CParticleMgr::CParticleMgr()
{
    for (CParticleTypeInfo& info : types)
        info = CParticleTypeInfo{};
}

void CParticleMgr::Initialise()
{
    LoadConfig();
    for (CParticleTypeInfo& info : types)
        info.activeList = nullptr;
}

void CParticleMgr::LoadConfig()
{
    CFileAccess::SetDir("DATA");
    const int32_t length = CFileAccess::LoadFile("PARTICLE.CFG", gFileBuffer, kFileBufferSize, "r");
    CFileAccess::SetDir("");
    if (length <= 0)
        return;
    ParseConfig(gFileBuffer, length);
}

void CParticleMgr::ParseConfig(const char* text, int32_t length)
{
    int dataLines = 0;
    int32_t start = 0;
    while (start < length && dataLines < kNumTypes) {
        // The end of a line is looked for from its second character on, so an empty line is
        // read together with the next one (its newline becomes that line's first character).
        int32_t end = start + 1;
        while (end < length && text[end] != '\n')
            ++end;
        int32_t lineLength = end - start;
        if (lineLength > kLineSize)
            lineLength = kLineSize;
        std::memcpy(gLineBuffer, text + start, static_cast<size_t>(lineLength));
        gLineBuffer[lineLength] = '\0';
        start = end + 1;

        if (std::strcmp(gLineBuffer, kEndMarker) == 0)
            break;
        if (gLineBuffer[0] == ';')
            continue;

        CParticleTypeInfo& info = types[dataLines];
        int column = 0;
        char* cursor = gLineBuffer;
        for (;;) {
            while (IsBlank(*cursor))
                ++cursor;
            if (*cursor == '\0')
                break;
            char* token = cursor;
            while (*cursor != '\0' && !IsBlank(*cursor))
                ++cursor;
            const bool last = *cursor == '\0';
            *cursor = '\0';
            if (column == 0) {
                info.id = dataLines;
                size_t n = 0;
                for (; n + 1 < CParticleTypeInfo::kNameSize && token[n] != '\0'; ++n)
                    info.name[n] = token[n];
                info.name[n] = '\0';
            } else if (column < kNumColumns) {
                StoreColumn(info, column, token);
            } else {
                // One data line is one type: what follows its 38 columns belongs to no record.
                TraceMessage("PARTICLE.CFG: line of type %d has more than %d columns; \"%s\" and the rest are "
                             "left out\n",
                             dataLines, kNumColumns, token);
                break;
            }
            ++column;
            if (last)
                break;
            ++cursor;
        }
        // A line of blanks only fills no record.
        if (column > 0)
            ++dataLines;
    }
}
