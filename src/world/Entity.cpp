/*
 * Ties an entity's place in the world to its model: the matrix and the model's collision bounds
 * give a footprint, the footprint gives the sectors whose lists hold the entity, and the same
 * bounds serve the view tests. modelIndex links the parts, since model records are looked up and
 * their users counted through it, so it must not change while a render object is held. The render
 * object's frame and the matrix stay attached to each other from build or attach until destroy or
 * release. Pointers to the entity can be registered with it and are set to null when it dies.
 */
#include "world/Entity.h"

#include <bitset>

#include "camera/Camera.h"
#include "core/Debug.h"
#include "core/Random.h"
#include "core/Rect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/TexDictionaryStore.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "render/PointLights.h"
#include "render/SceneLights.h"
#include "world/ColModel.h"
#include "world/EntityWatchPool.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

// A model seen from beyond this draws in every level.
constexpr float kAllLevelsDrawDistance = 2000.0f;
// The ambient grey a burnt entity is lit with.
constexpr float kBurntGrey = 0.1f;

// Models already traced for having no collision model.
std::bitset<CModelInfoStore::kNumModels> gMissingColModelTraced;

// The type tag is tested first because static_cast checks nothing at run time; null and other
// kinds both come out as null.
kit::Atomic* AsAtomic(kit::Object* object)
{
    return object && object->type == kit::ObjectType::Atomic ? static_cast<kit::Atomic*>(object) : nullptr;
}

kit::Clump* AsClump(kit::Object* object)
{
    return object && object->type == kit::ObjectType::Clump ? static_cast<kit::Clump*>(object) : nullptr;
}

// The frame that places an atomic or a clump; null for anything else.
kit::Frame* FrameOf(kit::Object* object)
{
    if (kit::Atomic* atomic = AsAtomic(object))
        return kit::AtomicGetFrame(atomic);
    if (kit::Clump* clump = AsClump(object))
        return kit::ClumpGetFrame(clump);
    return nullptr;
}

// The collision model of the entity's model. A declared model that no collision file named has
// none: the entity then counts as a point at its position (traced once per model).
const CColModel* ColModelOf(const CEntity& entity)
{
    const CModelInfo* model = entity.GetModelInfo();
    if (!model)
        return nullptr;
    if (!model->colModel && !gMissingColModelTraced.test(static_cast<size_t>(entity.modelIndex))) {
        gMissingColModelTraced.set(static_cast<size_t>(entity.modelIndex));
        TraceMessage("Model %d:%s has no collision model; its entities count as points\n", entity.modelIndex,
                     model->GetName());
    }
    return model->colModel;
}

// These are the kinds whose record MakeLodBuilding may cast to CAtomicModelInfo.
bool IsAtomicKind(const CModelInfo& model)
{
    return model.kind == MODEL_KIND_ATOMIC || model.kind == MODEL_KIND_TIMED;
}

}  // namespace

CEntity::CEntity() : type(ENTITY_TYPE_NONE), status(4)
{
    matrix.SetScale(1.0f);
    flags.isVisible = true;
    // SwayTree adds the seed to its place in the gust table, so that trees do not all bend
    // together in strong wind.
    randomSeed = static_cast<uint16_t>(GetRandomNumber());
}

// The sector lists are not touched here, so an entity has to be unlinked before it is destroyed;
// otherwise the lists keep a pointer to freed storage.
CEntity::~CEntity()
{
    CEntity::DestroyRenderObject();
    NullWatchers();
}

CModelInfo* CEntity::GetModelInfo() const
{
    return CModelInfoStore::GetModelInfo(modelIndex);
}

void CEntity::ClearMissingColModelTraces()
{
    gMissingColModelTraced.reset();
}

// ---- virtual operations ----------------------------------------------------------------------------

CSectorSpan CEntity::FootprintSectors() const
{
    CRect rect;
    GetFootprint(rect);
    CSectorSpan span;
    // Sector numbers are narrowed to int8_t, so the grid may have at most 128 sectors a side.
    span.x0 = static_cast<int8_t>(CWorld::GetSectorX(rect.left));
    span.x1 = static_cast<int8_t>(CWorld::GetSectorX(rect.right));
    span.y0 = static_cast<int8_t>(CWorld::GetSectorY(rect.top));
    span.y1 = static_cast<int8_t>(CWorld::GetSectorY(rect.bottom));
    // The middle of the footprint lies between its edges, so the own sector is inside the span and
    // exactly one visit gets own as true. Edges at 10 and 30 give 20.
    span.ownX = static_cast<int8_t>(CWorld::GetSectorX((rect.left + rect.right) * 0.5f));
    span.ownY = static_cast<int8_t>(CWorld::GetSectorY((rect.top + rect.bottom) * 0.5f));
    return span;
}

void CEntity::LinkToSectors()
{
    // A negative number means that this type has no sector lists. Otherwise the overlap list must
    // directly follow the own list, as ownList + 1 is used for it.
    const int32_t ownList = CWorld::OwnListOfType(type);
    if (ownList < 0)
        return;
    const CSectorSpan span = FootprintSectors();
    span.ForEachSector([&](int32_t x, int32_t y, bool own) {
        CPtrNodeList& list = CWorld::GetSector(x, y)->lists[own ? ownList : ownList + 1];
        if (!list.AddItem(this))
            TraceMessage("No PtrNode left: model %d is not linked into sector %d,%d\n", modelIndex, x, y);
    });
    // Kept for UnlinkFromSectors. Linking twice without unlinking between would overwrite the
    // first span, and nodes outside the new one could no longer be found.
    linkedSectors = span;
}

void CEntity::UnlinkFromSectors()
{
    // The lists are chosen by type again, so the type must be the same as when the entity was
    // linked.
    const int32_t ownList = CWorld::OwnListOfType(type);
    const CSectorSpan span = linkedSectors;
    // Emptied at once, so a second call visits no sector.
    linkedSectors = CSectorSpan();
    if (ownList < 0)
        return;
    span.ForEachSector([&](int32_t x, int32_t y, bool own) {
        CWorld::GetSector(x, y)->lists[own ? ownList : ownList + 1].RemoveItem(this);
    });
}

void CEntity::AssignModel(int32_t model)
{
    // An instance already made goes first, with its frames and its model's reference.
    if (renderObject)
        DestroyRenderObject();
    // The index changes only now, because DestroyRenderObject releases the model that the old
    // index names. Ids must fit in 16 signed bits.
    modelIndex = static_cast<int16_t>(model);
    BuildRenderObject();
}

// Touches no user count. Call it only while no render object is held, or the later release would
// go to the new model and not to the one that was counted.
void CEntity::AssignModelOnly(int32_t model)
{
    modelIndex = static_cast<int16_t>(model);
}

void CEntity::BuildRenderObject()
{
    CModelInfo* model = GetModelInfo();
    if (!model)
        return;
    // Overwrites the pointer without looking at it; AssignModel destroys an earlier instance
    // before it comes here.
    renderObject = model->CreateInstance();
    if (!renderObject)
        return;
    // The new frame knows nothing of the placement yet, so the entity's matrix is written into it.
    // AttachRenderObject goes the other way and takes the frame's values.
    if (kit::Frame* frame = FrameOf(renderObject))
        matrix.AttachRwMatrixAndWrite(kit::FrameGetMatrix(frame), false);
    // Counted only once an instance exists, so the early returns above leave nothing to give back.
    model->AddRef();
}

void CEntity::DestroyRenderObject()
{
    // The matrix is tied to the frame's own matrix, so it has to let go before the frame is
    // destroyed.
    matrix.Detach();
    if (!renderObject)
        return;
    if (kit::Atomic* atomic = AsAtomic(renderObject)) {
        // Fetched before the atomic goes, since the atomic is the only way to reach its frame
        // here.
        kit::Frame* frame = kit::AtomicGetFrame(atomic);
        kit::AtomicDestroy(atomic);
        kit::FrameDestroy(frame);
    } else if (kit::Clump* clump = AsClump(renderObject)) {
        kit::ClumpDestroy(clump);
    }
    renderObject = nullptr;
    // modelIndex still names the model that was counted when the object was built or attached.
    if (CModelInfo* model = GetModelInfo())
        model->Release();
}

// Only four corners of the box grow the rectangle: the minimum, the maximum, and the two that
// differ from them in x (with the minimum's z) and in y (with the maximum's z). A turned box can
// reach past the rectangle with its other four corners; the sector lists and every query over
// them have always worked with this rectangle, so it stays.
void CEntity::GetFootprint(CRect& rect) const
{
    rect = CRect();
    const CColModel* col = ColModelOf(*this);
    if (!col) {
        // One point gives a rectangle without extent, so the entity lands in a single sector.
        rect.AddPoint(matrix.position.x, matrix.position.y);
        return;
    }
    const CVector& lo = col->boundingBox.min;
    const CVector& hi = col->boundingBox.max;
    // For a box turned only about the vertical axis, z does not affect x and y, and these four
    // cover every x/y pair, so the rectangle is exact. A box from -1 to 1 turned by 45 degrees
    // reaches about 1.41 each way. Only a tilted box can reach past it.
    const CVector corners[4] = {lo, hi, CVector(hi.x, lo.y, lo.z), CVector(lo.x, hi.y, hi.z)};
    for (const CVector& corner : corners) {
        const CVector p = MultiplyMatrixVector(matrix, corner);
        rect.AddPoint(p.x, p.y);
    }
}

// Nothing moves or collides at this level of the tree.
void CEntity::StepLogic()
{}

void CEntity::StepCollisions()
{}

void CEntity::StepSeparation()
{}

void CEntity::MoveTo(float, float, float)
{}

void CEntity::Draw()
{
    if (!renderObject)
        return;
    flags.isBeingDrawn = true;
    if (kit::Atomic* atomic = AsAtomic(renderObject))
        kit::AtomicRender(atomic);
    else if (kit::Clump* clump = AsClump(renderObject))
        kit::ClumpRender(clump);
    flags.isBeingDrawn = false;
}

// The base ClearDrawLighting is empty, so these settings are left standing after the draw.
bool CEntity::ApplyDrawLighting()
{
    CSceneLights::DirectionalOff();
    CSceneLights::SetAmbientScene();
    return false;
}

void CEntity::ClearDrawLighting(bool)
{}

bool CEntity::ApplyBodyLighting()
{
    CSceneLights::DirectionalOn();
    CSceneLights::SetAmbientBright();
    // A burnt entity returns before the point lights are asked, so no extra lights are switched on
    // for it. ClearBodyLighting takes the same branch, which means isBurnt must not change between
    // the two calls.
    if (flags.isBurnt) {
        CSceneLights::SetFlatGrey(kBurntGrey);
        return false;
    }
    // Asked even for an entity that ignores the level, because the call may also switch on extra
    // lights.
    const float level = CPointLights::GetLightLevel(matrix.GetPosition());
    // A level of exactly 1.0 would scale nothing, so false is returned and there are no colours to
    // restore.
    if (!flags.ignoresLightLevel && level != 1.0f) {
        CSceneLights::ScaleByLightLevel(level);
        return true;
    }
    return false;
}

void CEntity::ClearBodyLighting(bool lit)
{
    if (flags.isBurnt) {
        CSceneLights::RestoreAmbientAndDirectional();
        return;
    }
    // Extra lights are removed whether or not the colours were scaled; `lit` must be what
    // ApplyBodyLighting returned.
    CPointLights::RemoveExtraLights();
    if (lit)
        CSceneLights::RestoreColours();
}

void CEntity::MarkForDeletion()
{}

// ---- render object ---------------------------------------------------------------------------------

void CEntity::AttachRenderObject(kit::Object* object)
{
    // An object held before is neither destroyed nor released here, so let go of it first.
    // modelIndex must already be set, as the user is counted on that model.
    renderObject = object;
    if (!object)
        return;
    if (kit::Frame* frame = FrameOf(object))
        matrix.AttachRwMatrix(kit::FrameGetMatrix(frame), false);
    if (CModelInfo* model = GetModelInfo())
        model->AddRef();
}

void CEntity::ReleaseRenderObject()
{
    if (!renderObject)
        return;
    // When a dormant object takes over, it attaches before the entity releases, so a count of 1
    // goes to 2 and back to 1 and does not touch 0 on the way.
    if (CModelInfo* model = GetModelInfo())
        model->Release();
    renderObject = nullptr;
    matrix.Detach();
}

kit::Frame* CEntity::SyncFrame()
{
    kit::Frame* frame = FrameOf(renderObject);
    kit::FrameUpdateObjects(frame);
    return frame;
}

// ---- collision bounds ------------------------------------------------------------------------------

void CEntity::GetSphereCentre(CVector& centre) const
{
    const CColModel* col = ColModelOf(*this);
    centre = col ? MultiplyMatrixVector(matrix, col->boundingSphere.centre) : matrix.position;
}

void CEntity::GetSphereCentreCopy(CVector& centre) const
{
    GetSphereCentre(centre);
}

float CEntity::GetSphereRadius() const
{
    // The radius is not passed through the matrix, so it fits only while the matrix does not
    // scale.
    const CColModel* col = ColModelOf(*this);
    return col ? col->boundingSphere.radius : 0.0f;
}

float CEntity::GetCentreHeight() const
{
    const CColModel* col = ColModelOf(*this);
    // A box whose lowest z is -1.0 gives 1.0. A box that starts above the origin gives a negative
    // height.
    return col ? -col->boundingBox.min.z : 0.0f;
}

bool CEntity::TouchesPoint(const CVector& point, float margin) const
{
    CVector centre;
    GetSphereCentre(centre);
    // With radius 2 and margin 1, points nearer than 3 pass, compared as squares against 9.
    // Squaring loses the sign, so a margin must not be below minus the radius.
    const float reach = GetSphereRadius() + margin;
    return (point - centre).MagnitudeSqr() < reach * reach;
}

// ---- visibility ------------------------------------------------------------------------------------

bool CEntity::InView() const
{
    CVector centre;
    GetSphereCentre(centre);
    return TheCamera.IsSphereVisible(centre, GetSphereRadius(), TheCamera.GetInverseMatrix());
}

bool CEntity::InViewIfDrawn() const
{
    if (!renderObject || !flags.isVisible)
        return false;
    return InView();
}

// The sphere centre inside the view decides at once. Otherwise the box made of the footprint and
// the collision box's height is out of view only when all eight of its corners lie outside one of
// the near, far, right and left planes; the top and bottom planes are not tried, so a building
// wholly above the view still counts as in view.
bool CEntity::InViewFrustum() const
{
    const CMatrix& inverse = TheCamera.GetInverseMatrix();
    const CVector* normals = TheCamera.frustumNormals;

    CVector centre;
    GetSphereCentre(centre);
    // In camera space y is the depth, so near and far are plain comparisons. The plane normals
    // point out of the view: a product above zero is outside.
    const CVector c = MultiplyMatrixVector(inverse, centre);
    bool inside = c.y >= frustumNearClip && c.y <= frustumFarClip;
    for (int plane = 0; plane < 4 && inside; plane++)
        inside = DotProduct(c, normals[plane]) <= 0.0f;
    if (inside)
        return true;

    CRect rect;
    GetFootprint(rect);
    const CColModel* col = ColModelOf(*this);
    // The box's heights are added without turning them, which suits an upright model. Without a
    // collision model all eight corners fall on the position.
    const float zLow = matrix.position.z + (col ? col->boundingBox.min.z : 0.0f);
    const float zHigh = matrix.position.z + (col ? col->boundingBox.max.z : 0.0f);
    const CVector corners[8] = {
        {rect.left, rect.top, zLow},     {rect.right, rect.top, zLow},     {rect.left, rect.bottom, zLow},
        {rect.right, rect.bottom, zLow}, {rect.left, rect.top, zHigh},     {rect.right, rect.top, zHigh},
        {rect.left, rect.bottom, zHigh}, {rect.right, rect.bottom, zHigh},
    };
    // Each counter belongs to one plane, and only a full 8 proves that the box is wholly outside.
    // Five corners out on the right and three on the left still count as in view, since the box
    // may span it.
    int nearOut = 0, farOut = 0, rightOut = 0, leftOut = 0;
    for (const CVector& corner : corners) {
        const CVector p = MultiplyMatrixVector(inverse, corner);
        nearOut += p.y < frustumNearClip;
        farOut += p.y > frustumFarClip;
        rightOut += DotProduct(p, normals[0]) > 0.0f;
        leftOut += DotProduct(p, normals[1]) > 0.0f;
    }
    return nearOut < 8 && farOut < 8 && rightOut < 8 && leftOut < 8;
}

// ---- map instances ---------------------------------------------------------------------------------

void CEntity::MakeLodBuilding()
{
    flags.isBigBuilding = true;
    flags.streamingExempt = true;
    flags.usesCollision = false;
    // Uses the matrix position, so the instance must be placed before this call.
    level = static_cast<uint16_t>(CZoneSet::LevelAt(matrix.position));
    CModelInfo* model = GetModelInfo();
    if (!model)
        return;
    // Judged by the level of the position, before the draw distance can reset it below. A
    // far-drawn model standing in level 2 thus keeps its own dictionary although its level ends as
    // 0.
    if (level == 0) {
        const int32_t generic = CTexDictionaryStore::FindSlot("generic");
        // The model record is shared, so the change reaches every entity of the model; one already
        // on that slot is left alone.
        if (generic < 0 || model->texDictionary != generic) {
            model->SetTexDictionary("generic");
            TraceMessage("%d:%s txd has been set to generic\n", modelIndex, model->GetName());
        }
    }
    // The kind is tested before the cast, because only these records have drawDistances there. A
    // distance of exactly 2000 keeps the level.
    if (IsAtomicKind(*model) && static_cast<CAtomicModelInfo*>(model)->drawDistances[0] > kAllLevelsDrawDistance)
        level = 0;
}

// ---- watched references ----------------------------------------------------------------------------

bool CEntity::WatchPointer(CEntity** variable)
{
    if (type == ENTITY_TYPE_BUILDING)
        return false;
    // One node per variable, so registering again costs a walk through the list but no second
    // node.
    for (CEntityWatchNode* node = watchers; node; node = node->next) {
        if (node->variable == variable)
            return true;
    }
    CEntityWatchNode* node = CEntityWatchPool::TakeNode();
    if (!node) {
        // This can change the entity's own list, so `watchers` is read only afterwards, when the
        // new node is linked at the head.
        CEntityWatchPool::DropAllStaleWatchers();
        node = CEntityWatchPool::TakeNode();
    }
    if (!node) {
        TraceMessage("No watch node left: a pointer to model %d is not watched\n", modelIndex);
        return false;
    }
    // The variable should already point at this entity. One that points elsewhere counts as stale,
    // and DropStaleWatchers would take its node back.
    node->variable = variable;
    node->next = watchers;
    watchers = node;
    return true;
}

void CEntity::NullWatchers()
{
    if (!watchers)
        return;
    CEntityWatchNode* last = watchers;
    for (CEntityWatchNode* node = watchers; node; node = node->next) {
        // A variable may have been turned to another entity since it was registered, and that
        // value must survive. A null `variable` marks a node whose holder is gone.
        if (node->variable && *node->variable == this)
            *node->variable = nullptr;
        node->variable = nullptr;
        last = node;
    }
    // The nodes are still chained, so the whole list goes back in one call, from its head to the
    // last node found by the walk.
    CEntityWatchPool::GiveBackList(watchers, last);
    watchers = nullptr;
}

void CEntity::DropStaleWatchers()
{
    // `link` is the address of the pointer that leads to the current node, so dropping the head
    // needs no special case. With A, B, C and B stale, it is the address of A's next, which is set
    // to C before B is given back.
    CEntityWatchNode** link = &watchers;
    while (CEntityWatchNode* node = *link) {
        if (node->variable && *node->variable == this) {
            link = &node->next;
            continue;
        }
        *link = node->next;
        node->variable = nullptr;
        CEntityWatchPool::GiveBackList(node, node);
    }
}
