// The radar's drawing in the HUD pass: the map of tiles inside its circle, the player's arrow, the
// north sign and the blips, and the 3D markers above the blips' targets.
#include <cmath>

#include "camera/Camera.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "frontend/Radar.h"
#include "loading/ModelInfo.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerState.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Texture.h"
#include "render/KitHelpers.h"
#include "render/WorldMarkers.h"
#include "script/TheScripts.h"
#include "world/ColModel.h"
#include "world/Entity.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kSpriteHalf = 8.0f;  // design units

float ScaleX()
{
    return static_cast<float>(GetScreenWidth()) / 640.0f;
}

float ScaleY()
{
    return static_cast<float>(GetScreenHeight()) / 448.0f;
}

// The layout GetBlipColour unpacks, red on top. Red is widened before its shift because 128 or
// more moved up 24 bits overflows a plain int.
uint32_t PackedRgba(const CRGBA& colour)
{
    return static_cast<uint32_t>(colour.r) << 24 | static_cast<uint32_t>(colour.g) << 16 |
           static_cast<uint32_t>(colour.b) << 8 | colour.a;
}

// Sutherland-Hodgman against one side of the square -1..1: the points with sign x coordinate
// `axis` (0 x, 1 y) at most 1 kept, the crossings added. At most 8 points come out of the four.
int ClipAgainst(const CVector2D* in, int count, CVector2D* out, int axis, float sign)
{
    const auto inside = [&](const CVector2D& p) { return sign * (axis == 0 ? p.x : p.y) <= 1.0f; };
    int n = 0;
    // Each corner is paired with the next, the last with the first. A kept corner is written
    // before the crossing after it, so the outline keeps its order and can be drawn as a fan. The
    // two arrays must differ; a count of 0 returns 0.
    for (int k = 0; k < count; ++k) {
        const CVector2D& a = in[k];
        const CVector2D& b = in[(k + 1) % count];
        const bool aIn = inside(a);
        const bool bIn = inside(b);
        if (aIn)
            out[n++] = a;
        if (aIn != bIn) {
            const float va = sign * (axis == 0 ? a.x : a.y);
            const float vb = sign * (axis == 0 ? b.x : b.y);
            // One end is in and the other out, so va and vb differ and the divisor is not 0. From
            // (0.5, 0) to (2, 0) against x = 1, t is 0.5 / 1.5 and the crossing is (1, 0).
            const float t = (1.0f - va) / (vb - va);
            out[n++] = CVector2D(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t);
        }
    }
    return n;
}

// A sprite turned by `angle` about (x, y): corner k at angle - pi/4 + k pi/2, 8 design units out.
void DrawTurnedSprite(const CScreenSprite& sprite, float x, float y, float angle, uint8_t alpha)
{
    const float halfX = std::round(kSpriteHalf * ScaleX());
    const float halfY = std::round(kSpriteHalf * ScaleY());
    float cx[4];
    float cy[4];
    for (int k = 0; k < 4; ++k) {
        const float a = angle - kPi / 4.0f + static_cast<float>(k) * kPi / 2.0f;
        // At 640 x 448 and angle 0, corner 0 lies 5.7 pixels left of and below the middle, so this
        // sprite is about 11 pixels wide against the 16 of DrawSpriteAt.
        cx[k] = x + halfX * std::sin(a);
        cy[k] = y + halfY * std::cos(a);
    }
    // Unturned, corner 0 is the bottom-left one, 1 bottom-right, 2 top-right and 3 top-left.
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    // Corners 3 and 2 are swapped because the quad is passed as its bottom pair, then its top
    // pair, each left to right.
    sprite.DrawQuad(cx[0], cy[0], cx[1], cy[1], cx[3], cy[3], cx[2], cy[2], CRGBA(255, 255, 255, alpha));
}

void DrawSpriteAt(const CScreenSprite& sprite, const CVector2D& at, uint8_t alpha)
{
    const float halfX = kSpriteHalf * ScaleX();
    const float halfY = kSpriteHalf * ScaleY();
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    sprite.DrawRect(CRect(at.x - halfX, at.y - halfY, at.x + halfX, at.y + halfY), CRGBA(255, 255, 255, alpha));
}

// Depth is neither tested nor written, so the near depths DrawCornerMask left outside the circle
// do not cut off markers that sit on the rim.
void SetMarkerStates()
{
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    kit::RenderStateSet(kit::RenderState::SrcBlend, kit::BLEND_SRC_ALPHA);
    kit::RenderStateSet(kit::RenderState::DestBlend, kit::BLEND_INV_SRC_ALPHA);
}

bool IsFirstPassSprite(int16_t sprite)
{
    return sprite == CRadar::RADAR_SPRITE_BOMB || sprite == CRadar::RADAR_SPRITE_SAVE ||
           sprite == CRadar::RADAR_SPRITE_SPRAY || sprite == CRadar::RADAR_SPRITE_WEAPON;
}

bool ShowsOnRadar(const RadarBlip& blip)
{
    return blip.display == BLIP_DISPLAY_BLIP_ONLY || blip.display == BLIP_DISPLAY_BOTH;
}

bool ShowsAsMarker(const RadarBlip& blip)
{
    return blip.display == BLIP_DISPLAY_MARKER_ONLY || blip.display == BLIP_DISPLAY_BOTH;
}

// The entity must not be null. Without a model or collision model the result is 0, leaving just
// the caller's fixed height.
float TopOfCollisionBox(const CEntity* entity)
{
    const CModelInfo* model = entity->GetModelInfo();
    return model && model->colModel ? model->colModel->boundingBox.max.z : 0.0f;
}

}  // namespace

// ---- the map ------------------------------------------------------------------------------------------

void CRadar::DrawMap()
{
    if (TheCamera.letterboxOn || !CHud::IsOn())
        return;
    // Comes first because tile choice and geometry work from range and centre. DrawMarkers uses
    // the same values without refreshing them, so it belongs after this in the frame.
    UpdateRangeAndCentre();
    DrawCornerMask();
    const int32_t i = GetTileColumn(centre.x);
    const int32_t j = GetTileRow(centre.y);
    // A tile requested here may not be loaded yet; DrawTile finds no texture for it and leaves its
    // place undrawn.
    StreamMapTiles(i, j);

    // The test hides the map behind the mask's corners; without depth writes the tiles do not
    // affect one another.
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 0);
    kit::RenderStateSet(kit::RenderState::TextureAddress, kit::TEXTURE_ADDRESS_CLAMP);
    kit::RenderStateSet(kit::RenderState::TextureFilter, kit::FILTER_LINEAR);
    // DrawTile indexes tileSlots unchecked, so the indices must be brought into 0..7 here. At the
    // map's edge the same tile is then drawn more than once, with the same result.
    const auto clampIndex = [](int32_t n) { return n < 0 ? 0 : (n >= kTilesPerSide ? kTilesPerSide - 1 : n); };
    // Nine tiles are enough: at the widest range, 350, a corner of the radar's square is 350 x
    // 1.414 = 495 units from the centre, less than a tile's 500.
    for (int32_t dj = -1; dj <= 1; ++dj)
        for (int32_t di = -1; di <= 1; ++di)
            DrawTile(clampIndex(i + di), clampIndex(j + dj));
}

void CRadar::DrawCornerMask()
{
    // The corners of the radar's square outside its circle take the nearest depth, so that the
    // map drawn after them, a little further, shows only inside the circle. The nearest depth
    // passes the less-or-equal test over whatever lies there, as a test that always passes would.
    kit::RenderStateSetRaster(nullptr);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::VertexAlphaEnable, 1);
    constexpr float kCornerX[4] = {1.0f, -1.0f, -1.0f, 1.0f};
    constexpr float kCornerY[4] = {1.0f, 1.0f, -1.0f, -1.0f};
    // One fan a corner: the square's tip, then seven rim points 15 degrees apart, eight vertices
    // in all. Corner 0 has its tip at (1, 1) and its rim from (1, 0) to (0, 1).
    for (int corner = 0; corner < 4; ++corner) {
        float points[2 * CScreenSprite::kMaxPolygonVertices];
        const CVector2D tip = RadarToScreen(CVector2D(kCornerX[corner], kCornerY[corner]));
        points[0] = tip.x;
        points[1] = tip.y;
        for (int k = 0; k < 7; ++k) {
            const float a = static_cast<float>(corner) * kPi / 2.0f + static_cast<float>(k) * kPi / 12.0f;
            const CVector2D rim = RadarToScreen(CVector2D(std::cos(a), std::sin(a)));
            points[2 + 2 * k] = rim.x;
            points[3 + 2 * k] = rim.y;
        }
        CScreenSprite::SetMaskPolygonVertices(8, points);
        kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, CScreenSprite::fanVertices, 8);
    }
}

void CRadar::DrawTile(int32_t i, int32_t j)
{
    const int32_t slot = tileSlots[j * kTilesPerSide + i];
    kit::TexDictionary* dictionary = slot < 0 ? nullptr : CTexDictionaryStore::GetDictionary(slot);
    kit::Texture* texture = GetFirstTexture(dictionary);
    if (!texture)
        return;

    const float left = kTileSize * static_cast<float>(i) - kMapHalf;
    const float top = kMapHalf - kTileSize * static_cast<float>(j);
    const CVector2D corners[4] = {
        WorldToRadar(CVector2D(left, top)),
        WorldToRadar(CVector2D(left + kTileSize, top)),
        WorldToRadar(CVector2D(left + kTileSize, top - kTileSize)),
        WorldToRadar(CVector2D(left, top - kTileSize)),
    };
    CVector2D a[CScreenSprite::kMaxPolygonVertices];
    CVector2D b[CScreenSprite::kMaxPolygonVertices];
    // Cuts at the right, left, top and bottom in turn, swapping buffers so that input and output
    // differ; the result ends in b.
    int n = ClipAgainst(corners, 4, a, 0, 1.0f);
    n = ClipAgainst(a, n, b, 0, -1.0f);
    n = ClipAgainst(b, n, a, 1, 1.0f);
    n = ClipAgainst(a, n, b, 1, -1.0f);
    if (n < 3)
        return;

    float points[2 * CScreenSprite::kMaxPolygonVertices];
    float texCoords[2 * CScreenSprite::kMaxPolygonVertices];
    for (int k = 0; k < n; ++k) {
        // Clipped points need not be tile corners, so each goes back to the world for its place on
        // the tile. With left 0 and top 500, the world point (125, 400) gives 0.25 and 0.2.
        const CVector2D world = RadarToWorld(b[k]);
        texCoords[2 * k] = (world.x - left) * 0.002f;
        texCoords[2 * k + 1] = (top - world.y) * 0.002f;
        const CVector2D screen = RadarToScreen(b[k]);
        points[2 * k] = screen.x;
        points[2 * k + 1] = screen.y;
    }
    CScreenSprite::SetPolygonVertices(n, points, texCoords, CRGBA(255, 255, 255, 255));
    kit::RenderStateSetRaster(texture->raster);
    kit::Im2DRenderPrimitive(kit::PrimitiveType::TriFan, CScreenSprite::fanVertices, n);
}

// ---- the markers on the radar -----------------------------------------------------------------------------

void CRadar::DrawMarkers()
{
    if (TheCamera.letterboxOn || !CHud::IsOn())
        return;
    SetMarkerStates();

    if (GetPlayerPed()) {
        const float heading = GetPlayerHeading();
        // When heading and map angle are equal the sprite is turned by half a circle. In the
        // top-down vehicle view the map is unturned, so the heading alone counts.
        const float angle = TheCamera.GetActiveView().mode == TopDownVehicle ? heading + kPi
                                                                              : heading - (GetMapAngle() + kPi);
        const CVector2D middle = RadarToScreen(CVector2D());
        DrawTurnedSprite(sprites[RADAR_SPRITE_CENTRE - 1], middle.x, middle.y, angle, 255);
    }

    // This point has radar length 1.414 however the map is turned, so the clamp always brings the
    // sign to the rim.
    CVector2D north = WorldToRadar(CVector2D(centre.x, centre.y + 1.414214f * range));
    ClampToRadarEdge(north);
    DrawSpriteAt(sprites[RADAR_SPRITE_NORTH - 1], RadarToScreen(north), 255);

    const bool onMission = CTheScripts::IsPlayerOnMission();
    // Later passes draw over earlier ones: bomb, save, spray and weapon sprites lie lowest, then
    // entity blips, then points. The conditions exclude one another, so no blip is drawn twice.
    for (int pass = 0; pass < 3; ++pass) {
        for (RadarBlip& blip : blips) {
            if (!blip.inUse)
                continue;
            if (blip.type == BLIP_CONTACT_POINT && onMission)
                continue;
            const bool first = IsFirstPassSprite(blip.sprite);
            const bool entity = blip.type == BLIP_CAR || blip.type == BLIP_CHAR || blip.type == BLIP_OBJECT;
            const bool point = blip.type == BLIP_COORD || blip.type == BLIP_CONTACT_POINT;
            if ((pass == 0 && first) || (pass == 1 && !first && entity) || (pass == 2 && !first && point))
                DrawBlip(blip);
        }
    }
}

void CRadar::DrawBlip(RadarBlip& blip)
{
    CVector target;
    if (!GetBlipTarget(blip, target))
        return;
    const CRGBA colour = GetBlipColour(blip);

    // The four lines follow the camera's up and right, so the cross faces the view. At radius 5
    // they run from 7.0 to 2.5 units out.
    if (ShowsAsMarker(blip) && CTheScripts::areaDebug) {
        const CVector& up = TheCamera.matrix.GetUp();
        const CVector& right = TheCamera.matrix.GetRight();
        const CVector directions[4] = {up, up * -1.0f, right, right * -1.0f};
        const int32_t packed = static_cast<int32_t>(PackedRgba(colour));
        for (const CVector& direction : directions) {
            const CVector from = target + direction * (1.4f * blip.radius);
            const CVector to = target + direction * (0.5f * blip.radius);
            CTheScripts::QueueDebugLine(from.x, from.y, from.z, to.x, to.y, to.z, packed, packed);
        }
        // The radius shrinks by 0.1 a draw and restarts at 5.0 once below 1.0. A new blip's 1.0
        // drops to 0.9 and so jumps to 5.0 at once.
        blip.radius -= 0.1f;
        if (blip.radius < 1.0f)
            blip.radius = 5.0f;
    }

    if (!ShowsOnRadar(blip))
        return;
    CVector2D point = WorldToRadar(CVector2D(target.x, target.y));
    // The length from before the clamp is kept for the alpha; measured afterwards, a far target
    // would seem to lie on the rim.
    const float distance = ClampToRadarEdge(point);
    const uint8_t alpha = AlphaByDistance(distance);
    const CVector2D screen = RadarToScreen(point);
    if (blip.sprite >= 1 && blip.sprite <= kNumSprites) {
        DrawSpriteAt(sprites[blip.sprite - 1], screen, alpha);
        return;
    }
    // Sizes are pixels, not scaled with the screen: size 1 gives a 2 x 2 square on a black 4 x 4
    // one. The trace stays opaque at any distance, unlike a sprite.
    const float outer = static_cast<float>(blip.size + 1);
    const float inner = static_cast<float>(blip.size);
    CScreenSprite::DrawUntexturedRect(CRect(screen.x - outer, screen.y - outer, screen.x + outer, screen.y + outer),
                                      CRGBA(0, 0, 0, 255));
    CScreenSprite::DrawUntexturedRect(CRect(screen.x - inner, screen.y - inner, screen.x + inner, screen.y + inner),
                                      CRGBA(colour.r, colour.g, colour.b, 255));
    SetMarkerStates();
}

// ---- the markers in the world ------------------------------------------------------------------------------

void CRadar::DrawBlipMarkers()
{
    const bool onMission = CTheScripts::IsPlayerOnMission();
    for (int32_t slot = 0; slot < kNumBlips; ++slot) {
        const RadarBlip& blip = blips[slot];
        if (!blip.inUse || !ShowsAsMarker(blip))
            continue;
        // The id stays the same while the blip lives and changes when the slot is reused.
        // MakeBlipHandle would move the counter on and make the handle already given out stale.
        const EffectId id = static_cast<EffectId>(static_cast<uint32_t>(GetBlipHandle(slot)));
        CVector position;
        CEntity* entity = nullptr;
        switch (blip.type) {
        case BLIP_CAR:
            // On success the entity is not null for these types, which TopOfCollisionBox needs.
            // The break leaves the switch, not the loop.
            if (!GetBlipTarget(blip, position, &entity))
                break;
            // A box top of 1.0 puts the arrow 1.2 + 2.5 = 3.7 units above the vehicle's position.
            position.z += 1.2f * TopOfCollisionBox(entity) + 2.5f;
            CWorldMarkers::PlaceMarker(id, CWorldMarkers::kArrow, position, 2.5f, 0, 128, 255, 255, 1024, 0.2f, 5);
            break;
        case BLIP_CHAR:
            if (!GetBlipTarget(blip, position, &entity))
                break;
            // For a ped in a vehicle the position is the vehicle's, and the same fixed height is
            // added.
            position.z += 3.0f;
            CWorldMarkers::PlaceMarker(id, CWorldMarkers::kArrow, position, 1.5f, 0, 128, 255, 255, 1024, 0.2f, 5);
            break;
        case BLIP_OBJECT:
            if (!GetBlipTarget(blip, position, &entity))
                break;
            position.z += TopOfCollisionBox(entity) + 2.0f;
            CWorldMarkers::PlaceMarker(id, CWorldMarkers::kArrow, position, 1.0f, 0, 128, 255, 255, 1024, 0.2f, 5);
            break;
        case BLIP_CONTACT_POINT:
            if (!onMission)
                CWorldMarkers::PlaceMarkerSet(id, CWorldMarkers::kCylinder, blip.worldPosition, 2.0f, 0, 128, 255,
                                              128, 2048, 0.2f);
            break;
        default:
            break;  // fixed points have no marker
        }
    }
}
