#include "loading/AtomicModelInfo.h"

#include <cstring>

#include "camera/Camera.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Frame.h"

namespace {

constexpr float kBigBuildingDistance = 300.0f;
constexpr float kNoRelatedLodDistance = 100.0f;
constexpr int32_t kRelatedNameOffset = 3;  // related models differ only in their first three characters

// The name from its fourth character on; empty for shorter names.
const char* NameTail(const char* name)
{
    return std::strlen(name) >= kRelatedNameOffset ? name + kRelatedNameOffset : "";
}

bool CanBeRelated(const CModelInfo* model)
{
    return model && (model->kind == MODEL_KIND_ATOMIC || model->kind == MODEL_KIND_TIMED);
}

// The atomic and timed models by the tails of their names: ids in open addressing by the tail's
// hash, in id order, so that along one probe the models with a tail come lowest id first. Made
// again when a name or a record changed since.
constexpr int32_t kTailSlots = 8192;  // a power of two above the model ids
static_assert(kTailSlots > CModelInfoStore::kNumModels);
int32_t gTailSlots[kTailSlots];
uint64_t gTailsIndexed = 0;

uint32_t TailHash(const char* tail)
{
    uint32_t hash = 2166136261u;
    for (const char* c = tail; *c; ++c)
        hash = (hash ^ static_cast<unsigned char>(*c)) * 16777619u;
    return hash;
}

void IndexTails()
{
    for (int32_t& slot : gTailSlots)
        slot = -1;
    for (int32_t id = 0; id < CModelInfoStore::kNumModels; id++) {
        const CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        if (!CanBeRelated(model))
            continue;
        uint32_t at = TailHash(NameTail(model->name));
        while (gTailSlots[at & (kTailSlots - 1)] >= 0)
            ++at;
        gTailSlots[at & (kTailSlots - 1)] = id;
    }
    gTailsIndexed = CModelInfoStore::GetNameGeneration();
}

}  // namespace

void CAtomicModelInfo::SetDrawDistances(float near_, float middle, float far_)
{
    drawDistances[0] = near_;
    drawDistances[1] = middle;
    drawDistances[2] = far_;
}

kit::Atomic* CAtomicModelInfo::GetAtomicForDistance(float distance) const
{
    const float scale = GetDistanceScale();
    const int32_t count = numAtomics < kMaxAtomics ? numAtomics : kMaxAtomics;
    const int32_t start = (flags & kDamagedLook) ? GetFirstDistinct() : 0;
    for (int32_t i = start; i < count; i++) {
        if (distance < drawDistances[i] * scale)
            return atomics[i];
    }
    return nullptr;
}

// Without the damaged look, a model whose later atomics are a damaged variant is drawn only as
// far as its last intact atomic reaches.
float CAtomicModelInfo::GetDrawDistance() const
{
    const int32_t firstDistinct = GetFirstDistinct();
    int32_t slot;
    if (firstDistinct != 0 && !(flags & kDamagedLook))
        slot = firstDistinct - 1;
    else
        slot = (numAtomics < kMaxAtomics ? numAtomics : kMaxAtomics) - 1;
    if (slot < 0)
        return 0.0f;
    return drawDistances[slot] * GetDistanceScale();
}

float CAtomicModelInfo::GetLodDistance() const
{
    return drawDistances[2] * GetDistanceScale();
}

void CAtomicModelInfo::IncreaseAlpha()
{
    alpha = alpha > 238 ? 255 : static_cast<uint8_t>(alpha + 16);
}

void CAtomicModelInfo::SetupBigBuilding()
{
    if (drawDistances[0] <= kBigBuildingDistance || atomics[2] || relatedModel)
        return;
    flags |= kBigBuilding;
    FindRelatedModel();
    if (relatedModel)
        drawDistances[2] = relatedModel->GetDrawDistance() / GetDistanceScale();
    else
        drawDistances[2] = kNoRelatedLodDistance;
}

// Only atomic and timed models can be related: the related model's draw distance is read as an
// atomic model's.
void CAtomicModelInfo::FindRelatedModel()
{
    if (gTailsIndexed != CModelInfoStore::GetNameGeneration())
        IndexTails();
    const char* tail = NameTail(name);
    for (uint32_t at = TailHash(tail);; ++at) {
        const int32_t id = gTailSlots[at & (kTailSlots - 1)];
        if (id < 0)
            return;
        CModelInfo* other = CModelInfoStore::GetModelInfo(id);
        if (other != this && std::strcmp(NameTail(other->name), tail) == 0) {
            relatedModel = static_cast<CAtomicModelInfo*>(other);
            return;
        }
    }
}

float CAtomicModelInfo::GetDistanceScale()
{
    return TheCamera.lodDistanceScale;
}

CTimedModelInfo* CTimedModelInfo::FindOtherTimeModel()
{
    char otherName[kNameSize];
    std::memcpy(otherName, name, kNameSize);
    otherName[kNameSize - 1] = '\0';

    char* mark = std::strstr(otherName, "_nt");
    if (mark) {
        std::memcpy(mark, "_dy", 3);
    } else {
        mark = std::strstr(otherName, "_dy");
        if (!mark)
            return nullptr;
        std::memcpy(mark, "_nt", 3);
    }
    mark[3] = '\0';

    int32_t id = -1;
    CTimedModelInfo* other = CModelInfoStore::FindTimedModel(otherName, &id);
    if (other)
        otherTimeModel = id;
    return other;
}

// ---- render objects ------------------------------------------------------------------------------

void CAtomicModelInfo::SetAtomic(int32_t index, kit::Atomic* atomic)
{
    if (index < 0 || index >= kMaxAtomics)
        return;
    AddTexDictionaryRef();
    atomics[index] = atomic;
    if ((flags & kNoLighting) && atomic && atomic->geometry)
        atomic->geometry->flags &= ~kit::GEOMETRY_LIGHT;
}

void CAtomicModelInfo::DeleteRenderObject()
{
    const int32_t count = numAtomics < kMaxAtomics ? numAtomics : kMaxAtomics;
    for (int32_t i = 0; i < count; i++) {
        kit::Atomic* atomic = atomics[i];
        if (!atomic)
            continue;
        kit::Frame* frame = kit::AtomicGetFrame(atomic);
        kit::AtomicDestroy(atomic);
        kit::FrameDestroy(frame);
        atomics[i] = nullptr;
        ReleaseTexDictionaryRef();
    }
}

kit::Object* CAtomicModelInfo::CreateInstance()
{
    if (!atomics[0])
        return nullptr;
    kit::Atomic* clone = kit::AtomicClone(atomics[0]);
    if (!clone)
        return nullptr;
    kit::Frame* frame = kit::FrameCreate();
    if (!frame) {
        kit::AtomicDestroy(clone);
        return nullptr;
    }
    kit::AtomicSetFrame(clone, frame);
    return clone;
}

kit::Object* CAtomicModelInfo::CreateInstance(const kit::Matrix& matrix)
{
    kit::Object* instance = CreateInstance();
    if (instance) {
        kit::Frame* frame = kit::AtomicGetFrame(static_cast<kit::Atomic*>(instance));
        *kit::FrameGetMatrix(frame) = matrix;
        kit::FrameUpdateObjects(frame);
    }
    return instance;
}

kit::Object* CAtomicModelInfo::GetRenderObject()
{
    return atomics[0];
}
