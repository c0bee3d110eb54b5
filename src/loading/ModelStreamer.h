// CModelStreamer: brings models and texture dictionaries into memory out of the image archives
// on request, and takes them out again. Every streaming id has one CStreamingRecord: model ids
// 0..5499 and dictionary ids 5500 + slot (slots 0..849). Callers request ids with keep flags;
// the streamer reads up to four neighbouring archive entries at a time on one of two channels of
// the disc stream reader and converts the bytes into the model's render data or a dictionary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "loading/StreamingRecord.h"

class CBuilding;
class CEntity;
class CImageDirectory;
class CPtrNodeList;
class CVector;

namespace kit {
class Stream;
}

// One of the two read channels: the entries of the read it carries and how that read goes.
struct StreamChannel
{
    static constexpr int32_t kMaxEntries = 4;

    // Channel states.
    static constexpr int32_t kIdle = 0;
    static constexpr int32_t kReading = 1;
    static constexpr int32_t kBigEntryWaiting = 2;  // a big entry waits for its second step
    static constexpr int32_t kReadError = 3;

    int32_t ids[kMaxEntries] = {-1, -1, -1, -1};  // streaming ids of the read, -1 empty place
    int32_t offsets[kMaxEntries] = {};            // sector offset of each id in the half buffer
    int32_t state = kIdle;
    int32_t position = 0;       // position code of the read
    int32_t sizeInSectors = 0;  // sectors read
    int32_t retries = 0;        // failed attempts of this read
    int32_t lastStatus = 0;     // status of the last failed attempt
};

// What the streamer asks of other systems: the model loaders the conversion hands read bytes to,
// each given a stream over the entry and the model id, true when the model's render data were
// made (the level loader's, which read clumps from the kit stream, are GetGameLoaders); and the
// brief that tells the player of a disc error, by its text key, which the HUD shows. src/game
// connects them at start-up; unset, every loader fails and no brief is shown.
struct CModelStreamerLinks
{
    bool (*loadAtomicModel)(kit::Stream& stream, int32_t id) = nullptr;
    bool (*loadClumpModel)(kit::Stream& stream, int32_t id) = nullptr;
    bool (*startBigClump)(kit::Stream& stream, int32_t id) = nullptr;
    bool (*finishBigClump)(kit::Stream& stream, int32_t id) = nullptr;
    void (*cancelBigClump)() = nullptr;  // drops a big clump between its two steps
    void (*showDiscError)(const char* textKey) = nullptr;
};

class CModelStreamer
{
public:
    static constexpr int32_t kNumModelIds = 5500;
    static constexpr int32_t kNumDictionaryIds = 850;
    static constexpr int32_t kFirstDictionaryId = kNumModelIds;  // id of dictionary slot 0
    static constexpr int32_t kNumRecords = kNumModelIds + kNumDictionaryIds;
    static constexpr int32_t kNumChannels = 2;
    static constexpr int32_t kSideDirectoryCapacity = 128;
    static constexpr int32_t kLargeDictionarySectors = 200;  // larger ones convert in two steps
    static constexpr int32_t kMaxReadTries = 3;            // failed tries before the player is told or a flush gives up
    static constexpr int32_t kFirstSpecialCharacter = 26;  // model id of special character slot 0
    static constexpr int32_t kNumSpecialCharacters = 4;    // slots 0..3, models 26..29
    static constexpr int32_t kFirstCutsceneModel = 185;    // the cutscene's special models 185..189
    static constexpr int32_t kNumCutsceneModels = 5;
    static constexpr int32_t kSavedModelFlags = 200;       // bytes of the model flags save block
    static constexpr int32_t kSlowConversionMs = 5;        // conversions longer than this are traced

    static CStreamingRecord records[kNumRecords];
    static StreamChannel channels[kNumChannels];
    static int32_t requestedCount;
    static int32_t priorityCount;
    static uint32_t memoryInUse;  // bytes; each loaded entry counts sizeInSectors * 2048
    static int32_t largestEntrySectors;
    static int32_t firstImageSectors;       // size of archive 0 in sectors
    static int32_t bufferSectors;           // the streaming buffer, in sectors (an even number)
    static int32_t halfBufferSectors;       // one channel's half
    static int32_t failedChannel;           // -1, or the channel whose read failed
    static bool bigReadPending;             // an entry larger than a half buffer is read on channel 0
    static int32_t pumpChannel;             // the channel the per-frame pump works on
    static CImageDirectory* sideDirectory;  // ".dff" entries that matched no model
    static bool streamingOff;               // the script's switch; cleared at start-up
    static bool visibleModelMissing;        // the render scan found a model of the view not loaded
    static uint8_t missionModelsPending;    // a mission's models are still being requested

    // The memory budget and the car-model ring. The budget is a target: an entry that finds no
    // room is converted all the same.
    static constexpr int32_t kCarModelRingPlaces = 50;
    static constexpr int32_t kNumIslandLods = 5;
    static uint32_t memoryBudget;                      // bytes of streamed entries aimed at
    static int32_t carModelLimit;                      // vehicle models the ring may hold
    static int32_t carModelRing[kCarModelRingPlaces];  // vehicle model ids, -1 an empty place
    static int32_t ringPosition;                       // the place after the newest model
    static int32_t ringCount;                          // vehicle models in the ring
    // The island level-of-detail models and the first building (lowest slot of the building
    // pool) that uses each, found at Init: model ids and building slots, -1 none.
    static int32_t islandLodModels[kNumIslandLods];
    static int32_t islandLodBuildings[kNumIslandLods];
    static bool otherLevelsRemoved;  // the other levels' big buildings went after the level's came

    // ---- lifetime ------------------------------------------------------------------------------
    // Resets every record, takes in what was built before streaming started, reads the archive
    // directories and allocates the streaming buffer; level load.
    static void Init();
    // Frees the streaming buffer and the side directory.
    static void Shutdown();
    // ---- the rebuilt texture archive -----------------------------------------------------------
    // Written by RebuildTextureArchive in the game folder, opened last so that its dictionaries
    // take the place of the same-named ones of the other archives.
    static constexpr const char* kRebuiltArchive = "models\\txd.img";
    static constexpr const char* kRebuiltDirectory = "models\\txd.dir";
    // Writes every dictionary of the archives, as this video card's formats have it read, into
    // the rebuilt archive and its directory, then stores the card's formats (CVideoCaps::Write);
    // true on success. Both files are written under temporary names and take their places only
    // once both are whole, so a failed rebuild leaves the old archive, directory and formats as
    // they were. An archive that cannot be created (a game folder that cannot be written) is
    // traced and false comes back; a dictionary or directory that cannot be written shows the
    // error screen, which ends the program. Progress is shown for the slots that hold a
    // dictionary, the first of them and then at most a frame each 1/30 s.
    static bool RebuildTextureArchive();
    // The window's waiting messages taken, then one frame of the conversion screen over the
    // loading splash (CLoadingScreen): a bar `done` of `total` of the way along and the text of
    // `textKey` in a dark box.
    static void ShowConversionProgress(int32_t done, int32_t total, const char* textKey);
    // The conversion screen until Escape goes down or the program quits, at most a frame each
    // 1/30 s; then the bare loading screen, and the program is told to quit.
    static void ShowConversionError(int32_t done, int32_t total, const char* textKey);
    // The links in use; and the level loader's model loaders alone (no brief), which src/game
    // hands on and tests that stream models use.
    static void SetLinks(const CModelStreamerLinks& links);
    static CModelStreamerLinks GetGameLoaders();
    // Per-frame streaming (ModelStreamerUpdate.cpp): nothing but the read failure's handling while
    // a read has failed and nothing while the game is paused; else the models around the camera
    // (or the subway's), the render objects the camera moved away from, the wanted level's,
    // traffic's and zone's models, one step of the reads, and last the requests of this frame
    // that nothing keeps are dropped.
    static void Update();

    // ---- the archive directories ---------------------------------------------------------------
    // Fills the records from the directory of every open archive, the last-opened first, so that
    // its entries win over same-named entries of earlier archives.
    static void ReadImageDirectories();
    // Fills the records from one directory file of archive `image`; a file that cannot be opened
    // gives nothing.
    static void ReadImageDirectory(const char* dirPath, int32_t image);

    // ---- requests and releases -----------------------------------------------------------------
    // Requests an id with the flags (STREAMFLAGS_...); a model's dictionary is requested too.
    // Ids outside 0..6349 are ignored.
    static void QueueModelLoad(int32_t id, int32_t flags);
    // Takes an id out of memory or cancels its request; the flags stay.
    static void UnloadModel(int32_t id);
    static void ReleaseModelKeep(int32_t id);
    static void ReleaseModelDictionaryKeep(int32_t modelId);
    static void ReleaseMissionModelKeep(int32_t id);
    static bool HasImagePosition(int32_t id);
    // False (outputs unchanged) for an id without an archive entry.
    static bool GetImagePosition(int32_t id, int32_t& outPosition, int32_t& outSize);
    static void SetImagePosition(int32_t id, int32_t position, int32_t size);
    static int32_t GetSizeInSectors(int32_t id);
    // True when a requested model, or a model in either channel's read, uses the dictionary.
    static bool IsDictionaryNeeded(int32_t slot);
    static bool IsLoaded(int32_t id);
    static int32_t GetLoadState(int32_t id);

    // ---- reading -------------------------------------------------------------------------------
    // One per-frame step of the two-channel pipeline.
    static void PumpChannels();
    static void StartChannelRead(int32_t channel);
    // True when the channel's read has ended (and its entries were converted).
    static bool ProcessChannel(int32_t channel);
    // The requested id to read next from headPosition on: the nearest at or above it, else the
    // smallest position; -1 when nothing can be read.
    static int32_t PickNextRequest(int32_t headPosition, bool priorityOnly);
    // Reads and converts every requested entry now. An entry that cannot be read or converted
    // after three tries is given up (traced, left not loaded), so the flush always ends.
    static void FlushModelRequests(bool priorityOnly = false);
    static void FinishChannelReads();
    static void CancelAllRequests();
    // Conversion of an entry's bytes in the buffer; true on success.
    static bool ConvertReadBuffer(uint8_t* buffer, int32_t id);
    static bool FinishBigEntry(uint8_t* buffer, int32_t id);
    // Per-frame handling of a failed read while failedChannel is set.
    static void HandleReadFailure(int32_t channel);
    // Hooks around level switches, cutscenes, scene loads and reads outside the channels.
    static void PrepareForBulkLoad() {}
    static void BeginDirectRead() {}
    static void EndDirectRead() {}
    // The start of channel's half of the streaming buffer; null when there is no buffer.
    static uint8_t* GetChannelBuffer(int32_t channel);

    // ---- memory budget ---------------------------------------------------------------------------
    // Makes room in the budget for an entry of `bytes` before it is converted: unused entries go,
    // least recently used first, then ForceRoom. An entry at least as large as the budget makes
    // room down to nothing.
    static void MakeRoomFor(uint32_t bytes);
    // Unloads the least recently used entry that nothing uses, else (with more than 7 in the
    // ring) the oldest unused vehicle model; true when one went.
    static bool RemoveLeastRecentlyUsed();
    // Takes render objects and models out of the sectors around the camera until memoryInUse is
    // below target: behind the camera first, then what is out of view, then unused dictionaries,
    // then what is in view, farthest first.
    static void ForceRoom(uint32_t target);
    // The entities of a sector list give up their render objects and, when nothing else uses it,
    // their model; true as soon as memoryInUse is below target. Entities exempt from streaming,
    // being drawn, without a render object or whose model's record is on no list are passed over;
    // the Visible form passes over the ones in view too.
    static bool DeleteListUnusedModels(const CPtrNodeList& list, uint32_t target);
    static bool DeleteListUnusedModelsVisible(const CPtrNodeList& list, uint32_t target);
    // Unloads the unused dictionaries of the loaded list, oldest first; true as soon as
    // memoryInUse is below target.
    static bool DeleteUnusedDictionaries(uint32_t target);

    // ---- the car-model ring --------------------------------------------------------------------
    // Takes a vehicle model into the ring (a model already in it stays where it is); at the
    // limit an unused, unkept model of the ring gives up its place, else an empty place is
    // taken. False refuses the model.
    static bool AddToCarModelRing(int32_t id);
    // The first empty place of the ring, -1 when there is none.
    static int32_t FindFreeRingSlot();
    // Unloads the oldest loaded, unkept and unused vehicle model of the ring; false when there is
    // none.
    static bool RemoveOldestRingCarModel();
    // Empties the place of a vehicle model that leaves memory; nothing when it has none.
    static void RemoveFromCarModelRing(int32_t id);

    // ---- level requests ------------------------------------------------------------------------
    // Resets the ring's counters and asks for "taxi" and "police", kept for the game.
    static void RequestStartupVehicleModels();
    // Asks for ped models 1, 7 and 8, kept for the game.
    static void RequestStartupPedModels();
    // Requests (kept for the game, priority) the big buildings of the level (0 shared, 1 to 3),
    // last pool slot first, and its island models.
    static void RequestLevelBigBuildings(int32_t level);
    // Requests the two island models the level (1 to 3) shows; nothing for other levels.
    static void RequestIslandLods(int32_t level);
    // True when the island models the level shows and the model of each of its big buildings
    // are loaded (an island model the map lacks is not waited for).
    static bool AreLevelBigBuildingsLoaded(int32_t level);
    // Once the level's big buildings and island models are loaded, the other levels' big
    // buildings and unneeded island models go; nothing more until the next request.
    static void RemoveOtherLevelsWhenLoaded(int32_t level);
    static void RemoveOtherLevelsBigBuildings(int32_t level);
    // Every big building of the level that is not being drawn gives up its render object, and
    // its model goes when nothing else uses it.
    static void RemoveLevelBigBuildings(int32_t level);
    // The island buildings whose models the level does not show go (for 0 or any value
    // outside 1 to 3, all five).
    static void RemoveUnneededIslandLods(int32_t level);
    // Takes an island building's render object and model away, unless it is being drawn
    // (traced); nothing for none.
    static void RemoveIslandLodBuilding(CBuilding* building);
    static void RemoveOtherLevelsModels(int32_t level);
    // Every building, treadable, map-placed object and dummy of the level that is not being drawn
    // gives up its render object, and its model goes when nothing else uses it.
    static void RemoveLevelModels(int32_t level);

    // ---- the area around the camera (ModelStreamerUpdate.cpp) -----------------------------------
    // The sector whose surroundings UpdateSectorRenderObjects last kept (0, 0 at start).
    static int32_t currentSectorX;
    static int32_t currentSectorY;
    // The ped group whose models are requested (-1 none), the gangs whose two ped models are
    // requested and the gangs whose cars the zone has (a bit per gang 0..8).
    static int32_t currentPedGroup;
    static uint16_t gangPedsRequested;
    static uint16_t gangCarsPresent;
    // Frames until the next traffic model is asked for, and the car class asked next (0..6).
    static int32_t trafficModelCountdown;
    static int32_t carClassCursor;

    // Requests (for this frame only) the models of the buildings, objects and dummies around the
    // point: of its own sector and the four next to it all that may be seen, of the other sectors
    // up to 4 away those within their model's draw distance (at least 80) and 80 of the point in
    // x and y.
    // Stops as soon as a model the renderer needs is missing and more than 5 requests wait.
    static void RequestSectorsAroundPoint(const CVector& point);
    // The two list requesters of RequestSectorsAroundPoint. Each entity counts once a scan; those
    // exempt from streaming, hideable buildings, temporary objects and timed models out of their
    // hours are passed over, and so is what the renderer would not show.
    static void RequestListModels(const CPtrNodeList& list, float x, float y, float minX, float minY, float maxX,
                                  float maxY);
    static void RequestListModelsNoDistance(const CPtrNodeList& list);
    // Walks the kept sector toward the point's (its column and row brought into the grid; a point
    // that is not a number keeps it), one sector at a time, and destroys the render objects of the
    // band of sectors 2 to 10 behind each step.
    static void UpdateSectorRenderObjects(const CVector& point);
    // Destroys the render objects of a list's entities, but of those exempt from streaming or
    // being drawn.
    static void DeleteListRenderObjects(const CPtrNodeList& list);
    // The same for the entities whose own sector lies more than 2 from (sectorX, sectorY) in x or
    // in y.
    static void DeleteFarListRenderObjects(const CPtrNodeList& list, int32_t sectorX, int32_t sectorY);
    // The building, object and dummy lists (own and overlap) of every sector; restart, scene load.
    static void DeleteAllSectorRenderObjects();
    // The same lists of the sectors more than 3 from the point's sector in x and also in y.
    static void DeleteDistantSectorRenderObjects(const CVector& point);
    // Requests the subway's tunnel models and those of the current zone level's stations, with no
    // keep flag; while the player rides a train underground.
    static void RequestSubwayModels();
    // Loads at once the models around the point and the big buildings of its level, dropping the
    // requests that nothing keeps first; level load, loading a saved game, teleports.
    static void PreloadAroundPoint(const CVector& point);
    // Keeps requested the ped group's models and the gangs' ped and car models of the zone at the
    // point, and lets go of those no longer there.
    static void StreamZoneModels(const CVector& point);
    // Lets go of every ped group and gang model StreamZoneModels keeps; the scene editor's start.
    static void ReleaseGangAndGroupModels();
    // Keeps requested the police units' models the player's wanted level needs, and every 500
    // frames asks for a traffic car model not in memory; nothing while the pad input is recorded
    // or played back.
    static void StreamVehicleModels();

    // ---- restart -------------------------------------------------------------------------------
    // The ring's unused vehicle models go, then every unused model from 200 on that is kept
    // for the game, its flags cleared; restart and loading a saved game.
    static void RemoveGameKeptModels();

    // ---- special model slots -------------------------------------------------------------------
    // Gives model `id` the name (cut to 23 characters and a terminator) and its side-directory
    // entry, then requests it.
    static void ReplaceModelByName(int32_t id, const char* name, int32_t flags);
    static void RequestSpecialCharacter(int32_t slot, const char* name, int32_t flags);
    static bool IsSpecialCharacterLoaded(int32_t slot);
    static void ReleaseSpecialCharacter(int32_t slot);
    // The model takes another model's name: a special character's or a cutscene model's.
    static bool IsReplaceableModel(int32_t id)
    {
        return (id >= kFirstSpecialCharacter && id < kFirstSpecialCharacter + kNumSpecialCharacters) ||
               (id >= kFirstCutsceneModel && id < kFirstCutsceneModel + kNumCutsceneModels);
    }

    // ---- saves ---------------------------------------------------------------------------------
    // 200 bytes, one per model id 0..199: its flags when loaded, else 255. `buffer` holds at
    // least 200 bytes; outSize becomes 200.
    static void SaveModelFlags(uint8_t* buffer, uint32_t& outSize);
    // Takes the flags of the loaded ids among the first min(size, 200) bytes; 255 leaves an id's
    // flags as they are.
    static void LoadModelFlags(const uint8_t* buffer, uint32_t size);
};
