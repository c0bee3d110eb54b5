// CRadar: the round radar in the HUD's bottom-left corner. A top-down map of the city, made of 8 x 8
// streamed map tiles of 500 x 500 units over x and y from -2000 to 2000, turned with the camera,
// with the player's arrow, the north sign and up to 32 blips. Blips mark vehicles, peds and
// objects (by pool handle) and fixed and contact points; everyone refers to them by handle: the
// slot in the low 16 bits, the slot's reuse counter in the high 16, -1 for none. A blip can also
// show in the world as a 3D marker above its target. The blips are saved with the game ("RDR").
//
// Radar space: a 2D point whose unit circle is the radar's edge; the range is the world distance
// from the centre to the edge. On the screen the radar is an ellipse centred at
// (40 + 47 sx, H - 85 sy) with half-axes 47 sx and 38 sy (sx = W / 640, sy = H / 448).
#pragma once

#include <cstdint>

#include "core/Vector.h"
#include "core/Vector2D.h"
#include "render/ScreenSprite.h"

class CEntity;

// The blip types.
enum eBlipType : int32_t
{
    BLIP_NONE = 0,
    BLIP_CAR = 1,
    BLIP_CHAR = 2,
    BLIP_OBJECT = 3,
    BLIP_COORD = 4,          // a fixed point
    BLIP_CONTACT_POINT = 5,  // a mission giver's point, hidden while the player is on a mission
};

// Where a blip shows.
enum eBlipDisplay : int16_t
{
    BLIP_DISPLAY_NEITHER = 0,
    BLIP_DISPLAY_MARKER_ONLY = 1,  // the 3D marker in the world
    BLIP_DISPLAY_BLIP_ONLY = 2,    // the radar
    BLIP_DISPLAY_BOTH = 3,
};

// One blip; also the 48-byte record of the save block, whose offsets the comments give.
struct RadarBlip
{
    int32_t colour = 0;        // 0: 0..6 a colour of the table, any other value 0xRRGGBBAA
    int32_t type = BLIP_NONE;  // 4: eBlipType
    int32_t entityHandle = 0;  // 8: the pool handle of types 1..3
    CVector2D position;        // 12: a point blip's x, y
    CVector worldPosition;     // 20: a point blip's world position
    uint16_t counter = 1;      // 32: reuse counter, 1..65534
    uint8_t bright = 0;        // 34: 1 the bright colour, 0 the dim one
    uint8_t inUse = 0;         // 35
    float radius = 1.0f;       // 36: the debug marker lines' radius, pulsing from 5.0 down to 1.0
    int16_t size = 1;          // 40: half-size in pixels of a square trace
    int16_t display = BLIP_DISPLAY_NEITHER;  // 42: eBlipDisplay
    int16_t sprite = 0;        // 44: 0 a square trace, 1..20 one of the radar sprites
    // 46: two bytes written as 0
};

class CRadar
{
public:
    static constexpr int32_t kNumBlips = 32;
    static constexpr int32_t kNumSprites = 20;  // numbered 1..20
    static constexpr int32_t kNumColours = 7;
    static constexpr int32_t kTilesPerSide = 8;
    static constexpr int32_t kNumTiles = kTilesPerSide * kTilesPerSide;
    static constexpr float kTileSize = 500.0f;
    static constexpr float kMapHalf = 2000.0f;  // the map spans -2000..2000 in x and y
    static constexpr uint16_t kMaxCounter = 65534;
    static constexpr uint32_t kBlipRecordSize = 48;
    static constexpr uint32_t kSaveBlockSize = 8 + kNumBlips * kBlipRecordSize;  // 1544
    static constexpr float kRangeOnFoot = 120.0f;
    static constexpr float kRangeFastest = 350.0f;

    // The sprites by number (those not named are the mission givers' faces).
    enum : int16_t
    {
        RADAR_SPRITE_NONE = 0,
        RADAR_SPRITE_BOMB = 2,
        RADAR_SPRITE_CENTRE = 4,
        RADAR_SPRITE_COPCAR = 5,
        RADAR_SPRITE_NORTH = 14,
        RADAR_SPRITE_SAVE = 17,
        RADAR_SPRITE_SPRAY = 18,
        RADAR_SPRITE_WEAPON = 20,
    };

    static RadarBlip blips[kNumBlips];
    static CScreenSprite sprites[kNumSprites];  // sprite n is sprites[n - 1]
    static int32_t tileSlots[kNumTiles];        // texture dictionary slot of tile 8 j + i; -1 none
    static float range;                         // world units from the centre to the edge
    static CVector2D centre;                    // the world point at the radar's middle

    // The texture names of sprites 1..20.
    static const char* const kSpriteNames[kNumSprites];

    // ---- life ---------------------------------------------------------------------------------------
    // Every slot free with reuse counter 1 (the blip flags of the entities they named cleared), the
    // range 350, the 64 tile dictionaries looked up by name ("radar00" .. "radar63"); game start,
    // re-initialisation and before blips are loaded.
    static void Initialise();
    // The 20 sprites from the dictionary "hud"; level load.
    static void LoadTextures();
    // Releases the sprites and unloads every tile; game shutdown.
    static void Shutdown();
    // Unloads every tile, keeping the sprites; restart shutdown.
    static void RemoveAllMapTiles();

    // ---- blips --------------------------------------------------------------------------------------
    // A blip in the first free slot: bright, a trace of size 1, radius 1.0. The position blip keeps
    // (x, y, z) and no entity; the entity blip keeps the handle and sets the entity's blip flag. -1
    // when all 32 slots are in use.
    static int32_t AddPositionBlip(int32_t type, float x, float y, float z, int32_t colour, int16_t display);
    static int32_t AddEntityBlip(int32_t type, int32_t entityHandle, int32_t colour, int16_t display);
    // Moves the slot's counter on (from 65534 back to 1) and returns the slot's new handle.
    static int32_t MakeBlipHandle(int32_t slot);
    // The handle of the slot's blip as it stands (its counter unmoved).
    static int32_t GetBlipHandle(int32_t slot);
    // The slot a handle names: -1 for -1, a slot of 32 or more, or a counter that is not the slot's.
    static int32_t SlotOfBlipHandle(int32_t handle);
    // Frees the blip and clears its entity's blip flag; a stale handle does nothing.
    static void RemoveBlip(int32_t handle);
    // The same for every blip of the type naming the entity handle (an entity being deleted).
    static void RemoveEntityBlips(int32_t type, int32_t entityHandle);
    // The setters ignore a stale handle.
    static void SetBlipColour(int32_t handle, int32_t colour);
    static void SetBlipDim(int32_t handle, int32_t dim);  // 1 dim, anything else bright
    static void SetBlipSize(int32_t handle, int16_t size);
    static void SetBlipDisplay(int32_t handle, int16_t display);
    // Sprites 0..20 only; any other is refused (traced).
    static void SetBlipSprite(int32_t handle, int16_t sprite);
    // The blip's colour: the table's bright or dim colour (alpha 255) or its packed colour.
    static CRGBA GetBlipColour(const RadarBlip& blip);
    // The point the blip marks: its entity's (a ped in a vehicle stands for the vehicle) or its world
    // position; false when its entity is gone.
    static bool GetBlipTarget(const RadarBlip& blip, CVector& out, CEntity** entity = nullptr);

    // ---- radar space ----------------------------------------------------------------------------------
    // The angle the map is turned by: 0 in the top-down views; else the camera's heading when it
    // looks ahead, or the direction of its look aside (from the view's source to its target, or
    // the target's forward in the in-vehicle view; the view's front without a target).
    static float GetMapAngle();
    static CVector2D WorldToRadar(const CVector2D& world);
    static CVector2D RadarToWorld(const CVector2D& radar);
    static CVector2D RadarToScreen(const CVector2D& radar);
    // Scales a point outside the unit circle onto it; returns its length before.
    static float ClampToRadarEdge(CVector2D& point);
    // 255 at the rim or inside, 128 beyond five times the range, blended between.
    static uint8_t AlphaByDistance(float distance);
    // The range by the player's speed (120 on foot; in a vehicle 120 up to speed 0.3 and 350 from
    // 0.9 on) and the centre at the player's streaming centre.
    static void UpdateRangeAndCentre();

    // ---- the map ----------------------------------------------------------------------------------------
    // The tile column and row holding a world x and y (outside the map they run past 0..7).
    static int32_t GetTileColumn(float x);
    static int32_t GetTileRow(float y);
    // The texture dictionary streaming id of tile (i, j) (8 j + i); -1 outside the map or when its
    // dictionary was not found.
    static int32_t GetTileStreamingId(int32_t i, int32_t j);
    // Requests the tiles within one of (i, j) and releases every other.
    static void StreamMapTiles(int32_t i, int32_t j);
    // The tiles around the world position; scene loading.
    static void RequestMapTiles(const CVector& position);

    // ---- drawing (HUD pass) -------------------------------------------------------------------------------
    // The map inside the radar's circle: nothing while the letterbox is on or the HUD is off.
    static void DrawMap();
    // The player's arrow, the north sign and the blips (in three passes); same conditions.
    static void DrawMarkers();
    // The 3D markers above the targets of the blips shown as markers.
    static void DrawBlipMarkers();

    // ---- the save block ---------------------------------------------------------------------------------
    // The 1544-byte "RDR" block; false, writing nothing, when it does not fit.
    static bool SaveBlips(uint8_t* buffer, uint32_t capacity, uint32_t& length);
    // Initialise, then the 32 records, counters included. A block whose tag or size is wrong is
    // refused whole (traced; no blips); a record whose type, display, sprite or counter is out of
    // range is left free; the entities of the loaded blips get their blip flags again.
    static bool LoadBlips(const uint8_t* buffer, uint32_t length);

private:
    static void DrawCornerMask();
    static void DrawTile(int32_t i, int32_t j);
    static void DrawBlip(RadarBlip& blip);
    static void ClearBlip(RadarBlip& blip);
    static void SetEntityBlipFlag(const RadarBlip& blip, bool on);
};
