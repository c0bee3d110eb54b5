/*
 * Keeps the radar's blip table, the turning of world points into radar and screen points, the
 * streamed map tiles and the saved blips. Adding a blip takes a free slot and moves its reuse
 * counter on; the handle made from both leads setters and removal back to the slot while the
 * counter still matches. Entity blips store a pool handle that is looked up at each use, so a
 * deleted entity yields no target. The geometry shares range and centre, which
 * UpdateRangeAndCentre must refresh before map and markers are drawn. Initialise must run before
 * tiles are streamed, because it finds their dictionary slots.
 */
#include "frontend/Radar.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/Pools.h"
#include "loading/ModelStreamer.h"
#include "loading/StreamingRecord.h"
#include "loading/TexDictionaryStore.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/KitHelpers.h"
#include "vehicles/Vehicle.h"
#include "world/Object.h"

RadarBlip CRadar::blips[kNumBlips];
CScreenSprite CRadar::sprites[kNumSprites];
int32_t CRadar::tileSlots[kNumTiles] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};
float CRadar::range = CRadar::kRangeFastest;
CVector2D CRadar::centre;

// The faces of the city's mission givers are the sprites without a game name of their own.
const char* const CRadar::kSpriteNames[kNumSprites] = {
    "radar_anwen",   "radar_bomb",    "radar_brannock", "radar_centre", "radar_copcar",
    "radar_carys",   "radar_dace",    "radar_esker",    "radar_fenna",  "radar_gorse",
    "radar_hollis",  "radar_ives",    "radar_jory",     "radar_north",  "radar_kestle",
    "radar_lowen",   "radar_save",    "radar_spray",    "radar_morvah", "radar_weapon",
};

namespace {

constexpr const char* kHudSlotName = "hud";
constexpr char kSaveTag[4] = {'R', 'D', 'R', 0};

// The colour table: bright and dim colours by index.
struct BlipColours
{
    CRGBA bright;
    CRGBA dim;
};
constexpr BlipColours kColours[CRadar::kNumColours] = {
    {CRGBA(113, 43, 73, 255), CRGBA(127, 0, 0, 255)},     {CRGBA(95, 160, 106, 255), CRGBA(0, 127, 0, 255)},
    {CRGBA(128, 167, 243, 255), CRGBA(0, 0, 127, 255)},   {CRGBA(225, 225, 225, 255), CRGBA(127, 127, 127, 255)},
    {CRGBA(255, 255, 0, 255), CRGBA(127, 127, 0, 255)},   {CRGBA(255, 0, 255, 255), CRGBA(127, 0, 127, 255)},
    {CRGBA(0, 255, 255, 255), CRGBA(0, 127, 127, 255)},
};

bool IsEntityType(int32_t type)
{
    return type == BLIP_CAR || type == BLIP_CHAR || type == BLIP_OBJECT;
}

// The entity of a blip's type and handle; null when its pool slot holds no such record.
CEntity* EntityOf(int32_t type, int32_t handle)
{
    const PoolHandle poolHandle = static_cast<PoolHandle>(handle);
    switch (type) {
    case BLIP_CAR:
        // A pool that does not exist counts as holding no entity, so the blip flags can be cleared
        // even when there are no pools.
        return CPools::GetVehiclePool() ? CPools::GetVehicle(poolHandle) : nullptr;
    case BLIP_CHAR:
        return CPools::GetPedPool() ? CPools::GetPed(poolHandle) : nullptr;
    case BLIP_OBJECT:
        return CPools::GetObjectPool() ? CPools::GetObject(poolHandle) : nullptr;
    default:
        return nullptr;
    }
}

int32_t FreeSlot()
{
    for (int32_t slot = 0; slot < CRadar::kNumBlips; ++slot)
        if (!CRadar::blips[slot].inUse)
            return slot;
    return -1;
}

// Null for a handle that SlotOfBlipHandle refuses. A freed slot keeps its counter, so its last
// handle still finds it until the slot is taken again; StartBlip then overwrites whatever a setter
// wrote in between.
RadarBlip* BlipOf(int32_t handle)
{
    const int32_t slot = CRadar::SlotOfBlipHandle(handle);
    return slot < 0 ? nullptr : &CRadar::blips[slot];
}

// A new blip in the slot: everything but its target and the counter, which the handle moves on.
int32_t StartBlip(int32_t slot, int32_t type, int32_t colour, int16_t display)
{
    RadarBlip& blip = CRadar::blips[slot];
    blip.colour = colour;
    blip.type = type;
    blip.bright = 1;
    blip.inUse = 1;
    blip.radius = 1.0f;
    blip.size = 1;
    blip.display = display;
    blip.sprite = CRadar::RADAR_SPRITE_NONE;
    return CRadar::MakeBlipHandle(slot);
}

void TileName(char (&name)[8], int32_t tile)
{
    // "radar63" and its closing 0 fill the eight bytes exactly, so tile numbers must keep to two
    // digits.
    std::snprintf(name, sizeof name, "radar%02d", tile);
}

// A record of a saved block is only taken when every field that picks a table entry or a draw
// lies in its range.
bool IsSoundRecord(const RadarBlip& blip)
{
    // Colour and entity handle go unchecked: GetBlipColour has a meaning for any value, and the
    // pools decide whether the handle names an entity. Counters 0 and 65535 are refused because
    // MakeBlipHandle never produces them.
    return blip.type >= BLIP_NONE && blip.type <= BLIP_CONTACT_POINT && blip.display >= BLIP_DISPLAY_NEITHER &&
           blip.display <= BLIP_DISPLAY_BOTH && blip.sprite >= 0 && blip.sprite <= CRadar::kNumSprites &&
           blip.counter >= 1 && blip.counter <= CRadar::kMaxCounter && blip.inUse <= 1;
}

}  // namespace

// ---- life -----------------------------------------------------------------------------------------------

void CRadar::Initialise()
{
    for (RadarBlip& blip : blips) {
        // The flag goes first: SetEntityBlipFlag needs the record's type, handle and inUse, which
        // the reset on the next line wipes.
        SetEntityBlipFlag(blip, false);
        blip = RadarBlip();
    }
    range = kRangeFastest;
    for (int32_t tile = 0; tile < kNumTiles; ++tile) {
        char name[8];
        TileName(name, tile);
        tileSlots[tile] = CTexDictionaryStore::FindSlot(name);
    }
}

void CRadar::LoadTextures()
{
    CTexDictionaryStore::PushCurrent();
    CTexDictionaryStore::MakeCurrent(CTexDictionaryStore::FindSlot(kHudSlotName));
    for (int32_t i = 0; i < kNumSprites; ++i)
        sprites[i].SetTexture(kSpriteNames[i]);
    CTexDictionaryStore::PopCurrent();
}

void CRadar::Shutdown()
{
    for (CScreenSprite& sprite : sprites)
        sprite.ReleaseTexture();
    RemoveAllMapTiles();
}

void CRadar::RemoveAllMapTiles()
{
    for (int32_t j = 0; j < kTilesPerSide; ++j) {
        for (int32_t i = 0; i < kTilesPerSide; ++i) {
            const int32_t id = GetTileStreamingId(i, j);
            if (id < 0)
                continue;
            CModelStreamer::ReleaseModelKeep(id);
            CModelStreamer::UnloadModel(id);
        }
    }
}

// ---- blips ----------------------------------------------------------------------------------------------

int32_t CRadar::AddPositionBlip(int32_t type, float x, float y, float z, int32_t colour, int16_t display)
{
    const int32_t slot = FreeSlot();
    if (slot < 0)
        return -1;
    RadarBlip& blip = blips[slot];
    blip.position = CVector2D(x, y);
    blip.worldPosition = CVector(x, y, z);
    blip.entityHandle = 0;
    return StartBlip(slot, type, colour, display);
}

int32_t CRadar::AddEntityBlip(int32_t type, int32_t entityHandle, int32_t colour, int16_t display)
{
    const int32_t slot = FreeSlot();
    if (slot < 0)
        return -1;
    RadarBlip& blip = blips[slot];
    blip.entityHandle = entityHandle;
    blip.position = CVector2D();
    blip.worldPosition = CVector();
    const int32_t handle = StartBlip(slot, type, colour, display);
    // Must follow StartBlip, since the flag is left alone while the record is not in use or has no
    // entity type.
    SetEntityBlipFlag(blip, true);
    return handle;
}

// A fresh slot has counter 1, so the first blip of slot 3 gets counter 2 and the handle 2 x 65536
// + 3 = 131075. Calling this for a live blip makes the handle already given out stale;
// GetBlipHandle has no such effect.
int32_t CRadar::MakeBlipHandle(int32_t slot)
{
    RadarBlip& blip = blips[slot];
    blip.counter = blip.counter >= kMaxCounter ? 1 : static_cast<uint16_t>(blip.counter + 1);
    return GetBlipHandle(slot);
}

int32_t CRadar::GetBlipHandle(int32_t slot)
{
    // Shifted unsigned because a counter of 32768 or more reaches the sign bit. Handles of such
    // blips are negative, so callers must compare with -1 and not test for below zero.
    return static_cast<int32_t>(static_cast<uint32_t>(slot) | static_cast<uint32_t>(blips[slot].counter) << 16);
}

int32_t CRadar::SlotOfBlipHandle(int32_t handle)
{
    if (handle == -1)
        return -1;
    const uint32_t bits = static_cast<uint32_t>(handle);
    const uint32_t slot = bits & 0xFFFFu;
    if (slot >= static_cast<uint32_t>(kNumBlips) || (bits >> 16) != blips[slot].counter)
        return -1;
    return static_cast<int32_t>(slot);
}

void CRadar::ClearBlip(RadarBlip& blip)
{
    // Done while inUse and type still stand, as the flag routine reads both. The counter stays as
    // it is; the next blip in the slot moves it on.
    SetEntityBlipFlag(blip, false);
    blip.inUse = 0;
    blip.type = BLIP_NONE;
    blip.display = BLIP_DISPLAY_NEITHER;
    blip.sprite = RADAR_SPRITE_NONE;
}

void CRadar::RemoveBlip(int32_t handle)
{
    if (RadarBlip* blip = BlipOf(handle))
        ClearBlip(*blip);
}

void CRadar::RemoveEntityBlips(int32_t type, int32_t entityHandle)
{
    for (RadarBlip& blip : blips)
        if (blip.inUse && blip.type == type && blip.entityHandle == entityHandle)
            ClearBlip(blip);
}

void CRadar::SetBlipColour(int32_t handle, int32_t colour)
{
    if (RadarBlip* blip = BlipOf(handle))
        blip->colour = colour;
}

void CRadar::SetBlipDim(int32_t handle, int32_t dim)
{
    if (RadarBlip* blip = BlipOf(handle))
        blip->bright = dim == 1 ? 0 : 1;
}

void CRadar::SetBlipSize(int32_t handle, int16_t size)
{
    if (RadarBlip* blip = BlipOf(handle))
        blip->size = size;
}

void CRadar::SetBlipDisplay(int32_t handle, int16_t display)
{
    if (RadarBlip* blip = BlipOf(handle))
        blip->display = display;
}

void CRadar::SetBlipSprite(int32_t handle, int16_t sprite)
{
    RadarBlip* blip = BlipOf(handle);
    if (!blip)
        return;
    if (sprite < RADAR_SPRITE_NONE || sprite > kNumSprites) {
        TraceMessage("Radar sprite %d is not one of 0..%d; the blip keeps its look\n", sprite, kNumSprites);
        return;
    }
    blip->sprite = sprite;
}

// Values 0 to 6 pick from the table, where bright counts. Any other value is the colour itself,
// whatever bright says: 0xFF8000FF unpacks to red 255, green 128, blue 0, alpha 255. The unsigned
// cast keeps the shifts free of sign bits.
CRGBA CRadar::GetBlipColour(const RadarBlip& blip)
{
    if (blip.colour >= 0 && blip.colour < kNumColours)
        return blip.bright ? kColours[blip.colour].bright : kColours[blip.colour].dim;
    const uint32_t packed = static_cast<uint32_t>(blip.colour);
    return CRGBA(static_cast<uint8_t>(packed >> 24), static_cast<uint8_t>(packed >> 16),
                 static_cast<uint8_t>(packed >> 8), static_cast<uint8_t>(packed));
}

// On false, out is untouched and the entity pointer is null. For a ped in a vehicle the entity
// handed back is the vehicle, the same one the point belongs to.
bool CRadar::GetBlipTarget(const RadarBlip& blip, CVector& out, CEntity** entity)
{
    if (entity)
        *entity = nullptr;
    if (!IsEntityType(blip.type)) {
        out = blip.worldPosition;
        return true;
    }
    CEntity* target = EntityOf(blip.type, blip.entityHandle);
    if (!target)
        return false;
    if (blip.type == BLIP_CHAR) {
        const CPed* ped = static_cast<const CPed*>(target);
        if (ped->m_bInVehicle && ped->m_pVehicle)
            target = ped->m_pVehicle;
    }
    out = target->matrix.GetPosition();
    if (entity)
        *entity = target;
    return true;
}

// Looks the entity up directly, not through GetBlipTarget, so a ped in a vehicle carries the flag
// itself. Free records, point blips and entities already gone are passed over.
void CRadar::SetEntityBlipFlag(const RadarBlip& blip, bool on)
{
    if (!blip.inUse || !IsEntityType(blip.type))
        return;
    if (CEntity* entity = EntityOf(blip.type, blip.entityHandle))
        entity->flags.hasBlip = on;
}

// ---- radar space -----------------------------------------------------------------------------------------

float CRadar::GetMapAngle()
{
    const CCameraView& view = TheCamera.GetActiveView();
    if (view.mode == TopDownVehicle || view.mode == TopDownPed)
        return 0.0f;
    // The angle is 0 facing +y and grows as the view turns left. A front of (1, 0) gives -pi/2,
    // and WorldToRadar then puts a point due east at the top.
    if (TheCamera.GetLookDirection() == LOOK_AHEAD)
        return std::atan2(-view.front.x, view.front.y);
    CVector direction = view.front;
    if (view.targetEntity) {
        if (view.mode == InVehicle)
            direction = view.targetEntity->matrix.GetForward();
        else
            direction = view.targetEntity->matrix.GetPosition() - view.source;
    }
    direction.Normalise();
    return std::atan2(-direction.x, direction.y);
}

// Measures from the centre in units of the range, then turns by the map angle. With angle 0,
// centre (0, 0) and range 120, the world point (60, -120) becomes (0.5, -1), just outside the
// circle.
CVector2D CRadar::WorldToRadar(const CVector2D& world)
{
    const float angle = GetMapAngle();
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float dx = (world.x - centre.x) / range;
    const float dy = (world.y - centre.y) / range;
    return CVector2D(dy * s + dx * c, dy * c - dx * s);
}

// Undoes WorldToRadar as long as camera, range and centre have not changed between the two calls;
// DrawTile relies on that.
CVector2D CRadar::RadarToWorld(const CVector2D& radar)
{
    const float angle = GetMapAngle();
    const float s = std::sin(angle);
    const float c = std::cos(angle);
    const float dx = radar.x * c - radar.y * s;
    const float dy = radar.x * s + radar.y * c;
    return CVector2D(dx * range + centre.x, dy * range + centre.y);
}

// Screen y grows downwards and radar y upwards, hence the minus. At 640 x 448 the middle lands at
// (87, 363) and the top of the rim, (0, 1), at (87, 325).
CVector2D CRadar::RadarToScreen(const CVector2D& radar)
{
    const float sx = static_cast<float>(GetScreenWidth()) / 640.0f;
    const float sy = static_cast<float>(GetScreenHeight()) / 448.0f;
    return CVector2D(40.0f + 47.0f * sx * (1.0f + radar.x),
                     static_cast<float>(GetScreenHeight()) - 85.0f * sy - 38.0f * sy * radar.y);
}

// The point (3, 4) returns 5 and becomes (0.6, 0.8). Points inside are left alone, so a zero
// length is never divided by.
float CRadar::ClampToRadarEdge(CVector2D& point)
{
    const float distance = point.Magnitude();
    if (distance > 1.0f) {
        point.x /= distance;
        point.y /= distance;
    }
    return distance;
}

uint8_t CRadar::AlphaByDistance(float distance)
{
    if (distance <= 1.0f)
        return 255;
    if (distance > 5.0f)
        return 128;
    // The blend meets both limits without a step. At distance 3.0 the share is 0.5 and the sum is
    // 127 + 64 = 191.
    const float share = (distance - 1.0f) / 4.0f;
    return static_cast<uint8_t>(static_cast<int32_t>(255.0f * (1.0f - share)) + static_cast<int32_t>(128.0f * share));
}

void CRadar::UpdateRangeAndCentre()
{
    range = kRangeOnFoot;
    if (const CVehicle* vehicle = GetPlayerVehicle()) {
        const float speed = vehicle->moveSpeed.Magnitude();
        // The slope 230 x 1.666667 spreads the 230 units between 120 and 350 over the 0.6 of speed
        // from 0.3 to 0.9, so the range does not jump at either end. A speed of 0.6 gives 235.
        if (speed >= 0.9f)
            range = kRangeFastest;
        else if (speed >= 0.3f)
            range = kRangeOnFoot + (speed - 0.3f) * 230.0f * 1.666667f;
    }
    const CVector* point = GetCentreOfWorld();
    centre = CVector2D(point->x, point->y);
}

// ---- tiles ------------------------------------------------------------------------------------------------

int32_t CRadar::GetTileColumn(float x)
{
    // The factor is one over the tile size: x = 250 gives 4.5 and column 4. Floor, unlike a plain
    // cast, sends x just below -2000 to -1 instead of 0.
    return static_cast<int32_t>(std::floor((kMapHalf + x) * 0.002f));
}

int32_t CRadar::GetTileRow(float y)
{
    // Rows count from the north edge down: y = 250 gives 7 - 4.5 = 2.5 and so row 3, which spans y
    // 0 to 500. A y on a border belongs to the tile north of it.
    return static_cast<int32_t>(std::ceil(7.0f - (kMapHalf + y) * 0.002f));
}

int32_t CRadar::GetTileStreamingId(int32_t i, int32_t j)
{
    // Checked before the index is formed, since a column of 8 would otherwise land in the next
    // row's first tile.
    if (i < 0 || i >= kTilesPerSide || j < 0 || j >= kTilesPerSide)
        return -1;
    const int32_t slot = tileSlots[j * kTilesPerSide + i];
    return slot < 0 ? -1 : CTexDictionaryStore::kFirstStreamingId + slot;
}

void CRadar::StreamMapTiles(int32_t i, int32_t j)
{
    for (int32_t row = 0; row < kTilesPerSide; ++row) {
        for (int32_t column = 0; column < kTilesPerSide; ++column) {
            const int32_t id = GetTileStreamingId(column, row);
            if (id < 0)
                continue;
            // This also holds just off the map: at column 8 the tiles of column 7 are still
            // requested.
            const bool near = std::abs(column - i) <= 1 && std::abs(row - j) <= 1;
            if (near)
                CModelStreamer::QueueModelLoad(id, STREAMFLAGS_GAME_KEEP | STREAMFLAGS_PRIORITY);
            else
                CModelStreamer::ReleaseModelKeep(id);
        }
    }
}

void CRadar::RequestMapTiles(const CVector& position)
{
    StreamMapTiles(GetTileColumn(position.x), GetTileRow(position.y));
}

// ---- the save block -----------------------------------------------------------------------------------------

bool CRadar::SaveBlips(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    length = 0;
    if (!buffer || capacity < kSaveBlockSize)
        return false;
    CBoundedWriter out(buffer, kSaveBlockSize);
    out.Bytes(kSaveTag, sizeof kSaveTag);
    out.U32(kSaveBlockSize - 8);
    // Free slots are written too, so their counters survive a load.
    for (const RadarBlip& blip : blips) {
        out.I32(blip.colour);
        out.I32(blip.type);
        out.I32(blip.entityHandle);
        out.F32(blip.position.x);
        out.F32(blip.position.y);
        out.Vector(blip.worldPosition);
        out.U16(blip.counter);
        out.U8(blip.bright);
        out.U8(blip.inUse);
        out.F32(blip.radius);
        out.I16(blip.size);
        out.I16(blip.display);
        out.I16(blip.sprite);
        out.I16(0);
    }
    if (out.Failed() || out.Position() != kSaveBlockSize)
        return false;
    length = kSaveBlockSize;
    return true;
}

bool CRadar::LoadBlips(const uint8_t* buffer, uint32_t length)
{
    // The old blips go before the block is even looked at, so a refused block leaves the table
    // empty.
    Initialise();
    CBoundedReader in(buffer, length);
    char tag[4] = {};
    in.Bytes(tag, sizeof tag);
    const uint32_t size = in.U32();
    if (in.Failed() || length != kSaveBlockSize || std::memcmp(tag, kSaveTag, sizeof tag) != 0 ||
        size != kSaveBlockSize - 8) {
        TraceMessage("The radar block is not a %u-byte \"RDR\" block; no blips are loaded\n", kSaveBlockSize);
        return false;
    }
    for (RadarBlip& blip : blips) {
        // Read in full before it is judged, so that a refused record still leaves the reader at
        // the start of the next one.
        RadarBlip read;
        read.colour = in.I32();
        read.type = in.I32();
        read.entityHandle = in.I32();
        read.position.x = in.F32();
        read.position.y = in.F32();
        read.worldPosition = in.Vector();
        read.counter = in.U16();
        read.bright = in.U8();
        read.inUse = in.U8();
        read.radius = in.F32();
        read.size = in.I16();
        read.display = in.I16();
        read.sprite = in.I16();
        in.I16();
        if (IsSoundRecord(read)) {
            blip = read;
            // Looks the entity up in the pools, so vehicles, peds and objects must be back in
            // their pool slots before this runs.
            SetEntityBlipFlag(blip, true);
        } else if (read.counter >= 1 && read.counter <= kMaxCounter) {
            // Left free, but with its counter, so that no handle kept from before names a later blip.
            blip.counter = read.counter;
        }
    }
    return !in.Failed();
}
