// CDeliveryRun: the script-driven delivery mode. Items lie about the map and the player picks them
// up by driving through them: load items ride in the player's vehicle, make it heavier and raise
// the wanted level; marker items only count. The script starts the mode, asks how much the vehicle
// carries and unloads it.
#pragma once

#include <array>
#include <cstdint>

#include "core/Vector.h"

class CObject;
class CVehicle;

// What the delivery run asks of the audio, which stands above it. The game sets it at start-up;
// unset, nothing is heard.
struct CDeliveryRunLinks
{
    void (*queueFrontEndEvent)(int32_t event, uint32_t parameter) = nullptr;
};

// The kinds of item.
enum eDeliveryItemKind : uint8_t
{
    DELIVERY_ITEM_NONE = 0,
    DELIVERY_ITEM_LOAD = 1,
    DELIVERY_ITEM_MARKER = 2,
};

struct CDeliveryItem
{
    CVector position;
    CObject* object = nullptr;  // the world object shown for it, or none (watched)
    uint8_t kind = DELIVERY_ITEM_NONE;  // eDeliveryItemKind
};

class CDeliveryRun
{
public:
    static constexpr int32_t kNumItems = 256;
    static constexpr int32_t kNumMarkerPoints = 106;
    static constexpr int16_t kRouteTrace = 20;  // the mode state that prints the player's way
    static constexpr int32_t kScatterTries = 64;  // random spots tried for one item before it is given up
    static constexpr float kLoadMass = 250.0f;
    static constexpr int32_t kSoundMarker = 81;
    static constexpr int32_t kSoundLoad = 82;

    static CDeliveryItem items[kNumItems];
    static bool active;          // items are checked and drawn only while set
    static int32_t markerCount;  // marker items taken
    static int16_t modeState;    // 20 route trace, else 0
    static CVector lastTracedPosition;
    // The marker list 0: points on the city's streets, ended by a point with a zero x.
    static const std::array<CVector, kNumMarkerPoints + 1> markerPoints;

    // Every item free, no objects, off; level load and re-initialise.
    static void Init();
    // The items' objects removed, every item free, off, no count, no trace.
    static void Shutdown();
    static void SetLinks(const CDeliveryRunLinks& links) { sLinks = links; }

    // ---- scripts ------------------------------------------------------------------------------
    static void ScatterLoadItems(float x, float y, float z, float radius, int32_t count);
    // `count` items of the kind at random spots within the radius of (x, y) that lie on ground
    // with path nodes, each with a "bullion" object 0.7 above it; then on. A spot is tried at most
    // kScatterTries times, and a full table adds no more (both traced).
    static void ScatterItems(float x, float y, float z, float radius, int32_t count, uint8_t kind);
    // Marker items with "donkeymag" objects at the points of the list (only list 0 exists: any
    // other adds nothing, traced); no markers taken yet; on.
    static void StartMarkerRun(int32_t list);
    // Record 0 (its object removed) becomes a marker item at the point, without an object; on.
    static void PlaceMarkerItem(float x, float y, float z);
    static int32_t GetMarkerCount() { return markerCount; }
    static void ClearMarkerCount() { markerCount = 0; }
    // The load items aboard the player's vehicle; 0 on foot.
    static int32_t GetCarriedCount();
    // The player's vehicle empty again: its mass and turn mass divided by its load factor, which
    // returns to 1.0.
    static void UnloadPlayerVehicle();
    // Off; every item's object removed and deleted; every item free.
    static void Clear();
    // The player's way is printed to the debug output every 30 units from here.
    static void StartRouteTrace();

    // ---- the frame ----------------------------------------------------------------------------
    // The route trace, then a quarter of the items checked against the player's vehicle.
    static void Update();
    // The items within 100 of the camera as additive glows, their objects turning; effects pass.
    static void Render();

private:
    // The vehicle takes the item when it drives through it.
    static void CheckItem(CDeliveryItem& item, CVehicle* vehicle);
    // The item's object, of the model, at its position; none when the model is unknown or the
    // object pool is full.
    static void PlaceObject(CDeliveryItem& item, int32_t model);
    static void RemoveObject(CDeliveryItem& item);
    static void PlaySound(int32_t event);

    static int32_t sLastFilled;
    static CDeliveryRunLinks sLinks;
};
