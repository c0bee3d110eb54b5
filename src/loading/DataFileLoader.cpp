/*
 * Loads collision volumes from a file of consecutive records and attaches them to the models the
 * records name. Each record is read whole into one static buffer and its model is looked up by
 * name. The body is then gone through twice: the first pass checks counts, array bounds and face
 * indices, the second copies the values into newly allocated arrays. Since the buffer is reused
 * for the next record, nothing kept in a model may point into it. A record that is refused costs
 * only itself, and the loop goes on with the next one.
 */
#include "loading/DataFileLoader.h"

#include <cmath>
#include <cstdio>
#include <new>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "world/ColModel.h"

namespace {

// Record sizes in the file.
constexpr uint32_t kHeaderSize = 8;
// Radius 4, centre 12, surface and piece 2, padding 2.
constexpr uint32_t kSphereSize = 20;
constexpr uint32_t kLineSize = 24;
constexpr uint32_t kBoxSize = 28;
constexpr uint32_t kVertexSize = 12;
// Three 4-byte vertex indices, then the surface, the piece and two padding bytes.
constexpr uint32_t kFaceSize = 16;
// Being the int16_t maximum, this limit lets the casts at the end of ReadCollisionModel keep every
// count unchanged.
constexpr int32_t kMaxCount = 32767;        // counts are kept in 16 bits
constexpr int32_t kMaxVertexIndex = 65535;  // triangle indices are kept in 16 bits
constexpr float kLargestCoordinate = 256.0f;

// Holds one record at a time, so two collision files cannot be loaded at once.
uint8_t gRecordBuffer[CDataFileLoader::kMaxCollisionRecordSize];

// The surface and piece bytes that end a sphere, box or face record, and its two padding bytes.
void SurfaceAndPiece(CBoundedReader& reader, uint8_t& surface, uint8_t& piece)
{
    surface = reader.U8();
    piece = reader.U8();
    reader.Skip(2);
}

// Where each array of a record body starts and how many records it has, once the whole body has
// been checked: every array lies inside the body and every face names a vertex of the record.
struct RecordLayout
{
    // Byte offsets from the start of the body, each just past the array's own count.
    size_t spheresAt = 0, linesAt = 0, boxesAt = 0, verticesAt = 0, facesAt = 0;
    int32_t numSpheres = 0, numLines = 0, numBoxes = 0, numVertices = 0, numFaces = 0;
};

// Reads one count and steps over its array. A count of 0 or less means an empty array.
bool ReadArray(CBoundedReader& reader, uint32_t stride, size_t& at, int32_t& count)
{
    const int32_t stored = reader.I32();
    // A stored 32768 refuses the record, while -5 passes and becomes an empty array.
    if (reader.Failed() || stored > kMaxCount)
        return false;
    count = stored > 0 ? stored : 0;
    at = reader.Position();
    return reader.Skip(static_cast<uint64_t>(count) * stride);
}

// Walks the arrays in file order, since each one's start depends on the counts before it. With 2
// spheres, the sphere count is at byte 40, the spheres at 44 and the line count at 44 + 2 * 20 =
// 84. Bytes after the last face are not looked at.
bool CheckRecord(const uint8_t* body, uint32_t size, RecordLayout& layout)
{
    CBoundedReader reader(body, size);
    reader.Skip(40);  // bounding sphere and box
    if (!ReadArray(reader, kSphereSize, layout.spheresAt, layout.numSpheres) ||
        !ReadArray(reader, kLineSize, layout.linesAt, layout.numLines) ||
        !ReadArray(reader, kBoxSize, layout.boxesAt, layout.numBoxes) ||
        !ReadArray(reader, kVertexSize, layout.verticesAt, layout.numVertices) ||
        !ReadArray(reader, kFaceSize, layout.facesAt, layout.numFaces))
        return false;

    // The walk above ended past the faces, so the reader goes back to check their indices.
    reader.Seek(layout.facesAt);
    CBoundedReader faces = reader.Sub(static_cast<uint64_t>(layout.numFaces) * kFaceSize);
    for (int32_t i = 0; i < layout.numFaces; i++) {
        for (int32_t corner = 0; corner < 3; corner++) {
            const int32_t index = faces.I32();
            if (index < 0 || index >= layout.numVertices || index > kMaxVertexIndex)
                return false;
        }
        // Steps over the four bytes after the indices to reach the next face.
        faces.Skip(4);
    }
    return true;
}

// An empty array gives null without counting as a failure. The flag is only ever set, so a caller
// can make several arrays and test it once.
template <typename T> T* NewArray(int32_t count, bool& failed)
{
    if (count <= 0)
        return nullptr;
    T* array = new (std::nothrow) T[count];
    if (!array)
        failed = true;
    return array;
}

// Reads the fixed header of a record; false when the file has no whole header left.
bool ReadRecordHeader(os::File* file, uint32_t& size)
{
    uint8_t header[kHeaderSize];
    if (CFileAccess::Read(file, header, kHeaderSize) != kHeaderSize)
        return false;
    CBoundedReader reader(header, kHeaderSize);
    reader.Skip(4);  // tag
    size = reader.U32();
    return true;
}

// Fills the collision model of the named model from a record (its name, then the body), making
// one when it has none.
void LoadCollisionRecord(const uint8_t* record, uint32_t size)
{
    CBoundedReader reader(record, size);
    char name[CDataFileLoader::kCollisionNameSize + 1];
    if (!reader.Name(name, sizeof(name), CDataFileLoader::kCollisionNameSize))
        return;

    CModelInfo* model = CModelInfoStore::FindByName(name);
    if (!model) {
        TraceMessage("colmodel %s can't find a modelinfo", name);
        return;
    }
    const uint8_t* body = reader.Here();
    const uint32_t bodySize = static_cast<uint32_t>(reader.Remaining());
    // An existing collision model is refilled in place, so its address stays the same.
    if (model->colModel) {
        if (!CDataFileLoader::ReadCollisionModel(body, bodySize, *model->colModel, name))
            TraceMessage("colmodel %s does not fit its record; skipped", name);
        return;
    }
    CColModel* colModel = new (std::nothrow) CColModel;
    if (!colModel)
        return;
    if (!CDataFileLoader::ReadCollisionModel(body, bodySize, *colModel, name)) {
        TraceMessage("colmodel %s does not fit its record; skipped", name);
        delete colModel;
        return;
    }
    // Attached only after a complete read; until then a failure just deletes it and leaves the
    // model without one.
    model->SetColModel(colModel, true);
}

}  // namespace

// Stops at the first incomplete header, which is also the normal end of the file, or at a record
// cut short. Every way out of the loop reaches the CloseFile call.
void CDataFileLoader::LoadCollisionFile(const char* path)
{
    TraceMessage("Loading collision file %s", path);
    os::File* file = CFileAccess::OpenFile(path, "rb");
    if (!file)
        return;

    uint32_t size = 0;
    while (ReadRecordHeader(file, size)) {
        if (size > kMaxCollisionRecordSize) {
            TraceMessage("colmodel record of %u bytes is larger than %u; skipped", size, kMaxCollisionRecordSize);
            // The header is already consumed, so moving on by size lands on the next header. A
            // size above 0x7FFFFFFF would turn negative in the cast, so loading ends there.
            if (size > 0x7FFFFFFFu || CFileAccess::Seek(file, static_cast<int32_t>(size), 1))
                break;
            continue;
        }
        if (CFileAccess::Read(file, gRecordBuffer, size) != size) {
            TraceMessage("collision file %s ends inside a record", path);
            break;
        }
        // The record's bytes have been read by now, so continuing finds the next header.
        if (size < static_cast<uint32_t>(kCollisionNameSize)) {
            TraceMessage("colmodel record of %u bytes has no room for its name; skipped", size);
            continue;
        }
        LoadCollisionRecord(gRecordBuffer, size);
    }
    CFileAccess::CloseFile(file);
}

// On false colModel is untouched, because both the check and the allocations come before the first
// write to it. The name serves only the message about large coordinates.
bool CDataFileLoader::ReadCollisionModel(const uint8_t* body, uint32_t size, CColModel& colModel, const char* name)
{
    RecordLayout layout;
    if (!CheckRecord(body, size, layout))
        return false;

    bool failed = false;
    CCollisionSphere* spheres = NewArray<CCollisionSphere>(layout.numSpheres, failed);
    CCollisionLine* lines = NewArray<CCollisionLine>(layout.numLines, failed);
    CCollisionBox* boxes = NewArray<CCollisionBox>(layout.numBoxes, failed);
    CVector* vertices = NewArray<CVector>(layout.numVertices, failed);
    CCollisionTriangle* triangles = NewArray<CCollisionTriangle>(layout.numFaces, failed);
    if (failed) {
        // Arrays that were empty or could not be made are null here, which delete[] accepts.
        delete[] spheres;
        delete[] lines;
        delete[] boxes;
        delete[] vertices;
        delete[] triangles;
        return false;
    }

    // The checks above make every read below fit the body.
    CBoundedReader reader(body, size);
    const float radius = reader.F32();
    const CVector centre = reader.Vector();
    colModel.boundingSphere.Set(radius, centre, 0, 0);
    const CVector boxMin = reader.Vector();
    const CVector boxMax = reader.Vector();
    colModel.boundingBox.Set(boxMin, boxMax, 0, 0);

    reader.Seek(layout.spheresAt);
    for (int32_t i = 0; i < layout.numSpheres; i++) {
        const float r = reader.F32();
        const CVector c = reader.Vector();
        uint8_t surface, piece;
        SurfaceAndPiece(reader, surface, piece);
        spheres[i].Set(r, c, surface, piece);
    }
    reader.Seek(layout.linesAt);
    for (int32_t i = 0; i < layout.numLines; i++) {
        // Read into a variable first: C++ does not fix the order in which arguments are evaluated,
        // so two reads inside one call could swap the end points.
        const CVector p0 = reader.Vector();
        lines[i].Set(p0, reader.Vector());
    }
    reader.Seek(layout.boxesAt);
    for (int32_t i = 0; i < layout.numBoxes; i++) {
        const CVector min = reader.Vector();
        const CVector max = reader.Vector();
        uint8_t surface, piece;
        SurfaceAndPiece(reader, surface, piece);
        boxes[i].Set(min, max, surface, piece);
    }
    reader.Seek(layout.verticesAt);
    for (int32_t i = 0; i < layout.numVertices; i++) {
        vertices[i] = reader.Vector();
        // Only reports; the vertex is kept. Each coordinate is tested alone, so (300, -256, 10)
        // prints the message twice.
        for (float coordinate : {vertices[i].x, vertices[i].y, vertices[i].z}) {
            if (std::fabs(coordinate) >= kLargestCoordinate)
                std::printf("%s:Collision volume too big", name);
        }
    }
    reader.Seek(layout.facesAt);
    for (int32_t i = 0; i < layout.numFaces; i++) {
        const int32_t a = reader.I32();
        const int32_t b = reader.I32();
        const int32_t c = reader.I32();
        uint8_t surface, piece;
        SurfaceAndPiece(reader, surface, piece);
        // Set is given the vertex array with the indices, so the vertices are filled before this
        // loop.
        triangles[i].Set(vertices, a, b, c, surface, piece);
    }

    // The old arrays are replaced; the new ones were made for this model, so it frees them.
    colModel.FreeVolumes();
    // Set after FreeVolumes, so that call still sees the flag and pointers that belong to the old
    // arrays.
    colModel.ownsArrays = 1;
    colModel.spheres = spheres;
    colModel.numSpheres = static_cast<int16_t>(layout.numSpheres);
    colModel.lines = lines;
    colModel.numLines = static_cast<int16_t>(layout.numLines);
    colModel.boxes = boxes;
    colModel.numBoxes = static_cast<int16_t>(layout.numBoxes);
    // No vertex count is stored beside the array; the triangle indices were checked against it
    // beforehand.
    colModel.vertices = vertices;
    colModel.triangles = triangles;
    colModel.numTriangles = static_cast<int16_t>(layout.numFaces);
    return true;
}
