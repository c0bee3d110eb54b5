// CEntity: anything placed in the world (buildings, treadables, dummies, objects, vehicles, peds).
// Never created alone; each pooled subclass takes its storage from its own pool.
//
// The virtual operations keep one order in every class of the tree (slots 0..16 here; CBuilding
// and CPhysicalEntity each add a slot 17). A base destructor cannot reach an override, so a class
// that overrides DestroyRenderObject calls its own version in its own destructor.
#pragma once

#include <cstdint>

#include "world/EntityFlags.h"
#include "world/Positioned.h"

class CModelInfo;
class CRect;
class CVector;
struct CEntityWatchNode;

namespace kit {
struct Frame;
struct Object;
}  // namespace kit

enum EntityType : uint8_t
{
    ENTITY_TYPE_NONE = 0,
    ENTITY_TYPE_BUILDING = 1,  // buildings and treadables
    ENTITY_TYPE_VEHICLE = 2,
    ENTITY_TYPE_PED = 3,
    ENTITY_TYPE_OBJECT = 4,
    ENTITY_TYPE_DUMMY = 5,
};

// The sectors an entity's sector-list nodes went into: columns x0..x1 and rows y0..y1, and the
// own sector among them. Empty (x0 > x1) while the entity is in no sector.
struct CSectorSpan
{
    int8_t x0 = 0;
    int8_t y0 = 0;
    int8_t x1 = -1;
    int8_t y1 = -1;
    int8_t ownX = 0;
    int8_t ownY = 0;

    bool IsEmpty() const { return x0 > x1 || y0 > y1; }
    // visit(x, y, own) for every sector, row by row.
    template <class Visit> void ForEachSector(Visit visit) const
    {
        for (int32_t y = y0; y <= y1; y++) {
            for (int32_t x = x0; x <= x1; x++)
                visit(x, y, x == ownX && y == ownY);
        }
    }
};

class CEntity : public CPositioned
{
public:
    kit::Object* renderObject = nullptr;  // the entity's own kit atomic or clump, or none
    uint8_t type : 3;                     // EntityType
    uint8_t status : 5;                   // set by the subclasses; 0 = controlled by the player
    EntityFlags flags;
    uint16_t visitMark = 0;                // scan code of the last world scan that handled the entity
    uint16_t randomSeed = 0;               // 0..32767, drawn at construction
    int16_t modelIndex = -1;               // model id, -1 before a model is assigned
    uint16_t level = 0;                    // map area the entity belongs to; 0 = all levels
    CEntityWatchNode* watchers = nullptr;  // head of the watched pointers to this entity
    CSectorSpan linkedSectors;             // where the base LinkToSectors put the entity

    // Identity matrix, type none, status 4, every flag clear but isVisible, a fresh random seed.
    CEntity();
    // DestroyRenderObject (this class's own), then NullWatchers.
    ~CEntity() override;

    // ---- virtual operations, in slot order -----------------------------------------------------
    // Into the sector lists of the entity's kind that the footprint covers: the own list of the
    // sector of the footprint's centre, the overlap list of every other one. A sector whose node
    // cannot be had (the PtrNodes pool is empty) is traced and left out.
    virtual void LinkToSectors();
    // Out of the lists the entity was linked into, even when its matrix changed since.
    virtual void UnlinkFromSectors();
    // Stores the model index, then builds the render object; one already made is destroyed first.
    virtual void AssignModel(int32_t model);
    // Stores the model index only.
    virtual void AssignModelOnly(int32_t model);
    // A new instance of the model as the render object, placed by the matrix (which is attached
    // to the instance's frame and written into it); the model gets one more user. Nothing when
    // the model has no record or yields no instance.
    virtual void BuildRenderObject();
    // Detaches the matrix; destroys the render object (an atomic with its frame, a clump whole)
    // and takes the model's user away.
    virtual void DestroyRenderObject();
    // The x/y extent of the model's collision box under the matrix (see Entity.cpp: four of the
    // box's corners only). A model without a collision model gives the position alone.
    virtual void GetFootprint(CRect& rect) const;
    virtual void StepLogic();
    virtual void StepCollisions();
    virtual void StepSeparation();
    virtual void MoveTo(float x, float y, float z);
    // The per-model visual work before drawing (EntityDrawPreparation.cpp): pole shadows, trees
    // swaying and banners flapping in the wind, pickups, streaks, a flickering light, glass panes
    // and traffic lights, then the model's light effects. Peds and vehicles do their own.
    virtual void PrepareDraw();
    // Draws the render object (an atomic through its render callback, a clump through the kit's
    // clump drawing) with isBeingDrawn set while it runs; nothing without a render object.
    virtual void Draw();
    // The lights of the entity's draw; the result goes to ClearDrawLighting. The map is lit by
    // the scene's ambient light alone.
    virtual bool ApplyDrawLighting();
    virtual void ClearDrawLighting(bool lit);
    virtual void MarkForDeletion();

    // ---- render object -------------------------------------------------------------------------
    // Adopts an existing kit atomic or clump: the matrix is attached (not owned) to its frame's
    // modelling matrix and takes its values; the model gets one more user. Null leaves the
    // entity without a render object.
    void AttachRenderObject(kit::Object* object);
    // Forgets the render object without destroying it: the model loses a user, the matrix is
    // detached. Nothing without a render object.
    void ReleaseRenderObject();
    // Tells the kit that the render object's frame moved; its frame, or null without one.
    kit::Frame* SyncFrame();
    // The model's light effects (its 2D effects), while the entity prepares to draw.
    void ProcessLightEffects();

    // ---- the model's collision bounds, placed by the matrix ----------------------------------
    // A model without a collision model counts as a point at the position: centre there,
    // radius 0, centre height 0 (traced once per model until the world starts again).
    void GetSphereCentre(CVector& centre) const;
    void GetSphereCentreCopy(CVector& centre) const;
    float GetSphereRadius() const;
    // Minus the collision box's lowest z: the height of the model's origin above its bottom.
    float GetCentreHeight() const;
    // True when the point lies strictly inside the bounding sphere grown by `margin`.
    bool TouchesPoint(const CVector& point, float margin) const;

    // ---- visibility ------------------------------------------------------------------------------
    // The camera's sphere test on the bounding sphere.
    bool InView() const;
    // False without a render object or without isVisible, else InView.
    bool InViewIfDrawn() const;
    // The renderer's test for big buildings against the camera's frustum (see Entity.cpp).
    bool InViewFrustum() const;

    // ---- map instances ---------------------------------------------------------------------------
    // Turns a map instance into a big building: far-visible, exempt from the streamer's sector
    // passes, without collision, at the level of its position (0 for a draw distance above 2000).
    // A model of the shared level takes the "generic" texture dictionary.
    void MakeLodBuilding();

    // The model record of modelIndex, or null when it has none.
    CModelInfo* GetModelInfo() const;

    // Forgets which models were traced for having no collision model; world start.
    static void ClearMissingColModelTraces();

    // The type in the low 3 bits and the status in the high 5 bits of one byte, as saves keep it.
    uint8_t GetTypeAndStatus() const { return static_cast<uint8_t>(type | status << 3); }
    void SetTypeAndStatus(uint8_t value)
    {
        type = value & 7;
        status = value >> 3;
    }

    // ---- watched references to this entity ------------------------------------------------------
    // Registers the address of a pointer variable that points at this entity, so that it is set
    // to none when the entity is destroyed; once per variable. Buildings are never watched. When
    // the watch pool is full its stale nodes are taken back first; when it is still full the
    // variable is traced and not watched. True when the variable is watched.
    bool WatchPointer(CEntity** variable);
    // Sets every registered variable that still points at this entity to none and gives all the
    // entity's watch nodes back.
    void NullWatchers();
    // Gives back the watch nodes whose variables no longer point at this entity (or whose holder
    // is gone).
    void DropStaleWatchers();

protected:
    // The sector rectangle and own sector of the footprint, clamped to the grid.
    CSectorSpan FootprintSectors() const;
    // The lighting of peds, vehicles and cutscene actors: the directional light on, the bright
    // ambient, and the level of the point lights that reach the entity (which may switch extra
    // lights on); burnt, a flat grey. True when the colours were scaled by the light level.
    bool ApplyBodyLighting();
    void ClearBodyLighting(bool lit);

private:
    // The parts of PrepareDraw.
    void PrepareObjectDraw();
    void SwayTree();
    void FlapBanner();
    void StorePoleShadow(float x, float y, float z, float length, float width, int32_t slot);
    void WriteThrough();
};
