/*
 * Keeps the restart points in two lists, one per kind, and picks where the player returns. Both
 * queries go through ChoosePoint, which uses up a pending override first, then looks for the
 * nearest point in the wanted level, then in any level; the nearest footpath node is the fallback
 * when it finds none. Save and Load move the whole state through one fixed layout and must stay in
 * step field by field.
 */
#include "gameplay/Restart.h"

#include <utility>

#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "vehicles/PathGraph.h"
#include "world/ZoneSet.h"

// A point and its heading share an index, and only entries below the count of their kind are
// valid.
CVector CRestart::hospitalPoints[kMaxPoints];
float CRestart::hospitalHeadings[kMaxPoints] = {};
uint16_t CRestart::numHospitalPoints = 0;
CVector CRestart::policePoints[kMaxPoints];
float CRestart::policeHeadings[kMaxPoints] = {};
uint16_t CRestart::numPolicePoints = 0;
bool CRestart::overrideNextRestart = false;
CVector CRestart::overridePosition;
float CRestart::overrideHeading = 0.0f;
bool CRestart::fadeInAfterNextDeath = true;
bool CRestart::fadeInAfterNextArrest = true;
uint8_t CRestart::overrideHospitalLevel = 0;
uint8_t CRestart::overridePoliceLevel = 0;

namespace {

constexpr float kNodeRange = 999999.875f;
constexpr uint8_t kMostLevel = 3;

float DistanceSqr(const CVector& a, const CVector& b)
{
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz;
}

// The nearest of the points within the restart range, only those in `level` when it is not
// negative; -1 for none.
int32_t NearestPoint(const CVector* points, int32_t count, const CVector& position, int32_t level)
{
    int32_t nearest = -1;
    // Distances stay squared, so the limit is 4000 * 4000. A point 3000 away scores 9000000 and
    // qualifies; one at exactly 4000 does not. On a tie the point registered earlier wins, because
    // only a smaller distance replaces it.
    float best = CRestart::kPointRangeSqr;
    for (int32_t i = 0; i < count; i++) {
        if (level >= 0 && CZoneSet::LevelOfPoint(points[i]) != level)
            continue;
        const float distance = DistanceSqr(points[i], position);
        if (distance < best) {
            best = distance;
            nearest = i;
        }
    }
    return nearest;
}

// The choice shared by both kinds; false when no point of the list would do.
bool ChoosePoint(const CVector* points, const float* headings, int32_t count, uint8_t levelOverride,
                 const CVector& position, CVector& point, float& heading)
{
    // The override comes before any list, so it works with no points registered. It serves
    // whichever kind asks first. The values are copied out before the cancel, which zeroes them.
    if (CRestart::overrideNextRestart) {
        point = CRestart::overridePosition;
        heading = CRestart::overrideHeading;
        CRestart::CancelOverrideRestart();
        return true;
    }
    // An override of 0 means no preference, so the position's own level is used. Level 0 found
    // that way still limits the first search to level 0 points; only -1 lifts the test.
    const int32_t level = levelOverride != 0 ? levelOverride : CZoneSet::LevelOfPoint(position);
    int32_t nearest = NearestPoint(points, count, position, level);
    // A level with no point in range must not end the search. With a level 1 position and the only
    // point in level 2, 3000 away, the first pass gives -1 and this one takes the point.
    if (nearest < 0)
        nearest = NearestPoint(points, count, position, -1);
    if (nearest < 0)
        return false;
    point = points[nearest];
    heading = headings[nearest];
    return true;
}

// Without a restart point: the nearest footpath node facing heading 0, or, with no node at all,
// the position itself.
void NearestFootpathNode(const CVector& position, CVector& point, float& heading)
{
    const int32_t node =
        CPathGraph::FindNearestNode(position.x, position.y, position.z, GRAPH_PED, kNodeRange, false, false);
    // The index is checked at both ends before it is used, so a failed search falls back to the
    // position.
    point = node >= 0 && node < CPathGraph::kMaxNodes ? CPathGraph::sNodes[node].position : position;
    heading = 0.0f;
}

void AddPoint(CVector* points, float* headings, uint16_t& count, const CVector& point, float heading,
              const char* kind)
{
    if (count >= CRestart::kMaxPoints) {
        TraceMessage("A ninth %s restart point at %f %f %f is not kept\n", kind, point.x, point.y, point.z);
        return;
    }
    // The count is also the next free index: with 3 points both arrays are written at 3 and the
    // count becomes 4.
    points[count] = point;
    headings[count] = heading;
    count++;
}

// The searches run up to the count, so a larger value from the block would take them past the
// arrays: 12 is read as 8.
uint16_t ReadCount(CBoundedReader& in, const char* kind)
{
    const uint16_t count = in.U16();
    if (count <= CRestart::kMaxPoints)
        return count;
    TraceMessage("The restart block counts %u %s points: %d kept\n", count, kind, CRestart::kMaxPoints);
    return CRestart::kMaxPoints;
}

uint8_t ReadLevel(CBoundedReader& in, const char* kind)
{
    // An unknown level such as 7 becomes 0, which lets the position's own level decide.
    const uint8_t level = in.U8();
    if (level <= kMostLevel)
        return level;
    TraceMessage("The restart block's %s level %u is no map level: none\n", kind, level);
    return 0;
}

}  // namespace

void CRestart::Initialise()
{
    // The zero counts alone empty the lists. The entries are cleared as well because Save writes
    // all eight of each kind, used or not.
    numHospitalPoints = 0;
    numPolicePoints = 0;
    for (int32_t i = 0; i < kMaxPoints; i++) {
        hospitalPoints[i] = CVector();
        hospitalHeadings[i] = 0.0f;
        policePoints[i] = CVector();
        policeHeadings[i] = 0.0f;
    }
    CancelOverrideRestart();
    overrideHospitalLevel = 0;
    overridePoliceLevel = 0;
    fadeInAfterNextDeath = true;
    fadeInAfterNextArrest = true;
}

void CRestart::Shutdown()
{
    Initialise();
}

void CRestart::AddHospitalRestartPoint(const CVector& point, float heading)
{
    AddPoint(hospitalPoints, hospitalHeadings, numHospitalPoints, point, heading, "hospital");
}

void CRestart::AddPoliceRestartPoint(const CVector& point, float heading)
{
    AddPoint(policePoints, policeHeadings, numPolicePoints, point, heading, "police");
}

void CRestart::OverrideNextRestart(const CVector& point, float heading)
{
    // A later call replaces a pending override; there is no queue.
    overrideNextRestart = true;
    overridePosition = point;
    overrideHeading = heading;
}

void CRestart::CancelOverrideRestart()
{
    overrideNextRestart = false;
    overridePosition = CVector();
    overrideHeading = 0.0f;
}

void CRestart::NearestHospitalRestart(const CVector& position, CVector& point, float& heading)
{
    // The outputs are filled on either path: by the choice when it succeeds, otherwise by the
    // footpath fallback.
    if (ChoosePoint(hospitalPoints, hospitalHeadings, numHospitalPoints, overrideHospitalLevel, position, point,
                    heading))
        return;
    NearestFootpathNode(position, point, heading);
    DebugOutput("Couldn't find a hospital restart zone near the player %f %f %f->%f %f %f\n", position.x, position.y,
                position.z, point.x, point.y, point.z);
}

void CRestart::NearestPoliceRestart(const CVector& position, CVector& point, float& heading)
{
    if (ChoosePoint(policePoints, policeHeadings, numPolicePoints, overridePoliceLevel, position, point, heading))
        return;
    NearestFootpathNode(position, point, heading);
    DebugOutput("Couldn't find a police restart zone near the player\n");
}

bool CRestart::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // Set first, so a block refused for its size reports no bytes.
    length = 0;
    if (!buffer || capacity < kSaveBlockBytes) {
        TraceMessage("The restart block needs %u bytes, %u are free\n", kSaveBlockBytes, capacity);
        return false;
    }
    CBoundedWriter out(buffer, capacity);
    // The fourth byte is the string's closing zero. The length after it leaves out this 8-byte
    // header: 292 - 8 = 284.
    out.Bytes("RST", 4);
    out.U32(kSaveBlockBytes - 8);
    // Unused entries are written too, which keeps the size fixed: each entry takes 16 bytes, so
    // the two lists take 2 * 8 * 16 = 256.
    for (const auto& [points, headings] : {std::pair{hospitalPoints, hospitalHeadings}, {policePoints, policeHeadings}}) {
        for (int32_t i = 0; i < kMaxPoints; i++) {
            out.Vector(points[i]);
            out.F32(headings[i]);
        }
    }
    out.U16(numHospitalPoints);
    out.U16(numPolicePoints);
    out.Bool8(overrideNextRestart);
    // The padding fills the flag up to four bytes, so the position starts at offset 272. Load
    // skips the same three.
    out.Zeros(3);
    out.Vector(overridePosition);
    out.F32(overrideHeading);
    out.Bool8(fadeInAfterNextDeath);
    out.Bool8(fadeInAfterNextArrest);
    out.U8(overrideHospitalLevel);
    out.U8(overridePoliceLevel);
    length = static_cast<uint32_t>(out.Position());
    return !out.Failed();
}

bool CRestart::Load(const uint8_t* buffer, uint32_t length)
{
    // The size is checked before Initialise, so a refused block leaves the present points in
    // place.
    if (!buffer || length < kSaveBlockBytes) {
        TraceMessage("The restart block of %u bytes is shorter than its %u\n", length, kSaveBlockBytes);
        return false;
    }
    Initialise();
    CBoundedReader in(buffer, length);
    in.Skip(8);
    // The pairs hold pointers to the static arrays, so these writes reach the real tables although
    // each pair is const.
    for (const auto& [points, headings] : {std::pair{hospitalPoints, hospitalHeadings}, {policePoints, policeHeadings}}) {
        for (int32_t i = 0; i < kMaxPoints; i++) {
            points[i] = in.Vector();
            headings[i] = in.F32();
        }
    }
    // The counts follow the lists in the block, so all eight entries are read first and the count
    // then decides how many are valid.
    numHospitalPoints = ReadCount(in, "hospital");
    numPolicePoints = ReadCount(in, "police");
    overrideNextRestart = in.Bool8();
    in.Skip(3);
    overridePosition = in.Vector();
    overrideHeading = in.F32();
    fadeInAfterNextDeath = in.Bool8();
    fadeInAfterNextArrest = in.Bool8();
    overrideHospitalLevel = ReadLevel(in, "hospital");
    overridePoliceLevel = ReadLevel(in, "police");
    return true;
}
