#include "save/SaveGame.h"

#include <cstdio>
#include <cstring>

#include "audio/AudioScriptObject.h"
#include "audio/GameAudio.h"
#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/GameLevel.h"
#include "core/Pad.h"
#include "core/Pools.h"
#include "core/Timer.h"
#include "frontend/FrontendMenu.h"
#include "frontend/Messages.h"
#include "frontend/Radar.h"
#include "frontend/TextTable.h"
#include "gameplay/Cheats.h"
#include "gameplay/Cranes.h"
#include "gameplay/Garages.h"
#include "gameplay/PayPhones.h"
#include "gameplay/Pickups.h"
#include "gameplay/PlayerRespawn.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/Restart.h"
#include "gameplay/Stats.h"
#include "loading/ModelStreamer.h"
#include "peds/Gangs.h"
#include "peds/PedType.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/os/Os.h"
#include "render/ParticleEmitter.h"
#include "render/Weather.h"
#include "script/TheScripts.h"
#include "vehicles/CarGenerator.h"
#include "vehicles/PathGraph.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/ZoneSet.h"

bool gSavedGameJustLoaded = false;
int32_t SaveResult = 0;
float gSaveSpareFloats[3] = {1.0f, 1.0f, 1.0f};

namespace {

constexpr uint32_t kSaveDataSize = 201729;     // the check reads block data while 4 or more of this are left
constexpr uint32_t kLargestBlock = 54996;      // a length word beyond the work buffer is taken as this
constexpr uint32_t kOwnerCapacity = kSaveWorkBufferSize - 4;  // an owner's bytes, rounded, in blocks 2..20
constexpr uint32_t kFormatConstant = 201729;
constexpr int32_t kMostBlocks = 40;
constexpr int32_t kMostPaddingBlocks = 4;
constexpr int32_t kSlotHeadSize = 4 + 48 + 16;  // the first length word, the name, the time
constexpr int32_t kSaveNameLength = 24;
constexpr uint32_t kImageCapacity = 262144;     // the longest file the check can accept, and more
constexpr char kNotValidYet[] = "THIS FILE IS NOT VALID YET";

char gSavePrefix[300];
char gSlotPath[320];  // the prefix, a slot number and ".b"
uint8_t gWorkBuffer[kSaveWorkBufferSize];
uint32_t gChecksum = 0;
uint8_t gReservedHeaderRecord[24];  // read and ignored; cleared by a load

// The file a load reads, whole: read and checked by ReadSlotLevelAndCamera, or by ReadSaveGame
// when it is called alone.
uint8_t gImage[kImageCapacity];
uint32_t gImageSize = 0;
bool gImageReady = false;

struct SlotRecord
{
    int32_t status = SLOT_EMPTY;
    char16_t name[kSlotNameLength] = {};
    char16_t date[kSlotDateLength] = {};
};
SlotRecord gSlots[kNumSaveSlots];

uint32_t RoundUp4(uint32_t value)
{
    return (value + 3) & ~3u;
}

bool ValidSlot(int32_t slot)
{
    return slot >= 0 && slot < kNumSaveSlots;
}

// ---- the blocks ----------------------------------------------------------------------------------

struct SaveBlockOwner
{
    const char* trace;
    bool (*save)(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    bool (*load)(const uint8_t* buffer, uint32_t length);
};

bool SaveModelFlagsBlock(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    if (capacity < CModelStreamer::kSavedModelFlags)
        return false;
    CModelStreamer::SaveModelFlags(buffer, length);
    return true;
}

bool LoadModelFlagsBlock(const uint8_t* buffer, uint32_t length)
{
    CModelStreamer::LoadModelFlags(buffer, length);
    return true;
}

// Blocks 2 to 20 in the order of the file.
const SaveBlockOwner kBlockOwners[kSaveBlockCount - 1] = {
    {"Loading PedPool \n", CPools::SavePedPool, CPools::LoadPedPool},
    {"Loading Garages \n", CGarages::Save, CGarages::Load},
    {"Loading Vehicles \n", CPools::SaveVehiclePool, CPools::LoadVehiclePool},
    {"Loading Objects \n", CPools::SaveObjectPool, CPools::LoadObjectPool},
    {"Loading Paths \n", CPathGraph::Save, CPathGraph::Load},
    {"Loading Cranes \n", CCranes::Save, CCranes::Load},
    {"Loading Pickups \n", CPickups::Save, CPickups::Load},
    {"Loading Phoneinfo \n", CPayPhones::Save, CPayPhones::Load},
    {"Loading Restart \n", CRestart::Save, CRestart::Load},
    {"Loading Radar Blips \n", CRadar::SaveBlips, CRadar::LoadBlips},
    {"Loading Zones \n", CZoneSet::Save, CZoneSet::Load},
    {"Loading Gang Data \n", CGangs::Save, CGangs::Load},
    {"Loading Car Generators \n", CCarGenerator::Save, CCarGenerator::Load},
    {"Loading Particles \n", CParticleEmitter::SaveAll, CParticleEmitter::LoadAll},
    {"Loading AudioScript Objects \n", CAudioScriptObject::SaveAll, CAudioScriptObject::LoadAll},
    {"Loading Player Info \n", CPlayerState::Save, CPlayerState::Load},
    {"Loading Stats \n", CStats::SaveStats, CStats::LoadStats},
    {"Loading Streaming Stuff \n", SaveModelFlagsBlock, LoadModelFlagsBlock},
    {"Loading PedType Stuff \n", CPedType::Save, CPedType::Load},
};
constexpr int32_t kObjectsBlock = 5;  // the objects' block, before which the temporary objects go

// ---- the header ------------------------------------------------------------------------------------

void WriteHeader(CBoundedWriter& out)
{
    char16_t name[kSaveNameLength];
    MakeSaveName(name);
    for (char16_t unit : name)
        out.U16(unit);
    os::LocalTime now;
    os::GetLocalTime(now);
    for (uint16_t value : {now.year, now.month, now.dayOfWeek, now.day, now.hour, now.minute, now.second,
                           now.milliseconds})
        out.U16(value);
    out.U32(kFormatConstant);
    out.U32(static_cast<uint32_t>(CGameLevel::GetCurrentLevel()));
    const CVector& camera = TheCamera.GetPosition();
    out.F32(camera.x);
    out.F32(camera.y);
    out.F32(camera.z);
    out.U32(CClock::msPerGameMinute);
    out.U32(CClock::lastMinuteTime);
    out.U32(CClock::gameHours);
    out.U32(CClock::gameMinutes);
    out.U32(CPad::ForIndex(0)->Mode);
    out.U32(CTimer::timeInMilliseconds);
    out.F32(CTimer::timeScale);
    out.F32(CTimer::timeStep);
    out.F32(CTimer::timeStepNonClipped);
    out.U32(CTimer::frameCounter);
    for (float spare : gSaveSpareFloats)
        out.F32(spare);
    out.U32(static_cast<uint16_t>(CWeather::oldWeatherType));
    out.U32(static_cast<uint16_t>(CWeather::newWeatherType));
    out.U32(static_cast<uint16_t>(CWeather::forcedWeatherType));
    out.F32(CWeather::interpolation);
    out.Zeros(sizeof gReservedHeaderRecord);
    out.U32(static_cast<uint32_t>(CWeather::cycleIndex));
    out.F32(TheCamera.carZoomLevel);
    out.F32(TheCamera.pedZoomLevel);
}

struct HeaderValues
{
    uint32_t level = 0;
    CVector camera;
    int16_t oldWeather = 0, newWeather = 0, forcedWeather = WEATHER_NONE;
};

// The values the check and the level's load need; the header is at least kSaveHeaderSize bytes.
HeaderValues ReadHeaderValues(const uint8_t* header)
{
    CBoundedReader in(header, kSaveHeaderSize);
    HeaderValues values;
    in.Skip(68);
    values.level = in.U32();
    values.camera.x = in.F32();
    values.camera.y = in.F32();
    values.camera.z = in.F32();
    in.Seek(136);
    values.oldWeather = static_cast<int16_t>(in.U16());
    in.Skip(2);
    values.newWeather = static_cast<int16_t>(in.U16());
    in.Skip(2);
    values.forcedWeather = static_cast<int16_t>(in.U16());
    return values;
}

void RestoreFromHeader(const uint8_t* header)
{
    CBoundedReader in(header, kSaveHeaderSize);
    in.Skip(64 + 4);  // the name, the time and the constant
    CGameLevel::SetCurrentLevel(static_cast<int32_t>(in.U32()));
    CVector camera;
    camera.x = in.F32();
    camera.y = in.F32();
    camera.z = in.F32();
    TheCamera.matrix.GetPosition() = camera;
    CClock::msPerGameMinute = in.U32();
    CClock::lastMinuteTime = in.U32();
    CClock::gameHours = static_cast<uint8_t>(in.U32());
    CClock::gameMinutes = static_cast<uint8_t>(in.U32());
    CPad::ForIndex(0)->Mode = static_cast<uint16_t>(in.U32());
    CTimer::timeInMilliseconds = in.U32();
    CTimer::timeScale = in.F32();
    CTimer::timeStep = in.F32();
    CTimer::timeStepNonClipped = in.F32();
    CTimer::frameCounter = in.U32();
    for (float& spare : gSaveSpareFloats)
        spare = in.F32();
    CWeather::oldWeatherType = static_cast<int16_t>(in.U32());
    CWeather::newWeatherType = static_cast<int16_t>(in.U32());
    CWeather::forcedWeatherType = static_cast<int16_t>(in.U32());
    CWeather::interpolation = in.F32();
    in.Skip(sizeof gReservedHeaderRecord);
    CWeather::cycleIndex = static_cast<int32_t>(in.U32() % CWeather::kCycleLength);
    TheCamera.carZoomLevel = in.F32();
    TheCamera.pedZoomLevel = in.F32();
}

// The date of a save as the slot list shows it, with the month's name from the text table.
void FormatSlotDate(const uint8_t (&time)[16], char16_t (&out)[kSlotDateLength])
{
    CBoundedReader in(time, sizeof time);
    const uint16_t year = in.U16();
    const uint16_t month = in.U16();
    in.U16();  // day of the week
    const uint16_t day = in.U16();
    const uint16_t hour = in.U16();
    const uint16_t minute = in.U16();
    const uint16_t second = in.U16();
    static constexpr const char* kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
    // A month outside 1..12 has no name; the date shows question marks in its place.
    const char* monthName = month >= 1 && month <= 12 ? WideToAscii(CTextTable::Get(kMonths[month - 1])) : "???";
    char text[kSlotDateLength];
    std::snprintf(text, sizeof text, "%02d %s %04d %02d:%02d:%02d", day, monthName, year, hour, minute, second);
    AsciiToWide(text, out);
}

// ---- writing -----------------------------------------------------------------------------------------

// The length word, then the data rounded up to 4 bytes, all counted in the sum.
bool WriteSaveBlock(os::File* file, const uint8_t* data, uint32_t length)
{
    uint8_t word[4];
    CBoundedWriter(word, sizeof word).U32(length);
    const uint32_t rounded = RoundUp4(length);
    if (CFileAccess::Write(file, word, 4) != 4 || CFileAccess::Write(file, data, rounded) != rounded) {
        SaveResult = 2;
        return false;
    }
    for (uint8_t byte : word)
        gChecksum += byte;
    for (uint32_t i = 0; i < rounded; ++i)
        gChecksum += data[i];
    return true;
}

// The state does not fit the format: nothing of it is kept.
bool RefuseSave(const char* what)
{
    TraceMessage("The game cannot be saved: %s\n", what);
    SaveResult = 2;
    return false;
}

// The folder the slots' prefix names, made when it is missing.
void MakeSaveFolder()
{
    char folder[sizeof gSavePrefix];
    std::snprintf(folder, sizeof folder, "%s", gSavePrefix);
    char* cut = std::strrchr(folder, '\\');
    if (!cut || cut == folder)
        return;
    *cut = 0;
    if (!CFileAccess::FolderExists(folder))
        CFileAccess::CreateFolder(folder);
}

// ---- reading -----------------------------------------------------------------------------------------

// Reads the file whole into the load's memory; false with result 4, 5 or 6.
bool ReadImage(const char* path)
{
    gImageReady = false;
    gImageSize = 0;
    os::File* file = CFileAccess::OpenFile(path, "rb");
    if (!file) {
        SaveResult = 4;
        return false;
    }
    const uint32_t read = CFileAccess::Read(file, gImage, kImageCapacity);
    const bool failed = CFileAccess::GetFileError(file);
    if (CFileAccess::CloseFile(file) != 0) {
        SaveResult = 6;
        return false;
    }
    if (failed) {
        SaveResult = 5;
        return false;
    }
    gImageSize = read;
    return true;
}

// Reads and checks the file the check before the load named.
bool ReadAndCheckImage()
{
    if (!ReadImage(gSlotPath))
        return false;
    if (!CheckSaveImage(gImage, gImageSize)) {
        TraceMessage("%s does not check and is not loaded\n", gSlotPath);
        SaveResult = 7;
        return false;
    }
    gImageReady = true;
    return true;
}

// Where block 1's data starts and the other blocks follow, once the image checked.
struct ImageBlocks
{
    uint32_t start[kSaveBlockCount];   // the first byte after each block's outer length word
    uint32_t length[kSaveBlockCount];  // each block's outer length
};

ImageBlocks FindBlocks(const uint8_t* bytes)
{
    ImageBlocks blocks{};
    uint32_t at = 0;
    for (int32_t block = 0; block < kSaveBlockCount; ++block) {
        blocks.length[block] = CBoundedReader(bytes + at, 4).U32();
        blocks.start[block] = at + 4;
        at += 4 + RoundUp4(blocks.length[block]);
    }
    return blocks;
}

}  // namespace

void SetSaveFolderPrefix(const char* folder)
{
    std::snprintf(gSavePrefix, sizeof(gSavePrefix), "%s\\%s", folder ? folder : "", "KRV3sf");
}

const char* GetSaveFolderPrefix()
{
    return gSavePrefix;
}

const char* MakeSlotFileName(int32_t slot)
{
    std::snprintf(gSlotPath, sizeof gSlotPath, "%s%i.b", gSavePrefix, slot + 1);
    return gSlotPath;
}

// ---- the slot table ---------------------------------------------------------------------------------------

void ScanSaveSlots()
{
    for (SlotRecord& record : gSlots)
        record = SlotRecord();
    for (int32_t slot = 0; slot < kNumSaveSlots; ++slot) {
        SlotRecord& record = gSlots[slot];
        uint8_t head[kSlotHeadSize] = {};
        os::File* file = CFileAccess::OpenFile(MakeSlotFileName(slot), "rb");
        if (!file)
            continue;
        CFileAccess::Read(file, head, sizeof head);
        CFileAccess::CloseFile(file);
        if (std::memcmp(head, kNotValidYet, sizeof kNotValidYet - 1) == 0)
            continue;
        record.status = SLOT_VALID;
        CBoundedReader name(head + 4, 48);
        for (int32_t i = 0; i < kSaveNameLength; ++i)
            record.name[i] = name.U16();
        record.name[kSaveNameLength] = 0;

        char fileName[kSlotFileNameSize];
        if (!CheckSaveSlotFile(slot, fileName)) {
            record.status = SLOT_DAMAGED;
            CMessages::InsertNumbers(CTextTable::Get("FEC_SLC"), slot + 1, -1, -1, -1, -1, -1, gSlots[slot].name);
            continue;
        }
        uint8_t time[16];
        std::memcpy(time, head + 4 + 48, sizeof time);
        FormatSlotDate(time, record.date);
    }
}

int32_t GetSlotStatus(int32_t slot)
{
    return ValidSlot(slot) ? gSlots[slot].status : SLOT_EMPTY;
}

const char16_t* GetSlotName(int32_t slot)
{
    return ValidSlot(slot) ? gSlots[slot].name : u"";
}

const char16_t* GetSlotDateText(int32_t slot)
{
    return ValidSlot(slot) ? gSlots[slot].date : u"";
}

// ---- saving -------------------------------------------------------------------------------------------------

// The save's name: the text of the last mission passed, cut to 18 characters and "..." when it is
// longer than 22, always ending by the 24th.
void MakeSaveName(char16_t (&name)[24])
{
    std::memset(name, 0, sizeof name);
    const char16_t* text = CTextTable::Get(CStats::lastMissionPassedName);
    size_t length = 0;
    while (text && text[length] != 0 && length < kSlotNameLength)
        length++;
    if (length > 22) {
        for (int i = 0; i < 18; ++i)
            name[i] = text[i];
        name[18] = name[19] = name[20] = u'.';
    } else {
        for (size_t i = 0; i < length; ++i)
            name[i] = text[i];
    }
    name[kSaveNameLength - 1] = 0;
}

int32_t SavePaddingSizes(uint32_t total, uint32_t (&sizes)[4])
{
    int32_t count = 0;
    for (; count < kMostPaddingBlocks && total < kSaveDataTarget; ++count) {
        uint32_t size = RoundUp4(kSaveDataTarget - total);
        if (size > kSaveWorkBufferSize)
            size = kSaveWorkBufferSize;
        sizes[count] = size;
        total += size;
    }
    return count;
}


void PrepareForSave()
{
    CPlayerRespawn::PassTime(360);
    if (CPlayerPed* player = gPlayers[FocusPlayerIndex].ped)
        player->m_fCurrentStamina = player->m_fMaxStamina;
}

bool WriteSaveGame(os::File* file)
{
    gChecksum = 0;
    uint32_t total = 0;  // block data written, the length words not counted

    // Block 1: the header, then the scripts' state after its length word.
    {
        CBoundedWriter header(gWorkBuffer, kSaveHeaderSize);
        WriteHeader(header);
        uint32_t script = 0;
        const uint32_t room = kSaveWorkBufferSize - kSaveHeaderSize - 4;
        if (!CTheScripts::SaveState(gWorkBuffer + kSaveHeaderSize + 4, room, script) || RoundUp4(script) > room)
            return RefuseSave("the scripts' state does not fit its block");
        CBoundedWriter(gWorkBuffer + kSaveHeaderSize, 4).U32(script);
        const uint32_t length = kSaveHeaderSize + 4 + RoundUp4(script);
        std::memset(gWorkBuffer + kSaveHeaderSize + 4 + script, 0, RoundUp4(script) - script);
        if (!WriteSaveBlock(file, gWorkBuffer, length))
            return false;
        total += length;
    }

    // Blocks 2 to 20: each owner's length word, then its bytes.
    for (const SaveBlockOwner& owner : kBlockOwners) {
        uint32_t length = 0;
        std::memset(gWorkBuffer, 0, sizeof gWorkBuffer);
        if (!owner.save(gWorkBuffer + 4, kOwnerCapacity, length) || RoundUp4(length) > kOwnerCapacity) {
            TraceMessage("%s", owner.trace);
            return RefuseSave("a system's state does not fit its block");
        }
        CBoundedWriter(gWorkBuffer, 4).U32(length);
        if (!WriteSaveBlock(file, gWorkBuffer, 4 + length))
            return false;
        total += 4 + RoundUp4(length);
    }

    // More than the format holds would not pass the check.
    if (total > RoundUp4(kSaveDataTarget))
        return RefuseSave("the systems' state is larger than the save format");
    // Padding up to the format's size, in blocks of at most the work buffer; even 4 bytes short of
    // it takes a block of its own, so that the check finds the sum where it looks.
    std::memset(gWorkBuffer, 0, sizeof gWorkBuffer);
    uint32_t padding[kMostPaddingBlocks];
    const int32_t paddingBlocks = SavePaddingSizes(total, padding);
    for (int32_t pad = 0; pad < paddingBlocks; ++pad)
        if (!WriteSaveBlock(file, gWorkBuffer, padding[pad]))
            return false;

    uint8_t sum[4];
    CBoundedWriter(sum, sizeof sum).U32(gChecksum);
    if (CFileAccess::Write(file, sum, 4) != 4) {
        SaveResult = 2;
        return false;
    }
    return true;
}

bool SaveToSlot(int32_t slot)
{
    SaveResult = 0;
    if (!ValidSlot(slot)) {
        SaveResult = 1;
        return false;
    }
    MakeSaveFolder();
    char slotPath[kSlotFileNameSize];
    char tempPath[kSlotFileNameSize + 8];
    std::snprintf(slotPath, sizeof slotPath, "%s", MakeSlotFileName(slot));
    std::snprintf(tempPath, sizeof tempPath, "%s.new", slotPath);

    os::File* file = CFileAccess::OpenFileForWriting(tempPath);
    if (!file) {
        SaveResult = 1;
        return false;
    }
    PrepareForSave();
    bool written = WriteSaveGame(file);
    if (written && (!CFileAccess::Flush(file) || CFileAccess::GetFileError(file))) {
        SaveResult = 2;
        written = false;
    }
    const bool closed = CFileAccess::CloseFile(file) == 0;
    if (written && !closed)
        SaveResult = 3;
    bool saved = written && closed && CFileAccess::RenameFile(tempPath, slotPath);
    if (written && closed && !saved)
        SaveResult = 3;
    if (!saved)
        CFileAccess::RemoveFile(tempPath);
    return saved;
}

// ---- delete and the check ---------------------------------------------------------------------------------

bool DeleteSaveSlot(int32_t slot)
{
    SaveResult = 0;
    if (!ValidSlot(slot))
        return true;
    const char* path = MakeSlotFileName(slot);
    bool deleted = true;
    if (os::File* file = CFileAccess::OpenFile(path, "rb")) {
        CFileAccess::CloseFile(file);
        deleted = CFileAccess::RemoveFile(path);
    }
    gSlots[slot].date[0] = 0;
    return deleted;
}

bool CheckSaveImage(const uint8_t* bytes, uint32_t size)
{
    if (!bytes)
        return false;
    // The sum over the blocks the check reads: while fewer than 201725 bytes of block data were
    // read, at most 40 blocks, each within the work buffer and the file.
    uint32_t sum = 0;
    uint32_t count = 0;
    uint32_t at = 0;
    int32_t block = 0;
    for (; count + 4 < kSaveDataSize && block < kMostBlocks; ++block) {
        if (size - at < 4)
            return false;
        const uint32_t length = CBoundedReader(bytes + at, 4).U32();
        const uint32_t rounded = RoundUp4(length);
        if (length > kSaveWorkBufferSize || size - at - 4 < rounded)
            return false;
        for (uint32_t i = 0; i < 4 + rounded; ++i)
            sum += bytes[at + i];
        // Block 1 holds the header, the scripts' length word and their bytes; blocks 2 to 20 the
        // owner's length word and bytes.
        const uint8_t* data = bytes + at + 4;
        if (block == 0) {
            if (length < kSaveHeaderSize + 4 ||
                CBoundedReader(data + kSaveHeaderSize, 4).U32() > length - kSaveHeaderSize - 4)
                return false;
            const HeaderValues header = ReadHeaderValues(data);
            const auto weather = [](int16_t type) { return type >= 0 && type < CWeather::kWeatherTypes; };
            if (header.level < 1 || header.level > 3 || !weather(header.oldWeather) || !weather(header.newWeather) ||
                (header.forcedWeather != WEATHER_NONE && !weather(header.forcedWeather)))
                return false;
        } else if (block < kSaveBlockCount) {
            if (length < 4 || CBoundedReader(data, 4).U32() > length - 4)
                return false;
        }
        at += 4 + rounded;
        count += rounded;
    }
    // Fewer than the twenty blocks before the sum is no save of ours.
    if (count + 4 < kSaveDataSize || block < kSaveBlockCount || size - at < 4)
        return false;
    return CBoundedReader(bytes + at, 4).U32() == sum;
}

bool CheckSaveSlotFile(int32_t slot, char* fileName)
{
    if (!ValidSlot(slot))
        return false;
    const char* path = MakeSlotFileName(slot);
    if (fileName)
        std::snprintf(fileName, kSlotFileNameSize, "%s", path);
    const bool read = ReadImage(path);
    gImageReady = false;
    return read && CheckSaveImage(gImage, gImageSize);
}

bool CheckSlotForLoad(int32_t slot)
{
    SaveResult = 0;
    char fileName[kSlotFileNameSize];
    if (CheckSaveSlotFile(slot, fileName)) {
        // The load opens the file the check left in the path buffer.
        MakeSlotFileName(slot);
        CModelStreamer::DeleteAllSectorRenderObjects();
        return true;
    }
    SaveResult = 7;
    return false;
}

// ---- loading --------------------------------------------------------------------------------------------------

bool ReadSlotLevelAndCamera()
{
    if (!ReadAndCheckImage())
        return false;
    const HeaderValues header = ReadHeaderValues(gImage + 4);
    const int32_t level = static_cast<int32_t>(header.level);
    CGameLevel::SetCurrentLevel(level);
    TheCamera.matrix.GetPosition() = header.camera;
    CModelStreamer::RemoveOtherLevelsBigBuildings(level);
    CModelStreamer::RemoveOtherLevelsModels(level);
    SwitchActiveLevel();
    CModelStreamer::RequestLevelBigBuildings(level);
    CModelStreamer::FlushModelRequests();
    CModelStreamer::AreLevelBigBuildingsLoaded(level);
    return true;
}

bool ReadSaveGame()
{
    if (!gImageReady && !ReadAndCheckImage())
        return false;
    gImageReady = false;
    std::memset(gReservedHeaderRecord, 0, sizeof gReservedHeaderRecord);
    ResetCheats();

    const ImageBlocks blocks = FindBlocks(gImage);
    const uint8_t* first = gImage + blocks.start[0];
    RestoreFromHeader(first);
    TraceMessage("Loading Scripts \n");
    const uint32_t script = CBoundedReader(first + kSaveHeaderSize, 4).U32();
    if (!CTheScripts::LoadState(first + kSaveHeaderSize + 4, script)) {
        SaveResult = 7;
        return false;
    }
    for (int32_t block = 1; block < kSaveBlockCount; ++block) {
        const SaveBlockOwner& owner = kBlockOwners[block - 1];
        if (block + 1 == kObjectsBlock) {
            CProjectileInfo::RemoveAllProjectiles();
            CObject::PurgeTemporaries();
        }
        TraceMessage("%s", owner.trace);
        const uint8_t* data = gImage + blocks.start[block];
        // The owner's length lies within its block: the check saw to it.
        if (!owner.load(data + 4, CBoundedReader(data, 4).U32())) {
            TraceMessage("The saved game's block is refused; the game is not loaded\n");
            SaveResult = 7;
            return false;
        }
    }

    CGameAudio::SetMusicMasterVolume(static_cast<uint8_t>(CFrontendMenu::GetMusicVolume()));
    CGameAudio::SetEffectsMasterVolume(static_cast<uint8_t>(CFrontendMenu::GetEffectsVolume()));
    gSavedGameJustLoaded = true;
    CTheScripts::Process();
    TraceMessage("Game sucessfully loaded \n");
    return true;
}
