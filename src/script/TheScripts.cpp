/*
 * Loads the script file into one buffer, checks its layout, runs the script threads once a frame
 * and keeps the tables that script commands fill. Init reads the main part, and only after
 * CheckScriptHeader has found the file's two segments do the other readers use them;
 * StartMainScript does nothing without that success. Thread records move between an idle and an
 * active list, and Process gives the threads active at its start one turn. LoadMission puts a
 * mission behind the main part in the same buffer. Spheres, building swaps and hidden entities
 * live in fixed arrays whose emptied slots are used again.
 */
#include "script/TheScripts.h"

#include <cstdio>
#include <cstring>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "core/Vector.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerState.h"
#include "platform/kit/RenderState.h"
#include "render/MotionBlur.h"
#include "render/WorldMarkers.h"
#include "save/Replay.h"
#include "script/MissionCleanup.h"
#include "world/Building.h"
#include "world/Entity.h"

uint8_t CTheScripts::sceneFlag = 0;
uint8_t CTheScripts::holdFlag = 0;
// The main part fills the first kMainPartSize bytes and the loaded mission the kMissionPartSize
// bytes after them, so one offset can address either. Script variables are read from here too.
uint8_t CTheScripts::scriptSpace[kScriptSpaceSize];
CScriptThread CTheScripts::scriptThreads[kNumThreads];
// Both lists are threaded through the records of scriptThreads by the same links, so a record can
// be on one list at a time and must leave the first before it joins the second.
CScriptThread* CTheScripts::idleThreads = nullptr;
CScriptThread* CTheScripts::activeThreads = nullptr;
int32_t CTheScripts::scriptArgs[kNumArguments];

// Not the flag itself but the offset in scriptSpace of the script variable that holds it; 0 means
// that none has been named.
int32_t CTheScripts::onMissionFlag = 0;
uint8_t CTheScripts::missionLoaded = 0;
uint8_t CTheScripts::failMissionCountdown = 0;
uint8_t CTheScripts::playerControlCountdown = 0;
// With 1 the texts and rectangles are cleared in one pass and the mode falls back to 0. Any other
// non-zero value clears them in every pass until it is changed.
uint8_t CTheScripts::textListClearMode = 0;
uint8_t CTheScripts::areaDebug = 0;
CScreenSprite CTheScripts::scriptSprites[kNumScriptSprites];
CScriptContact CTheScripts::contacts[kNumContacts];
uint16_t CTheScripts::threadsRun = 0;
uint16_t CTheScripts::commandsExecuted = 0;

CUsedObject CTheScripts::usedObjects[kNumUsedObjects];
uint16_t CTheScripts::numUsedObjects = 0;
// Positions counted from the start of the file, not of scriptSpace, as LoadMission uses them for
// seeking.
int32_t CTheScripts::missionOffsets[kNumMissions];
uint16_t CTheScripts::numMissions = 0;
int32_t CTheScripts::mainScriptSize = 0;
int32_t CTheScripts::largestMissionSize = 0;

CScriptText CTheScripts::scriptTexts[kNumScriptTexts];
uint16_t CTheScripts::numScriptTexts = 0;
CScriptRect CTheScripts::scriptRects[kNumScriptRects];
uint16_t CTheScripts::numScriptRects = 0;
CScriptSphere CTheScripts::spheres[kNumSpheres];
CBuildingSwap CTheScripts::buildingSwaps[kNumBuildingSwaps];
CEntity* CTheScripts::hiddenEntities[kNumHiddenEntities];
CScriptDebugLine CTheScripts::debugLines[kNumDebugLines];
uint16_t CTheScripts::numDebugLines = 0;
int32_t CTheScripts::storedCarHandle = -1;
uint8_t CTheScripts::releaseReplacedMissionCar = 1;
int32_t CTheScripts::lastRandomPedHandle = -1;
uint8_t CTheScripts::firstTimePlayerControl = 1;
int32_t CTheScripts::reservedSaveRecords[kNumReservedSaveRecords][2];
int32_t CTheScripts::reservedSaveValue = 0;
uint8_t CTheScripts::saveConstantByte = 1;

bool CTheScripts::sScriptLoaded = false;
int32_t CTheScripts::sObjectsSegment = 0;
int32_t CTheScripts::sMissionsSegment = 0;
// Set only while Process is inside a thread's Run, and null otherwise. NextIdleThread relies on it
// to recognise the thread whose turn it is.
CScriptThread* CTheScripts::sRunningThread = nullptr;
CScriptAudioCalls CTheScripts::sAudioCalls;

namespace {

constexpr const char* kScriptFile = "data\\main.scm";
constexpr int32_t kJumpSize = 7;          // GOTO, type byte 1, int32 target
// The size of one name in the file. It has to agree with the size of CUsedObject's name, since the
// header check measures the segment with this and ReadUsedObjects reads by that.
constexpr int32_t kUsedObjectSize = 24;

}  // namespace

// ---- lifetime ---------------------------------------------------------------------------------------

void CTheScripts::ResetThreads()
{
    // The heads are dropped first so that the idle list is built anew from all the records, with
    // no links left from earlier use.
    idleThreads = nullptr;
    activeThreads = nullptr;
    for (CScriptThread& thread : scriptThreads) {
        thread.Reset();
        thread.active = false;
        thread.AddToList(&idleThreads);
    }
}

void CTheScripts::Init()
{
    // The whole buffer is cleared, mission part included, so that bytes a short file does not fill
    // read as zero.
    std::memset(scriptSpace, 0, sizeof(scriptSpace));
    ResetThreads();
    CMissionCleanupList::Init();
    CFlippedCarWatch::Init();
    CStuckCarWatch::Init();

    CFileAccess::SetDir("data");
    os::File* file = CFileAccess::OpenFile("main.scm", "rb");
    int32_t loaded = 0;
    int64_t fileSize = -1;
    if (file != nullptr) {
        fileSize = CFileAccess::GetFileSize(file);
        // At most the main part is read. The file may be longer because missions follow it, so its
        // full size is kept apart for checking their offsets.
        loaded = static_cast<int32_t>(CFileAccess::Read(file, scriptSpace, kMainPartSize));
        CFileAccess::CloseFile(file);
    }
    CFileAccess::SetDir("");

    // Has to come before the header check: it clears sScriptLoaded and both segment offsets, which
    // the check and the lines after it set.
    ResetTables();
    if (file == nullptr) {
        TraceMessage("Failed to load %s\n", kScriptFile);
    } else if (!CheckScriptHeader(loaded, fileSize)) {
        // Nothing of a file that does not hold together is run.
        std::memset(scriptSpace, 0, sizeof(scriptSpace));
    } else {
        // From here on the header has been checked. The names must be read before
        // UpdateObjectIndices can match them to models.
        sScriptLoaded = true;
        ReadUsedObjects();
        UpdateObjectIndices();
        ReadMissionOffsets();
    }
}

void CTheScripts::ResetTables()
{
    storedCarHandle = -1;
    onMissionFlag = 0;
    releaseReplacedMissionCar = 1;
    for (CScriptContact& contact : contacts)
        contact = CScriptContact();
    for (auto& record : reservedSaveRecords) {
        record[0] = -1;
        record[1] = 0;
    }
    reservedSaveValue = 0;
    lastRandomPedHandle = -1;

    for (CUsedObject& object : usedObjects)
        object = CUsedObject();
    numUsedObjects = 0;
    missionLoaded = 0;
    saveConstantByte = 1;
    std::memset(missionOffsets, 0, sizeof(missionOffsets));
    numMissions = 0;
    mainScriptSize = 0;
    largestMissionSize = 0;
    sScriptLoaded = false;
    sObjectsSegment = 0;
    sMissionsSegment = 0;

    failMissionCountdown = 0;
    playerControlCountdown = 0;
    holdFlag = 0;
    areaDebug = 0;
    firstTimePlayerControl = 1;
    numDebugLines = 0;

    for (CScriptSphere& sphere : spheres)
        sphere = CScriptSphere();
    textListClearMode = 0;
    ClearTextsAndRects();
    // The records are only forgotten here: swapped buildings keep their models and hidden entities
    // stay hidden. UndoBuildingModelSwaps and RestoreHiddenEntities are what put the world back,
    // and they need these records to do it.
    for (CBuildingSwap& swap : buildingSwaps)
        swap = CBuildingSwap();
    for (CEntity*& entity : hiddenEntities)
        entity = nullptr;
}

void CTheScripts::Shutdown()
{
    std::memset(scriptSpace, 0, sizeof(scriptSpace));
    for (CScriptThread& thread : scriptThreads)
        thread = CScriptThread();
    // The records are on neither list after this, so StartScriptAt finds no free thread until
    // ResetThreads has built the idle list again.
    idleThreads = nullptr;
    activeThreads = nullptr;
    std::memset(scriptArgs, 0, sizeof(scriptArgs));
    CMissionCleanupList::Init();
    CFlippedCarWatch::Init();
    CStuckCarWatch::Init();
    ResetTables();
    RemoveScriptTextures();
    threadsRun = 0;
    commandsExecuted = 0;
    sceneFlag = 0;
    sAudioCalls = CScriptAudioCalls();
}

void CTheScripts::StartMainScript()
{
    // Offset 0 holds the first of three jumps that the header check followed: over the globals to
    // the used objects, from there to the missions' segment, and from there to the main code.
    if (sScriptLoaded)
        StartScriptAt(0);
}

CScriptThread* CTheScripts::StartScriptAt(int32_t offset)
{
    // Gives null, and changes nothing, when no record can be handed out, so callers must be ready
    // for a failed start.
    CScriptThread* thread = NextIdleThread();
    if (thread == nullptr) {
        TraceMessage("No script thread is free for a start at %d\n", offset);
        return nullptr;
    }
    thread->RemoveFromList(&idleThreads);
    // Reset wipes the record's previous run, so the offset is set after it and not before.
    thread->Reset();
    thread->instructionOffset = offset;
    thread->AddToList(&activeThreads);
    thread->active = true;
    // Tells one use of a record from the next. Process compares it with the value noted at the
    // start of the pass, so Reset must leave this count alone.
    thread->starts++;
    return thread;
}

CScriptThread* CTheScripts::NextIdleThread()
{
    // A thread that ended itself (or was ended by name) during its turn heads the idle list while
    // the turn goes on; it is not handed out again before the turn is over.
    CScriptThread* thread = idleThreads;
    // If the running thread is the only idle record, this gives null and the start fails although
    // the list is not empty.
    if (thread != nullptr && thread == sRunningThread)
        thread = thread->next;
    return thread;
}

// ---- the script file's header -----------------------------------------------------------------------

bool CTheScripts::CheckScriptHeader(int32_t loaded, int64_t fileSize)
{
    // The reader is limited to the bytes really loaded, so a damaged offset makes it fail and does
    // not lead it into the rest of the buffer.
    CBoundedReader header(scriptSpace, static_cast<size_t>(loaded));
    // Accepts only the exact form of a jump: command 2, operand type 1 and a four-byte target. The
    // target is written even when the answer is false, so it may be used only after a true one.
    const auto jumpAt = [&header](int32_t at, int32_t& target) {
        header.Seek(static_cast<size_t>(at));
        const uint16_t command = header.U16();
        const uint8_t type = header.U8();
        target = header.I32();
        return !header.Failed() && command == 2 && type == 1;
    };
    const auto bad = [](const char* what) {
        TraceMessage("%s: %s\n", kScriptFile, what);
        return false;
    };

    int32_t objects = 0;
    if (!jumpAt(0, objects))
        return bad("it does not begin with a jump over its globals");
    // The segment must start after the seven bytes of the opening jump and have room for its own
    // fixed start: a jump of seven bytes, one byte skipped and a count of four, 12 in all.
    if (objects < kJumpSize || objects > loaded - 12)
        return bad("the used objects' segment lies outside the file");
    int32_t missions = 0;
    if (!jumpAt(objects, missions))
        return bad("the used objects' segment does not begin with a jump");
    header.Seek(static_cast<size_t>(objects + 8));
    // Only the low 16 bits of the four-byte field are the count. ReadUsedObjects masks it in the
    // same way.
    const uint32_t usedCount = header.U32() & 0xFFFFu;
    if (usedCount > kNumUsedObjects)
        return bad("it names more than 200 used objects");
    // With the segment at 1000 and 10 names, the missions' segment can begin at 1000 + 12 + 240 =
    // 1252 at the earliest.
    if (missions < objects + 12 + kUsedObjectSize * static_cast<int32_t>(usedCount))
        return bad("the used objects run into the missions' segment");
    // The 20 bytes are eight for the jump and its padding, two sizes of four bytes, the count of
    // two and two more that are skipped. The mission table follows them.
    if (missions > loaded - 20)
        return bad("the missions' segment lies outside the file");
    int32_t mainCode = 0;
    if (!jumpAt(missions, mainCode))
        return bad("the missions' segment does not begin with a jump");
    header.Seek(static_cast<size_t>(missions + 16));
    const int16_t missionCount = header.I16();
    if (missionCount < 0 || missionCount > kNumMissions)
        return bad("it has more than 120 missions");
    // Each mission takes a four-byte offset: for a segment at 2000 with 50 missions, the main code
    // can start no earlier than 2220. With the next test this also keeps the whole table inside
    // the loaded bytes.
    if (mainCode < missions + 20 + 4 * missionCount)
        return bad("the mission table runs into the main script");
    if (mainCode >= loaded)
        return bad("the main script lies outside the file");
    // Missions lie beyond the main part, so their offsets are held against the size of the whole
    // file. If that size is unknown or smaller, the number of bytes loaded is the limit.
    const int64_t end = fileSize > loaded ? fileSize : loaded;
    header.Seek(static_cast<size_t>(missions + 20));
    for (int16_t m = 0; m < missionCount; m++) {
        const int32_t offset = header.I32();
        if (offset < 0 || offset >= end) {
            TraceMessage("%s: mission %d lies outside the file\n", kScriptFile, m);
            return false;
        }
    }
    // Stored only now that the checks above have passed. ReadUsedObjects and ReadMissionOffsets
    // start from these two offsets.
    sObjectsSegment = objects;
    sMissionsSegment = missions;
    return !header.Failed();
}

void CTheScripts::ReadUsedObjects()
{
    CBoundedReader segment(scriptSpace, kMainPartSize);
    segment.Seek(static_cast<size_t>(sObjectsSegment + 8));
    const uint16_t count = static_cast<uint16_t>(segment.U32() & 0xFFFFu);
    // A count beyond the table leaves it empty, so the loop below cannot write past its end.
    numUsedObjects = count <= kNumUsedObjects ? count : 0;
    for (uint16_t i = 0; i < numUsedObjects; i++) {
        segment.Bytes(usedObjects[i].name, sizeof(usedObjects[i].name));
        // Model 0 stands until UpdateObjectIndices finds the name, and remains for a name that
        // matches no model.
        usedObjects[i].modelId = 0;
    }
}

void CTheScripts::UpdateObjectIndices()
{
    // Entry 0 is left out because it cannot be asked for: ResolveModel takes 0 as a plain model id
    // and reaches the table only through negative numbers.
    for (uint16_t i = 1; i < numUsedObjects; i++) {
        CUsedObject& object = usedObjects[i];
        bool found = false;
        for (int32_t id = 0; id < CModelInfoStore::kNumModels; id++) {
            const CModelInfo* model = CModelInfoStore::GetModelInfo(id);
            if (model == nullptr)
                continue;
            // Only the model's name is turned to upper case: a used object named in lower case
            // matches no model.
            char upper[sizeof(object.name)] = {};
            const char* name = model->GetName();
            for (size_t c = 0; c < sizeof(upper) && name[c] != '\0'; c++)
                upper[c] = name[c] >= 'a' && name[c] <= 'z' ? static_cast<char>(name[c] - 'a' + 'A') : name[c];
            // The comparison is bounded by the field's size, because a name that fills the whole
            // field has no terminator on either side.
            if (std::strncmp(upper, object.name, sizeof(upper)) == 0) {
                // The search stops at the first match, so the lowest model id wins if two models
                // share a name.
                object.modelId = id;
                found = true;
                break;
            }
        }
        if (!found) {
            // Made for a debug display that the game never shows; the model id stays 0.
            char message[80];
            std::snprintf(message, sizeof(message), "CTheScripts::UpdateObjectIndices - Couldn't find %.24s",
                          object.name);
        }
    }
}

void CTheScripts::ReadMissionOffsets()
{
    CBoundedReader segment(scriptSpace, kMainPartSize);
    // The read order must follow the layout that the header check measured: two sizes from byte 8,
    // the count at 16, two bytes skipped, and the table from 20.
    segment.Seek(static_cast<size_t>(sMissionsSegment + 8));
    mainScriptSize = segment.I32();
    largestMissionSize = segment.I32();
    const int16_t count = segment.I16();
    numMissions = count >= 0 && count <= kNumMissions ? static_cast<uint16_t>(count) : 0;
    segment.Skip(2);
    for (uint16_t m = 0; m < numMissions; m++)
        missionOffsets[m] = segment.I32();
}

bool CTheScripts::LoadMission(int32_t m)
{
    // This also refuses every mission while no valid script is loaded, because numMissions is 0
    // then.
    if (m < 0 || m >= numMissions)
        return false;
    // kScriptFile already contains the data directory, so the path has to start from the root.
    // Init instead sets that directory and opens the bare file name.
    CFileAccess::ChangeDir("\\");
    os::File* file = CFileAccess::OpenFile(kScriptFile, "rb");
    if (file == nullptr) {
        TraceMessage("Failed to load %s\n", kScriptFile);
        return false;
    }
    // Exactly the mission part's size, whatever follows the mission in the file; what lies past
    // the file's end stays as it was.
    if (!CFileAccess::Seek(file, missionOffsets[m], 0))
        CFileAccess::Read(file, scriptSpace + kMainPartSize, kMissionPartSize);
    CFileAccess::CloseFile(file);
    return true;
}

// ---- per frame --------------------------------------------------------------------------------------

void CTheScripts::Process()
{
    // During a replay's playback nothing below happens, so thread timers, countdowns and the
    // marker spheres all stand still together.
    if (CReplay::Mode == CReplay::MODE_PLAYBACK)
        return;
    threadsRun = 0;
    commandsExecuted = 0;
    // The time step counts fiftieths of a second: a step of 1 is 20 ms and a step of 1.5 about 30
    // ms.
    const int32_t frameMs = CScriptThread::FloatToInt(CTimer::timeStep * 0.02f * 1000.0f);

    // The watches are brought up to date before any thread runs, so conditions tested in this pass
    // see this frame's state.
    CFlippedCarWatch::Process(frameMs);
    CStuckCarWatch::Process();
    DrawScriptSpheres();

    if (failMissionCountdown != 0)
        failMissionCountdown--;
    // Safe mode ends once, in the pass where the count reaches 0: a count of 2 goes to 1 in the
    // first pass and ends it in the second. At 0 the block is skipped, so later passes leave the
    // player alone.
    if (playerControlCountdown != 0) {
        playerControlCountdown--;
        if (playerControlCountdown == 0)
            gPlayers[0].SetSafeMode(false);
    }
    // Clearing comes before the threads run, so what they queue in this pass survives until the
    // next one.
    if (textListClearMode != 0) {
        ClearTextsAndRects();
        if (textListClearMode == 1)
            textListClearMode = 0;
    }

    // The threads that are active as the pass begins, in list order. A thread ended before its
    // turn (by name, from another thread) is passed over, and so is one started during the pass,
    // even in the record of a thread that was ended earlier in it: it runs first in the next frame.
    CScriptThread* turns[kNumThreads];
    uint32_t starts[kNumThreads];
    int32_t count = 0;
    // The list is copied first because a turn can start or end threads. Since both lists share
    // their links, following next during the turns could lead from the active list into the idle
    // one.
    for (CScriptThread* thread = activeThreads; thread != nullptr && count < kNumThreads; thread = thread->next) {
        turns[count] = thread;
        starts[count] = thread->starts;
        count++;
    }
    for (int32_t i = 0; i < count; i++) {
        CScriptThread* thread = turns[i];
        // The active test alone is not enough. If a record noted with 4 starts is ended and handed
        // out again during the pass, it is active once more but has 5 starts, so it waits for the
        // next frame.
        if (!thread->active || thread->starts != starts[i])
            continue;
        // The timers advance before the turn, so the thread already sees this frame's time. The
        // sum is made in unsigned arithmetic because a signed overflow would be undefined.
        thread->locals[CScriptThread::kTimerA] =
            static_cast<int32_t>(static_cast<uint32_t>(thread->locals[CScriptThread::kTimerA]) + frameMs);
        thread->locals[CScriptThread::kTimerB] =
            static_cast<int32_t>(static_cast<uint32_t>(thread->locals[CScriptThread::kTimerB]) + frameMs);
        threadsRun++;
        sRunningThread = thread;
        thread->Run();
        sRunningThread = nullptr;
    }

    // Cleared after the last turn, so a request lasts for the pass in which a thread makes it and
    // has to be repeated in the next.
    areaDebug = 0;
}

bool CTheScripts::IsPlayerOnMission()
{
    // Offset 0 cannot be a variable, since the script's opening jump lies there, and the upper
    // limit leaves room for the cell's four bytes. Only a value of exactly 1 counts as being on a
    // mission.
    return onMissionFlag > 0 && onMissionFlag <= kScriptSpaceSize - 4 &&
           CScriptThread::ReadCell(scriptSpace + onMissionFlag) == 1;
}

// ---- the families' tables ---------------------------------------------------------------------------

void CTheScripts::ClearTextsAndRects()
{
    for (CScriptText& text : scriptTexts)
        text.Reset();
    numScriptTexts = 0;
    for (CScriptRect& rect : scriptRects)
        rect.Reset();
    numScriptRects = 0;
}

void CTheScripts::RemoveScriptTextures()
{
    // The sprites give up their textures before the dictionary that holds them is destroyed.
    for (CScreenSprite& sprite : scriptSprites)
        sprite.ReleaseTexture();
    CTexDictionaryStore::DestroyDictionary(CTexDictionaryStore::FindSlot(kScriptTextureSlot));
}

void CTheScripts::QueueDebugLine(float x1, float y1, float z1, float x2, float y2, float z2, int32_t colour1,
                                 int32_t colour2)
{
    // Lines beyond the table's size are dropped without a word until the next draw empties it.
    if (numDebugLines >= kNumDebugLines)
        return;
    debugLines[numDebugLines++] = CScriptDebugLine{x1, y1, z1, x2, y2, z2, colour1, colour2};
}

void CTheScripts::DrawDebugLines()
{
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    for (uint16_t i = 0; i < numDebugLines; i++) {
        const CScriptDebugLine& line = debugLines[i];
        RenderLine3DColourGradient(line.x1, line.y1, line.z1, line.x2, line.y2, line.z2,
                                   static_cast<uint32_t>(line.colour1), static_cast<uint32_t>(line.colour2));
    }
    // Emptying the queue makes each line last for one draw, so whoever wants it to stay must queue
    // it again.
    numDebugLines = 0;
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
}

// ---- marker spheres ---------------------------------------------------------------------------------

int32_t CTheScripts::AddScriptSphere(int32_t id, float x, float y, float z, float radius)
{
    for (int32_t index = 0; index < kNumSpheres; index++) {
        CScriptSphere& sphere = spheres[index];
        if (sphere.inUse)
            continue;
        sphere.inUse = 1;
        sphere.id = id;
        sphere.x = x;
        sphere.y = y;
        sphere.z = z;
        sphere.radius = radius;
        // Taking a new generation at every use of the slot is what makes handles from its earlier
        // uses stop matching.
        return NewSphereHandle(index);
    }
    return -1;
}

int32_t CTheScripts::NewSphereHandle(int32_t index)
{
    CScriptSphere& sphere = spheres[index];
    // Generations run from 1 to 0xFFFE and then start again at 1. Leaving out 0xFFFF keeps a
    // handle from ever being -1, the value for no sphere. Index 3 with generation 2 gives
    // 0x00020003, which is 131075.
    sphere.generation = sphere.generation > 0xFFFD ? 1 : static_cast<uint16_t>(sphere.generation + 1);
    return static_cast<int32_t>(static_cast<uint32_t>(index) | static_cast<uint32_t>(sphere.generation) << 16);
}

int32_t CTheScripts::SphereIndexFromHandle(int32_t handle)
{
    if (handle == -1)
        return -1;
    const int32_t index = handle & 0xFFFF;
    if (index >= kNumSpheres)
        return -1;
    // The shift is made on the unsigned value, because a generation of 0x8000 or more makes the
    // handle negative and a signed shift would bring in ones. Handle 131075 means slot 3 only
    // while that slot's generation is still 2.
    return static_cast<uint32_t>(handle) >> 16 == spheres[index].generation ? index : -1;
}

void CTheScripts::RemoveScriptSphere(int32_t handle)
{
    const int32_t index = SphereIndexFromHandle(handle);
    if (index < 0)
        return;
    // The generation is kept, so the next sphere placed in this slot moves on to a new one.
    spheres[index].inUse = 0;
    spheres[index].id = 0;
}

void CTheScripts::DrawScriptSpheres()
{
    // The marker sets are placed anew in every pass of Process, with the sphere's own id as the
    // marker's id.
    for (const CScriptSphere& sphere : spheres) {
        if (sphere.inUse)
            CWorldMarkers::PlaceMarkerSet(static_cast<uint32_t>(sphere.id), CWorldMarkers::kCylinder,
                                          CVector(sphere.x, sphere.y, sphere.z), sphere.radius, 0, 128, 255, 128,
                                          2048, 0.1f);
    }
}

// ---- building swaps and hidden entities -------------------------------------------------------------

bool CTheScripts::RecordBuildingSwap(CBuilding* building, int32_t oldModel, int32_t newModel)
{
    // An existing record is looked for first, so a building never has two and its first model is
    // kept. A swap from 100 to 200 and then to 300 leaves old 100 and new 300; a swap back to 100
    // frees the slot.
    for (CBuildingSwap& swap : buildingSwaps) {
        if (swap.building != building)
            continue;
        if (newModel == swap.oldModel)
            swap = CBuildingSwap();
        else
            swap.newModel = newModel;
        return true;
    }
    for (CBuildingSwap& swap : buildingSwaps) {
        if (swap.building == nullptr) {
            swap.building = building;
            swap.newModel = newModel;
            swap.oldModel = oldModel;
            return true;
        }
    }
    // The table is full and nothing was noted, so UndoBuildingModelSwaps could not bring this
    // building's model back.
    return false;
}

void CTheScripts::UndoBuildingModelSwaps()
{
    for (CBuildingSwap& swap : buildingSwaps) {
        if (swap.building != nullptr)
            swap.building->SwapModel(swap.oldModel);
        swap = CBuildingSwap();
    }
}

bool CTheScripts::RecordHiddenEntity(CEntity* entity, bool visible)
{
    // The loop variable is a reference to the slot itself, so that assigning to it changes the
    // table. In the second loop its address is also what the entity is given to watch.
    for (CEntity*& hidden : hiddenEntities) {
        if (hidden != entity)
            continue;
        // Its watch stays with the entity, pointing at a slot that no longer holds it, until the
        // watch pool takes stale watches back.
        if (visible)
            hidden = nullptr;
        return true;
    }
    // A visible entity without a record needs none, so this succeeds even when the table is full.
    if (visible)
        return true;
    for (CEntity*& hidden : hiddenEntities) {
        if (hidden != nullptr)
            continue;
        hidden = entity;
        // Entities other than buildings can go away while they are listed, so the slot is
        // registered with them. If no watch can be had the slot is given back and the call fails,
        // so that no unwatched pointer stays behind.
        if (entity->type != ENTITY_TYPE_BUILDING && !entity->WatchPointer(&hidden)) {
            hidden = nullptr;
            return false;
        }
        return true;
    }
    return false;
}

void CTheScripts::RestoreHiddenEntities()
{
    // Visibility comes back without any condition, and the slots are emptied so that a second call
    // does nothing.
    for (CEntity*& entity : hiddenEntities) {
        if (entity != nullptr)
            entity->flags.isVisible = true;
        entity = nullptr;
    }
}

bool CTheScripts::ResolveModel(int32_t model, int32_t& modelId)
{
    // Zero and positive numbers are model ids as they stand. A negative one counts into the used
    // objects: -5 means the model found for entry 5.
    if (model >= 0) {
        modelId = model;
        return true;
    }
    // Widened before the sign is changed, because the lowest 32-bit integer has no positive
    // counterpart in 32 bits.
    const int64_t index = -static_cast<int64_t>(model);
    // An index past the names that were read fails and leaves modelId as the caller had it.
    if (index >= numUsedObjects)
        return false;
    modelId = usedObjects[index].modelId;
    return true;
}
