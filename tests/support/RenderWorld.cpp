/*
 * Sets up a small world that can be drawn on a kit device, and fills it with square models. The
 * constructor brings up the stores, the streamer, the render lists, the camera and the lights, and
 * the destructor takes them down. Look aims the game's camera and the kit's together, so both must
 * be changed there. The free functions add models to the store and put entities into the world;
 * they work on the same process-wide state, which a started RenderWorld has to provide first.
 */
#include "support/RenderWorld.h"

#include <cmath>

#include "camera/Camera.h"
#include "loading/AtomicModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Kit.h"
#include "platform/kit/Material.h"
#include "platform/kit/World.h"
#include "render/KitHelpers.h"
#include "render/RenderPlugins.h"
#include "render/SceneLights.h"
#include "render/WorldRenderer.h"
#include "shell/EnginePlugins.h"
#include "support/KitOnWindow.h"
#include "support/WorldScope.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/Object.h"
#include "world/World.h"

namespace test {

RenderWorld::RenderWorld(const char* device, os::BackendKind backend)
{
    mStarted =
        StartKitOnWindow(device, backend, "world", kWidth, kHeight, 0x100000, mWindow, AttachEnginePlugins, &mError);
    // After a failed start nothing below exists; mStarted stays false, and the destructor then
    // only stops the kit.
    if (!mStarted)
        return;
    StartWorldStores();
    CWellKnownModels::Init();
    CModelStreamer::Init();
    CRenderPlugins::InitLists();
    CWorldRenderer::Init();
    mCamera = CreateCameraWithRasters(kWidth, kHeight, true);
    kit::CameraSetNearClipPlane(mCamera, kNearClip);
    mWorld = kit::WorldCreate({-10000.0f, -10000.0f, -10000.0f}, {10000.0f, 10000.0f, 10000.0f});
    kit::WorldAddCamera(mWorld, mCamera);
    CSceneLights::Create(mWorld);
    TheCamera.SetRenderCamera(mCamera);
    // TheCamera is global, so both scales are set here and do not depend on what ran before.
    TheCamera.lodDistanceScale = 1.0f;
    TheCamera.lodDistanceScaleRaw = 1.0f;
    CRenderPlugins::SetRenderCamera(mCamera);
}

RenderWorld::~RenderWorld()
{
    if (mStarted) {
        CWorldRenderer::Shutdown();
        CRenderPlugins::ShutdownLists();
        // Every model is unloaded while the streamer and the stores are still up.
        for (int32_t id = 0; id < CModelStreamer::kNumRecords; id++)
            CModelStreamer::UnloadModel(id);
        CModelStreamer::Shutdown();
        CWellKnownModels::Shutdown();
        // TheCamera outlives this object and must not keep a pointer to the camera destroyed
        // below.
        TheCamera.SetRenderCamera(nullptr);
        StopWorldStores();
        // The lights and the camera leave the world before it is destroyed, and the camera itself
        // goes last.
        CSceneLights::Destroy(mWorld);
        kit::WorldRemoveCamera(mWorld, mCamera);
        kit::WorldDestroy(mWorld);
        DestroyCamera(mCamera);
        // The field of view is also global; without this the angle of the last Look would carry
        // over to later code.
        SetFieldOfView(45.0f);
    }
    StopKitOnWindow(mWindow);
}

void RenderWorld::Look(const CVector& source, const CVector& front, const CVector& up, float farClip, float fieldOfView)
{
    // Front and up are stored as given, so they should be perpendicular unit vectors. For
    // LookAlongY, up (0, 0, 1) and front (0, 1, 0) give (-1, 0, 0), which lies to the viewer's
    // left.
    TheCamera.matrix.GetRight() = CrossProduct(up, front);
    TheCamera.matrix.GetForward() = front;
    TheCamera.matrix.GetUp() = up;
    TheCamera.matrix.GetPosition() = source;
    SetFieldOfView(fieldOfView);
    // The frustum is worked out from the matrix and the field of view, so both are set before it.
    TheCamera.CalculateViewFrustum();

    // As the camera's update hands its matrix to the render camera's frame.
    kit::Frame* frame = kit::CameraGetFrame(mCamera);
    kit::Matrix* placement = kit::FrameGetMatrix(frame);
    const CMatrix& m = TheCamera.matrix;
    placement->right = {m.GetRight().x, m.GetRight().y, m.GetRight().z};
    placement->up = {m.GetUp().x, m.GetUp().y, m.GetUp().z};
    // The axes are named differently on the two sides: the game's forward is the kit's at.
    placement->at = {m.GetForward().x, m.GetForward().y, m.GetForward().z};
    placement->pos = {source.x, source.y, source.z};
    // The fields above were written directly, so the matrix and then the frame have to be updated
    // before the camera uses them.
    kit::MatrixUpdate(placement);
    kit::FrameUpdateObjects(frame);

    kit::CameraSetFarClipPlane(mCamera, farClip);
    // Half the view's width at distance 1, from an angle in degrees: 90 gives tan 45 = 1. The
    // height is three quarters of it, a 4:3 view.
    const float window = std::tan(fieldOfView * 0.5f * 3.14159265f / 180.0f);
    kit::CameraSetViewWindow(mCamera, {window, window * 0.75f});
    // Read back from the kit camera, so the globals hold the planes it really has.
    frustumNearClip = kit::CameraGetNearClipPlane(mCamera);
    frustumFarClip = kit::CameraGetFarClipPlane(mCamera);
    CRenderPlugins::SetRenderCamera(mCamera);
}

void RenderWorld::LookAlongY(const CVector& source, float farClip, float fieldOfView)
{
    Look(source, CVector(0.0f, 1.0f, 0.0f), CVector(0.0f, 0.0f, 1.0f), farClip, fieldOfView);
}

// The sphere and the box share the radius as half-size, so the box's corners lie outside the
// sphere, at about 1.73 times the radius.
void GiveBounds(CModelInfo* model, float radius)
{
    auto* col = new CColModel();
    col->boundingSphere.centre = CVector();
    col->boundingSphere.radius = radius;
    col->boundingBox.min = CVector(-radius, -radius, -radius);
    col->boundingBox.max = CVector(radius, radius, radius);
    model->SetColModel(col, true);
}

namespace {

// Fills one slot per draw distance and ignores those past kMaxAtomics. A null model is let
// through, so the callers can return it unchanged.
void SetUpSquares(CAtomicModelInfo* model, int32_t id, const std::vector<float>& drawDistances, bool loaded,
                  float radius)
{
    if (!model)
        return;
    int32_t slot = 0;
    for (float distance : drawDistances) {
        if (slot >= CAtomicModelInfo::kMaxAtomics)
            break;
        model->drawDistances[slot] = distance;
        // A model that is not loaded still gets its distances, count and bounds, but no atomics.
        if (loaded) {
            // The colour tells model and slot apart in a picture: id 300 in slot 1 gives red 44
            // and green 1. Ids 256 apart share the same red.
            kit::Atomic* atomic = MakeSquareAtomic({uint8_t(id & 255), uint8_t(slot), 200, 255});
            CRenderPlugins::SetAtomicModelInfo(atomic, model);
            model->SetAtomic(slot, atomic);
        }
        slot++;
    }
    model->numAtomics = static_cast<uint8_t>(slot);
    model->alpha = 255;
    GiveBounds(model, radius);
}

template <class Entity> Entity* Place(Entity* entity, int32_t model, const CVector& position)
{
    if (!entity)
        return nullptr;
    // Position and model are set before the entity is added, so the world receives it complete.
    entity->matrix.SetTranslate(position.x, position.y, position.z);
    entity->AssignModelOnly(model);
    CWorld::AddEntity(entity);
    return entity;
}

}  // namespace

kit::Atomic* MakeSquareAtomic(const kit::Rgba& colour)
{
    kit::Geometry* geometry =
        kit::GeometryCreate(4, 2, kit::GEOMETRY_POSITIONS | kit::GEOMETRY_MODULATE_MATERIAL_COLOUR);
    // A 2 by 2 square in the x-z plane, its corners anticlockwise seen from negative y, so
    // LookAlongY sees it face on from there. The triangles share the diagonal from corner 0 to
    // corner 2.
    geometry->morphTargets[0].vertices = {{-1, 0, -1}, {1, 0, -1}, {1, 0, 1}, {-1, 0, 1}};
    geometry->triangles[0] = {{0, 1, 2}, 0};
    geometry->triangles[1] = {{0, 2, 3}, 0};
    kit::Material* material = kit::MaterialCreate();
    material->colour = colour;
    kit::GeometryAddMaterial(geometry, material);
    // Gives up only the reference held here; the geometry keeps the material. The geometry is let
    // go the same way once the atomic has it.
    kit::MaterialDestroy(material);
    // Meshes and bounds are derived from the triangles, material and vertices, so these must all
    // be in place by now.
    kit::GeometryBuildMeshes(geometry);
    kit::GeometryUpdateBounds(geometry);
    kit::Atomic* atomic = kit::AtomicCreate();
    kit::AtomicSetGeometry(atomic, geometry);
    kit::GeometryDestroy(geometry);
    return atomic;
}

kit::Clump* MakeSquareClump(const kit::Rgba& colour)
{
    kit::Clump* clump = kit::ClumpCreate();
    kit::Frame* root = kit::FrameCreate();
    kit::ClumpSetFrame(clump, root);
    kit::Atomic* atomic = MakeSquareAtomic(colour);
    // The clump and its atomic share one frame, so moving the root moves the square.
    kit::AtomicSetFrame(atomic, root);
    kit::ClumpAddAtomic(clump, atomic);
    return clump;
}

CAtomicModelInfo* AddSquareModel(int32_t id, const std::vector<float>& drawDistances, bool loaded, float radius)
{
    CAtomicModelInfo* model = CModelInfoStore::AddAtomicModel(id);
    SetUpSquares(model, id, drawDistances, loaded, radius);
    return model;
}

CTimedModelInfo* AddTimedSquareModel(int32_t id, const std::vector<float>& drawDistances, int32_t hourOn,
                                     int32_t hourOff, bool loaded, float radius)
{
    CTimedModelInfo* model = CModelInfoStore::AddTimedModel(id);
    SetUpSquares(model, id, drawDistances, loaded, radius);
    // The store may have returned null, which SetUpSquares accepts but these writes would not.
    if (model) {
        model->hourOn = hourOn;
        model->hourOff = hourOff;
    }
    return model;
}

CBuilding* PlaceBuilding(int32_t model, const CVector& position)
{
    return Place(new CBuilding(), model, position);
}

CObject* PlaceObject(int32_t model, const CVector& position)
{
    return Place(new CObject(), model, position);
}

}  // namespace test
