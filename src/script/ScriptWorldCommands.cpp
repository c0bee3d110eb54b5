// The world and environment commands: the clock and the time scale, the weather, the zones'
// densities, the road and footpath switches and the nearest path nodes, fires, explosions and
// particle effects, the coronas, lights, shadows and spheres drawn for one frame, area clearing and
// queries, the collision levels, the ped types' threats and a few global switches. Each reaches the
// owner's operation with values it can take: a kind, type, weather or level outside its owner's
// range is refused (traced) and the command does nothing (a condition false).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/Clock.h"
#include "core/Debug.h"
#include "core/GameLevel.h"
#include "core/Pad.h"
#include "core/SystemFacts.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "gameplay/Explosion.h"
#include "gameplay/Fires.h"
#include "loading/ModelStreamer.h"
#include "peds/Ped.h"
#include "peds/PedType.h"
#include "peds/PlayerState.h"
#include "peds/Population.h"
#include "render/Coronas.h"
#include "render/Litter.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
#include "render/ParticleMgr.h"
#include "render/PointLights.h"
#include "render/Shadows.h"
#include "render/Weather.h"
#include "render/WorldMarkers.h"
#include "script/CutsceneDirector.h"
#include "script/ScriptArgs.h"
#include "script/ScriptThread.h"
#include "script/TheScripts.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "world/CollisionTests.h"
#include "world/Object.h"
#include "world/World.h"
#include "world/ZoneSet.h"

using script::FloatArg;
using script::IntArg;
using script::SetFloatArg;
using script::SetIntArg;

namespace {

// This constant and the light radius below are not operands: DRAW_CORONA and DRAW_LIGHT have none
// for them, so a change here reaches every corona or light those commands draw.
constexpr float kCoronaFarClip = 150.0f;     // a script's corona shows this far from the camera
constexpr float kLightRadius = 12.0f;        // the reach of a script's point light
constexpr float kDouseRadius = 4000.0f;      // vehicles whose fires go out when damage is switched off
constexpr float kAnyNodeDistance = 999999.9f;
constexpr int32_t kFirstCollisionLevel = 1;  // the city levels a collision level can be
constexpr int32_t kLastCollisionLevel = 3;
constexpr int32_t kMovingEffectColourKind = 14;  // the one emitter kind a script gives a colour
constexpr int32_t kFirstShadowKind = 1;          // the scripts' shadow kinds 1..6
constexpr int32_t kLastShadowKind = 6;

// The two corners of six float operands from `first`, each minimum not above its maximum.
struct COrderedBox
{
    CVector min;
    CVector max;
};

// Lets a script name any two opposite corners. The box calls below take minima and maxima apart,
// so corners given the other way round would otherwise describe an inverted box.
COrderedBox BoxArg(int first)
{
    const CVector a = script::PointArg(first);
    const CVector b = script::PointArg(first + 3);
    // Each axis is sorted on its own: corners (10, 5, 0) and (2, 8, 3) become min (2, 5, 0) and
    // max (10, 8, 3), neither of which the script named.
    return {CVector(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)),
            CVector(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z))};
}

// Three float operands from `first`, a z of -100 or less standing for the ground there.
CVector GroundedPointArg(int first)
{
    CVector point = script::PointArg(first);
    point.z = script::GroundZ(point.x, point.y, point.z);
    return point;
}

// Clamps before narrowing, because a bare cast would wrap: 300 would turn into 44 and -5 into 251,
// where this gives 255 and 0.
uint8_t ColourByte(int32_t value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// The position of the graph's node nearest to the point, and the node; without any node the
// point itself and -1.
int32_t NearestNode(const CVector& point, int32_t graphType, CVector& position)
{
    // The node index may be used on the node table only after the test for a negative result, so
    // callers that go on to use the returned index have to repeat that test.
    const int32_t node = CPathGraph::FindNearestNode(point.x, point.y, point.z, graphType, kAnyNodeDistance, false,
                                                     false);
    // The position is written in both cases, so a caller may store it without looking at the
    // returned index.
    position = node >= 0 ? CPathGraph::sNodes[node].position : point;
    return node;
}

}  // namespace

// The zone of a zone operand (its 8 bytes read) by index; -1, with "Couldn't find zone - %s\n" on
// the trace output, when no zone has the name.
static int32_t ReadNamedZone(CScriptThread& thread)
{
    // The operand is eight raw bytes with no room for a terminator. The ninth, zeroed byte of the
    // copy below ends a name that fills all eight.
    char raw[8];
    thread.ReadTextOperand(raw);
    // A faulted read leaves nothing usable in the buffer, so the lookup and its trace line are
    // skipped. Callers see -1 here as well and test the fault flag and the index together.
    if (thread.Faulted())
        return -1;
    char name[9] = {};
    std::memcpy(name, raw, sizeof(raw));
    const int32_t zone = CZoneSet::FindByName(name);
    if (zone < 0)
        TraceMessage("Couldn't find zone - %s\n", name);
    return zone;
}

// Returns 0 for a command handled here, refused ones included, and -1 for a number that is not in
// the switch. Most cases collect operands into the shared argument slots, leave if that faulted
// the thread, act, and then write results from slot 0 upwards before StoreResults. Results reuse
// the operands' slots, so an operand has to be read before its slot is overwritten.
int8_t CScriptThread::ProcessWorldCommand(int32_t command)
{
    switch (command) {
    // ---- the clock and the time scale ---------------------------------------------------------
    case 191:  // GET_TIME_OF_DAY
        SetIntArg(0, CClock::gameHours);
        SetIntArg(1, CClock::gameMinutes);
        StoreResults(2);
        return 0;
    case 192:  // SET_TIME_OF_DAY
        CollectArguments(2);
        if (mFaulted)
            return 0;
        // The range is tested on the full integers, before the casts to a byte below: an hour of
        // 256 would otherwise arrive as 0 and look valid.
        if (IntArg(0) < 0 || IntArg(0) > 23 || IntArg(1) < 0 || IntArg(1) > 59) {
            Refuse("SET_TIME_OF_DAY outside 0..23 hours and 0..59 minutes");
            return 0;
        }
        CClock::SetGameClock(static_cast<uint8_t>(IntArg(0)), static_cast<uint8_t>(IntArg(1)));
        return 0;
    case 193:  // GET_MINUTES_TO_TIME_OF_DAY
        CollectArguments(2);
        if (mFaulted)
            return 0;
        // Both operands are read before the call, and only then does its result replace the first
        // of them in slot 0.
        SetIntArg(0, CClock::GetMinutesUntil(IntArg(0), IntArg(1)));
        StoreResults(1);
        return 0;
    case 349:  // SET_TIME_SCALE
        CollectArguments(1);
        if (!mFaulted)
            CTimer::timeScale = FloatArg(0);
        return 0;
    case 595:  // STORE_CLOCK
        CClock::StoreClock();
        return 0;
    case 596:  // RESTORE_CLOCK
        CClock::RestoreClock();
        return 0;

    // ---- the weather ----------------------------------------------------------------------------
    case 437:  // FORCE_WEATHER
    case 438:  // FORCE_WEATHER_NOW
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // Both forms share this check. It precedes the narrowing to 16 bits, where 65536 would
        // turn into weather 0.
        if (IntArg(0) < 0 || IntArg(0) >= CWeather::kWeatherTypes) {
            Refuse("a weather outside 0..3");
            return 0;
        }
        if (command == 437)
            CWeather::ForceWeather(static_cast<int16_t>(IntArg(0)));
        else
            CWeather::ForceWeatherNow(static_cast<int16_t>(IntArg(0)));
        return 0;
    case 439:  // RELEASE_WEATHER
        CWeather::ReleaseWeather();
        return 0;
    case 593:  // STORE_WEATHER
        CWeather::StoreState();
        return 0;
    case 594:  // RESTORE_WEATHER
        CWeather::RestoreState();
        return 0;
    case 1057:  // FORCE_RAIN
        CollectArguments(1);
        if (!mFaulted)
            CWeather::forcedRain = IntArg(0) != 0 ? 1 : 0;
        return 0;

    // ---- the zones' densities -------------------------------------------------------------------
    case 338: {  // SET_ZONE_CAR_INFO
        // The zone's name comes before the numbers in the command, so it is read first. The
        // numbers are collected even when no zone has the name, so that the thread passes the
        // whole command and goes on at the next one.
        const int32_t zone = ReadNamedZone(*this);
        CollectArguments(16);
        if (mFaulted || zone < 0)
            return 0;
        // The first eight shares, two zeros, then the last seven.
        int32_t s[17] = {};
        for (int i = 0; i < 8; i++)
            s[i] = IntArg(1 + i);
        // Operand 9 goes to s[10] and operand 15 to s[16], which leaves s[8] and s[9] at the zero
        // they were initialised with.
        for (int i = 0; i < 7; i++)
            s[10 + i] = IntArg(9 + i);
        // Operand 0 chooses between the zone's two sets: 0 means the day set and any other value
        // the night set.
        CZoneSet::SetDensityShares(zone, IntArg(0) == 0, s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7], s[8], s[9],
                                   s[10], s[11], s[12], s[13], s[14], s[15], s[16]);
        return 0;
    }
    case 348: {  // SET_ZONE_PED_INFO
        const int32_t zone = ReadNamedZone(*this);
        // One operand for day or night and nine values. As with the car shares, the name must be
        // read before this and the collecting must happen even for an unknown zone.
        CollectArguments(10);
        if (mFaulted || zone < 0)
            return 0;
        // The first eight values, two zeros, then the ninth.
        CZoneSet::SetDensityGroupValues(zone, IntArg(0) == 0, IntArg(1), IntArg(2), IntArg(3), IntArg(4), IntArg(5),
                                        IntArg(6), IntArg(7), IntArg(8), 0, 0, IntArg(9));
        return 0;
    }
    case 341:    // SET_CAR_DENSITY
    case 342:    // SET_PED_DENSITY
    case 804: {  // SET_ZONE_GROUP
        // The three commands have the same operands, a name, a day or night choice and one value,
        // and differ only in which of the zone's numbers they set.
        const int32_t zone = ReadNamedZone(*this);
        CollectArguments(2);
        if (mFaulted || zone < 0)
            return 0;
        const bool day = IntArg(0) == 0;
        if (command == 341)
            CZoneSet::SetDensityValue0(zone, day, IntArg(1));
        else if (command == 342)
            CZoneSet::SetDensityValue17(zone, day, IntArg(1));
        else
            CZoneSet::SetPedGroup(zone, day, IntArg(1));
        return 0;
    }
    case 491:  // SET_CAR_DENSITY_MULTIPLIER
        CollectArguments(1);
        if (!mFaulted)
            CTraffic::densityMultiplier = FloatArg(0);
        return 0;
    case 990:  // SET_PED_DENSITY_MULTIPLIER
        CollectArguments(1);
        if (!mFaulted)
            CPopulation::pedDensityMultiplier = FloatArg(0);
        return 0;
    case 991:  // FORCE_RANDOM_PED_TYPE
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // -1 gives the choice back to the population.
        if (IntArg(0) < -1 || IntArg(0) >= CPedType::kNumPedTypes) {
            Refuse("FORCE_RANDOM_PED_TYPE of a type outside -1..22");
            return 0;
        }
        CPopulation::forcedPedType = IntArg(0);
        return 0;
    case 1002:  // SET_GENERATE_CARS_AROUND_CAMERA
        CollectArguments(1);
        if (!mFaulted)
            CPlayerState::cameraIsCentreOfWorld = IntArg(0) != 0;
        return 0;

    // ---- roads and footpaths --------------------------------------------------------------------
    case 487:    // SWITCH_ROADS_ON
    case 488:    // SWITCH_ROADS_OFF
    case 554:    // SWITCH_PED_ROADS_ON
    case 555:    // SWITCH_PED_ROADS_OFF
    case 1062:   // MARK_ROADS_BETWEEN_LEVELS
    case 1063: {  // MARK_PED_ROADS_BETWEEN_LEVELS
        CollectArguments(6);
        if (mFaulted)
            return 0;
        // The six operands are sorted once for all six commands, since each of the calls below
        // takes its minimum before its maximum on every axis.
        const COrderedBox box = BoxArg(0);
        const CVector& a = box.min;
        const CVector& b = box.max;
        // The last argument is true for the command that switches off, so 488 passes true and 487
        // false. The ped pair below follows the same sense.
        if (command == 487 || command == 488)
            CPathGraph::SwitchCarNodesInBox(a.x, b.x, a.y, b.y, a.z, b.z, command == 488);
        else if (command == 554 || command == 555)
            CPathGraph::SwitchPedNodesInBox(a.x, b.x, a.y, b.y, a.z, b.z, command == 555);
        else if (command == 1062)
            CPathGraph::MarkCarNodesOffAtStartInBox(a.x, b.x, a.y, b.y, a.z, b.z);
        else
            CPathGraph::MarkPedNodesOffAtStartInBox(a.x, b.x, a.y, b.y, a.z, b.z);
        return 0;
    }
    case 920:    // SWITCH_PED_ROADS_ON_ANGLED
    case 921:    // SWITCH_PED_ROADS_OFF_ANGLED
    case 922:    // SWITCH_ROADS_ON_ANGLED
    case 923: {  // SWITCH_ROADS_OFF_ANGLED
        CollectArguments(7);
        if (mFaulted)
            return 0;
        // These two points are passed as given and not sorted per axis. Sorting would change the
        // line between them: (0, 10) to (10, 0) would become (0, 0) to (10, 10), the other
        // diagonal.
        const CVector a = script::PointArg(0);
        const CVector b = script::PointArg(3);
        // The first flag picks the car nodes, for 922 and 923. The last is true for the commands
        // that switch on, the opposite sense to the box calls above, so the two kinds of call
        // cannot be exchanged without inverting it.
        CPathGraph::SwitchNodesInAngledArea(a.x, a.y, a.z, b.x, b.y, b.z, FloatArg(6), command >= 922,
                                            command == 920 || command == 922);
        return 0;
    }
    case 704:    // GET_CLOSEST_CHAR_NODE
    case 705: {  // GET_CLOSEST_CAR_NODE
        CollectArguments(3);
        if (mFaulted)
            return 0;
        // Only the ped form replaces a z of -100 or less by the ground's height. The car form
        // searches from the z exactly as given.
        const CVector point = command == 704 ? GroundedPointArg(0) : script::PointArg(0);
        CVector position;
        // The returned index is not needed: without any node the position is the search point
        // itself, so the script gets its own x and y back.
        NearestNode(point, command == 704 ? GRAPH_PED : GRAPH_CAR, position);
        SetFloatArg(0, position.x);
        SetFloatArg(1, position.y);
        SetFloatArg(2, position.z);
        StoreResults(3);
        return 0;
    }
    case 979:     // GET_CLOSEST_CAR_NODE_WITH_HEADING
    case 1121:    // GET_CLOSEST_CAR_NODE_WITH_HEADING_TOWARDS_POINT
    case 1122: {  // GET_CLOSEST_CAR_NODE_WITH_HEADING_AWAY_POINT
        // The two direction forms carry an x and a y in operands 3 and 4 after the search point.
        // The plain form has only the point.
        CollectArguments(command == 979 ? 3 : 5);
        if (mFaulted)
            return 0;
        CVector position;
        const int32_t node = NearestNode(script::PointArg(0), GRAPH_CAR, position);
        // Stays 0 when the graph has no node, because both heading calls need a valid index.
        float heading = 0.0f;
        if (node >= 0 && command == 979)
            heading = CPathGraph::GetNodeHeading(node);
        else if (node >= 0)
            heading = CPathGraph::HeadingFromNodeToward(node, FloatArg(3), FloatArg(4), command == 1121);
        // From here on the slots hold results. The heading goes into slot 3, which carried the x
        // of the direction point, so this has to stay below the heading calls that read it.
        SetFloatArg(0, position.x);
        SetFloatArg(1, position.y);
        SetFloatArg(2, position.z);
        SetFloatArg(3, heading);
        StoreResults(4);
        return 0;
    }

    // ---- fires and explosions -------------------------------------------------------------------
    case 524:  // ADD_EXPLOSION
        CollectArguments(4);
        if (!mFaulted)
            CExplosion::AddExplosion(nullptr, nullptr, IntArg(3), script::PointArg(0), 0);
        return 0;
    case 719:  // START_SCRIPT_FIRE
        CollectArguments(3);
        if (mFaulted)
            return 0;
        // The call's result replaces the x operand in slot 0, and the check below reads it back
        // from there.
        SetIntArg(0, CFires::StartScriptFire(GroundedPointArg(0), nullptr, 1.0f, 0));
        if (IntArg(0) == CFires::kNoFire)
            Refuse("START_SCRIPT_FIRE with every fire burning");
        // The result is stored even when it is kNoFire, so the script's variable is written in
        // either case and can be compared with later.
        StoreResults(1);
        return 0;
    case 720:  // IS_SCRIPT_FIRE_EXTINGUISHED
        CollectArguments(1);
        if (!mFaulted)
            UpdateCompareFlag(CFires::IsScriptFireExtinguished(IntArg(0)));
        return 0;
    case 721:  // REMOVE_SCRIPT_FIRE
        CollectArguments(1);
        if (!mFaulted)
            CFires::RemoveScriptFire(IntArg(0));
        return 0;
    case 794:  // REMOVE_ALL_SCRIPT_FIRES
        CFires::RemoveAllScriptFires();
        return 0;
    case 1092:  // SET_SCRIPT_FIRE_AUDIO
        CollectArguments(2);
        if (!mFaulted)
            CFires::SetScriptFireFlag(IntArg(0), IntArg(1) != 0);
        return 0;

    // ---- particles ------------------------------------------------------------------------------
    case 674:  // ADD_PARTICLE_EFFECT
        CollectArguments(5);
        if (mFaulted)
            return 0;
        if (IntArg(0) < 0 || IntArg(0) >= CParticleEmitter::kNumKinds) {
            Refuse("a particle effect of a kind outside 0..19");
            return 0;
        }
        // The position takes operands 1 to 3, which leaves operand 4 as the flag. Any non-zero
        // value counts as 1.
        CParticleEmitter::AddSimple(IntArg(0), GroundedPointArg(1), IntArg(4) != 0 ? 1 : 0);
        return 0;
    case 925: {  // ADD_MOVING_PARTICLE_EFFECT
        CollectArguments(12);
        if (mFaulted)
            return 0;
        // The twelve operands are the kind, a position in 1 to 3, a second vector in 4 to 6, a
        // number in 7, a colour in 8 to 10 and an integer in 11.
        const int32_t kind = IntArg(0);
        if (kind < 0 || kind >= CParticleEmitter::kNumKinds) {
            Refuse("a particle effect of a kind outside 0..19");
            return 0;
        }
        // The colour operands are read for one kind only. For the others a colour of four zeros is
        // passed, whatever the script wrote there, though the three operands must still be present
        // in the command.
        const CRGBA colour = kind == kMovingEffectColourKind
                                 ? CRGBA(ColourByte(IntArg(8)), ColourByte(IntArg(9)), ColourByte(IntArg(10)), 255)
                                 : CRGBA(0, 0, 0, 0);
        // Only the position goes through the ground rule; the second vector is passed as it
        // stands. A negative operand 7 is raised to 0 and not refused.
        CParticleEmitter::Add(kind, GroundedPointArg(1), script::PointArg(4), std::max(FloatArg(7), 0.0f), IntArg(11),
                              colour, 0);
        return 0;
    }
    case 1079:  // CREATE_SINGLE_PARTICLE
        CollectArguments(8);
        if (mFaulted)
            return 0;
        // The type is checked here as a whole integer, before the emitter is given it. The two
        // vectors that follow are taken unchanged, so a z of -100 means that height here.
        if (IntArg(0) < 0 || IntArg(0) >= CParticleMgr::kNumTypes) {
            Refuse("a particle of a type outside 0..67");
            return 0;
        }
        CParticle::EmitWithDefaultColour(IntArg(0), script::PointArg(1), script::PointArg(4), nullptr, FloatArg(7));
        return 0;
    case 942: {  // REMOVE_PARTICLE_EFFECTS_IN_AREA
        CollectArguments(6);
        if (mFaulted)
            return 0;
        const COrderedBox box = BoxArg(0);
        CParticleEmitter::RemoveInBox(box.min, box.max);
        return 0;
    }

    // ---- what is drawn for one frame ------------------------------------------------------------
    case 367: {  // DRAW_SHADOW
        CollectArguments(10);
        if (mFaulted)
            return 0;
        if (IntArg(0) < kFirstShadowKind || IntArg(0) > kLastShadowKind) {
            Refuse("a shadow of a kind outside 1..6");
            return 0;
        }
        // The shadow is laid out by two vectors of equal length. The front one is length times
        // (cos, sin) of the angle, taken in radians, and the side one is the front turned a
        // quarter clockwise: length 2 at angle 0 gives front (2, 0) and side (0, -2).
        const float length = FloatArg(5);
        const float frontX = length * std::cos(FloatArg(4));
        const float frontY = length * std::sin(FloatArg(4));
        // The kind has already been checked, so its cast loses nothing. Operand 6 is clamped to
        // 0..255 before it is narrowed to 16 bits, and the colours are clamped likewise.
        CShadows::StoreShadowToBeRendered(static_cast<uint8_t>(IntArg(0)), script::PointArg(1), frontX, frontY, frontY,
                                          -frontX, static_cast<int16_t>(std::clamp(IntArg(6), 0, 255)),
                                          ColourByte(IntArg(7)), ColourByte(IntArg(8)), ColourByte(IntArg(9)));
        return 0;
    }
    case 591:  // DRAW_CORONA
        // Out-of-range values are clamped here and not refused: the colours to 0..255 and operand
        // 5 to 0..2. The id comes from CallSiteId(), since none of the nine operands gives one.
        CollectArguments(9);
        if (!mFaulted)
            CCoronas::Register(CallSiteId(), ColourByte(IntArg(6)), ColourByte(IntArg(7)), ColourByte(IntArg(8)), 255,
                               GroundedPointArg(0), FloatArg(3), kCoronaFarClip, IntArg(4),
                               static_cast<uint8_t>(std::clamp(IntArg(5), 0, 2)), 0, 0, 0, 0.0f);
        return 0;
    case 592:  // DRAW_LIGHT
        // The light takes its colour as fractions, so each operand is clamped to a byte and
        // divided by 255: 128 gives about 0.5 and 300 gives 1. The z is used literally, without
        // the ground rule that coronas and spheres have.
        CollectArguments(6);
        if (!mFaulted)
            CPointLights::Add(POINTLIGHT_POINT, FloatArg(0), FloatArg(1), FloatArg(2), 0.0f, 0.0f, 0.0f, kLightRadius,
                              ColourByte(IntArg(3)) / 255.0f, ColourByte(IntArg(4)) / 255.0f,
                              ColourByte(IntArg(5)) / 255.0f, POINTLIGHT_FOG_NONE, 0);
        return 0;
    case 929:  // DRAW_SPHERE
        // The colour and the last two values are repeated in CTheScripts::DrawScriptSpheres.
        // Change both places together to keep this one-frame sphere looking like the lasting ones.
        CollectArguments(4);
        if (!mFaulted)
            CWorldMarkers::PlaceMarkerSet(CallSiteId(), CWorldMarkers::kCylinder, GroundedPointArg(0), FloatArg(3), 0,
                                          128, 255, 128, 2048, 0.1f);
        return 0;
    case 580:  // SET_CUTSCENE_OFFSET
        CollectArguments(3);
        if (!mFaulted)
            CCutsceneDirector::origin = script::PointArg(0);
        return 0;

    // ---- areas ----------------------------------------------------------------------------------
    case 825: {  // IS_AREA_OCCUPIED
        CollectArguments(11);
        if (mFaulted)
            return 0;
        // Operands 0 to 5 are the corners and 6 to 10 are five switches, handed to the search in
        // the script's order.
        const COrderedBox box = BoxArg(0);
        // The condition needs only to know whether something was counted, so no array is passed to
        // receive the entities themselves.
        int16_t count = 0;
        CWorld::GatherTouchingBox(box.min, box.max, count, 2, nullptr, IntArg(6) != 0, IntArg(7) != 0,
                                  IntArg(8) != 0, IntArg(9) != 0, IntArg(10) != 0);
        UpdateCompareFlag(count > 0);
        return 0;
    }
    case 917:  // CLEAR_AREA
        CollectArguments(5);
        if (!mFaulted)
            CWorld::ClearArea(GroundedPointArg(0), FloatArg(3), IntArg(4) != 0);
        return 0;
    case 954:     // CLEAR_AREA_OF_CARS
    case 1067: {  // CLEAR_AREA_OF_CHARS
        CollectArguments(6);
        if (mFaulted)
            return 0;
        // Both commands take a sixth operand beyond nothing else than the two corners, so the
        // sorted box is all they need.
        const COrderedBox box = BoxArg(0);
        if (command == 954)
            CWorld::ClearVehiclesFromBox(box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
        else
            CWorld::ClearPedsFromBox(box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z);
        return 0;
    }
    case 718: {  // GET_GROUND_Z_FOR_3D_COORD
        CollectArguments(3);
        if (mFaulted)
            return 0;
        bool found = false;
        SetFloatArg(0, CWorld::GroundHeightBelow(FloatArg(0), FloatArg(1), FloatArg(2), &found));
        StoreResults(1);
        return 0;
    }

    // ---- collision levels ----------------------------------------------------------------------
    case 966:  // IS_COLLISION_IN_MEMORY
        CollectArguments(1);
        if (mFaulted)
            return 0;
        // A refused level must still set the condition to false. Otherwise the script would go on
        // to test whatever an earlier condition had left in the flag.
        if (IntArg(0) < kFirstCollisionLevel || IntArg(0) > kLastCollisionLevel) {
            Refuse("a collision level outside 1..3");
            UpdateCompareFlag(false);
            return 0;
        }
        // A single level is held in collisionLevel, so of the three levels at most one can answer
        // true at a time.
        UpdateCompareFlag(CCollisionTests::collisionLevel == IntArg(0));
        return 0;
    case 1015:  // LOAD_COLLISION
        CollectArguments(1);
        if (mFaulted)
            return 0;
        if (IntArg(0) < kFirstCollisionLevel || IntArg(0) > kLastCollisionLevel) {
            Refuse("a collision level outside 1..3");
            return 0;
        }
        // The two timer calls enclose the whole switch, so new work belongs between them.
        // SwitchActiveLevel is given no level, which is why the current level is set before it.
        // The other levels' buildings and models are removed before the new level's are requested
        // and flushed.
        CTimer::SyncPreviousTime();
        CGameLevel::SetCurrentLevel(IntArg(0));
        CModelStreamer::RemoveOtherLevelsBigBuildings(IntArg(0));
        CModelStreamer::RemoveOtherLevelsModels(IntArg(0));
        SwitchActiveLevel();
        CModelStreamer::RequestIslandLods(IntArg(0));
        CModelStreamer::FlushModelRequests();
        CTimer::Update();
        return 0;

    // ---- ped types ------------------------------------------------------------------------------
    case 1009:    // SET_THREAT_FOR_PED_TYPE
    case 1010:    // CLEAR_THREAT_FOR_PED_TYPE
    case 1066: {  // IS_THREAT_FOR_PED_TYPE
        CollectArguments(2);
        if (mFaulted)
            return 0;
        // The lookup also serves as the range check, since it gives null for a type it does not
        // have.
        CPedType* type = CPedType::GetPedTypeToChange(IntArg(0));
        if (type == nullptr) {
            Refuse("a ped type outside 0..22");
            // Only the condition form touches the compare flag. Setting it for the two commands
            // that change the mask would disturb a condition the script is still building.
            if (command == 1066)
                UpdateCompareFlag(false);
            return 0;
        }
        // The operand is a set of bits and not a number, so one command can name several threats.
        // With a mask of 6 and an operand of 3, setting gives 7, clearing gives 4, and the test is
        // true because one shared bit is enough.
        const auto threats = static_cast<uint32_t>(IntArg(1));
        if (command == 1009)
            type->threatMask |= threats;
        else if (command == 1010)
            type->threatMask &= ~threats;
        else
            UpdateCompareFlag((type->threatMask & threats) != 0);
        return 0;
    }
    // Both commands share one assignment, in which the conditional picks the static that is
    // written. The factor is kept in 16 bits, so operands are expected within 0..65535.
    case 1153:  // SET_PED_OBJECTIVE_RANGE_FACTOR
    case 1154:  // SET_PED_GATHER_RANGE_FACTOR
        CollectArguments(1);
        if (mFaulted)
            return 0;
        (command == 1153 ? CPed::objectiveRangeFactor : CPed::gatherRangeFactor) = static_cast<uint16_t>(IntArg(0));
        return 0;

    // ---- global switches ------------------------------------------------------------------------
    case 849:  // IS_GORE_ON
        UpdateCompareFlag(gGoreEnabled);
        return 0;
    case 1035:  // IS_FRENCH_GAME
        UpdateCompareFlag(frenchGame);
        return 0;
    case 1036:  // IS_GERMAN_GAME
        UpdateCompareFlag(germanGame);
        return 0;
    case 1093:  // ARE_ANY_CAR_CHEATS_ACTIVATED
        // One condition covers two separate cheats: either of them is enough to make it true.
        UpdateCompareFlag(CheatToggleFlags.flyingCars != 0 || CheatToggleFlags.boostedCars != 0);
        return 0;
    case 941:  // SWITCH_LITTER
        CollectArguments(1);
        if (!mFaulted)
            CLitter::SetVisible(IntArg(0) != 0);
        return 0;
    case 943:  // SWITCH_STREAMING
        CollectArguments(1);
        // The operand says on, the stored switch says off, so the test is inverted.
        // SWITCH_WORLD_PROCESSING below does the same with its own flag.
        if (!mFaulted)
            CModelStreamer::streamingOff = IntArg(0) == 0;
        return 0;
    case 951:  // SWITCH_WORLD_PROCESSING
        CollectArguments(1);
        if (!mFaulted)
            CWorld::sCutsceneMode = IntArg(0) == 0;
        return 0;
    case 1012: {  // SET_ALL_CARS_CAN_BE_DAMAGED
        CollectArguments(1);
        if (mFaulted)
            return 0;
        const bool on = IntArg(0) != 0;
        CWorld::SetFlagOnAllVehicles(on);
        // Fires are put out only when damage is switched off, around the focus player's position.
        // Switching it back on changes nothing but the vehicles' flag.
        if (!on) {
            CVector at;
            gPlayers[FocusPlayerIndex].GetPos(at);
            CWorld::DouseVehiclesNear(at.x, at.y, at.z, kDouseRadius);
        }
        return 0;
    }
    // Accepted without any work. The case has to remain, because without it the command would fall
    // to the default and be reported as unknown to this family.
    case 1082:  // START_WATER_EFFECT_ANIMATION
        return 0;
    case 1083:  // UPDATE_WATER_EFFECT_ANIMATION
        // The operand must be collected although nothing is animated here, so that the thread goes
        // on at the next command.
        CollectArguments(1);
        if (!mFaulted)
            script::ObjectOfOperand(*this, IntArg(0));
        return 0;
    default:
        return -1;
    }
}
