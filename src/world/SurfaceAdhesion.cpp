#include "world/SurfaceAdhesion.h"

#include <vector>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/TextFields.h"
#include "render/Weather.h"
#include "world/CollisionPrimitives.h"

float CSurfaceAdhesion::sTable[kNumGroups][kNumGroups] = {};

namespace {

constexpr int32_t kFileBufferSize = 55000;
constexpr int32_t kNumSurfaces = 33;  // the types the tables name, 0..32

// Adhesion group of each surface type 0..32.
constexpr uint8_t kGroups[kNumSurfaces] = {
    2, 2, 3, 3, 1, 2, 1, 1, 1, 1, 1,  // 0..10
    1, 1, 1, 1, 1, 1, 0, 3, 4, 2, 2,  // 11..21
    2, 0, 1, 3, 3, 1, 1, 0, 3, 1, 1,  // 22..32
};
constexpr int32_t kGroupOfOtherTypes = 2;

// How much of a surface's grip the wet roads take, per surface type 0..32: 0 none, 1 a quarter,
// 2 four tenths.
constexpr uint8_t kWetness[kNumSurfaces] = {
    1, 1, 2, 0, 1, 1, 2, 2, 1, 2, 2,  // 0..10
    2, 2, 2, 2, 2, 2, 2, 0, 0, 1, 1,  // 11..21
    1, 2, 2, 1, 2, 2, 2, 2, 1, 1, 2,  // 22..32
};
constexpr float kWetLoss[] = {0.0f, 0.25f, 0.4f};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// A walk over the loaded text, which LoadFile ends with a NUL: no step passes it.
class CTableCursor
{
public:
    CTableCursor(const char* text, const char* path) : mAt(text), mPath(path) {}

    // Past blanks and ";" comments; false at the end of the text.
    bool SkipToToken()
    {
        for (;;) {
            while (IsBlank(*mAt))
                mAt++;
            if (*mAt != ';')
                return *mAt != '\0';
            while (*mAt != '\0' && *mAt != '\n' && *mAt != '\r')
                mAt++;
        }
    }
    // Past the row's name, up to the next space, tab or comma.
    void SkipName()
    {
        while (*mAt != '\0' && *mAt != ' ' && *mAt != '\t' && *mAt != ',')
            mAt++;
    }
    // The next value: past spaces, tabs and commas; "-" is 0, anything else is read as a number,
    // 0 when none is there or when it is not finite (traced). A row that ends early gives 0 for
    // the rest and leaves the next row alone. Then up to the next space, tab, comma or line feed.
    float NextValue()
    {
        while (*mAt == ' ' || *mAt == '\t' || *mAt == ',')
            mAt++;
        if (*mAt == '\0' || *mAt == '\n' || *mAt == '\r')
            return 0.0f;
        float value = 0.0f;
        if (*mAt != '-') {
            CTextFields field(mAt, mPath);
            if (field.Float(value, "adhesion") != TextField::Missing)
                mAt = field.Rest();
        }
        while (*mAt != '\0' && *mAt != ' ' && *mAt != '\t' && *mAt != ',' && *mAt != '\n')
            mAt++;
        return value;
    }

private:
    const char* mAt;
    const char* mPath;
};

}  // namespace

void CSurfaceAdhesion::Load(const char* path)
{
    for (auto& row : sTable) {
        for (float& entry : row)
            entry = 0.0f;
    }
    std::vector<char> buffer(kFileBufferSize);
    CFileAccess::SetDir("");
    const int32_t length = CFileAccess::LoadFile(path, buffer.data(), kFileBufferSize, "r");
    if (length < 0) {
        TraceMessage("Failed to load %s; every surface adhesion is 0\n", path);
        return;
    }
    CTableCursor cursor(buffer.data(), path);
    for (int32_t i = 0; i < kNumGroups; i++) {
        if (!cursor.SkipToToken()) {
            TraceMessage("%s ends before row %d; the rest of the adhesion table is 0\n", path, i);
            return;
        }
        cursor.SkipName();
        for (int32_t j = 0; j <= i; j++) {
            const float value = cursor.NextValue();
            sTable[i][j] = value;
            sTable[j][i] = value;
        }
    }
}

int32_t CSurfaceAdhesion::GroupOf(uint8_t surface)
{
    return surface < kNumSurfaces ? kGroups[surface] : kGroupOfOtherTypes;
}

float CSurfaceAdhesion::AdhesionAt(const CCollisionPoint& point)
{
    return sTable[GroupOf(point.surfaceA)][GroupOf(point.surfaceB)];
}

float CSurfaceAdhesion::WetFactor(uint8_t surface)
{
    if (surface >= kNumSurfaces)
        return 1.0f;
    return 1.0f - kWetLoss[kWetness[surface]] * CWeather::wetRoads;
}
