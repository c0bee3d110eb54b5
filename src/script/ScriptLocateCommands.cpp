// The locate and area commands: is the player, a ped or a vehicle near a point or another entity,
// inside a rectangle, a box or an angled rectangle, optionally only on foot, only in a vehicle or
// only when stopped. They share one scheme, whose forms one table gives: the operands are
// collected, the subject tested, the compare flag fed, a ground marker shown when the marker
// operand asks for one, and the area drawn as debug lines while the area-debug flag is set. The
// projectile, explosion and sniper-bullet queries, the point on screen and the point obscured by
// a mission entity come with them.
#include <algorithm>
#include <array>
#include <cmath>

#include "camera/Camera.h"
#include "core/Pools.h"
#include "core/Vector2D.h"
#include "gameplay/BulletInfo.h"
#include "gameplay/Explosion.h"
#include "gameplay/ProjectileInfo.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "render/WorldMarkers.h"
#include "script/ScriptArgs.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/Vehicle.h"
#include "world/CollisionPrimitives.h"
#include "world/Object.h"
#include "world/World.h"
#include "world/ZoneSet.h"

using script::FloatArg;
using script::IntArg;

namespace {

// ---- the forms ------------------------------------------------------------------------------------

enum class Shape : uint8_t
{
    None,
    Point,   // near a point: x, y[, z], rx, ry[, rz]
    Entity,  // near an entity: its handle, rx, ry[, rz]
    Area,    // in a rectangle or box: x1, y1[, z1], x2, y2[, z2]
    Angled,  // in an angled rectangle: x1, y1[, z1], x2, y2[, z2], width
};

enum class Subject : uint8_t
{
    Player,
    Ped,
    Car,
};

enum class Target : uint8_t
{
    None,
    Ped,
    Car,
    Object,
};

enum class Means : uint8_t
{
    Any,
    OnFoot,
    InCar,
};

struct AreaForm
{
    Shape shape = Shape::None;
    Subject subject = Subject::Player;
    Target target = Target::None;
    Means means = Means::Any;
    bool stopped = false;
    bool is3D = false;
    bool shooting = false;
};

constexpr int32_t kNumCommands = 1200;

// The six variants of a run, in the order the command numbers take them.
struct Variant
{
    Means means;
    bool stopped;
};
constexpr Variant kVariants[6] = {{Means::Any, false},   {Means::OnFoot, false}, {Means::InCar, false},
                                  {Means::Any, true},    {Means::OnFoot, true},  {Means::InCar, true}};

constexpr std::array<AreaForm, kNumCommands> MakeForms()
{
    std::array<AreaForm, kNumCommands> forms{};
    // Variants `from`..`to` of a run, numbered from `first`.
    const auto run = [&forms](int32_t first, int from, int to, Subject subject, Shape shape, Target target, bool is3D) {
        for (int v = from; v <= to; v++)
            forms[first + v - from] = AreaForm{shape, subject, target, kVariants[v].means, kVariants[v].stopped, is3D};
    };
    const auto six = [&run](int32_t first, Subject subject, Shape shape, Target target, bool is3D) {
        run(first, 0, 5, subject, shape, target, is3D);
    };
    const auto three = [&run](int32_t first, Subject subject, Shape shape, Target target, bool is3D) {
        run(first, 0, 2, subject, shape, target, is3D);
    };
    const auto one = [&forms](int32_t n, Subject subject, Shape shape, bool stopped, bool is3D) {
        forms[n] = AreaForm{shape, subject, Target::None, Means::Any, stopped, is3D};
    };
    constexpr Subject P = Subject::Player;
    constexpr Subject C = Subject::Ped;
    constexpr Subject V = Subject::Car;

    one(86, P, Shape::Area, false, false);  // IS_PLAYER_IN_AREA_2D
    one(87, P, Shape::Area, false, true);
    one(163, C, Shape::Area, false, false);  // IS_CHAR_IN_AREA_2D
    one(164, C, Shape::Area, false, true);
    one(176, V, Shape::Area, false, false);  // IS_CAR_IN_AREA_2D
    one(177, V, Shape::Area, false, true);
    six(227, P, Shape::Point, Target::None, false);  // LOCATE_PLAYER_..._2D
    three(233, P, Shape::Entity, Target::Ped, false);
    six(236, C, Shape::Point, Target::None, false);
    three(242, C, Shape::Entity, Target::Ped, false);
    six(245, P, Shape::Point, Target::None, true);  // the same in 3D
    three(251, P, Shape::Entity, Target::Ped, true);
    six(254, C, Shape::Point, Target::None, true);
    three(260, C, Shape::Entity, Target::Ped, true);
    one(315, V, Shape::Area, false, false);  // IS_CAR_STILL_IN_AREA_2D
    one(316, V, Shape::Area, false, true);
    run(407, 1, 5, P, Shape::Area, Target::None, false);  // IS_PLAYER_IN_AREA_ON_FOOT_2D ..
    run(412, 1, 5, P, Shape::Area, Target::None, true);
    run(417, 1, 5, C, Shape::Area, Target::None, false);  // IS_CHAR_IN_AREA_ON_FOOT_2D ..
    run(422, 1, 5, C, Shape::Area, Target::None, true);
    one(427, V, Shape::Area, true, false);  // IS_CAR_STOPPED_IN_AREA_2D
    one(428, V, Shape::Area, true, true);
    one(429, V, Shape::Point, false, false);  // LOCATE_CAR_2D
    one(430, V, Shape::Point, true, false);
    one(431, V, Shape::Point, false, true);
    one(432, V, Shape::Point, true, true);
    three(508, P, Shape::Entity, Target::Car, false);  // LOCATE_PLAYER_..._CAR_2D
    three(511, P, Shape::Entity, Target::Car, true);
    three(514, C, Shape::Entity, Target::Car, false);
    three(517, C, Shape::Entity, Target::Car, true);
    six(685, P, Shape::Angled, Target::None, false);  // IS_PLAYER_IN_ANGLED_AREA_2D ..
    six(691, P, Shape::Angled, Target::None, true);
    one(725, P, Shape::Area, false, false);  // IS_PLAYER_SHOOTING_IN_AREA
    forms[725].shooting = true;
    one(726, C, Shape::Area, false, false);
    forms[726].shooting = true;
    three(1137, C, Shape::Entity, Target::Object, false);  // LOCATE_CHAR_..._OBJECT_2D
    three(1140, C, Shape::Entity, Target::Object, true);
    return forms;
}

constexpr std::array<AreaForm, kNumCommands> kForms = MakeForms();

// The number of operands of a form: the subject, the form's own, the marker.
constexpr int16_t OperandCount(const AreaForm& form)
{
    switch (form.shape) {
    case Shape::Point: return form.is3D ? 8 : 6;
    case Shape::Entity: return form.is3D ? 6 : 5;
    case Shape::Area: return form.is3D ? 8 : 6;
    case Shape::Angled: return form.is3D ? 9 : 7;
    case Shape::None: break;
    }
    return 0;
}

constexpr uint32_t kDebugColour = 0x0000FFFF;
constexpr float kDebugRaise = 2.0f;
constexpr float kNoMarkerZ = -100.0f;

// The position of a ped, or its vehicle's while it sits in one.
CVector PedOrVehiclePosition(const CPed* ped)
{
    if (ped->m_bInVehicle && ped->m_pVehicle)
        return ped->m_pVehicle->matrix.GetPosition();
    return ped->matrix.GetPosition();
}

// What a form tests: the position, the ped behind it (none for a vehicle) and the stopped test.
struct Tested
{
    CVector position;
    const CPed* ped = nullptr;
    bool stopped = false;
};

// The ground's height under a point, by a probe down from 1000; 0 over nothing.
float GroundUnder(float x, float y)
{
    CCollisionPoint hit;
    CEntity* entity = nullptr;
    if (CWorld::CastDown(CVector(x, y, 1000.0f), -1000.0f, hit, entity, true, false, false, false, false, false,
                         nullptr))
        return hit.point.z;
    return 0.0f;
}

void QueueLine(const CVector& a, const CVector& b)
{
    CTheScripts::QueueDebugLine(a.x, a.y, a.z, b.x, b.y, b.z, static_cast<int32_t>(kDebugColour),
                                static_cast<int32_t>(kDebugColour));
}

// The four edges of a quad, then the four of a second and the four between them when there is one.
void QueueQuad(const CVector (&low)[4], const CVector (*high)[4])
{
    for (int i = 0; i < 4; i++)
        QueueLine(low[i], low[(i + 1) % 4]);
    if (high == nullptr)
        return;
    for (int i = 0; i < 4; i++)
        QueueLine((*high)[i], (*high)[(i + 1) % 4]);
    for (int i = 0; i < 4; i++)
        QueueLine(low[i], (*high)[i]);
}

// The corners of the angled rectangle from (x1, y1) to (x2, y2) and `width` to its side, and
// whether (px, py) lies in it. A side of length 0 holds nothing.
struct AngledArea
{
    CVector2D corners[4];
    bool holds = false;
};

AngledArea MakeAngledArea(float x1, float y1, float x2, float y2, float width, float px, float py)
{
    AngledArea area;
    // The second side is `width` along the first turned a quarter to the left: the heading from
    // the first point to the second plus a quarter turn, taken straight from the first side so
    // that a side along an axis keeps its edges exact.
    const CVector2D u(x2 - x1, y2 - y1);
    const float uLength = u.Magnitude();
    const CVector2D v = uLength > 0.0f ? CVector2D(-u.y * width / uLength, u.x * width / uLength) : CVector2D();
    area.corners[0] = CVector2D(x1, y1);
    area.corners[1] = CVector2D(x2, y2);
    area.corners[2] = CVector2D(x2 + v.x, y2 + v.y);
    area.corners[3] = CVector2D(x1 + v.x, y1 + v.y);
    const float vLength = v.Magnitude();
    if (!(uLength > 0.0f) || !(vLength > 0.0f))
        return area;
    const float dx = px - x1;
    const float dy = py - y1;
    const float alongU = (dx * u.x + dy * u.y) / uLength;
    const float alongV = (dx * v.x + dy * v.y) / vLength;
    area.holds = alongU >= 0.0f && alongU <= uLength && alongV >= 0.0f && alongV <= vLength;
    return area;
}

void Order(float& low, float& high)
{
    if (low > high)
        std::swap(low, high);
}

}  // namespace

// ---- markers and debug lines ----------------------------------------------------------------------

void CTheScripts::PlaceAreaMarker(uint32_t id, float x1, float y1, float x2, float y2, float z)
{
    Order(x1, x2);
    Order(y1, y2);
    CVector centre((x1 + x2) * 0.5f, (y1 + y2) * 0.5f, z);
    if (!(z > kNoMarkerZ))
        centre.z = CWorld::GroundHeightAt(centre.x, centre.y) + 2.0f;
    CWorldMarkers::PlaceAreaMarker(id, 2, nullptr, centre, (x2 - x1) * 0.5f, 0.0f, 0.0f, -(y2 - y1) * 0.5f);
}

void CTheScripts::PlaceAngledAreaMarker(uint32_t id, const CVector2D (&corners)[4], float z)
{
    float x1 = corners[0].x, x2 = corners[0].x, y1 = corners[0].y, y2 = corners[0].y;
    for (const CVector2D& corner : corners) {
        x1 = std::min(x1, corner.x);
        x2 = std::max(x2, corner.x);
        y1 = std::min(y1, corner.y);
        y2 = std::max(y2, corner.y);
    }
    PlaceAreaMarker(id, x1, y1, x2, y2, z);
}

void CTheScripts::DrawDebugAngledRect2D(const CVector2D (&corners)[4])
{
    CVector raised[4];
    for (int i = 0; i < 4; i++)
        raised[i] = CVector(corners[i].x, corners[i].y, GroundUnder(corners[i].x, corners[i].y) + kDebugRaise);
    QueueQuad(raised, nullptr);
}

void CTheScripts::DrawDebugRect2D(float x1, float y1, float x2, float y2)
{
    const CVector2D corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    DrawDebugAngledRect2D(corners);
}

void CTheScripts::DrawDebugAngledBox3D(const CVector2D (&corners)[4], float z1, float z2)
{
    CVector low[4];
    CVector high[4];
    for (int i = 0; i < 4; i++) {
        low[i] = CVector(corners[i].x, corners[i].y, z1);
        high[i] = CVector(corners[i].x, corners[i].y, z2);
    }
    QueueQuad(low, &high);
}

void CTheScripts::DrawDebugBox3D(float x1, float y1, float z1, float x2, float y2, float z2)
{
    const CVector2D corners[4] = {{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}};
    DrawDebugAngledBox3D(corners, z1, z2);
}

// ---- the commands ---------------------------------------------------------------------------------

int8_t CScriptThread::ProcessLocateCommand(int32_t command)
{
    if (command < 0 || command >= kNumCommands)
        return -1;
    const AreaForm& form = kForms[command];
    if (form.shape == Shape::None)
        return ProcessOtherAreaCommand(command);

    const int16_t count = OperandCount(form);
    CollectArguments(count);
    if (mFaulted)
        return 0;

    // The subject.
    Tested tested;
    switch (form.subject) {
    case Subject::Player: {
        const CPlayerState* player = script::PlayerOfOperand(*this, IntArg(0));
        if (player == nullptr) {
            UpdateCompareFlag(false);
            return 0;
        }
        player->GetPos(tested.position);
        tested.ped = player->ped;
        tested.stopped = form.stopped && CTheScripts::IsPlayerStopped(*player);
        break;
    }
    case Subject::Ped: {
        const CPed* ped = script::PedOfOperand(*this, IntArg(0));
        if (ped == nullptr) {
            UpdateCompareFlag(false);
            return 0;
        }
        tested.position = PedOrVehiclePosition(ped);
        tested.ped = ped;
        tested.stopped = form.stopped && CTheScripts::IsPedStopped(ped);
        break;
    }
    case Subject::Car: {
        const CVehicle* vehicle = script::VehicleOfOperand(*this, IntArg(0));
        if (vehicle == nullptr) {
            UpdateCompareFlag(false);
            return 0;
        }
        tested.position = vehicle->matrix.GetPosition();
        tested.stopped = form.stopped && CTheScripts::IsVehicleStopped(vehicle);
        break;
    }
    }

    // The area: a rectangle or box from x1 .. z2, or the angled one.
    float x1 = 0.0f, y1 = 0.0f, z1 = 0.0f, x2 = 0.0f, y2 = 0.0f, z2 = 0.0f;
    float markerZ = kNoMarkerZ;
    AngledArea angled;
    bool inside = false;
    const CVector& p = tested.position;
    if (form.shape == Shape::Point || form.shape == Shape::Entity) {
        CVector centre;
        int first = 1;
        if (form.shape == Shape::Point) {
            centre = CVector(FloatArg(1), FloatArg(2), form.is3D ? FloatArg(3) : 0.0f);
            first = form.is3D ? 4 : 3;
        } else {
            const CEntity* target = nullptr;
            if (form.target == Target::Ped) {
                if (const CPed* ped = script::PedOfOperand(*this, IntArg(1)))
                    centre = PedOrVehiclePosition(ped), target = ped;
            } else if (form.target == Target::Car) {
                target = script::VehicleOfOperand(*this, IntArg(1));
            } else {
                target = script::ObjectOfOperand(*this, IntArg(1));
            }
            if (target == nullptr) {
                UpdateCompareFlag(false);
                return 0;
            }
            if (form.target != Target::Ped)
                centre = target->matrix.GetPosition();
            first = 2;
        }
        const float rx = FloatArg(first);
        const float ry = FloatArg(first + 1);
        const float rz = form.is3D ? FloatArg(first + 2) : 0.0f;
        inside = std::fabs(p.x - centre.x) <= rx && std::fabs(p.y - centre.y) <= ry &&
                 (!form.is3D || std::fabs(p.z - centre.z) <= rz);
        x1 = centre.x - rx, x2 = centre.x + rx, y1 = centre.y - ry, y2 = centre.y + ry;
        z1 = centre.z - rz, z2 = centre.z + rz;
        if (form.is3D)
            markerZ = centre.z;
    } else {
        x1 = FloatArg(1), y1 = FloatArg(2);
        int next = 3;
        if (form.is3D)
            z1 = FloatArg(next++);
        x2 = FloatArg(next), y2 = FloatArg(next + 1);
        next += 2;
        if (form.is3D)
            z2 = FloatArg(next++);
        Order(z1, z2);
        if (form.is3D)
            markerZ = (z1 + z2) * 0.5f;
        const bool inHeight = !form.is3D || (p.z >= z1 && p.z <= z2);
        if (form.shape == Shape::Angled) {
            angled = MakeAngledArea(x1, y1, x2, y2, FloatArg(next), p.x, p.y);
            inside = angled.holds && inHeight;
        } else {
            Order(x1, x2);
            Order(y1, y2);
            inside = p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2 && inHeight;
        }
    }

    // The stopped test comes first; then the place and the means.
    bool result = false;
    if (!form.stopped || tested.stopped) {
        const bool inVehicle = tested.ped != nullptr && tested.ped->m_bInVehicle && tested.ped->m_pVehicle;
        const bool means = form.means == Means::Any || (form.means == Means::OnFoot && tested.ped && !inVehicle) ||
                           (form.means == Means::InCar && inVehicle);
        const bool shooting = !form.shooting || (tested.ped != nullptr && tested.ped->TestPedFlag(PEDFLAG_C6));
        result = inside && means && shooting;
    }
    UpdateCompareFlag(result);

    const int32_t marker = IntArg(std::max<int16_t>(count - 1, 0));
    if (marker != 0) {
        if (form.shape == Shape::Angled)
            CTheScripts::PlaceAngledAreaMarker(CallSiteId(), angled.corners, markerZ);
        else
            CTheScripts::PlaceAreaMarker(CallSiteId(), x1, y1, x2, y2, markerZ);
    }
    if (CTheScripts::areaDebug) {
        if (form.shape == Shape::Angled && form.is3D)
            CTheScripts::DrawDebugAngledBox3D(angled.corners, z1, z2);
        else if (form.shape == Shape::Angled)
            CTheScripts::DrawDebugAngledRect2D(angled.corners);
        else if (form.is3D)
            CTheScripts::DrawDebugBox3D(x1, y1, z1, x2, y2, z2);
        else
            CTheScripts::DrawDebugRect2D(x1, y1, x2, y2);
    }
    return 0;
}

int8_t CScriptThread::ProcessOtherAreaCommand(int32_t command)
{
    switch (command) {
    case 194: {  // IS_POINT_ON_SCREEN
        CollectArguments(4);
        if (mFaulted)
            return 0;
        const CVector centre(FloatArg(0), FloatArg(1), script::GroundZ(FloatArg(0), FloatArg(1), FloatArg(2)));
        UpdateCompareFlag(TheCamera.IsSphereVisible(centre, FloatArg(3)));
        return 0;
    }
    case 195:  // DEBUG_ON
        CTheScripts::areaDebug = 1;
        return 0;
    case 196:  // DEBUG_OFF
        CTheScripts::areaDebug = 0;
        return 0;
    case 750:    // IS_PROJECTILE_IN_AREA
    case 751:    // DESTROY_PROJECTILES_IN_AREA
    case 854:    // IS_EXPLOSION_IN_AREA
    case 894:    // IS_SNIPER_BULLET_IN_AREA
    case 1147:   // IS_SNIPER_BULLET_IN_AREA_2D
    case 1148: {  // IS_SNIPER_BULLET_IN_AREA_3D
        // The explosion's type comes first; the 2D form has no heights; the last two take a marker.
        const int first = command == 854 ? 1 : 0;
        const bool flat = command == 1147;
        const bool withMarker = command == 1147 || command == 1148;
        CollectArguments(static_cast<int16_t>(first + (flat ? 4 : 6) + (withMarker ? 1 : 0)));
        if (mFaulted)
            return 0;
        float x1 = FloatArg(first), y1 = FloatArg(first + 1), z1 = -1000.0f;
        float x2 = 0.0f, y2 = 0.0f, z2 = 1000.0f;
        if (flat) {
            x2 = FloatArg(first + 2), y2 = FloatArg(first + 3);
        } else {
            z1 = FloatArg(first + 2), x2 = FloatArg(first + 3), y2 = FloatArg(first + 4), z2 = FloatArg(first + 5);
        }
        Order(x1, x2);
        Order(y1, y2);
        Order(z1, z2);
        bool result = false;
        if (command == 750 || command == 751)
            result = CProjectileInfo::IsProjectileInRange(x1, x2, y1, y2, z1, z2, command == 751);
        else if (command == 854)
            result = CExplosion::TestForExplosionInArea(IntArg(0), x1, x2, y1, y2, z1, z2);
        else
            result = CBulletInfo::TestForSniperBullet(x1, x2, y1, y2, z1, z2);
        UpdateCompareFlag(result);
        if (withMarker && IntArg(flat ? 4 : 6) != 0)
            CTheScripts::PlaceAreaMarker(CallSiteId(), x1, y1, x2, y2, flat ? kNoMarkerZ : (z1 + z2) * 0.5f);
        if (CTheScripts::areaDebug && command != 854) {
            if (flat)
                CTheScripts::DrawDebugRect2D(x1, y1, x2, y2);
            else
                CTheScripts::DrawDebugBox3D(x1, y1, z1, x2, y2, z2);
        }
        return 0;
    }
    case 855: {  // IS_EXPLOSION_IN_ZONE
        CollectArguments(1);
        char name[8];
        ReadTextOperand(name);
        if (mFaulted)
            return 0;
        char terminated[9] = {};
        std::copy(name, name + 8, terminated);
        const CZone* zone = CZoneSet::GetZone(CZoneSet::FindByName(terminated));
        if (zone == nullptr) {
            Refuse("IS_EXPLOSION_IN_ZONE of a zone no zone is named");
            UpdateCompareFlag(false);
            return 0;
        }
        UpdateCompareFlag(CExplosion::TestForExplosionInArea(IntArg(0), zone->min.x, zone->max.x, zone->min.y,
                                                             zone->max.y, zone->min.z, zone->max.z));
        return 0;
    }
    case 906: {  // IS_POINT_OBSCURED_BY_A_MISSION_ENTITY
        CollectArguments(6);
        if (mFaulted)
            return 0;
        const CVector centre = script::PointArg(0);
        const CVector extent = script::PointArg(3);
        int16_t count = 0;
        CEntity* found = nullptr;
        CWorld::GatherScriptEntitiesInBox(centre - extent, centre + extent, count, 1, &found, true, true, true);
        UpdateCompareFlag(count > 0);
        return 0;
    }
    default:
        return -1;
    }
}
