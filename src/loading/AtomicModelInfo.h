// CAtomicModelInfo: a model drawn as one of up to three kit atomics, chosen by distance (most
// detailed first); CTimedModelInfo: an atomic model shown only between two hours, with a twin for
// the other time of day.
#pragma once

#include <cstdint>

#include "loading/ModelInfo.h"

namespace kit {
struct Atomic;
}

class CAtomicModelInfo : public CModelInfo
{
public:
    static constexpr int32_t kMaxAtomics = 3;

    // Bits of flags.
    static constexpr uint16_t kFirstDistinctMask = 0x0003;  // first atomic that differs in look
    static constexpr uint16_t kOneSided = 0x0004;
    static constexpr uint16_t kDamagedLook = 0x0008;  // set by the renderer while it picks a damaged object's atomic
    static constexpr uint16_t kBigBuilding = 0x0010;
    static constexpr uint16_t kNoFade = 0x0020;
    static constexpr uint16_t kDrawLast = 0x0040;
    static constexpr uint16_t kAdditive = 0x0080;
    static constexpr uint16_t kHideable = 0x0100;
    static constexpr uint16_t kNoLighting = 0x0200;
    static constexpr uint16_t kNoDepthWrite = 0x0400;

    kit::Atomic* atomics[kMaxAtomics] = {};
    // For big-building models (kBigBuilding): the related high-detail model, whose draw distance
    // (without the distance scale) is the third draw distance. Null when none was found.
    CAtomicModelInfo* relatedModel = nullptr;
    float drawDistances[kMaxAtomics] = {};  // before the camera's distance scale
    uint8_t numAtomics = 0;                 // 0..3
    uint8_t alpha = 0;                      // fade-in level the renderer raises
    uint16_t flags = 0;

    CAtomicModelInfo() : CModelInfo(MODEL_KIND_ATOMIC) {}

    // ---- render objects ------------------------------------------------------------------------
    // Holds the atomic in slot `index` (0..2) with one more reference of the dictionary; without
    // lighting when the model says so. Out-of-range slots are refused.
    void SetAtomic(int32_t index, kit::Atomic* atomic);
    void DeleteRenderObject() override;
    kit::Object* CreateInstance() override;
    kit::Object* CreateInstance(const kit::Matrix& matrix) override;
    kit::Object* GetRenderObject() override;

    // ---- distances -----------------------------------------------------------------------------
    void SetDrawDistances(float near_, float middle, float far_);
    int32_t GetFirstDistinct() const { return flags & kFirstDistinctMask; }
    // The atomic of the first slot (from the first distinct one while kDamagedLook is set) whose
    // scaled draw distance lies beyond `distance`; null when there is none.
    kit::Atomic* GetAtomicForDistance(float distance) const;
    // The distance up to which the model is drawn at all, scaled.
    float GetDrawDistance() const;
    // The third draw distance, scaled.
    float GetLodDistance() const;
    // Fade-in: 16 more, 255 from above 238.
    void IncreaseAlpha();

    // ---- level of detail between models --------------------------------------------------------
    // A model seen from beyond 300 becomes a big building and looks for its high-detail twin.
    void SetupBigBuilding();
    // The first other model (ids in order) whose name from its fourth character on equals this
    // one's; kept as the related model.
    void FindRelatedModel();

    // The camera's first level-of-detail scale, by which every draw distance is multiplied.
    static float GetDistanceScale();

protected:
    explicit CAtomicModelInfo(CModelKind kind_) : CModelInfo(kind_) {}
};

class CTimedModelInfo : public CAtomicModelInfo
{
public:
    int32_t hourOn = 0;
    int32_t hourOff = 0;
    int32_t otherTimeModel = -1;  // model id of the twin shown at the other time of day, -1 none

    CTimedModelInfo() : CAtomicModelInfo(MODEL_KIND_TIMED) {}

    // Looks for the timed model whose name has "_dy" where this one has "_nt" (or the other way
    // round), ending right after it; keeps its id and returns it, or null (the id unchanged) when
    // there is none.
    CTimedModelInfo* FindOtherTimeModel();
};
