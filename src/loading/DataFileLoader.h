// CDataFileLoader: the readers of the game's data files: the level lists and the text files
// they name (object types, scenes, map zones), loose texture dictionaries, model files and the
// collision files, whose records give the collision models of declared models.
//
// The text readers share one line buffer of 256 bytes (ReadLine): a line stays valid only until
// the next line is read, and no text reader may start while another is between two lines, so a
// reader copies what it still needs (a file name) before it calls another.
//
// A collision file is a run of records, little-endian, until its end:
//   0  4 bytes   tag (not examined)
//   4  uint32    size of the body that follows, at most 55000
//   8  char[24]  model name, NUL-terminated (a name that fills the field is cut at its end)
//  32  float     bounding radius, then 3 floats bounding centre, 3 box min, 3 box max
//      int32 sphere count, spheres of 20 bytes: radius, centre (3 floats), surface, piece, 2 spare
//      int32 line count, lines of 24 bytes: two points
//      int32 box count, boxes of 28 bytes: min, max (3 floats each), surface, piece, 2 spare
//      int32 vertex count, vertices of 12 bytes: x, y, z
//      int32 face count, faces of 16 bytes: vertex indices a, b, c (int32), surface, piece, 2 spare
#pragma once

#include <cstdint>

class CColModel;

namespace kit {
class Stream;
struct Clump;
struct TexDictionary;
}  // namespace kit
namespace os {
struct File;
}

class CDataFileLoader
{
public:
    // ---- text lines ----------------------------------------------------------------------------
    static constexpr int32_t kLineBufferSize = 256;  // terminator included

    // The next line of the file in the shared buffer, or null at the end of the file. A line
    // longer than 255 bytes is cut there and its rest comes back as the next line. Bytes 1..31
    // and commas become blanks (so every line ends in the blanks of its line end), and the
    // result starts at the first byte that is not a blank.
    static char* ReadLine(os::File* file);
    // The part of a path after its last "\", or the whole path when it has none.
    static const char* FileNamePart(const char* path);
    // Shows "Loading <file name>" on the loading screen.
    static void ShowLoadingFile(const char* path);

    // ---- level lists ---------------------------------------------------------------------------
    // Reads one level list file and everything its keyword lines name; the kit's current texture
    // dictionary is left as it was found (or, when there was none, a new one holding the
    // textures of the "TEXDICTION" files). A file that cannot be opened reads nothing.
    static void LoadLevelFile(const char* path);
    // Reads the collision files of the level file's "COLFILE" lines for `level` again, into the
    // current level (which the caller has made `level`).
    static void LoadLevelCollision(int32_t level);
    // The texture dictionary of a loose dictionary file; a new empty dictionary when the file
    // cannot be opened, has no dictionary or cannot be read, so the caller always gets one.
    static kit::TexDictionary* LoadTexDictionaryFile(const char* path);
    // Moves every texture of `source` into `target`.
    static void MergeTexDictionary(kit::TexDictionary* target, kit::TexDictionary* source);

    // ---- object-type files ---------------------------------------------------------------------
    static constexpr int32_t kPathGroupNodes = 12;   // node lines after each path group header
    static constexpr int32_t kNumPathModels = 4500;  // ids with per-model path tables

    // Reads every section of an object-type file, then sets up the level of detail of every
    // atomic and timed model (ids in order).
    static void LoadObjectTypes(const char* path);
    // One line each. A line with a model id outside the model table, or whose store is full, is
    // traced and declares nothing; missing trailing fields keep their defaults.
    static void LoadAtomicObject(const char* line);
    static void LoadTimedObject(const char* line);
    // The composite model's id, or -1 when the header declares none.
    static int32_t LoadCompositeHeader(const char* line);
    static void LoadCompositeInstance(int32_t compositeId, const char* line);
    static void LoadHierarchyObject(const char* line);
    static void LoadVehicleObject(const char* line);
    static void LoadPedObject(const char* line);
    // The model id of a path group header (-1 when it has none); its kind word goes to
    // `kindWord`, which holds at least kLineBufferSize bytes.
    static int32_t ReadPathHeader(const char* line, char* kindWord);
    static void LoadPedPathNode(const char* line, int32_t modelId, int32_t index);
    static void LoadCarPathNode(const char* line, int32_t modelId, int32_t index);
    static void Load2dEffect(const char* line);
    // Debug readers of the front-end menu: object lines and 2D effects, and path sections, of a
    // game already loaded.
    static void ReloadObjectTypes(const char* path);
    static void ReloadObjectType(const char* line);
    static void ReloadPaths(const char* path);

    // ---- scene and map-zone files --------------------------------------------------------------
    // Every section of a scene file: "inst" lines place map entities, "zone" lines make zones,
    // "cull" lines cull and attribute zones, "pick" and "path" lines are read past.
    static void LoadSceneFile(const char* path);
    // The "zone" lines of a map-zone file make map zones.
    static void LoadMapZones(const char* path);
    // One line each. A line with too few fields (an "inst" line under 12, a "zone" line under 9,
    // a "cull" line under 10: only its value may be missing), or of a model id without a record,
    // places nothing; so does an instance whose pool is full (traced).
    static void LoadSceneInstance(const char* line);
    static void LoadSceneZone(const char* line);
    static void LoadSceneCullZone(const char* line);
    static void LoadScenePickup(const char* line);

    // ---- collision files -----------------------------------------------------------------------
    static constexpr uint32_t kMaxCollisionRecordSize = 55000;
    static constexpr int32_t kCollisionNameSize = 24;

    // Reads every record of the collision file into the collision model of the model it names
    // (made for that model, at the current level, when it has none). A record that names no declared model, is larger
    // than the record buffer or whose arrays or indices do not fit it is traced and skipped;
    // reading stops at the end of the file or at a record cut short by it.
    static void LoadCollisionFile(const char* path);
    // Fills `colModel` from a record body after its name (`size` bytes). False, with the model
    // unchanged, when the counts, arrays or face indices do not fit the body or the model's
    // limits, or when its arrays cannot be allocated.
    static bool ReadCollisionModel(const uint8_t* body, uint32_t size, CColModel& colModel, const char* name);

    // ---- model files (the kit's stream format) -------------------------------------------------
    // A frame name "base_L<number>" (or "_l"; the last such suffix counts) names level of detail
    // <number> of the model "base"; any other name is level 0 of the model of that name.
    // `baseOut` receives at most 23 characters and a terminator.
    static void SplitLodSuffix(const char* name, char* baseOut, int32_t* indexOut);
    // "MODELFILE": the atomics of the file's clump go to the atomic models their frames name, each
    // at its level of detail; the rest is destroyed with the clump.
    static void LoadAtomicFile(const char* path);
    // "HIERFILE": every clump of the file goes to the model its root frame names, or is destroyed.
    static void LoadClumpFile(const char* path);
    // The first clump of the file, or null.
    static kit::Clump* ReadClumpFromFile(const char* path);
    // The atomics of the stream's clump go to the atomic model `id` by their level of detail.
    // False when `id` is no atomic model or there is no readable clump.
    static bool LoadStreamedAtomicModel(kit::Stream& stream, int32_t id);
    // The stream's clump goes to the clump model `id`; a ped model other than id 0 also takes a
    // second clump that follows as its low-detail atomics. False when `id` is no clump model or
    // there is no readable clump.
    static bool LoadStreamedClumpModel(kit::Stream& stream, int32_t id);
    // Step 1 of reading a big clump for model `id` (CClumpReader). False, after "FAILED" on the
    // standard output, when the stream has no clump.
    static bool StartBigClump(kit::Stream& stream, int32_t id);
    // Step 2 on a stream over the same bytes: the clump goes to the model. False, after "FAILED",
    // when it cannot be read.
    static bool FinishBigClump(kit::Stream& stream, int32_t id);
};
