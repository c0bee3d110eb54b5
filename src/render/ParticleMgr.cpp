#include "render/ParticleMgr.h"

#include <cstdint>
#include <cstring>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/TextFields.h"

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

// The columns' names in the traces, column 0 (the name) first.
constexpr const char* kColumnNames[CParticleMgr::kNumColumns] = {
    "name",              "start red",         "start green",        "start blue",     "colour variation",
    "end red",           "end green",         "end blue",           "colour fade time", "default size",
    "size change",       "intensity start",   "intensity delay",    "intensity step", "alpha start",
    "alpha delay",       "alpha step",        "swirl angle start",  "swirl angle delay", "swirl angle step",
    "swirl radius start", "swirl radius delay", "swirl radius step", "frame delay",    "first frame",
    "last frame",        "spin speed",        "gravity",            "friction code",  "life span",
    "position jitter",   "velocity jitter",   "size change jitter", "spin jitter",    "life jitter",
    "stretch",           "create range",      "flags",
};

// One column's token, read as the run-time's conversions read it (the leading number, 0 when
// there is none), within the range of the field that keeps it; a number out of that range is
// refused (traced) and the field keeps what it held.
class CColumn
{
public:
    CColumn(const char* token, int column, int32_t line)
        : mFields(token, "PARTICLE.CFG"), mName(kColumnNames[column])
    {
        mFields.SetLine(line);
    }

    template <class T> void Int(T& out)
    {
        if (mFields.Int(out, mName) == TextField::Missing)
            out = 0;
    }
    void Int(int32_t& out, int32_t lowest, int32_t highest)
    {
        if (mFields.Int(out, lowest, highest, mName) == TextField::Missing)
            out = 0;
    }
    TextField Float(float& out)
    {
        const TextField read = mFields.Float(out, mName);
        if (read == TextField::Missing)
            out = 0.0f;
        return read;
    }

private:
    CTextFields mFields;
    const char* mName;
};

// Writes one column of a data line (1..37) into the record.
void StoreColumn(CParticleTypeInfo& info, int column, const char* token, int32_t line)
{
    CColumn in(token, column, line);
    switch (column) {
    case 1:
        in.Int(info.startColour.r);
        break;
    case 2:
        in.Int(info.startColour.g);
        break;
    case 3:
        in.Int(info.startColour.b);
        break;
    case 4: {
        // A percentage: anything above 100 counts as 100 (and nothing below 0 is a brightening).
        int32_t value = info.colourVariation;
        in.Int(value);
        info.colourVariation =
            static_cast<uint8_t>(value < 0 ? 0 : (value > CParticleMgr::kMaxColourVariation ? 100 : value));
        break;
    }
    case 5:
        in.Int(info.endColour.r);
        break;
    case 6:
        in.Int(info.endColour.g);
        break;
    case 7:
        in.Int(info.endColour.b);
        break;
    case 8:
        // A length of time: the fade runs from 0 to 1 over it.
        in.Int(info.colourFadeTime, 0, INT32_MAX);
        break;
    case 9:
        in.Float(info.defaultSize);
        break;
    case 10:
        in.Float(info.sizeChange);
        break;
    case 11:
        in.Int(info.intensityStart);
        break;
    case 12:
        in.Int(info.intensityDelay);
        break;
    case 13:
        in.Int(info.intensityStep);
        break;
    case 14:
        in.Int(info.alphaStart);
        break;
    case 15:
        in.Int(info.alphaDelay);
        break;
    case 16:
        in.Int(info.alphaStep);
        break;
    case 17:
        in.Int(info.swirlAngleStart);
        break;
    case 18:
        in.Int(info.swirlAngleDelay);
        break;
    case 19:
        in.Int(info.swirlAngleStep);
        break;
    case 20:
        in.Float(info.swirlRadiusStart);
        break;
    case 21:
        in.Int(info.swirlRadiusDelay);
        break;
    case 22:
        in.Float(info.swirlRadiusStep);
        break;
    case 23:
        in.Int(info.frameDelay);
        break;
    case 24:
        in.Int(info.firstFrame);
        break;
    case 25:
        in.Int(info.lastFrame);
        break;
    case 26:
        in.Int(info.spinSpeed);
        break;
    case 27:
        in.Float(info.gravity);
        break;
    case 28:
        in.Int(info.frictionCode);
        break;
    case 29:
        in.Int(info.lifeSpan);
        break;
    case 30:
        in.Float(info.positionJitter);
        break;
    case 31:
        in.Float(info.velocityJitter);
        break;
    case 32:
        in.Float(info.sizeChangeJitter);
        break;
    case 33:
        // A spread of the spin speed, which is a 16-bit number: twice it is taken at emission.
        in.Int(info.spinJitter, INT16_MIN, INT16_MAX);
        break;
    case 34:
        in.Int(info.lifeJitter);
        break;
    case 35:
        in.Float(info.stretch);
        break;
    case 36: {
        float range = 0.0f;
        if (in.Float(range) != TextField::Refused)
            info.createRangeSquared = range * range;
        break;
    }
    case 37:
        in.Int(info.flags);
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
    int32_t linesBefore = 0;  // of the file, for the traces
    while (start < length && dataLines < kNumTypes) {
        // The end of a line is looked for from its second character on, so an empty line is
        // read together with the next one (its newline becomes that line's first character).
        int32_t end = start + 1;
        while (end < length && text[end] != '\n')
            ++end;
        const bool joined = text[start] == '\n';
        const int32_t line = linesBefore + 1 + (joined ? 1 : 0);
        linesBefore += (joined ? 1 : 0) + (end < length ? 1 : 0);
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
                StoreColumn(info, column, token, line);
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
