// The delivery run: scattering and placing items, the vehicle taking them, the load on it, the route
// trace and the items' glows.
#include "gameplay/DeliveryRun.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "core/Debug.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/WantedLevel.h"
#include "loading/WellKnownModels.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/Billboards.h"
#include "render/Coronas.h"
#include "vehicles/Vehicle.h"
#include "world/Building.h"
#include "world/CollisionPrimitives.h"
#include "world/Object.h"
#include "world/World.h"

CDeliveryItem CDeliveryRun::items[kNumItems];
bool CDeliveryRun::active = false;
int32_t CDeliveryRun::markerCount = 0;
int16_t CDeliveryRun::modeState = 0;
CVector CDeliveryRun::lastTracedPosition;
// The slot ScatterItems filled last; its next search for a free slot starts here instead of at 0.
int32_t CDeliveryRun::sLastFilled = 0;
CDeliveryRunLinks CDeliveryRun::sLinks;

namespace {

constexpr float kTraceStep = 30.0f;
constexpr float kReachSquared = 100.0f;  // the vehicle's x, y within 10 of the item
constexpr float kBoxMargin = 1.5f;
constexpr float kSlowDown = 0.65f;
constexpr int32_t kChaosOfLoad = 10;
constexpr float kItemRaise = 0.7f;
constexpr float kProbeTop = 1000.0f;
constexpr float kProbeBottom = -1000.0f;
constexpr float kDrawRange = 100.0f;
constexpr int32_t kItemsAFrame = 64;
constexpr int32_t kCoronaTexture = 1;  // "corona"

// The marker list: on the city's streets, 2.5 off the middle of each north-running road and 20
// past each block's middle on it, then along the east-running roads, 1.0 above the road.
constexpr std::array<CVector, CDeliveryRun::kNumMarkerPoints + 1> MarkerPoints()
{
    std::array<CVector, CDeliveryRun::kNumMarkerPoints + 1> points{};
    int32_t n = 0;
    for (int32_t road = 0; road < 8; road++)
        for (int32_t block = 0; block < 7; block++)
            points[n++] = CVector(-350.0f + 100.0f * road + 2.5f, -300.0f + 100.0f * block + 20.0f, 1.0f);
    // The first pass gives 8 x 7 = 56 points, so this one stops after 50 more: seven whole roads
    // of 7 and a single point on the eighth.
    for (int32_t road = 0; road < 8 && n < CDeliveryRun::kNumMarkerPoints; road++)
        for (int32_t block = 0; block < 7 && n < CDeliveryRun::kNumMarkerPoints; block++)
            points[n++] = CVector(-300.0f + 100.0f * block + 20.0f, -350.0f + 100.0f * road + 2.5f, 1.0f);
    // The zero x ends the list. No real point has one: x runs from -347.5 to 352.5 in steps of 100
    // in the first pass, and from -280 to 320 in the second.
    points[n] = CVector(0.0f, 0.0f, 0.0f);
    return points;
}

}  // namespace

const std::array<CVector, CDeliveryRun::kNumMarkerPoints + 1> CDeliveryRun::markerPoints = MarkerPoints();

void CDeliveryRun::PlaySound(int32_t event)
{
    if (sLinks.queueFrontEndEvent)
        sLinks.queueFrontEndEvent(event, 0);
}

// Only forgets the object pointers, without removing or deleting anything as Clear does. The
// marker count and the mode state keep their values.
void CDeliveryRun::Init()
{
    for (CDeliveryItem& item : items) {
        item.kind = DELIVERY_ITEM_NONE;
        item.object = nullptr;
    }
    active = false;
    sLastFilled = 0;
}

void CDeliveryRun::Shutdown()
{
    // Clear has to come first: resetting a record drops its object pointer, and an object still in
    // the world could then no longer be found for removal.
    Clear();
    for (CDeliveryItem& item : items)
        item = CDeliveryItem();
    markerCount = 0;
    modeState = 0;
    lastTracedPosition = CVector();
    sLastFilled = 0;
}

void CDeliveryRun::RemoveObject(CDeliveryItem& item)
{
    if (CObject* gone = item.object) {
        // The pointer is emptied first, so the item never names a deleted object; the object then
        // leaves the world before its memory goes.
        item.object = nullptr;
        CWorld::RemoveEntity(gone);
        delete gone;
    }
}

// Expects the item's position to be set already and the item to hold no object, since the pointer
// is simply overwritten. If no object can be made the item still counts: it can be taken and it
// still glows.
void CDeliveryRun::PlaceObject(CDeliveryItem& item, int32_t model)
{
    if (model < 0)
        return;
    auto* object = new CObject(model, true);
    if (!object) {
        TraceMessage("A delivery item at %.1f, %.1f has no object: the object pool is full\n", item.position.x,
                     item.position.y);
        return;
    }
    object->creationKind = OBJECT_KIND_MISSION;
    object->matrix.SetRotateZ(-0.5f * std::numbers::pi_v<float>);
    object->matrix.GetPosition() = item.position;
    object->matrix.UpdateRwMatrix();
    object->SyncFrame();
    // Without gravity the object hangs where it was put, and without collision it does not stop
    // the vehicle; CheckItem decides the taking from the item's position alone.
    object->physicalFlags.affectedByGravity = false;
    object->flags.usesCollision = false;
    object->objectFlags &= static_cast<uint8_t>(~CObject::kPickupObject);
    item.object = object;
    object->WatchPointer(reinterpret_cast<CEntity**>(&item.object));
    CWorld::AddEntity(object);
}

// ---- scripts ----------------------------------------------------------------------------------------

void CDeliveryRun::ScatterLoadItems(float x, float y, float z, float radius, int32_t count)
{
    ScatterItems(x, y, z, radius, count, DELIVERY_ITEM_LOAD);
}

// The height argument is unused, because the ground probe supplies z. An item that finds no spot
// is skipped and the next one is tried, while a full table ends the loop.
void CDeliveryRun::ScatterItems(float x, float y, float, float radius, int32_t count, uint8_t kind)
{
    const int32_t model = CWellKnownModels::Get(WKM_BULLION);
    for (int32_t n = 0; n < count; n++) {
        int32_t slot = -1;
        for (int32_t i = 0; i < kNumItems && slot < 0; i++) {
            // Wraps round the table: with slot 255 filled last, the search looks at 255, then 0,
            // then 1.
            const int32_t at = (sLastFilled + i) % kNumItems;
            if (items[at].kind == DELIVERY_ITEM_NONE)
                slot = at;
        }
        if (slot < 0) {
            TraceMessage("The delivery run's %d items are all in use: %d more are not scattered\n", kNumItems,
                         count - n);
            break;
        }
        bool placed = false;
        for (int32_t attempt = 0; attempt < kScatterTries && !placed; attempt++) {
            const int32_t random = GetRandomNumber();
            // One random number serves both axes, the low byte for x and the next byte for y. A
            // byte of 64 with radius 50 gives (64 - 128) x 50 / 128 = -25. The spots fill a square
            // reaching from -radius to just under +radius on each axis, not a circle.
            const float spotX = x + static_cast<float>((random & 0xFF) - 128) * radius / 128.0f;
            const float spotY = y + static_cast<float>(((random >> 8) & 0xFF) - 128) * radius / 128.0f;
            CCollisionPoint hit;
            CEntity* entity = nullptr;
            if (!CWorld::CastDown(CVector(spotX, spotY, kProbeTop), kProbeBottom, hit, entity, true, false, false,
                                  false, false, false, nullptr))
                continue;
            // Whatever the probe hits first must be a building with path nodes; anything else
            // costs one of the tries.
            if (!entity || entity->type != ENTITY_TYPE_BUILDING || !static_cast<CBuilding*>(entity)->HasPathNodes())
                continue;
            CDeliveryItem& item = items[slot];
            item.position = CVector(hit.point.x, hit.point.y, hit.point.z + kItemRaise);
            item.kind = kind;
            PlaceObject(item, model);
            sLastFilled = slot;
            placed = true;
        }
        if (!placed)
            TraceMessage("No ground with paths found for a delivery item within %.1f of %.1f, %.1f in %d tries\n",
                         radius, x, y, kScatterTries);
    }
    // The mode goes on even if nothing could be placed.
    active = true;
}

void CDeliveryRun::StartMarkerRun(int32_t list)
{
    if (list != 0) {
        TraceMessage("There is no delivery marker list %d: only list 0\n", list);
        return;
    }
    const int32_t model = CWellKnownModels::Get(WKM_DONKEYMAG);
    int32_t slot = 0;
    // Items already in the table stay. The slot index carries over from point to point, as every
    // slot below it is known to be taken.
    for (int32_t point = 0; point < kNumMarkerPoints && markerPoints[point].x != 0.0f; point++) {
        while (slot < kNumItems && items[slot].kind != DELIVERY_ITEM_NONE)
            slot++;
        if (slot >= kNumItems) {
            TraceMessage("The delivery run's items are all in use: marker points from %d on are not placed\n", point);
            break;
        }
        CDeliveryItem& item = items[slot];
        item.position = markerPoints[point];
        item.kind = DELIVERY_ITEM_MARKER;
        PlaceObject(item, model);
    }
    markerCount = 0;
    active = true;
}

void CDeliveryRun::PlaceMarkerItem(float x, float y, float z)
{
    // Record 0 is used whatever it held before, so an item lying there is replaced. The marker
    // count is not reset.
    CDeliveryItem& item = items[0];
    RemoveObject(item);
    item.position = CVector(x, y, z);
    item.kind = DELIVERY_ITEM_MARKER;
    active = true;
}

int32_t CDeliveryRun::GetCarriedCount()
{
    const CVehicle* vehicle = GetPlayerVehicle();
    return vehicle ? vehicle->m_nDeliveryItems : 0;
}

void CDeliveryRun::UnloadPlayerVehicle()
{
    CVehicle* vehicle = GetPlayerVehicle();
    if (!vehicle)
        return;
    vehicle->m_nDeliveryItems = 0;
    const float factor = vehicle->m_fDeliveryLoadFactor;
    // The factor is the product of the steps CheckItem applied, so one division undoes them all.
    // From mass 1000, two loads give 1250 and then 1500 with factor 1.25 x 1.2 = 1.5, and 1500 /
    // 1.5 is 1000 again. A zero, negative or non-finite factor leaves the masses alone.
    if (factor > 0.0f && std::isfinite(factor)) {
        vehicle->mass /= factor;
        vehicle->turnMass /= factor;
    }
    vehicle->m_fDeliveryLoadFactor = 1.0f;
}

// Touches only the items: loads already aboard the vehicle and the marker count stay.
void CDeliveryRun::Clear()
{
    active = false;
    for (CDeliveryItem& item : items) {
        RemoveObject(item);
        item.kind = DELIVERY_ITEM_NONE;
    }
}

void CDeliveryRun::StartRouteTrace()
{
    modeState = kRouteTrace;
    // Starting from the present position means nothing is printed until the player has moved more
    // than 30 units.
    GetPlayerCoords(lastTracedPosition);
}

// ---- the frame --------------------------------------------------------------------------------------

void CDeliveryRun::CheckItem(CDeliveryItem& item, CVehicle* vehicle)
{
    const CVector& at = vehicle->matrix.GetPosition();
    const float dx = at.x - item.position.x;
    const float dy = at.y - item.position.y;
    // The cheap distance test across the ground comes first, so the box test runs only for items
    // less than 10 units away.
    if (dx * dx + dy * dy >= kReachSquared ||
        !vehicle->IsPointWithinBox(item.position.x, item.position.y, item.position.z, kBoxMargin))
        return;
    if (item.kind == DELIVERY_ITEM_LOAD) {
        // The count stops at 255, but further loads still slow the vehicle and add mass.
        if (vehicle->m_nDeliveryItems < 255)
            vehicle->m_nDeliveryItems++;
        vehicle->moveSpeed = vehicle->moveSpeed * kSlowDown;
        if (vehicle->mass > 0.0f) {
            // Each load adds 250 to the present mass, and the turn mass grows in the same
            // proportion. The running product is kept so that UnloadPlayerVehicle can take it all
            // back.
            const float factor = (vehicle->mass + kLoadMass) / vehicle->mass;
            vehicle->mass *= factor;
            vehicle->turnMass *= factor;
            vehicle->m_fDeliveryLoadFactor *= factor;
        }
        if (CPlayerPed* player = GetPlayerPed()) {
            player->m_Wanted.chaos += kChaosOfLoad;
            // The level is worked out again only after the chaos has been raised, so this load
            // counts at once.
            player->m_Wanted.UpdateWantedLevel();
        }
        PlaySound(kSoundLoad);
    } else {
        markerCount++;
        PlaySound(kSoundMarker);
    }
    // Freeing the record keeps the item from being taken twice and opens the slot for a later
    // scatter.
    item.kind = DELIVERY_ITEM_NONE;
    RemoveObject(item);
}

void CDeliveryRun::Update()
{
    // The trace works whether or not the delivery mode is on, so it stands before the active test.
    if (modeState == kRouteTrace) {
        CVector at;
        GetPlayerCoords(at);
        if ((at - lastTracedPosition).MagnitudeSqr() > kTraceStep * kTraceStep) {
            lastTracedPosition = at;
            DebugOutput("%f, %f, %f,\n", at.x, at.y, at.z);
        }
    }
    if (!active)
        return;
    CVehicle* vehicle = GetPlayerVehicle();
    if (!vehicle)
        return;
    // Each frame checks one block of 64, so an item's turn comes every fourth frame: frame 6 gives
    // 6 & 3 = 2, items 128 to 191. Four blocks of 64 must match kNumItems, or items are missed or
    // the table is overrun.
    const int32_t first = static_cast<int32_t>(CTimer::frameCounter & 3) * kItemsAFrame;
    for (int32_t i = first; i < first + kItemsAFrame; i++)
        if (items[i].kind != DELIVERY_ITEM_NONE)
            CheckItem(items[i], vehicle);
}

void CDeliveryRun::Render()
{
    if (!active)
        return;
    // This and the active test return before any render state is changed, so the states need no
    // restoring there.
    const kit::Texture* corona = CCoronas::textures[kCoronaTexture];
    if (!corona)
        return;
    // The glows add their colour to the picture and write no depth, so they do not hide one
    // another.
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_ONE);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_ONE);
    kit::RenderStateSetRaster(corona->raster);
    const uint32_t now = CTimer::timeInMilliseconds;
    for (int32_t i = 0; i < kNumItems; i++) {
        CDeliveryItem& item = items[i];
        if (item.kind != DELIVERY_ITEM_LOAD && item.kind != DELIVERY_ITEM_MARKER)
            continue;
        CVector screen;
        float sizeX = 0.0f, sizeY = 0.0f;
        if (!CBillboards::ProjectToScreen(item.position, screen, sizeX, sizeY, true) || screen.z >= kDrawRange)
            continue;
        if (CObject* object = item.object) {
            // The position is kept aside while the rotation is set and then written back. The
            // angle makes a full turn every 1024 ms: 256 ms gives a quarter turn. Objects out of
            // range or not projected do not turn.
            const CVector position = object->matrix.GetPosition();
            object->matrix.SetRotateZ(static_cast<float>(now & 1023) * 2.0f * std::numbers::pi_v<float> / 1024.0f);
            object->matrix.GetPosition() = position;
            object->matrix.UpdateRwMatrix();
            object->SyncFrame();
        }
        // 1024 x 0.0061328 is about two pi, so the wave repeats every 1024 ms, each item 1 ms
        // ahead of the one before it. The factor runs from 1 through 0 to -1 and scales the width
        // only.
        const float pulse = std::sin(static_cast<float>((static_cast<uint32_t>(i) + now) & 1023) * 0.0061328f);
        CBillboards::DrawSpriteNow(screen.x, screen.y, screen.z, 0.8f * sizeX * pulse, 0.8f * sizeY, 100, 50, 5, 255,
                                   1.0f / screen.z, 255);
    }
    // Puts back ordinary alpha blending and depth writing for whatever is drawn next.
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
}
