// CModelInfo: what the game knows of one model id: its name, texture dictionary, collision model,
// 2D effects, how many users it has, and the kit object that entity render objects are cloned
// from. Seven kinds derive from it; the records live in the fixed stores of CModelInfoStore.
#pragma once

#include <cstdint>

class CColModel;
struct C2dEffect;

namespace kit {
struct Matrix;
struct Object;
}  // namespace kit

enum CModelKind : uint8_t
{
    MODEL_KIND_ATOMIC = 1,
    MODEL_KIND_COMPOSITE = 2,
    MODEL_KIND_TIMED = 3,
    MODEL_KIND_HIERARCHY = 4,
    MODEL_KIND_VEHICLE = 5,
    MODEL_KIND_PED = 6,
    MODEL_KIND_NULL_CLUMP = 7,
};

class CModelInfo
{
public:
    static constexpr int32_t kNameSize = 24;  // at most 23 characters and a terminator

    char name[kNameSize] = {};
    CColModel* colModel = nullptr;
    C2dEffect* first2dEffect = nullptr;  // this model's first record in the 2D effect store
    int16_t objectDataIndex = -1;        // entry of the object data table, -1 none
    int16_t refCount = 0;                // entities with a render object, loaders in progress
    int16_t texDictionary = -1;          // slot of the texture dictionary store, -1 none
    uint8_t kind;                        // CModelKind
    uint8_t num2dEffects = 0;
    uint8_t ownsColModel = 0;  // 1 when the collision model was made for this record and dies with it

    explicit CModelInfo(CModelKind kind_) : kind(kind_) {}
    virtual ~CModelInfo();
    CModelInfo(const CModelInfo&) = delete;
    CModelInfo& operator=(const CModelInfo&) = delete;

    // ---- the render object (kind-specific) -----------------------------------------------------
    // Frees the owned collision model and the render object, and drops the 2D effects and the
    // texture dictionary.
    virtual void Shutdown();
    virtual void DeleteRenderObject() = 0;
    // A new render object for an entity, cloned from the model's; null while the model is not
    // loaded (or for kinds that have none).
    virtual kit::Object* CreateInstance() = 0;
    // As CreateInstance, placed by a copy of `matrix`.
    virtual kit::Object* CreateInstance(const kit::Matrix& matrix) = 0;
    // The kit object the instances are cloned from; null while the model is not loaded.
    virtual kit::Object* GetRenderObject() = 0;

    // ---- name ----------------------------------------------------------------------------------
    // Copies at most 23 characters.
    void SetName(const char* text);
    const char* GetName() const { return name; }

    // ---- collision -----------------------------------------------------------------------------
    // `owned`: the record frees it in DeleteCollisionModel.
    void SetColModel(CColModel* model, bool owned);
    // Destroys an owned collision model and clears the pointer; one not owned stays.
    void DeleteCollisionModel();

    // ---- 2D effects ----------------------------------------------------------------------------
    void Clear2dEffects();
    // Record i of the model's consecutive records; null when i is not below the count.
    C2dEffect* Get2dEffect(int32_t i) const;
    // The first record added becomes the model's first; later ones only raise the count.
    void Add2dEffect(C2dEffect* effect);

    // ---- texture dictionary and users ----------------------------------------------------------
    // The slot of the named dictionary, added to the store when it has none of that name.
    void SetTexDictionary(const char* dictionaryName);
    void ClearTexDictionary() { texDictionary = -1; }
    void AddTexDictionaryRef();
    void ReleaseTexDictionaryRef();
    // One more user (and one more reference of its dictionary).
    void AddRef();
    void Release();
};
