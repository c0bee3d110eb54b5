#include "loading/DataFileLoader.h"

#include <cmath>
#include <cstring>
#include <new>

#include "core/Debug.h"
#include "core/FileAccess.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "world/ColModel.h"

namespace {

// Record sizes in the file.
constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kSphereSize = 20;
constexpr uint32_t kLineSize = 24;
constexpr uint32_t kBoxSize = 28;
constexpr uint32_t kVertexSize = 12;
constexpr uint32_t kFaceSize = 16;
constexpr int32_t kMaxCount = 32767;        // counts are kept in 16 bits
constexpr int32_t kMaxVertexIndex = 65535;  // triangle indices are kept in 16 bits
constexpr float kLargestCoordinate = 256.0f;

uint8_t gRecordBuffer[CDataFileLoader::kMaxCollisionRecordSize];

// Reads little-endian fields from a buffer of known size; a read past the end fails, sets the
// failed flag and yields zero.
class CBoundedReader
{
public:
    CBoundedReader(const uint8_t* data, uint32_t size) : mData(data), mSize(size) {}

    bool Failed() const { return mFailed; }
    uint32_t Remaining() const { return mSize - mAt; }
    uint32_t Position() const { return mAt; }

    bool Skip(uint64_t count)
    {
        if (mFailed || count > Remaining()) {
            mFailed = true;
            return false;
        }
        mAt += static_cast<uint32_t>(count);
        return true;
    }
    uint32_t U32()
    {
        if (mFailed || Remaining() < 4) {
            mFailed = true;
            return 0;
        }
        const uint8_t* p = mData + mAt;
        mAt += 4;
        return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float F32()
    {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    uint8_t U8()
    {
        if (mFailed || Remaining() < 1) {
            mFailed = true;
            return 0;
        }
        return mData[mAt++];
    }
    CVector Vector()
    {
        const float x = F32();
        const float y = F32();
        return CVector(x, y, F32());
    }
    // The surface and piece bytes that end a sphere, box or face record, and its two padding
    // bytes.
    void SurfaceAndPiece(uint8_t& surface, uint8_t& piece)
    {
        surface = U8();
        piece = U8();
        Skip(2);
    }

private:
    const uint8_t* mData;
    uint32_t mSize;
    uint32_t mAt = 0;
    bool mFailed = false;
};

// Where each array of a record body starts and how many records it has, once the whole body has
// been checked: every array lies inside the body and every face names a vertex of the record.
struct RecordLayout
{
    uint32_t spheresAt = 0, linesAt = 0, boxesAt = 0, verticesAt = 0, facesAt = 0;
    int32_t numSpheres = 0, numLines = 0, numBoxes = 0, numVertices = 0, numFaces = 0;
};

// Reads one count and steps over its array. A count of 0 or less means an empty array.
bool ReadArray(CBoundedReader& reader, uint32_t stride, uint32_t& at, int32_t& count)
{
    const int32_t stored = reader.I32();
    if (reader.Failed() || stored > kMaxCount)
        return false;
    count = stored > 0 ? stored : 0;
    at = reader.Position();
    return reader.Skip(static_cast<uint64_t>(count) * stride);
}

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

    CBoundedReader faces(body + layout.facesAt, static_cast<uint32_t>(layout.numFaces) * kFaceSize);
    for (int32_t i = 0; i < layout.numFaces; i++) {
        for (int32_t corner = 0; corner < 3; corner++) {
            const int32_t index = faces.I32();
            if (index < 0 || index >= layout.numVertices || index > kMaxVertexIndex)
                return false;
        }
        faces.Skip(4);
    }
    return true;
}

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

// Fills the collision model of the named model from a record body, making one when it has none.
void LoadCollisionRecord(const uint8_t* record, uint32_t size)
{
    char name[CDataFileLoader::kCollisionNameSize + 1];
    std::memcpy(name, record, CDataFileLoader::kCollisionNameSize);
    name[CDataFileLoader::kCollisionNameSize] = '\0';

    CModelInfo* model = CModelInfoStore::FindByName(name);
    if (!model) {
        TraceMessage("colmodel %s can't find a modelinfo", name);
        return;
    }
    const uint8_t* body = record + CDataFileLoader::kCollisionNameSize;
    const uint32_t bodySize = size - CDataFileLoader::kCollisionNameSize;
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
    model->SetColModel(colModel, true);
}

}  // namespace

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
            if (size > 0x7FFFFFFFu || CFileAccess::Seek(file, static_cast<int32_t>(size), 1))
                break;
            continue;
        }
        if (CFileAccess::Read(file, gRecordBuffer, size) != size) {
            TraceMessage("collision file %s ends inside a record", path);
            break;
        }
        if (size < static_cast<uint32_t>(kCollisionNameSize)) {
            TraceMessage("colmodel record of %u bytes has no room for its name; skipped", size);
            continue;
        }
        LoadCollisionRecord(gRecordBuffer, size);
    }
    CFileAccess::CloseFile(file);
}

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

    CBoundedReader sphereReader(body + layout.spheresAt, size - layout.spheresAt);
    for (int32_t i = 0; i < layout.numSpheres; i++) {
        const float r = sphereReader.F32();
        const CVector c = sphereReader.Vector();
        uint8_t surface, piece;
        sphereReader.SurfaceAndPiece(surface, piece);
        spheres[i].Set(r, c, surface, piece);
    }
    CBoundedReader lineReader(body + layout.linesAt, size - layout.linesAt);
    for (int32_t i = 0; i < layout.numLines; i++) {
        const CVector p0 = lineReader.Vector();
        lines[i].Set(p0, lineReader.Vector());
    }
    CBoundedReader boxReader(body + layout.boxesAt, size - layout.boxesAt);
    for (int32_t i = 0; i < layout.numBoxes; i++) {
        const CVector min = boxReader.Vector();
        const CVector max = boxReader.Vector();
        uint8_t surface, piece;
        boxReader.SurfaceAndPiece(surface, piece);
        boxes[i].Set(min, max, surface, piece);
    }
    CBoundedReader vertexReader(body + layout.verticesAt, size - layout.verticesAt);
    for (int32_t i = 0; i < layout.numVertices; i++) {
        vertices[i] = vertexReader.Vector();
        for (float coordinate : {vertices[i].x, vertices[i].y, vertices[i].z}) {
            if (std::fabs(coordinate) >= kLargestCoordinate)
                TraceMessage("%s:Collision volume too big", name);
        }
    }
    CBoundedReader faceReader(body + layout.facesAt, size - layout.facesAt);
    for (int32_t i = 0; i < layout.numFaces; i++) {
        const int32_t a = faceReader.I32();
        const int32_t b = faceReader.I32();
        const int32_t c = faceReader.I32();
        uint8_t surface, piece;
        faceReader.SurfaceAndPiece(surface, piece);
        triangles[i].Set(vertices, a, b, c, surface, piece);
    }

    // The old arrays are replaced; the new ones were made for this model, so it frees them.
    colModel.FreeVolumes();
    colModel.ownsArrays = 1;
    colModel.spheres = spheres;
    colModel.numSpheres = static_cast<int16_t>(layout.numSpheres);
    colModel.lines = lines;
    colModel.numLines = static_cast<int16_t>(layout.numLines);
    colModel.boxes = boxes;
    colModel.numBoxes = static_cast<int16_t>(layout.numBoxes);
    colModel.vertices = vertices;
    colModel.triangles = triangles;
    colModel.numTriangles = static_cast<int16_t>(layout.numFaces);
    return true;
}
