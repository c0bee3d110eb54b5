// CDataFileLoader: the readers of the game's data files. So far: the collision files, whose
// records give the collision models of declared models.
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

class CDataFileLoader
{
public:
    static constexpr uint32_t kMaxCollisionRecordSize = 55000;
    static constexpr int32_t kCollisionNameSize = 24;

    // Reads every record of the collision file into the collision model of the model it names
    // (made for that model, at the current level, when it has none). A record that names no declared model, is larger
    // than the record buffer or whose arrays or indices do not fit it is traced and skipped;
    // reading stops at the end of the file or at a record cut short by it.
    static void LoadCollisionFile(const char* path);

    // ---- level lists and map files -----------------------------------------------------------------
    // Reads one level list file and the files it names.
    static void LoadLevelFile(const char* path);
    // Reads the path entries of an object-type file again; map reload.
    static void ReloadPaths(const char* path);
    // Reads one scene file; map reload.
    static void LoadSceneFile(const char* path);
    // Fills `colModel` from a record body after its name (`size` bytes). False, with the model
    // unchanged, when the counts, arrays or face indices do not fit the body or the model's
    // limits, or when its arrays cannot be allocated.
    static bool ReadCollisionModel(const uint8_t* body, uint32_t size, CColModel& colModel, const char* name);
};
