/*
 * Sets up the collision models built into the program and manages the triangle planes that other
 * models get on demand. The built-in models are filled from constant tables and point at static
 * sphere arrays. Planes are tracked by a fixed pool of nodes that move between a free list and a
 * list ordered by last use; a model holds its node behind its planes, and the node points back at
 * the model. GetTrianglePlanes takes a node, builds planes where needed and marks the model as
 * most recent, which may cost the least recently used model its planes. Init has to run before
 * nodes are handed out; until then planes are built without one.
 */
#include "world/CollisionTests.h"

#include <iterator>
#include <new>

#include "world/ColModel.h"

CColModel CCollisionTests::hierarchyBoundsModel;
CColModel CCollisionTests::cutsceneModels[kNumCutsceneModels];
CColModel CCollisionTests::pedModel;
CColModel CCollisionTests::lyingModel;
CColModel CCollisionTests::fallenPedModel;
CColModel CCollisionTests::genericModels[kNumGenericModels];

namespace {

// Surface types of the surface table that the built-in models use.
constexpr uint8_t kSurfacePed = 17;
constexpr uint8_t kSurfaceGeneric = 10;
constexpr uint8_t kSurfaceGenericF = 29;

struct SphereRow
{
    CVector centre;
    float radius;
    uint8_t surface;
    uint8_t piece;
};

struct BuiltInRow
{
    CVector sphereCentre;
    float sphereRadius;
    CVector boxMin;
    CVector boxMax;
};

// The built-in models point straight into these arrays, which is why their ownsArrays is 0:
// delete[] on them would be undefined behaviour.
CCollisionSphere gPedSpheres[3];
CCollisionSphere gLyingSpheres[3];
CCollisionSphere gFallenPedSpheres[4];
CCollisionSphere gGenericSpheres[CCollisionTests::kNumGenericModels][4];

// The stack reaches from z -0.6 (-0.25 - 0.35) to 0.9 (0.55 + 0.35), the top of the box given to
// pedModel; the box goes on down to -1.0 without a sphere.
constexpr SphereRow kPedRows[] = {
    {{0.0f, 0.0f, -0.25f}, 0.35f, kSurfacePed, 0},
    {{0.0f, 0.0f, 0.15f}, 0.35f, kSurfacePed, 0},
    {{0.0f, 0.0f, 0.55f}, 0.35f, kSurfacePed, 0},
};
constexpr SphereRow kLyingRows[] = {
    {{0.0f, 0.35f, -0.9f}, 0.3f, kSurfacePed, 0},
    {{0.0f, 0.0f, -0.9f}, 0.4f, kSurfacePed, 0},
    {{0.0f, -0.35f, -0.9f}, 0.3f, kSurfacePed, 0},
};
// Unlike the other ped rows these carry different piece numbers, so a contact can tell which part
// of the body was hit.
constexpr SphereRow kFallenPedRows[] = {
    {{0.0f, -0.4f, -0.9f}, 0.35f, kSurfacePed, 4},
    {{0.0f, -0.1f, -0.9f}, 0.35f, kSurfacePed, 1},
    {{0.0f, 0.25f, -0.9f}, 0.35f, kSurfacePed, 0},
    {{0.0f, 0.65f, -0.9f}, 0.3f, kSurfacePed, 6},
};

// Only the first `count` spheres are copied; the places after them stay zero and are not used.
struct GenericModelRows
{
    BuiltInRow bounds;
    int32_t count;
    SphereRow spheres[4];
};

// The position in the table is the model id less 190, so rows must stay in id order for
// GetGenericModel.
constexpr GenericModelRows kGenericRows[CCollisionTests::kNumGenericModels] = {
    // A (190): three spheres
    {{{0.0f, -0.6f, 0.0f}, 1.5f, {-0.3f, -1.2f, -0.6f}, {0.3f, 0.0f, 0.6f}},
     3,
     {{{0.0f, -0.25f, -0.35f}, 0.15f, kSurfaceGeneric, 0},
      {{0.0f, -0.95f, -0.35f}, 0.15f, kSurfaceGeneric, 0},
      {{0.0f, -0.6f, 0.25f}, 0.25f, kSurfaceGeneric, 0}}},
    // B (191): four spheres in a row
    {{{0.0f, 0.0f, 0.0f}, 2.2f, {-1.2f, -0.3f, -0.2f}, {1.2f, 0.3f, 0.2f}},
     4,
     {{{0.85f, -0.05f, 0.0f}, 0.15f, kSurfaceGeneric, 0},
      {{0.4f, 0.05f, 0.0f}, 0.15f, kSurfaceGeneric, 0},
      {{-0.4f, 0.05f, 0.0f}, 0.15f, kSurfaceGeneric, 0},
      {{-0.85f, -0.05f, 0.0f}, 0.15f, kSurfaceGeneric, 0}}},
    // C (192): four spheres, flat panel
    {{{0.0f, 0.0f, 0.0f}, 1.4f, {-0.3f, -0.6f, -0.15f}, {0.3f, 0.6f, 0.15f}},
     4,
     {{{0.15f, 0.45f, 0.0f}, 0.15f, kSurfaceGeneric, 0},
      {{0.15f, -0.45f, 0.0f}, 0.15f, kSurfaceGeneric, 0},
      {{-0.15f, -0.45f, 0.0f}, 0.15f, kSurfaceGeneric, 0},
      {{-0.15f, 0.45f, 0.0f}, 0.15f, kSurfaceGeneric, 0}}},
    // D (193): four spheres, panel along +y
    {{{0.0f, 0.5f, 0.0f}, 1.7f, {-0.7f, -0.2f, -0.3f}, {0.7f, 1.2f, 0.3f}},
     4,
     {{{-0.4f, 0.1f, 0.0f}, 0.2f, kSurfaceGeneric, 0},
      {{-0.4f, 0.9f, 0.0f}, 0.2f, kSurfaceGeneric, 0},
      {{0.4f, 0.1f, 0.0f}, 0.2f, kSurfaceGeneric, 0},
      {{0.4f, 0.9f, 0.0f}, 0.2f, kSurfaceGeneric, 0}}},
    // E (194): four spheres, panel along -y
    {{{0.0f, -0.4f, 0.0f}, 1.4f, {-0.7f, -0.9f, -0.3f}, {0.7f, 0.2f, 0.3f}},
     4,
     {{{-0.4f, -0.1f, 0.0f}, 0.2f, kSurfaceGeneric, 0},
      {{-0.4f, -0.6f, 0.0f}, 0.2f, kSurfaceGeneric, 0},
      {{0.4f, -0.1f, 0.0f}, 0.2f, kSurfaceGeneric, 0},
      {{0.4f, -0.6f, 0.0f}, 0.2f, kSurfaceGeneric, 0}}},
    // F (195): two spheres of radius 0.35
    {{{0.0f, 0.0f, 0.0f}, 1.4f, {-0.7f, -0.4f, -0.4f}, {0.7f, 0.4f, 0.4f}},
     2,
     {{{-0.3f, 0.0f, 0.0f}, 0.35f, kSurfaceGenericF, 0}, {{0.3f, 0.0f, 0.0f}, 0.35f, kSurfaceGenericF, 0}}},
    // G (196): two spheres of radius 0.2
    {{{0.4f, 0.0f, 0.0f}, 0.7f, {-0.3f, -0.3f, -0.3f}, {1.1f, 0.3f, 0.3f}},
     2,
     {{{0.0f, 0.0f, 0.0f}, 0.2f, kSurfacePed, 0}, {{0.8f, 0.0f, 0.0f}, 0.2f, kSurfacePed, 0}}},
    // H (197): two spheres of radius 0.15
    {{{0.25f, 0.0f, 0.0f}, 0.5f, {-0.2f, -0.2f, -0.2f}, {0.7f, 0.2f, 0.2f}},
     2,
     {{{0.0f, 0.0f, 0.0f}, 0.15f, kSurfacePed, 0}, {{0.5f, 0.0f, 0.0f}, 0.15f, kSurfacePed, 0}}},
};

// Level 0, the bounds of the row, no volumes of its own and arrays that are never freed.
void SetBounds(CColModel& model, const BuiltInRow& row)
{
    // Must come before the flag is cleared: arrays the model owns are deleted here, while on a
    // second run over a model still flagged 0 the static arrays are only let go.
    model.FreeVolumes();
    model.ownsArrays = 0;
    // Replaces the current level that the constructor stored.
    model.level = 0;
    model.boundingSphere.Set(row.sphereRadius, row.sphereCentre, 0, 0);
    model.boundingBox.Set(row.boxMin, row.boxMax, 0, 0);
}

// `storage` must have room for `count` spheres and outlive the model, which keeps the pointer and
// does not copy the spheres.
void SetSpheres(CColModel& model, CCollisionSphere* storage, const SphereRow* rows, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        storage[i].Set(rows[i].radius, rows[i].centre, rows[i].surface, rows[i].piece);
    model.spheres = storage;
    model.numSpheres = static_cast<int16_t>(count);
}

// Shared by the hierarchy and cutscene models, which get bounds but no spheres.
constexpr BuiltInRow kTwoUnitBounds = {{0.0f, 0.0f, 0.0f}, 2.0f, {-2.0f, -2.0f, -2.0f}, {2.0f, 2.0f, 2.0f}};

}  // namespace

void CCollisionTests::BuildBuiltInModels()
{
    SetBounds(hierarchyBoundsModel, kTwoUnitBounds);
    for (CColModel& model : cutsceneModels)
        SetBounds(model, kTwoUnitBounds);

    SetBounds(pedModel, {{0.0f, 0.0f, 0.0f}, 1.25f, {-0.35f, -0.35f, -1.0f}, {0.35f, 0.35f, 0.9f}});
    SetSpheres(pedModel, gPedSpheres, kPedRows, std::size(kPedRows));

    SetBounds(lyingModel, {{0.0f, 0.0f, 0.0f}, 2.0f, {-0.7f, -0.7f, -1.2f}, {0.7f, 0.7f, 0.0f}});
    SetSpheres(lyingModel, gLyingSpheres, kLyingRows, std::size(kLyingRows));

    SetBounds(fallenPedModel, {{0.0f, 0.0f, 0.0f}, 2.0f, {-0.4f, -1.0f, -1.25f}, {0.4f, 1.2f, -0.5f}});
    SetSpheres(fallenPedModel, gFallenPedSpheres, kFallenPedRows, std::size(kFallenPedRows));

    for (int32_t i = 0; i < kNumGenericModels; i++) {
        SetBounds(genericModels[i], kGenericRows[i].bounds);
        SetSpheres(genericModels[i], gGenericSpheres[i], kGenericRows[i].spheres, kGenericRows[i].count);
    }
}

CColModel* CCollisionTests::GetGenericModel(int32_t id)
{
    // 190 gives index 0 and 197 gives 7; 189 (-1) and 198 (8) are refused.
    const int32_t index = id - kFirstGenericModelId;
    if (index < 0 || index >= kNumGenericModels)
        return nullptr;
    return &genericModels[index];
}

// ---- the triangle-plane cache ----------------------------------------------------------------------
// Nodes in use run from the most recently used after gUsedHead to the least before gUsedTail.

namespace {

CColModelCacheNode* gCacheNodes = nullptr;  // kCacheNodes of them while the cache is built
// The heads and tails are end markers that carry no model. Real nodes lie between them, so linking
// and unlinking always find a neighbour on both sides and need no null checks.
CColModelCacheNode gUsedHead;
CColModelCacheNode gUsedTail;
CColModelCacheNode gFreeHead;
CColModelCacheNode gFreeTail;

// Forgets whatever nodes were linked without touching them, so they must be drained or deleted by
// the caller.
void ResetList(CColModelCacheNode& head, CColModelCacheNode& tail)
{
    head = CColModelCacheNode{};
    tail = CColModelCacheNode{};
    head.next = &tail;
    tail.previous = &head;
}

void Unlink(CColModelCacheNode* node)
{
    node->previous->next = node->next;
    node->next->previous = node->previous;
    // A null `next` marks a node that is in neither list; MakeMostRecent and ReleaseCacheNode rely
    // on it to decide whether to unlink first.
    node->previous = nullptr;
    node->next = nullptr;
}

void InsertAfter(CColModelCacheNode& head, CColModelCacheNode* node)
{
    // The old first node is read from head.next twice, so head.next may be overwritten only at the
    // end.
    node->next = head.next;
    node->previous = &head;
    head.next->previous = node;
    head.next = node;
}

bool IsEmpty(const CColModelCacheNode& head, const CColModelCacheNode& tail)
{
    return head.next == &tail;
}

// A node for a model: a free one, else the least recently used one, whose model gives up its
// planes. Null while there is no cache.
CColModelCacheNode* TakeNode()
{
    if (!gCacheNodes)
        return nullptr;
    // With no free node, the one before gUsedTail is reclaimed: it moves to the free list and is
    // then taken from there like any other.
    if (IsEmpty(gFreeHead, gFreeTail)) {
        CColModelCacheNode* oldest = gUsedTail.previous;
        CColModel* model = oldest->model;
        Unlink(oldest);
        oldest->model = nullptr;
        InsertAfter(gFreeHead, oldest);
        // Cleared before the planes are freed, because FreeTrianglePlanes would otherwise hand
        // back a node that is already in the free list.
        model->SetCacheNode(nullptr);
        model->FreeTrianglePlanes();
    }
    CColModelCacheNode* node = gFreeHead.next;
    Unlink(node);
    return node;
}

// The model's node goes to the front of the nodes in use, as the most recently used.
void MakeMostRecent(CColModel& colModel, CColModelCacheNode* node)
{
    // A node fresh from TakeNode is in no list, while one the model already had is still among the
    // nodes in use.
    if (node->next)
        Unlink(node);
    node->model = &colModel;
    InsertAfter(gUsedHead, node);
    // The node is written behind the planes, so these must be built before this call; without them
    // it would be ignored.
    colModel.SetCacheNode(node);
}

}  // namespace

int32_t CCollisionTests::collisionLevel = 0;

void CCollisionTests::Init()
{
    // Drains an earlier cache and also links the list ends to each other, which InsertAfter needs
    // and which has not happened yet at program start.
    Shutdown();
    gCacheNodes = new (std::nothrow) CColModelCacheNode[kCacheNodes];
    // If the allocation fails there is simply no cache: planes are still built, but no model is
    // made to give them up for another.
    if (gCacheNodes) {
        for (int32_t i = 0; i < kCacheNodes; i++)
            InsertAfter(gFreeHead, &gCacheNodes[i]);
    }
    collisionLevel = 0;
}

void CCollisionTests::Shutdown()
{
    // gCacheNodes is tested first because before the first Init the list ends are unlinked and
    // would not look empty. Each model in use loses its planes, and with them its pointer to a
    // node, before the nodes are deleted.
    while (gCacheNodes && !IsEmpty(gUsedHead, gUsedTail)) {
        CColModelCacheNode* node = gUsedHead.next;
        CColModel* model = node->model;
        Unlink(node);
        model->SetCacheNode(nullptr);
        model->FreeTrianglePlanes();
    }
    delete[] gCacheNodes;
    gCacheNodes = nullptr;
    ResetList(gUsedHead, gUsedTail);
    ResetList(gFreeHead, gFreeTail);
}

// Planes that are already there are kept and only the node is moved to the front; otherwise they
// are built anew. A model without a node still succeeds.
bool CCollisionTests::GetTrianglePlanes(CColModel& colModel)
{
    if (colModel.numTriangles <= 0 || !colModel.triangles || !colModel.vertices)
        return false;
    CColModelCacheNode* node = colModel.GetCacheNode();
    // Matching counts are the only sign that the planes belong to the present triangles.
    if (colModel.trianglePlanes && colModel.numTrianglePlanes == colModel.numTriangles) {
        if (!node)
            node = TakeNode();  // planes built while there was no cache
        if (node)
            MakeMostRecent(colModel, node);
        return true;
    }

    // No planes yet, or planes of triangles that were read again since: built (again) here.
    if (!node)
        node = TakeNode();
    // BuildTrianglePlanes starts by freeing the old planes, which would release the node; clearing
    // it first keeps it for this model.
    colModel.SetCacheNode(nullptr);
    colModel.BuildTrianglePlanes();
    // The node, whether just taken or still in the list of nodes in use, would otherwise stay tied
    // up by a model without planes.
    if (!colModel.trianglePlanes) {
        if (node)
            ReleaseCacheNode(node);
        return false;
    }
    if (node)
        MakeMostRecent(colModel, node);
    return true;
}

void CCollisionTests::ReleaseCacheNode(CColModelCacheNode* node)
{
    // Without a cache there is no list to return a node to.
    if (!node || !gCacheNodes)
        return;
    if (node->next)
        Unlink(node);
    node->model = nullptr;
    // Goes to the front of the free list, so it is the next one TakeNode hands out.
    InsertAfter(gFreeHead, node);
}
