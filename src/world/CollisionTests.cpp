#include "world/CollisionTests.h"

#include <iterator>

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

CCollisionSphere gPedSpheres[3];
CCollisionSphere gLyingSpheres[3];
CCollisionSphere gFallenPedSpheres[4];
CCollisionSphere gGenericSpheres[CCollisionTests::kNumGenericModels][4];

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
constexpr SphereRow kFallenPedRows[] = {
    {{0.0f, -0.4f, -0.9f}, 0.35f, kSurfacePed, 4},
    {{0.0f, -0.1f, -0.9f}, 0.35f, kSurfacePed, 1},
    {{0.0f, 0.25f, -0.9f}, 0.35f, kSurfacePed, 0},
    {{0.0f, 0.65f, -0.9f}, 0.3f, kSurfacePed, 6},
};

struct GenericModelRows
{
    BuiltInRow bounds;
    int32_t count;
    SphereRow spheres[4];
};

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
    model.FreeVolumes();
    model.ownsArrays = 0;
    model.level = 0;
    model.boundingSphere.Set(row.sphereRadius, row.sphereCentre, 0, 0);
    model.boundingBox.Set(row.boxMin, row.boxMax, 0, 0);
}

void SetSpheres(CColModel& model, CCollisionSphere* storage, const SphereRow* rows, int32_t count)
{
    for (int32_t i = 0; i < count; i++)
        storage[i].Set(rows[i].radius, rows[i].centre, rows[i].surface, rows[i].piece);
    model.spheres = storage;
    model.numSpheres = static_cast<int16_t>(count);
}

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
    const int32_t index = id - kFirstGenericModelId;
    if (index < 0 || index >= kNumGenericModels)
        return nullptr;
    return &genericModels[index];
}

// No collision data of a level is read yet, so there is no cache to keep and no level to switch.
void CCollisionTests::Init()
{}

void CCollisionTests::Shutdown()
{}

void CCollisionTests::Update()
{}

void SwitchActiveLevel()
{}
