/*
 * Parses a text table into one static array of weapon records and hands those records out by type
 * number. Initialise resets the array and then runs LoadWeaponData, which reads the file into
 * memory, cuts it into lines, scans each line into a temporary column set and copies complete sets
 * into the array. Names in the file become indices through the two name tables here, and clip
 * names become ids through the clip store. The clips therefore have to be known to that store
 * before loading, or the records keep the ids they had.
 */
#include "gameplay/WeaponInfo.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <vector>

#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "core/Debug.h"
#include "core/FileAccess.h"

CWeaponInfo CWeaponInfo::sInfos[WEAPONTYPE_TOTALWEAPONS];

namespace {

constexpr const char* kFileName = "WEAPON.DAT";
constexpr const char* kEndMarker = "ENDWEAPONDATA";
constexpr int kLineSize = 256;  // a line is cut at 255 characters
constexpr int kColumns = 22;

// The names by which the file refers to the weapons, in eWeaponType order.
constexpr const char* kWeaponNames[] = {
    "Unarmed", "BaseballBat",    "Colt45",       "Uzi",     "Shotgun", "AK47",      "M16",
    "SniperRifle", "RocketLauncher", "FlameThrower", "Molotov", "Grenade", "Detonator", "HeliCannon",
};
// FindWeaponType returns the index of a name as the weapon type, so a missing or extra name stops
// the build. The order of the names is not checked here.
static_assert(std::size(kWeaponNames) == WEAPONTYPE_TOTALWEAPONS);

// FindWeaponFireType casts the index to eWeaponFireType, so the order must follow that enum.
constexpr const char* kFireTypeNames[] = {"MELEE", "INSTANT_HIT", "PROJECTILE", "AREA_EFFECT"};

// The whole file in memory, ended by a NUL; empty when it cannot be read.
std::vector<char> ReadWholeFile(const char* name)
{
    std::vector<char> bytes;
    os::File* file = CFileAccess::OpenFile(name, "rb");
    if (!file)
        return bytes;
    const int64_t size = CFileAccess::GetFileSize(file);
    if (size > 0) {
        bytes.resize(static_cast<size_t>(size) + 1);
        const uint32_t read = CFileAccess::Read(file, bytes.data(), static_cast<uint32_t>(size));
        // Shrinks to the bytes that really arrived plus the terminator, so a short read leaves no
        // zero filling to be parsed as text.
        bytes.resize(read + 1);
    } else {
        // An empty file still gives one byte, which LoadWeaponData takes as a table without lines;
        // only an empty vector counts as a failed load.
        bytes.resize(1);
    }
    bytes.back() = '\0';
    CFileAccess::CloseFile(file);
    return bytes;
}

// The id of the clip of that name in the standard ped clip group, or -1 when the group does not
// know it.
int32_t FindPedClipId(const char* name)
{
    const CClipInstance* clip = CClipStore::GetGroupTemplateByName(0, name);
    return clip ? clip->animId : -1;
}

// The record's fields from the 22 columns of one line.
struct CWeaponLine
{
    // The text buffers hold the 255 characters that Scan's %255s admits plus the NUL, so kLineSize
    // and those widths must change together.
    char name[kLineSize] = {};
    char fireType[kLineSize] = {};
    float range = 0.0f;
    int32_t firingRate = 0, reloadTime = 0, clipSize = 0, damage = 0;
    float speed = 0.0f, radius = 0.0f, lifeSpan = 0.0f, spread = 0.0f;
    float offsetX = 0.0f, offsetY = 0.0f, offsetZ = 0.0f;
    char clip[kLineSize] = {};
    char secondClip[kLineSize] = {};
    float frames[4] = {};
    int32_t modelId = 0, flags = 0;

    // The number of columns read (the first word alone is enough to tell the end marker).
    int Scan(const char* line)
    {
        // sscanf stops at the first column that does not fit, and the fields after it keep their
        // zeros. The arguments must stay in the order of the format.
        return std::sscanf(line,
                           "%255s %255s %f %d %d %d %d %f %f %f %f %f %f %f %255s %255s %f %f %f %f %d %d", name,
                           fireType, &range, &firingRate, &reloadTime, &clipSize, &damage, &speed, &radius,
                           &lifeSpan, &spread, &offsetX, &offsetY, &offsetZ, clip, secondClip, &frames[0],
                           &frames[1], &frames[2], &frames[3], &modelId, &flags);
    }
};

void SetAttackClip(int32_t& field, const char* name, const char* weapon)
{
    const int32_t id = FindPedClipId(name);
    if (id < 0) {
        TraceMessage("%s: %s has no clip \"%s\"; it keeps clip %d\n", kFileName, weapon, name, field);
        return;
    }
    field = id;
}

}  // namespace

void CWeaponInfo::Initialise()
{
    TraceMessage("Initialising CWeaponInfo...\n");
    for (CWeaponInfo& info : sInfos) {
        const int32_t model = info.modelId;  // the model keeps what it had
        info = CWeaponInfo();
        info.modelId = model;
    }
    TraceMessage("Loading weapon data...\n");
    LoadWeaponData();
    TraceMessage("CWeaponInfo ready\n");
}

// Unlike Initialise, this also resets modelId.
void CWeaponInfo::Shutdown()
{
    TraceMessage("Shutting down CWeaponInfo...\n");
    for (CWeaponInfo& info : sInfos)
        info = CWeaponInfo();
    TraceMessage("CWeaponInfo shut down\n");
}

CWeaponInfo* CWeaponInfo::GetWeaponInfo(int32_t type)
{
    if (type < 0 || type >= WEAPONTYPE_TOTALWEAPONS) {
        TraceMessage("Weapon type %d is not a weapon; Unarmed's record is given\n", type);
        type = WEAPONTYPE_UNARMED;
    }
    return &sInfos[type];
}

eWeaponType CWeaponInfo::FindWeaponType(const char* name)
{
    for (int32_t i = 0; i < WEAPONTYPE_TOTALWEAPONS; i++) {
        if (std::strcmp(name, kWeaponNames[i]) == 0)
            return static_cast<eWeaponType>(i);
    }
    return WEAPONTYPE_UNARMED;
}

eWeaponFireType CWeaponInfo::FindWeaponFireType(const char* name)
{
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kFireTypeNames)); i++) {
        if (std::strcmp(name, kFireTypeNames[i]) == 0)
            return static_cast<eWeaponFireType>(i);
    }
    ReportError("Unknown weapon fire type, WeaponInfo");
    return WEAPON_FIRE_INSTANT_HIT;
}

void CWeaponInfo::LoadWeaponData()
{
    CFileAccess::SetDir("DATA");
    const std::vector<char> text = ReadWholeFile(kFileName);
    // Done before the check for failure, so the early return leaves the same directory set as a
    // full load.
    CFileAccess::SetDir("");
    if (text.empty()) {
        TraceMessage("Failed to load %s\n", kFileName);
        return;
    }

    const char* at = text.data();
    // Points at the terminating NUL, not past it; a text of one byte makes at equal end and the
    // loop does not run.
    const char* const end = text.data() + text.size() - 1;
    int lineNumber = 0;
    while (at < end) {
        const char* lineEnd = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(end - at)));
        if (!lineEnd)
            lineEnd = end;
        lineNumber++;

        // The line, cut to its buffer, then its leading blanks and control characters skipped.
        char line[kLineSize];
        // A line of 300 characters is copied as 255 with the NUL at index 255. The other 45 are
        // dropped, since the next line starts from lineEnd.
        const size_t length = std::min(static_cast<size_t>(lineEnd - at), static_cast<size_t>(kLineSize - 1));
        std::memcpy(line, at, length);
        line[length] = '\0';
        // Moves on before any continue below, so a skipped line cannot be read again.
        at = lineEnd < end ? lineEnd + 1 : end;

        const char* start = line;
        // The cast matters where char is signed: bytes above 127 would be negative and be skipped
        // as blanks. A lone carriage return, 13, is skipped, so blank lines with Windows endings
        // count as blank.
        while (*start != '\0' && static_cast<unsigned char>(*start) <= 32)
            start++;
        if (*start == '\0' || *start == '#')
            continue;

        CWeaponLine columns;
        const int read = columns.Scan(start);
        // Tested before the column count, because a marker standing alone on its line would
        // otherwise be skipped as too short.
        if (std::strncmp(columns.name, kEndMarker, std::strlen(kEndMarker)) == 0)
            break;
        if (read < kColumns) {
            TraceMessage("%s: line %d holds %d of its %d columns; it is skipped\n", kFileName, lineNumber,
                         read < 0 ? 0 : read, kColumns);
            continue;
        }

        // The record is touched only once all 22 columns were read, so a short line cannot leave
        // it half changed.
        CWeaponInfo& info = sInfos[FindWeaponType(columns.name)];
        info.fireType = FindWeaponFireType(columns.fireType);
        info.range = columns.range;
        info.firingRate = columns.firingRate;
        info.reloadTime = columns.reloadTime;
        info.clipSize = columns.clipSize;
        info.damage = columns.damage;
        info.speed = columns.speed;
        info.radius = columns.radius;
        info.lifeSpan = columns.lifeSpan;
        info.spread = columns.spread;
        info.fireOffset = CVector(columns.offsetX, columns.offsetY, columns.offsetZ);
        SetAttackClip(info.clipId, columns.clip, columns.name);
        // The word "null" leaves the field as it stands, which after Initialise is kNoSecondClip
        // until a line names a clip.
        if (std::strcmp(columns.secondClip, "null") != 0)
            SetAttackClip(info.secondClipId, columns.secondClip, columns.name);
        // The file gives these times in frames at 30 per second: 15 becomes 0.5 seconds.
        for (int i = 0; i < 4; i++)
            info.clipTimes[i] = columns.frames[i] * (1.0f / 30.0f);
        info.modelId = columns.modelId;
        info.flags = columns.flags;
    }
}
