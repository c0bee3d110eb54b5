/*
 * Keeps the world around the player stocked: it makes peds on footpaths in distance bands, removes
 * the distant ones, swaps scenery between live objects and dormant dummies, and relocates or
 * deletes cars and peds that strayed onto a level whose collision is not loaded. Update drives it:
 * clearing and swapping come first, then the level work, then one spawn attempt, so that pool
 * slots just freed can be used at once. Spawning compares liveTotal with a target from the zone's
 * densities; liveTotal is a sum that goes stale until UpdateTotals adds up the counters kept by
 * UpdatePedCount. SelectLevelTransition stores the arrival points and heading that
 * ManageLevelTransitions later reads, so it has to run before strays are moved.
 */
#include "peds/Population.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/ClipIds.h"
#include "anim/ClumpClips.h"
#include "core/Debug.h"
#include "core/General.h"
#include "core/FileAccess.h"
#include "core/Pools.h"
#include "core/Random.h"
#include "core/Timer.h"
#include "gameplay/Cheats.h"
#include "gameplay/WeaponInfo.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "peds/CivilPed.h"
#include "peds/Gangs.h"
#include "peds/Ped.h"
#include "peds/PedRoutes.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "peds/PolicePed.h"
#include "peds/RescuePed.h"
#include "platform/os/Files.h"
#include "render/RenderPlugins.h"
#include "render/Shadows.h"
#include "vehicles/Boat.h"
#include "vehicles/Car.h"
#include "vehicles/PathGraph.h"
#include "vehicles/Traffic.h"
#include "vehicles/Train.h"
#include "vehicles/Vehicle.h"
#include "vehicles/VehicleKind.h"
#include "world/CollisionTests.h"
#include "world/ColModel.h"
#include "world/DormantObject.h"
#include "world/Object.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

using PedGroupTable = std::array<std::array<int32_t, CPopulation::kModelsPerGroup>, CPopulation::kNumPedGroups>;

// Zeroed entries would read as model id 0, so unused places hold -1, which the callers of
// ChooseCivilianModel treat as no model.
constexpr PedGroupTable EmptyPedGroups()
{
    PedGroupTable table{};
    for (auto& row : table)
        row.fill(-1);
    return table;
}

constexpr float kSwapDistance = 80.0f;        // objects and dummies come alive within it
constexpr uint32_t kFadeAfterDeath = 60000;   // ms a body lies before it fades
constexpr uint32_t kOutlineLife = 40000;      // ms a chalk outline stays
constexpr int32_t kSlices = 32;               // the object and dummy pools are worked in slices
// Upper bound on the spawn attempts of FillAtStart; an attempt may fail, or may add a whole gang
// group.
constexpr int32_t kFillAttempts = 50;
constexpr int32_t kWeaponRounds = 25001;
// Lift given to a path point or ground height before a ped is placed there, so that it does not
// start sunk into the ground.
constexpr float kMemberRise = 0.7f;
constexpr float kTransitionFloor = -4.0f;     // below it nothing is moved between levels
// Lies inside the first box of kTransitions (x 400 to 814, y -954 to -903, z 30 to 100), so
// Initialise gets a definite transition without asking for the player's position.
const CVector kDefaultTransitionPoint(690.0f, -920.0f, 42.0f);

// Runs from 0 up to but not including 1 while GetRandomNumber stays within 0..32767. Callers
// depend on the open end: multiplied by a table length and cut to an integer, the result stays a
// valid index.
float RandomFraction()
{
    return static_cast<float>(GetRandomNumber()) / 32768.0f;
}

// An info record can exist without its render object, so both are tested; an id with no record
// counts as not loaded.
bool IsModelLoaded(int32_t model)
{
    CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    return info && info->GetRenderObject() != nullptr;
}

// The ped type of a ped model; -1 for an id that is no ped model.
int32_t PedTypeOfModel(int32_t model)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (!info || info->kind != MODEL_KIND_PED)
        return -1;
    // The cast holds only because the kind was checked just above.
    return static_cast<const CPedModelInfo*>(info)->pedType;
}

// Height is left out, so a ped on a bridge or in a tunnel counts as near when it is near on the
// map.
float DistanceXY(const CVector& a, const CVector& b)
{
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
}

// Returned by value, so a caller keeps one fixed centre for its whole pass even while it deletes
// or moves entities.
CVector Centre()
{
    return *GetCentreOfWorldForPlayer(FocusPlayerIndex);
}

// Slots from int(s x N / 32) to int((s + 1) x N / 32) - 1 of a pool of N slots, s the frame
// counter modulo 32.
void SliceOf(int32_t size, int32_t& first, int32_t& end)
{
    // Multiplying before dividing leaves no gap when N is no multiple of 32. With N = 100, slice 3
    // covers slots 9 to 11 and slice 31 covers 96 to 99, so 32 successive frames visit each slot
    // once.
    const int32_t slice = static_cast<int32_t>(CTimer::frameCounter % kSlices);
    first = slice * size / kSlices;
    end = (slice + 1) * size / kSlices;
}

// The table holds names, not ids, because the ids are looked up through CWellKnownModels at run
// time. Both conversions use the answer to hide glass.
bool IsGlassModel(int32_t model)
{
    static constexpr eWellKnownModel kGlass[] = {WKM_GLASSFX1,  WKM_GLASSFX2,    WKM_GLASSFX3,    WKM_GLASSFX4,
                                                 WKM_GLASSFX55, WKM_GLASSFXSUB1, WKM_GLASSFXSUB2, WKM_GLASSFX_COMPOSH};
    for (eWellKnownModel glass : kGlass) {
        if (model == CWellKnownModels::Get(glass))
            return true;
    }
    return false;
}

// The names of a ped group line (cut at kPedGroupLineSize): blanks are characters below "!" and
// commas; a name beginning with "#" ends the line. At most `maximum` names, each a NUL-ended
// piece of `line`, which is changed.
int32_t SplitPedGroupLine(char* line, char** names, int32_t maximum)
{
    int32_t count = 0;
    char* at = line;
    while (count < maximum) {
        // The cast matters where char is signed: without it, bytes above 127 would be negative and
        // count as blanks.
        while (*at != '\0' && (static_cast<unsigned char>(*at) < '!' || *at == ','))
            at++;
        // The "#" test comes after the blanks are skipped, so it ends the line only at the start
        // of a name; a "#" inside a name is part of it.
        if (*at == '\0' || *at == '#')
            break;
        names[count++] = at;
        while (*at != '\0' && static_cast<unsigned char>(*at) >= '!' && *at != ',')
            at++;
        // The separator becomes the terminator and is stepped over. At the end of the line the
        // pointer stays on the NUL, so the next round stops there.
        if (*at != '\0')
            *at++ = '\0';
    }
    return count;
}

}  // namespace

PedGroupTable CPopulation::pedGroups = EmptyPedGroups();
int32_t CPopulation::civMaleCount = 0;
int32_t CPopulation::civFemaleCount = 0;
int32_t CPopulation::copCount = 0;
std::array<int32_t, CPopulation::kNumGangs> CPopulation::gangCounts = {};
int32_t CPopulation::emergencyCount = 0;
int32_t CPopulation::type22Count = 0;
int32_t CPopulation::civTotal = 0;
int32_t CPopulation::gangTotal = 0;
int32_t CPopulation::liveTotal = 0;
int32_t CPopulation::missionPedCount = 0;
int32_t CPopulation::maximumPeds = CPopulation::kDefaultMaximumPeds;
// Scales PedTarget. Both Initialise and Shutdown put it back to 1, so it has to be set after
// Initialise to have an effect.
float CPopulation::pedDensityMultiplier = 1.0f;
// A second factor of PedTarget. Initialise leaves it alone, so a value set beforehand survives the
// start; Shutdown restores 1.
float CPopulation::densityFilePedFactor = 1.0f;
// Overrides the ped type rolled in AddToPopulation when above 0; -1 and 0 both leave the roll as
// it is.
int32_t CPopulation::forcedPedType = -1;
// Update calls left until the opening fill; 0 means ordinary spawning.
uint8_t CPopulation::firstFillCountdown = 0;
// This and the second point span the rectangle on which strayed cars are set down; strayed peds go
// to this point alone.
CVector CPopulation::transitionDestination;
CVector CPopulation::transitionSecondPoint;
// Unit vector once SelectLevelTransition has chosen an entry; it becomes the forward axis of a
// moved car.
CVector CPopulation::transitionDirection;
CPopulationLinks CPopulation::sLinks;

// Each row holds two levels, the box as minimum and maximum of x, y and z, then four points.
// Points 1 and 2 serve a switch to the second level, points 3 and 4 a switch to the first. The
// first four rows join levels 1 and 2, the last four 2 and 3; SelectLevelTransition falls back on
// indices 0 and 4, so reordering the rows means changing it too.
const CLevelTransition CPopulation::kTransitions[kNumTransitions] = {
    {1, 2, 400.0f, 814.0f, -954.0f, -903.0f, 30.0f, 100.0f, CVector(790.0f, -917.0f, 39.0f),
     CVector(775.0f, -921.0f, 39.0f), CVector(424.0f, -942.0f, 38.0f), CVector(439.0f, -938.0f, 38.0f)},
    {1, 2, 555.0f, 711.0f, 118.0f, 186.0f, -30.0f, -10.0f, CVector(698.0f, 182.0f, -20.0f),
     CVector(681.0f, 178.0f, -20.0f), CVector(586.0f, 144.0f, -20.0f), CVector(577.0f, 135.0f, -20.0f)},
    {1, 2, 626.0f, 744.0f, -124.0f, -87.0f, -20.0f, -6.0f, CVector(736.0f, -117.0f, -13.0f),
     CVector(730.0f, -115.0f, -13.0f), CVector(635.0f, -93.0f, -12.5f), CVector(650.0f, -89.0f, -12.5f)},
    {1, 2, 645.0f, 734.0f, -780.0f, -750.0f, -25.0f, -6.0f, CVector(729.0f, -764.0f, -18.0f),
     CVector(720.0f, -769.0f, -17.0f), CVector(652.0f, -774.0f, -10.5f), CVector(659.0f, -770.0f, -10.5f)},
    {2, 3, -532.0f, -136.0f, -668.0f, -599.0f, 34.0f, 60.0f, CVector(-172.0f, -619.0f, 44.0f),
     CVector(-183.0f, -623.0f, 44.0f), CVector(-511.0f, -645.0f, 41.0f), CVector(-493.0f, -639.0f, 41.5f)},
    {2, 3, -325.0f, -175.0f, 27.0f, 75.0f, -30.0f, -10.0f, CVector(-185.0f, 40.8f, -20.5f),
     CVector(-202.0f, 37.0f, -20.5f), CVector(-315.0f, 65.5f, -20.5f), CVector(-306.0f, 62.4f, -20.5f)},
    {2, 3, -410.0f, -310.0f, -1055.0f, -1030.0f, -20.0f, -6.0f, CVector(-321.0f, -1043.0f, -13.2f),
     CVector(-328.0f, -1045.0f, -13.2f), CVector(-398.0f, -1044.0f, -13.5f), CVector(-390.0f, -1040.5f, -13.5f)},
    {2, 3, -425.0f, -280.0f, -471.0f, -447.0f, -20.0f, -5.0f, CVector(-292.0f, -457.0f, -11.6f),
     CVector(-310.0f, -461.0f, -11.6f), CVector(-413.0f, -461.0f, -11.5f), CVector(-399.0f, -457.0f, -11.3f)},
};

void CPopulation::SetLinks(const CPopulationLinks& links)
{
    // Held by value, so the caller's structure need not outlive the call.
    sLinks = links;
}

// ---- set-up -------------------------------------------------------------------------------------

void CPopulation::ClearCounts()
{
    // Only the numbers are reset, no ped is removed. UpdatePedCount subtracts without a floor, so
    // peds that outlive this call would drive the counters below zero when they are counted out.
    civMaleCount = 0;
    civFemaleCount = 0;
    copCount = 0;
    gangCounts.fill(0);
    emergencyCount = 0;
    type22Count = 0;
    civTotal = 0;
    gangTotal = 0;
    liveTotal = 0;
    missionPedCount = 0;
}

// Model infos must be registered by now, because ReadPedGroups finds ped models by name.
void CPopulation::Initialise()
{
    ClearCounts();
    forcedPedType = -1;
    pedDensityMultiplier = 1.0f;
    // With 2, the first Update only counts down, the second runs FillAtStart, and the third is the
    // first to spawn in the ordinary way.
    firstFillCountdown = 2;
    ReadPedGroups();
    // The last argument selects the fixed point, so no player position is needed here.
    SelectLevelTransition(2, 1, 1);
}

// Besides undoing Initialise, this restores maximumPeds and densityFilePedFactor, which Initialise
// does not touch. Emptying the table keeps old rows from showing through if the next group file is
// shorter.
void CPopulation::Shutdown()
{
    pedGroups = EmptyPedGroups();
    ClearCounts();
    maximumPeds = kDefaultMaximumPeds;
    pedDensityMultiplier = 1.0f;
    densityFilePedFactor = 1.0f;
    forcedPedType = -1;
    firstFillCountdown = 0;
    transitionDestination = CVector();
    transitionSecondPoint = CVector();
    transitionDirection = CVector();
}

void CPopulation::ReadPedGroups()
{
    CFileAccess::SetDir("DATA");
    os::File* file = CFileAccess::OpenFile("PEDGRP.DAT", "r");
    // Reset before the file is checked, so that a failed open does not leave DATA as the current
    // directory.
    CFileAccess::SetDir("");
    if (!file)
        return;
    char line[kPedGroupLineSize];
    int32_t row = 0;
    while (CFileAccess::ReadLine(file, line, kPedGroupLineSize)) {
        // The rest of a longer line is stepped over, not read as the next line.
        const size_t length = std::strlen(line);
        // A missing newline means the buffer was too small or the file ended. In the second case
        // the inner loop stops at its first read.
        if (length > 0 && line[length - 1] != '\n') {
            char rest[kPedGroupLineSize];
            while (CFileAccess::ReadLine(file, rest, kPedGroupLineSize)) {
                const size_t restLength = std::strlen(rest);
                if (restLength == 0 || rest[restLength - 1] == '\n')
                    break;
            }
        }
        char* names[kModelsPerGroup];
        const int32_t count = SplitPedGroupLine(line, names, kModelsPerGroup);
        // Surplus lines are still read but not stored, which keeps the row index inside the table.
        if (row >= kNumPedGroups)
            continue;
        for (int32_t i = 0; i < count; i++) {
            int32_t id = -1;
            const CModelInfo* info = CModelInfoStore::FindByName(names[i], &id);
            if (!info || info->kind != MODEL_KIND_PED) {
                TraceMessage("Ped group %d: \"%s\" names no ped model\n", static_cast<int>(row), names[i]);
                // The lookup may have found a model of another kind and filled in its id, so the
                // id is withdrawn and the place stays empty.
                id = -1;
            }
            pedGroups[static_cast<size_t>(row)][static_cast<size_t>(i)] = id;
        }
        // A row is finished only by a line with the full number of names. Blank and "#" lines give
        // 0 names and use up no row; after a shorter line the next one writes the same row again
        // from its first place.
        if (count == kModelsPerGroup)
            row++;
    }
    CFileAccess::CloseFile(file);
}

// ---- the per-frame work -------------------------------------------------------------------------

float CPopulation::DensityFactor()
{
    // Widens the spawn and removal distances for a fast vehicle, so that peds exist before it
    // reaches them. Horizontal speeds up to 0.1 give 1.0, a speed of 0.4 gives 1.3, and from 0.6
    // on the result stays at 1.5.
    CVehicle* vehicle = GetPlayerVehicle();
    if (!vehicle)
        return 1.0f;
    const float speed = std::sqrt(vehicle->moveSpeed.x * vehicle->moveSpeed.x + vehicle->moveSpeed.y * vehicle->moveSpeed.y);
    return std::clamp(speed - 0.1f + 1.0f, 1.0f, 1.5f);
}

// Has to run after peds are made or removed and before liveTotal is compared with a target.
void CPopulation::UpdateTotals()
{
    civTotal = civMaleCount + civFemaleCount;
    gangTotal = 0;
    for (int32_t count : gangCounts)
        gangTotal += count;
    liveTotal = civTotal + gangTotal + copCount + emergencyCount + type22Count;
}

void CPopulation::Update()
{
    // During a replay nothing is made, removed or moved. The link is optional, hence the test
    // before the call.
    const CWorldLinks& world = CWorld::GetLinks();
    if (world.isReplayPlaying && world.isReplayPlaying())
        return;
    // Runs before any spawning, because removed peds free pool slots and lower the counters that
    // UpdateTotals adds up below.
    ManagePopulation();
    ManageLevelTransitions();
    if (firstFillCountdown != 0) {
        if (--firstFillCountdown == 0)
            FillAtStart();
        return;
    }
    UpdateTotals();
    // A cutscene stops new peds only; removal, swapping and the level work above have already run.
    if (sLinks.IsCutsceneRunning())
        return;
    const float k = sLinks.DistanceFactor();
    const float f = DensityFactor();
    // With both factors at 1, peds appear 40 to 50 away in view or 15 to 25 away out of view. The
    // outer edges stay within the removal distances of ManagePopulation (51 and 25, scaled alike),
    // so a new ped is not removed straight away. With f = 1.5 the unseen band becomes 27.5 to
    // 37.5.
    AddToPopulation(40.0f * k * f, 50.0f * k * f, 25.0f * f - 10.0f, 25.0f * f);
}

void CPopulation::FillAtStart()
{
    // Both bands start at 10, so the near surroundings get peds too, where ordinary spawning would
    // leave a gap. AddToPopulation still refuses a point in the camera's view closer than 40 times
    // the factor.
    const float f = DensityFactor();
    for (int32_t i = 0; i < kFillAttempts; i++) {
        // Repeated for each attempt so that peds just made count towards the target; once it is
        // met, further attempts normally end early.
        UpdateTotals();
        AddToPopulation(10.0f, 50.0f * f, 10.0f, 50.0f * f);
    }
}

// The fraction is dropped, so 12.9 wanted peds give 12. The cap is applied while the value is
// still a float, so a very large product is cut to maximumPeds before the conversion.
int32_t CPopulation::PedTarget(const uint16_t* densityValues)
{
    const float wanted = static_cast<float>(densityValues[kPedDensityValue] + densityValues[kExtraPedDensityValue]) *
                         gPlayers[FocusPlayerIndex].roadDensity * pedDensityMultiplier * densityFilePedFactor;
    return static_cast<int32_t>(std::min(wanted, static_cast<float>(maximumPeds)));
}

// One attempt makes at most one ped or one gang group. An early return is a normal outcome: the
// attempt is dropped and a later call tries afresh. Members placed before a return in the member
// loop stay in the world.
void CPopulation::AddToPopulation(float visibleMin, float visibleMax, float hiddenMin, float hiddenMax)
{
    const CVector centre = Centre();
    CZoneDensity densities;
    CZoneSet::CurrentDensities(centre, densities);
    const uint16_t* values = densities.values;
    const float f = DensityFactor();

    // 1. A cop on foot while the police are short of cars for a wanted player.
    bool forcedCop = false;
    if (CPlayerPed* player = GetPlayerPed()) {
        const CWantedLevel& wanted = player->m_Wanted;
        // Traffic, law, mission, parked and duty vehicles together, compared below with the
        // overall car limit.
        const int32_t countedCars = CTraffic::trafficCount + CTraffic::lawCount + CTraffic::missionCount +
                                    CTraffic::parkedCount + CTraffic::ambulancesOnDuty + CTraffic::fireEnginesOnDuty;
        const float wantedCars = static_cast<float>(gPlayers[FocusPlayerIndex].carDensity) * CTraffic::densityMultiplier;
        // Applies to a player on foot with a level above 2 while fewer cops live than maxCops. One
        // of three car limits must also be reached: enough law cars, enough traffic for the zone,
        // or the overall maximum.
        if (wanted.level > 2 && copCount < wanted.maxCops && !player->m_bInVehicle &&
            (CTraffic::lawCount >= wanted.maxCopCars || static_cast<float>(CTraffic::trafficCount) >= wantedCars ||
             countedCars >= CTraffic::maximumCars)) {
            // Lets the attempt pass the population target and skip the type roll; the number of
            // such cops is still bounded by maxCops. Only the visible band is replaced.
            forcedCop = true;
            visibleMin = 40.0f * f;
            visibleMax = 50.0f * f;
        }
    }
    // 2. Enough peds live already.
    if (liveTotal >= PedTarget(values) && !forcedCop)
        return;

    // 3. The kind: a cop, a gang by the cumulative chances, else a civilian of the zone's group.
    const int32_t roll = static_cast<int32_t>(RandomFraction() * 1000.0f);
    int32_t pedType = -1;
    int32_t model = -1;
    // Chances are in thousandths and add up. With 50 for cops and 30 for the first gang, rolls 0
    // to 49 give a cop, 50 to 79 that gang, and later rolls go on to the next gangs or a civilian.
    int32_t chance = values[kCopChanceValue];
    if (forcedCop || roll < chance) {
        pedType = PEDTYPE_COP;
    } else {
        for (int32_t gang = 0; gang < kNumGangs && pedType < 0; gang++) {
            chance += values[kFirstGangChanceValue + gang];
            if (roll < chance)
                pedType = PEDTYPE_GANG1 + gang;
        }
        if (pedType < 0) {
            // A zone's group outside 0..30 gives -1 here: no civilian this attempt.
            model = ChooseCivilianModel(values[kPedGroupValue]);
            pedType = PedTypeOfModel(model);
            if (model < 0 || pedType < 0)
                return;
        }
    }
    // Replaces the type, not the model. Cops and gang members get their model in the member loop,
    // so for them nothing else has to be chosen here.
    if (!forcedCop && forcedPedType > 0)
        pedType = forcedPedType;
    const int32_t copKind = ChooseCopKind();

    // 4. A gang comes as a group of 0..4.
    int32_t members = 1;
    if (pedType >= PEDTYPE_GANG1 && pedType <= PEDTYPE_GANG9) {
        const int32_t size = GetRandomNumber() % 100;
        // Half of the rolls give no group. Rolls 50 to 56 give one member, 57 to 73 two, 74 to 84
        // three and 85 to 99 four.
        members = size < 50 ? 0 : size < 57 ? 1 : size < 74 ? 2 : size < 85 ? 3 : 4;
        if (members == 0)
            return;
    }

    // 5. A point on the footpaths in one of the bands.
    CVector point;
    int32_t nodeA = 0, nodeB = 0;
    float fraction = 0.0f;
    if (!CPathGraph::FindPedSpawnPoint(centre.x, centre.y, visibleMin, visibleMax, hiddenMin, hiddenMax, &point,
                                       &nodeA, &nodeB, &fraction, nullptr))
        return;

    // 6. The members, each around the first.
    CPed* leader = nullptr;
    // Four places match the largest gang group; a larger group size would need a larger array.
    CEntity* placed[4] = {};
    CVector leaderPoint = point;
    for (int32_t i = 0; i < members; i++) {
        // Drawn anew for each member, so one group can mix both models of its gang.
        if (pedType >= PEDTYPE_GANG1 && pedType <= PEDTYPE_GANG9)
            model = ChooseGangModel(pedType - PEDTYPE_GANG1);
        const int32_t loadedModel = pedType == PEDTYPE_COP ? CPolicePed::ModelOfKind(copKind) : model;
        if (!IsModelLoaded(loadedModel))
            return;
        point.z += kMemberRise;
        if (i > 0) {
            float offsets[2];
            for (float& offset : offsets) {
                // The distance grows with the member's number, so later members stand further out:
                // 0.75 to 1.5 on each axis for the second, 2.25 to 3.0 for the fourth. The sign is
                // drawn separately for x and y.
                offset = 0.75f * static_cast<float>(i) + 0.75f * RandomFraction();
                if (GetRandomNumber() & 1)
                    offset = -offset;
            }
            // Measured from the leader, not from the member before, which keeps the group around
            // one centre.
            point.x = leaderPoint.x + offsets[0];
            point.y = leaderPoint.y + offsets[1];
        }
        // The members placed before stand around the leader on purpose: only others block.
        if (!IsPointFreeForPed(point, placed, i))
            return;
        if (i < members - 1) {
            bool found = false;
            const float ground = CWorld::GroundHeightBelow(point.x, point.y, point.z + 2.0f, &found);
            if (!found)
                return;
            // The ground can only raise the point: where it lies lower, the height from the path
            // is kept.
            point.z = std::max(point.z, ground + kMemberRise);
        }
        // A ped must not appear close by in plain view. Further off it may, since it starts fully
        // transparent.
        if (CPed::GetLinks().IsSphereVisibleToCamera(point, 2.0f) && DistanceXY(point, centre) < 40.0f * f)
            return;
        // For a cop the second argument is the kind 0..3, not a model id; AddPed hands it on to
        // CPolicePed.
        CPed* ped = AddPed(pedType, pedType == PEDTYPE_COP ? copKind : model, point);
        if (!ped)
            return;  // the ped pool is full
        // Recorded so that the space test of the next member ignores this ped.
        placed[i] = ped;
        ped->StartWanderPath(static_cast<int32_t>(RandomFraction() * 8.0f));
        if (!leader) {
            leader = ped;
            leaderPoint = point;
        } else {
            ped->SetLeader(leader);
            leader->m_nPedState = PED_GANG_GROUP;
            ped->m_nPedState = PED_GANG_GROUP;
            const CVector& at = ped->matrix.position;
            const CVector& lead = leader->matrix.position;
            // Current and wanted heading are set together; with only one set, the ped would start
            // by turning away from the leader.
            ped->m_fHeading = ped->m_fWantedHeading = AngleBetweenPointsRad(at.x, at.y, lead.x, lead.y);
        }
        if (kit::Clump* clump = ped->GetClump())
            CRenderPlugins::SetClumpAlpha(clump, 0);
    }
}

// Objects and dummies are worked a slice at a time to spread the cost, while peds are checked in
// full on each call. Deleting inside the loops is possible because slots are fetched by index and
// an emptied slot comes back as null.
void CPopulation::ManagePopulation()
{
    const CVector centre = Centre();
    const float k = sLinks.DistanceFactor();
    const float f = DensityFactor();

    // 1. This frame's slice of the objects.
    if (CPools::CObjectPool* objects = CPools::GetObjectPool()) {
        int32_t first = 0, end = 0;
        SliceOf(objects->GetSize(), first, end);
        for (int32_t i = first; i < end; i++) {
            CObject* object = objects->GetSlot(i);
            if (!object || !object->IsDeletable())
                continue;
            const bool temporary = object->creationKind == OBJECT_KIND_TEMPORARY;
            // Both the current place and the original one count. An object knocked far away from a
            // nearby home stays alive; as a dummy it would go back to that home, and the dummy
            // pass would revive it.
            const bool near = (object->matrix.position - centre).Magnitude() < kSwapDistance ||
                              (object->placementMatrix.position - centre).Magnitude() < kSwapDistance;
            if (near) {
                // Near the player a temporary object lives until its removal time; out of range it
                // is deleted without waiting.
                if (temporary && object->removalTime < CTimer::timeInMilliseconds) {
                    // Taken out of the world before it is deleted, so that no world list keeps a
                    // pointer to freed memory.
                    CWorld::RemoveEntity(object);
                    delete object;
                }
            } else if (temporary) {
                CWorld::RemoveEntity(object);
                delete object;
            } else if (TestSafeToConvertObjectToDummy(object)) {
                ConvertObjectToDummy(object);
            }
        }
    }

    // 2. This frame's slice of the dummies.
    if (CPools::CDummyPool* dummies = CPools::GetDummyPool()) {
        int32_t first = 0, end = 0;
        SliceOf(dummies->GetSize(), first, end);
        for (int32_t i = first; i < end; i++) {
            CDummy* dummy = dummies->GetSlot(i);
            // A refused or failed conversion needs no handling: the dummy stays and its slice
            // comes round again.
            if (dummy && (dummy->matrix.position - centre).Magnitude() < kSwapDistance)
                ConvertDummyToObject(dummy);
        }
    }

    // 3. Random peds on foot: bodies fade, far peds go.
    CPools::CPedPool* peds = CPools::GetPedPool();
    if (!peds)
        return;
    const int16_t mode = CPed::GetLinks().CameraMode();
    const bool lookingAhead = CPed::GetLinks().CameraLookDirection() == CPedLinks::kLookAhead;
    // When true, the short limit for peds out of view is switched off below, so those near the
    // player are kept although the camera does not see them.
    const bool modeSeesAll = mode == 7 || mode == 38 || !lookingAhead;
    for (int32_t i = peds->GetSize() - 1; i >= 0; i--) {
        CPed* ped = peds->GetSlot(i);
        if (!ped || ped->IsPlayer() || !ped->CanBeDeleted() || ped->m_bInVehicle)
            continue;
        // Read before this pass can set the flag. The outline code below needs to know whether the
        // body was already fading.
        const bool wasMarked = ped->TestPedFlag(PEDFLAG_G7);
        // For a dead ped m_nBloodyFootprints is read as a time in milliseconds, from which the
        // 60000 are counted.
        if (ped->m_nPedState == PED_DEAD && ped->m_nBloodyFootprints + kFadeAfterDeath < CTimer::timeInMilliseconds)
            ped->SetPedFlag(PEDFLAG_G7);
        if (ped->TestPedFlag(PEDFLAG_G7)) {
            kit::Clump* clump = ped->GetClump();
            // A flagged ped goes once it is fully transparent; one without a clump has nothing to
            // fade and goes at once.
            if (!clump || CRenderPlugins::GetClumpAlpha(clump) == 0) {
                RemovePed(ped);
                continue;
            }
        }
        const float d = DistanceXY(ped->matrix.position, centre);
        const bool inView = ped->InView();
        // With both factors at 1, the limits are 65 for any ped handled here, 51 unless
        // m_bRoadBlockExempt is set, and 25 when it is out of view and the camera looks ahead.
        const bool far = d > 65.0f * k * f || (!ped->m_bRoadBlockExempt && d > 51.0f * k * f) ||
                         (d > 25.0f * f && !inView && !modeSeesAll);
        if (!far)
            continue;
        // A body given up because of distance leaves an outline. One flagged on an earlier pass
        // does not, so a body that takes several frames to fade draws its outline once.
        if (ped->m_nPedState == PED_DEAD && !wasMarked) {
            static kit::Texture* const* const kOutlines[] = {&CShadows::outline1Texture, &CShadows::outline2Texture,
                                                             &CShadows::outline3Texture};
            kit::Texture* texture = *kOutlines[GetRandomNumber() % 3];
            // The low byte times this step gives 0 to about 6.26 radians, nearly a full turn.
            const float angle = static_cast<float>(GetRandomNumber() & 0xFF) * 0.02453125f;
            // The two axes passed to the shadow, (c, s) and (s, -c), are at right angles and both
            // 0.9 long, so the outline is turned but not distorted.
            const float c = 0.9f * std::cos(angle), s = 0.9f * std::sin(angle);
            CShadows::AddPermanentShadow(1, texture, ped->matrix.position, c, s, s, -c, 255, 255, 255, 255, 4.0f,
                                         kOutlineLife);
        }
        // In view the ped is flagged to fade and goes on a later pass; out of view nobody sees it
        // vanish.
        if (inView)
            ped->SetPedFlag(PEDFLAG_G7);
        else
            RemovePed(ped);
    }
}

// ---- making and counting peds -------------------------------------------------------------------

CPed* CPopulation::AddPed(int32_t pedType, int32_t model, const CVector& position)
{
    // Gives a ped that is already in the world, or null for a full pool or an unknown type. The
    // meaning of the model argument depends on the type: a model id for civilians and gangs, the
    // kind for cops.
    CPed* ped = nullptr;
    switch (pedType) {
    case PEDTYPE_CIVMALE:
    case PEDTYPE_CIVFEMALE: {
        ped = new CCivilPed(pedType, model);
        if (ped && CheatToggleFlags.armedPeds) {
            // Gives 0 to 11; 0 leaves the civilian unarmed, so about one in twelve gets no weapon
            // from the cheat.
            const int32_t weapon = static_cast<int32_t>(RandomFraction() * 12.0f);
            if (weapon != 0) {
                ped->GiveWeapon(weapon, kWeaponRounds);
                ped->SetCurrentWeapon(weapon);
            }
        }
        break;
    }
    case PEDTYPE_COP: {
        ped = new CPolicePed(model);
        break;
    }
    case PEDTYPE_EMERGENCY:
    case PEDTYPE_FIREMAN:
        // Built from the type alone; the model argument has no influence here.
        ped = new CRescuePed(pedType);
        break;
    case PEDTYPE_CRIMINAL:
    case PEDTYPE_PROSTITUTE:
        ped = new CCivilPed(pedType, model);
        break;
    default:
        if (pedType >= PEDTYPE_GANG1 && pedType <= PEDTYPE_GANG9) {
            ped = new CCivilPed(pedType, model);
            if (ped) {
                const CGangInfo& gang = CGangs::gangs[pedType - PEDTYPE_GANG1];
                // An even chance between the gang's two weapons, drawn for each member.
                const int32_t weapon =
                    static_cast<int32_t>(RandomFraction() * 100.0f) < 50 ? gang.weapon1 : gang.weapon2;
                ped->GiveWeapon(weapon, kWeaponRounds);
                ped->SetCurrentWeapon(weapon);
            }
            break;
        }
        ReportError("Unknown ped type, AddPed, Population");
        return nullptr;
    }
    if (!ped)
        return nullptr;  // the ped pool is full
    // The position is set before the ped enters the world, so that it is entered at the place
    // where it stands.
    ped->matrix.SetTranslate(position.x, position.y, position.z);
    ped->matrix.UpdateRwMatrix();
    CWorld::AddEntity(ped);
    return ped;
}

// Works out an occupant that suits the vehicle: first by fixed model ids, then by the gang that
// owns the vehicle model, then by drawing civilians. The ped comes back in a sitting pose at the
// car's position; putting it into a seat is left to the caller.
CPed* CPopulation::AddPedInCar(CVehicle* vehicle)
{
    const CVector& at = vehicle->matrix.position;
    CZoneDensity densities;
    CVector playerAt;
    // The zone is taken at the player, not at the car, so civilian occupants match the area the
    // player is in.
    GetPlayerCoords(playerAt);
    CZoneSet::CurrentDensities(playerAt, densities);
    const int32_t pedGroup = densities.values[kPedGroupValue];
    int32_t fallback = kCarPedFallbackModel;
    int32_t pedType = -1;
    int32_t model = -1;
    switch (vehicle->modelIndex) {
    case 97:
        pedType = PEDTYPE_FIREMAN;
        break;
    case 106:
        pedType = PEDTYPE_EMERGENCY;
        break;
    case 107:
        // For cops this number is the kind passed to CPolicePed, here and in the cases below.
        pedType = PEDTYPE_COP, model = 1;
        break;
    case 116:
        pedType = PEDTYPE_COP, model = 0;
        break;
    case 117:
        pedType = PEDTYPE_COP, model = 2;
        break;
    case 122:
    case 123:
        pedType = PEDTYPE_COP, model = 3;
        break;
    case 110:
    case 128:
    case 148:
        // About half the draws fix model 8. The rest go through the general choice below, with 8
        // replacing the usual fallback.
        if (GetRandomNumber() < 16383)
            pedType = PEDTYPE_CIVMALE, model = 8;
        else
            fallback = 8;
        break;
    default:
        break;
    }
    if (pedType < 0) {
        for (int32_t gang = 0; gang < kNumGangs; gang++) {
            // The first gang with this vehicle model wins.
            if (CGangs::gangs[gang].vehicleModel == vehicle->modelIndex) {
                model = ChooseGangModel(gang);
                break;
            }
        }
        if (model < 0) {
            const CModelInfo* info = CModelInfoStore::GetModelInfo(vehicle->modelIndex);
            const int32_t vehicleClass = info && info->kind == MODEL_KIND_VEHICLE
                                             ? static_cast<const CVehicleModelInfo*>(info)->vehicleClass
                                             : CVehicleModelInfo::kNoVehicleClass;
            // A civilian is drawn up to 16 times until one suits the vehicle's class; an empty
            // place in the group table is tried as the fallback model.
            for (int32_t attempt = 0; attempt < 16 && model < 0; attempt++) {
                int32_t choice = ChooseCivilianModel(pedGroup);
                if (choice < 0)
                    choice = fallback;
                const CModelInfo* pedInfo = CModelInfoStore::GetModelInfo(choice);
                // The mask has one bit for each vehicle class, so class 3 needs the bit worth 8.
                // The range test comes first because shifting by a negative or too large number is
                // undefined.
                if (pedInfo && pedInfo->kind == MODEL_KIND_PED && vehicleClass >= 0 && vehicleClass < 32 &&
                    (static_cast<const CPedModelInfo*>(pedInfo)->carClassMask & (1 << vehicleClass)) != 0)
                    model = choice;
            }
            if (model < 0)
                model = fallback;
        }
        // The replacement is not tested again, so the fallback models have to be loaded whenever
        // cars are being filled.
        if (!IsModelLoaded(model))
            model = fallback;
        // Taken from the final model, so that type and model agree even after the fallback has
        // stepped in.
        pedType = PedTypeOfModel(model);
        if (pedType < 0) {
            TraceMessage("Model %d is no ped model; no ped is made for the car\n", static_cast<int>(model));
            return nullptr;
        }
    }
    CPed* ped = AddPed(pedType, model, at);
    if (!ped)
        return nullptr;
    // The ped is placed inside the car's body and would otherwise collide with it.
    ped->flags.usesCollision = false;
    // Cops keep their own weapon choice. Others switch to the Colt45 if they have one, and the
    // model of the weapon in hand is taken off for the seat.
    if (pedType != PEDTYPE_COP) {
        if (ped->HoldsWeapon(WEAPONTYPE_COLT45))
            ped->SetCurrentWeapon(WEAPONTYPE_COLT45);
        const int32_t current = ped->m_aWeapons[ped->m_nCurrentWeaponSlot].type;
        if (const CWeaponInfo* weapon = CWeaponInfo::GetWeaponInfo(current))
            ped->RemoveWeaponModel(weapon->modelId);
    }
    if (kit::Clump* clump = ped->GetClump())
        ped->m_pActionClip = BlendInClip(clump, 0, CLIP_CAR_SIT, 100.0f);
    ped->PauseAnims();
    return ped;
}

// The pointer is dead after this call, so a loop over the pool must move on at once. The world
// lets go of the ped first, while it still exists.
void CPopulation::RemovePed(CPed* ped)
{
    CWorld::RemoveEntity(ped);
    delete ped;
}

// Calls must come in pairs for a ped, with the same type both times, or a counter drifts for good.
// Criminals count as male and prostitutes as female civilians; types up to 22 without a counter
// are passed over silently.
void CPopulation::UpdatePedCount(int32_t pedType, bool remove)
{
    int32_t* counter = nullptr;
    switch (pedType) {
    case PEDTYPE_CIVMALE:
    case PEDTYPE_CRIMINAL:
        counter = &civMaleCount;
        break;
    case PEDTYPE_CIVFEMALE:
    case PEDTYPE_PROSTITUTE:
        counter = &civFemaleCount;
        break;
    case PEDTYPE_COP:
        counter = &copCount;
        break;
    case PEDTYPE_EMERGENCY:
    case PEDTYPE_FIREMAN:
        counter = &emergencyCount;
        break;
    case 22:
        counter = &type22Count;
        break;
    default:
        if (pedType >= PEDTYPE_GANG1 && pedType <= PEDTYPE_GANG9) {
            counter = &gangCounts[static_cast<size_t>(pedType - PEDTYPE_GANG1)];
        } else if (pedType < 0 || pedType > 22) {
            ReportError("Unknown ped type, UpdatePedCount, Population");
        }
        break;
    }
    if (counter)
        *counter += remove ? -1 : 1;
}

// ---- model choices ------------------------------------------------------------------------------

int32_t CPopulation::ChooseCopKind()
{
    // Cops made on foot by AddToPopulation are thus of kind 0; the other kinds come from
    // AddPedInCar.
    return 0;
}

// Each place of the row is equally likely, so a model listed twice comes up twice as often. The
// result can be -1 for an unfilled place and may name a model that is not loaded; callers check
// both.
int32_t CPopulation::ChooseCivilianModel(int32_t pedGroup)
{
    if (pedGroup < 0 || pedGroup >= kNumPedGroups)
        return -1;
    const int32_t place = static_cast<int32_t>(RandomFraction() * kModelsPerGroup);
    return pedGroups[static_cast<size_t>(pedGroup)][static_cast<size_t>(place)];
}

int32_t CPopulation::ChooseGangModel(int32_t gang)
{
    if (gang < 0 || gang >= kNumGangs)
        return -1;
    // Gangs own consecutive pairs of model ids from 10 on: gang 0 has 10 and 11, gang 3 has 16 and
    // 17.
    const int32_t first = 10 + 2 * gang;
    switch (CGangs::GetPedModelOverride(gang)) {
    // Without an override the two models are equally likely; 0 fixes the first, and other values
    // fix the second.
    case -1:
        return first + static_cast<int32_t>(RandomFraction() * 2.0f);
    case 0:
        return first;
    default:
        return first + 1;
    }
}

// ---- objects and dummies ------------------------------------------------------------------------

CObject* CPopulation::ConvertDummyToObject(CDummy* dummy)
{
    // Refused while a vehicle overlaps the spot, because a solid object appearing inside it would
    // collide at once.
    if (!TestSafeToConvertDummyToObject(dummy))
        return nullptr;
    // Built from the dummy, so the dummy has to live until this is done. If no object can be made,
    // the dummy is still in the world unchanged.
    CObject* object = new CObject(*dummy);
    if (!object)
        return nullptr;
    CWorld::RemoveEntity(dummy);
    delete dummy;
    if (IsGlassModel(object->modelIndex))
        object->flags.isVisible = false;
    const bool bouy = object->modelIndex == CWellKnownModels::Get(WKM_BOUY);
    if (bouy) {
        // Released from rest with a tiny downward speed, so that it begins to move without having
        // to be hit first.
        object->flags.isStatic = false;
        object->moveSpeed = CVector(0.0f, 0.0f, -0.001f);
    }
    CWorld::AddEntity(object);
    // Joined after AddEntity, once the object is part of the world.
    if (bouy)
        object->JoinMovingList();
    return object;
}

bool CPopulation::ConvertObjectToDummy(CObject* object)
{
    // Made before the object is touched, so that a failure leaves nothing half converted.
    CDormantObject* dormant = new CDormantObject(*object);
    if (!dormant)
        return false;  // the Dummys pool is full: the object stays, to be tried again
    // The original placement is used, not the current one: an object that was knocked over or
    // pushed away is back in place when it next comes alive.
    dormant->matrix.Assign(object->placementMatrix);
    dormant->matrix.UpdateRwMatrix();
    if (IsGlassModel(dormant->modelIndex))
        dormant->flags.isVisible = false;
    CWorld::RemoveEntity(object);
    delete object;
    CWorld::AddEntity(dormant);
    return true;
}

// Applies neither the distance nor the free-space test of ManagePopulation. An object stays if no
// dummy can be made for it.
void CPopulation::ConvertAllObjectsToDummies()
{
    CPools::CObjectPool* pool = CPools::GetObjectPool();
    if (!pool)
        return;
    for (int32_t i = pool->GetSize() - 1; i >= 0; i--) {
        CObject* object = pool->GetSlot(i);
        if (object && object->IsDeletable())
            ConvertObjectToDummy(object);
    }
}

// Looks at the original placement, since that is where the dummy will stand. The sphere is centred
// on the placement position, and its radius is 0 for a model without collision.
bool CPopulation::TestSafeToConvertObjectToDummy(CObject* object)
{
    const CModelInfo* info = object->GetModelInfo();
    const float radius = info && info->colModel ? info->colModel->boundingSphere.radius : 0.0f;
    int16_t count = 0;
    // No list is asked for, and a limit of 2 is enough, because only the difference between none
    // and some matters.
    CWorld::GatherTouchingSphere(object->placementMatrix.position, radius, false, count, 2, nullptr, false, true,
                                 true, false, false);
    return count == 0;
}

// Two stages: a cheap box search gathers up to 16 vehicles, then their collision models are tested
// exactly against the dummy's. A model without collision cannot overlap anything and passes.
bool CPopulation::TestSafeToConvertDummyToObject(CDummy* dummy)
{
    CModelInfo* info = dummy->GetModelInfo();
    if (!info || !info->colModel)
        return true;
    CColModel& model = *info->colModel;
    // The sphere's centre is in model space and has to go through the dummy's matrix before the
    // world is searched.
    const CVector centre = dummy->matrix * model.boundingSphere.centre;
    const float radius = model.boundingSphere.radius;
    constexpr int16_t kMaxVehicles = 16;
    CEntity* vehicles[kMaxVehicles];
    int16_t count = 0;
    CWorld::GatherTouchingBox(centre - CVector(radius, radius, radius), centre + CVector(radius, radius, radius),
                              count, kMaxVehicles, vehicles, false, true, false, false, false);
    CCollisionPoint points[32];
    for (int16_t i = 0; i < count; i++) {
        const CModelInfo* theirs = vehicles[i]->GetModelInfo();
        if (!theirs || !theirs->colModel)
            continue;
        // One contact point is enough to refuse; the points themselves are not read.
        if (CCollisionTests::CollideTwoModels(vehicles[i]->matrix, *theirs->colModel, dummy->matrix, model, points, 32,
                                              nullptr, nullptr) > 0)
            return false;
    }
    return true;
}

// ---- level transitions --------------------------------------------------------------------------

void CPopulation::FindTransitionBox(const CVector& point, int32_t& index, int32_t& level)
{
    index = -1;
    // The search does not stop at a hit, so the later row would win if boxes overlapped. Points
    // exactly on an edge count as outside.
    for (int32_t i = 0; i < kNumTransitions; i++) {
        const CLevelTransition& t = kTransitions[i];
        if (point.x > t.minX && point.x < t.maxX && point.y > t.minY && point.y < t.maxY && point.z > t.minZ &&
            point.z < t.maxZ)
            index = i;
    }
    // Inside a box the level is reported as 0, belonging to neither side.
    level = index >= 0 ? 0 : CZoneSet::LevelAt(point);
}

bool CPopulation::IsPointInTransitionBox(const CVector& point)
{
    // Edges count as inside here, unlike in FindTransitionBox: x = 400.0 can be in the first box
    // for this test and outside it for the other.
    for (const CLevelTransition& t : kTransitions) {
        if (point.x >= t.minX && point.x <= t.maxX && point.y >= t.minY && point.y <= t.maxY && point.z >= t.minZ &&
            point.z <= t.maxZ)
            return true;
    }
    return false;
}

void CPopulation::FindNearestTransitionBox(const CVector& point, int32_t& index, int32_t fromLevel, int32_t toLevel)
{
    index = -1;
    float nearest = 0.0f;
    for (int32_t i = 0; i < kNumTransitions; i++) {
        const CLevelTransition& t = kTransitions[i];
        // The order of the two levels does not matter. A pair that no row joins, such as 1 and 3,
        // leaves the index at -1.
        if (!((t.levelA == fromLevel && t.levelB == toLevel) || (t.levelA == toLevel && t.levelB == fromLevel)))
            continue;
        const float dx = (t.minX + t.maxX) * 0.5f - point.x;
        const float dy = (t.minY + t.maxY) * 0.5f - point.y;
        // The squared distance orders the boxes just as well and saves the root; height is
        // ignored.
        const float distance = dx * dx + dy * dy;
        if (index < 0 || distance < nearest) {
            index = i;
            nearest = distance;
        }
    }
}

// Tries the box around the point, then the nearest box joining the two levels, then a fixed row.
// If none fits the target level, the previous destination and direction stay in force.
void CPopulation::SelectLevelTransition(int32_t fromLevel, int32_t toLevel, int32_t useDefaultPoint)
{
    CVector point = kDefaultTransitionPoint;
    if (!useDefaultPoint)
        GetPlayerCoords(point);
    int32_t index = -1, level = 0;
    FindTransitionBox(point, index, level);
    if (index < 0)
        FindNearestTransitionBox(point, index, fromLevel, toLevel);
    // Reached when no row joins the pair, as from 1 to 3, which then takes row 4. A target of 2
    // has no such default.
    if (index < 0)
        index = toLevel == 1 ? 0 : toLevel == 3 ? 4 : -1;
    if (index < 0)
        return;
    const CLevelTransition& t = kTransitions[index];
    if (toLevel == t.levelA) {
        // For Initialise's call to level 1 this stores (424, -942, 38) as the destination. The
        // difference (366, 25, 1) becomes about (0.998, 0.068, 0.003), so cars stand at one end of
        // the box facing the other.
        transitionDestination = t.point3;
        transitionSecondPoint = t.point4;
        transitionDirection = t.point1 - t.point3;
    } else if (toLevel == t.levelB) {
        transitionDestination = t.point1;
        transitionSecondPoint = t.point2;
        transitionDirection = t.point3 - t.point1;
    } else {
        return;
    }
    transitionDirection.Normalise();
}

// Cars are handled in one frame of eight and peds four frames later, which keeps the two pool
// walks apart.
void CPopulation::ManageLevelTransitions()
{
    const int32_t loaded = CCollisionTests::collisionLevel;
    const uint32_t phase = CTimer::frameCounter % 8;
    // Strayed means an entity of level 0 whose position belongs to a level other than the loaded
    // one. Inside no level, or at or below the floor height, it is left alone.
    const auto strayed = [loaded](const CEntity* entity) {
        const CVector& at = entity->matrix.position;
        const int32_t level = CZoneSet::LevelAt(at);
        return entity->level == 0 && level != 0 && level != loaded && at.z > kTransitionFloor;
    };
    if (phase == 1) {
        CPools::CVehiclePool* vehicles = CPools::GetVehiclePool();
        if (!vehicles)
            return;
        int32_t moved = 0;
        for (int32_t i = vehicles->GetSize() - 1; i >= 0; i--) {
            CVehicle* vehicle = vehicles->GetSlot(i);
            // The kind test also makes the cast to CCar further down valid.
            if (!vehicle || vehicle->m_nVehicleKind != VEHICLE_KIND_CAR)
                continue;
            const uint8_t status = vehicle->status;
            if (status == STATUS_PLAYER || status == STATUS_ABANDONED || status == STATUS_WRECKED ||
                status == STATUS_PLAYER_REMOTE || !strayed(vehicle))
                continue;
            // The player's remote vehicle is spared from deletion but is still moved; the same
            // goes for cars that must not be removed.
            if (vehicle != gPlayers[FocusPlayerIndex].remoteVehicle && vehicle->IsRemovable()) {
                CWorld::RemoveEntity(vehicle);
                delete vehicle;
                continue;
            }
            CVector to;
            // Four cars take the corners of the rectangle spanned by the two points, then the next
            // layer starts. The sixth car, with moved = 5, goes to the second point raised by 7.0.
            switch (moved % 4) {
            case 0:
                to = transitionDestination;
                break;
            case 1:
                to = transitionSecondPoint;
                break;
            case 2:
                to = CVector(transitionDestination.x, transitionSecondPoint.y, transitionDestination.z);
                break;
            default:
                to = CVector(transitionSecondPoint.x, transitionDestination.y, transitionDestination.z);
                break;
            }
            to.z += static_cast<float>(moved / 4) * 7.0f;
            vehicle->MoveTo(to.x, to.y, to.z);
            vehicle->matrix.forward = transitionDirection;
            // The up axis is kept from the old matrix and may not be square to the new direction,
            // so the cross product can be shorter than 1 and is normalised.
            vehicle->matrix.right = CrossProduct(transitionDirection, vehicle->matrix.up);
            vehicle->matrix.right.Normalise();
            vehicle->matrix.UpdateRwMatrix();
            // Comes after the new position and axes are set; cars of the upper layers start well
            // above the road.
            static_cast<CCar*>(vehicle)->SettleOnGround();
            // The old route belongs to the place the car was taken from, so it is joined to the
            // roads around the new one.
            CTraffic::AttachCarToRoadNodes(vehicle);
            sLinks.ClearSpaceForEntity(vehicle->matrix.position, vehicle);
            // Counts only relocated cars, so deleted ones leave no gaps in the pattern.
            moved++;
        }
    } else if (phase == 5) {
        CPools::CPedPool* peds = CPools::GetPedPool();
        if (!peds)
            return;
        for (int32_t i = peds->GetSize() - 1; i >= 0; i--) {
            CPed* ped = peds->GetSlot(i);
            // A ped in a vehicle is skipped here; its vehicle is dealt with in the other phase.
            if (!ped || ped->m_bInVehicle || !strayed(ped))
                continue;
            // A player is neither deleted nor moved: its ped counts as deletable by its creator,
            // and deleting it would leave the game without a player.
            if (ped->m_nPedType == PEDTYPE_PLAYER1 || ped->m_nPedType == PEDTYPE_PLAYER2)
                continue;
            if (ped->CanBeDeleted()) {
                RemovePed(ped);
                continue;
            }
            // Moved before the ground is looked for, so that the ped has left the unloaded level
            // even if no ground is found; it then keeps the stored height.
            ped->MoveTo(transitionDestination.x, transitionDestination.y, transitionDestination.z);
            bool found = false;
            const float ground = CWorld::GroundHeightBelow(transitionDestination.x, transitionDestination.y,
                                                           transitionDestination.z + 2.0f, &found);
            if (found) {
                // Found ground gives the final height, 1.0 above it, and only then is the space
                // around the ped cleared.
                ped->MoveTo(transitionDestination.x, transitionDestination.y, ground + 1.0f);
                sLinks.ClearSpaceForEntity(ped->matrix.position, ped);
            }
        }
    }
}
