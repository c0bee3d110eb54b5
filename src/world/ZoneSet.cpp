/*
 * Keeps the map's boxes in two tables. Zones are linked into a tree by containment and are found
 * by walking down from slot 0; map zones stay a flat list that is scanned in creation order and
 * gives a level. Zones of types 0 to 2 own a day and a night density record, which are mixed by
 * the game hour. Init comes first, then the create calls, then BuildTree, and only then do
 * look-ups and Update see the nested zones. Save and Load carry all the tables as one block of
 * fixed size, with the links between records stored as indices.
 */
#include "world/ZoneSet.h"

#include <algorithm>
#include <cstring>

#include "core/BoundedBytes.h"
#include "core/Clock.h"
#include "core/Debug.h"
#include "frontend/TextTable.h"
#include "peds/PlayerState.h"

// Slot 0 is the root of the tree. The child, parent and next pointers lead into this same array,
// so a record cannot be moved to another slot without relinking.
CZone CZoneSet::sZones[kNumZones];
int32_t CZoneSet::sZoneCount = 0;
CZone CZoneSet::sMapZones[kNumMapZones];
int32_t CZoneSet::sMapZoneCount = 0;
// Record 0 belongs to no created zone: it answers for points where no density zone is found.
CZoneDensity CZoneSet::sDensities[kNumDensities];
int32_t CZoneSet::sDensityCount = 0;
// Holds indices into sZones, inner zones ahead of the ones around them; FindRadioZone relies on
// that order.
int16_t CZoneSet::sRadioZones[kNumRadioZones];
int32_t CZoneSet::sRadioZoneCount = 0;
CZone* CZoneSet::sCurrentZone = nullptr;
int32_t CZoneSet::sCurrentLevel = 0;
// The result of the latest FindByName, -1 after a failed one. It is part of the saved block.
int16_t CZoneSet::sLastFoundIndex = -1;

namespace {

// The box of both whole-map records. A zone that sticks out of it on any axis, say up to z = 600,
// is not taken into the tree.
constexpr CVector kWholeMapMin(-4000.0f, -4000.0f, -500.0f);
constexpr CVector kWholeMapMax(4000.0f, 4000.0f, 500.0f);
constexpr int32_t kMapZoneType = 3;  // the type of the map-zone records the table starts with
// Dawn and dusk each last three hours, so every full hour moves the mix on by a third.
constexpr float kOneThird = 0.33333334f;

// The "ZNS" block: the tag, the length of what follows it, and the sizes of its parts.
constexpr char kTag[4] = {'Z', 'N', 'S', '\0'};
// The length leaves out the 4 bytes of the tag and the 4 of the length itself.
constexpr uint32_t kBlockRest = CZoneSet::kSaveBlockSize - 8;

// Decides both which zones receive records in CreateZone and which ones the density look-up and
// the single-value setters accept.
bool HasDensities(const CZone& zone)
{
    return zone.type >= 0 && zone.type <= 2;
}

// Fills a record from a zone line: the name upper-cased (a..z only) and cut to 7 characters, the
// corners sorted per axis.
void FillZone(CZone& zone, const char* name, int32_t type, float x1, float y1, float z1, float x2, float y2,
              float z2, int32_t level)
{
    // Starting from a fresh record drops the links and density indices of whatever used the slot
    // before.
    zone = CZone();
    for (int32_t i = 0; i < CZone::kNameSize - 1 && name && name[i]; i++) {
        const char c = name[i];
        zone.name[i] = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    }
    zone.min = CVector(std::min(x1, x2), std::min(y1, y2), std::min(z1, z2));
    zone.max = CVector(std::max(x1, x2), std::max(y1, y2), std::max(z1, z2));
    zone.type = type;
    zone.level = level;
}

// Walks down from zone 0: at each level the first child holding the point is entered, and the
// deepest zone on the way that `matches` is the answer (null when none does).
template <class Match> CZone* FindInnermost(const CVector& point, Match matches)
{
    // Zone 0 is not tested against the point, so a point outside the whole map still gets zone 0
    // if it matches.
    CZone* zone = &CZoneSet::sZones[0];
    CZone* answer = matches(*zone) ? zone : nullptr;
    for (;;) {
        // The first child in list order that holds the point is entered and its siblings are not
        // tried afterwards. Where two siblings overlap, the one nearer the head of the list
        // decides, even if only the other has a matching zone inside.
        CZone* child = zone->child;
        while (child && !CZoneSet::Contains(point, child))
            child = child->next;
        if (!child)
            return answer;
        zone = child;
        if (matches(*zone))
            answer = zone;
    }
}

// The index of the zone whose name equals the first 8 bytes of `name`, or -1.
int32_t IndexOfName(const char* name)
{
    if (!name)
        return -1;
    // Zero-filled, because all 8 bytes are compared and a shorter name must match its padding too.
    // The case is not folded here: stored names are upper case, so "cityzon" does not find
    // "CITYZON".
    char key[12] = {};
    for (int32_t i = 0; i < CZone::kNameSize && name[i]; i++)
        key[i] = name[i];
    for (int32_t i = 0; i < CZoneSet::sZoneCount; i++) {
        if (std::memcmp(CZoneSet::sZones[i].name, key, CZone::kNameSize) == 0)
            return i;
    }
    return -1;
}

// The day or night record of a zone in use; null for an index outside the table.
CZoneDensity* DensityRecordOf(int32_t index, bool day)
{
    const CZone* zone = CZoneSet::GetZone(index);
    if (!zone)
        return nullptr;
    const uint16_t record = day ? zone->dayDensity : zone->nightDensity;
    // A record number beyond the table also gives null, so callers have one test to make for both
    // failures.
    return record < CZoneSet::kNumDensities ? &CZoneSet::sDensities[record] : nullptr;
}

// The same for the setters that only zones with density records take.
CZoneDensity* DensityZoneRecordOf(int32_t index, bool day)
{
    const CZone* zone = CZoneSet::GetZone(index);
    return zone && HasDensities(*zone) ? DensityRecordOf(index, day) : nullptr;
}

// -1 means "leave as it is". Other values are cut to 16 bits.
void SetUnlessKept(uint16_t& value, int32_t given)
{
    if (given != -1)
        value = static_cast<uint16_t>(given);
}

// from x (1 - f) + to x f, truncated toward zero. The weights are worked in double precision, in
// which they sum to exactly one, so that equal values come through unchanged at every hour.
void Blend(const CZoneDensity& from, const CZoneDensity& to, float f, CZoneDensity& out)
{
    const double weight = f;
    // The last value is left out, and CurrentDensities picks it whole. With a weight of two
    // thirds, 10 and 20 give 16.67, stored as 16.
    for (int32_t k = 0; k < CZoneDensity::kNumValues - 1; k++) {
        const double value = from.values[k] * (1.0 - weight) + to.values[k] * weight;
        out.values[k] = static_cast<uint16_t>(value);
    }
}

// ---- the "ZNS" block -------------------------------------------------------------------------------

int32_t IndexIn(const CZone* zone, const CZone* table, int32_t size)
{
    // Gives -1 for null as well as for a pointer outside the table, which is also how an absent
    // link is stored.
    return zone && zone >= table && zone < table + size ? static_cast<int32_t>(zone - table) : -1;
}

// The order and widths of the fields must stay the same as in ReadZone. Links go out as indices,
// since addresses mean nothing in a later run.
void WriteZone(CBoundedWriter& out, const CZone& zone, const CZone* table, int32_t size)
{
    out.Name(zone.name, CZone::kNameSize);
    out.Vector(zone.min);
    out.Vector(zone.max);
    out.I32(zone.type);
    out.I32(zone.level);
    out.U16(zone.dayDensity);
    out.U16(zone.nightDensity);
    out.I32(IndexIn(zone.child, table, size));
    out.I32(IndexIn(zone.parent, table, size));
    out.I32(IndexIn(zone.next, table, size));
}

// The links of a record as stored, turned into pointers once they are checked.
struct StoredLinks
{
    // -1 stands for a null pointer.
    int32_t child = -1;
    int32_t parent = -1;
    int32_t next = -1;
};

// Leaves the pointers of the zone alone; the stored indices wait in `links` until the whole block
// has passed its checks.
void ReadZone(CBoundedReader& in, CZone& zone, StoredLinks& links)
{
    in.Name(zone.name, CZone::kNameSize, CZone::kNameSize);
    zone.min = in.Vector();
    zone.max = in.Vector();
    zone.type = in.I32();
    zone.level = in.I32();
    zone.dayDensity = in.U16();
    zone.nightDensity = in.U16();
    links.child = in.I32();
    links.parent = in.I32();
    links.next = in.I32();
}

// Accepts -1, the absent link, besides the indices below `count`.
bool IsLink(int32_t index, int32_t count)
{
    return index >= -1 && index < count;
}

// Has no upper bound of its own, so the index must have passed IsLink first.
CZone* LinkTo(int32_t index, CZone* table)
{
    return index >= 0 ? &table[index] : nullptr;
}

// Links of the records in use point at records in use; the others at least into the table.
bool LinksFit(const StoredLinks* links, int32_t size, int32_t count)
{
    for (int32_t i = 0; i < size; i++) {
        // With 10 records in use, record 3 may link to 9 but not to 10, while the unused record 12
        // may link to any slot of the table.
        const int32_t limit = i < count ? count : size;
        if (!IsLink(links[i].child, limit) || !IsLink(links[i].parent, limit) || !IsLink(links[i].next, limit))
            return false;
    }
    return true;
}

// Zone 0 is the root, and every zone reached from it through first children and next siblings
// is reached once, with the zone it hangs under as its parent: no loop for the look-ups to run in.
bool LinksFormOneTree(const StoredLinks* links, int32_t count)
{
    // Reads entry 0 unasked, so the count must be at least 1. Load checks that before it calls.
    if (links[0].parent != -1 || links[0].next != -1)
        return false;
    bool reached[CZoneSet::kNumZones] = {};
    // Cannot overflow: a zone is marked as reached when it is pushed, so it is pushed once at
    // most.
    int32_t pending[CZoneSet::kNumZones];
    int32_t pendingCount = 0;
    reached[0] = true;
    pending[pendingCount++] = 0;
    while (pendingCount > 0) {
        const int32_t zone = pending[--pendingCount];
        // A sibling chain 1, 2, 1 fails when 1 comes round again, already marked. Zones that are
        // never reached are accepted, since a zone that did not fit into the root has no place in
        // the tree either.
        for (int32_t child = links[zone].child; child >= 0; child = links[child].next) {
            if (child >= count || reached[child] || links[child].parent != zone)
                return false;
            reached[child] = true;
            pending[pendingCount++] = child;
        }
    }
    return true;
}

}  // namespace

void CZoneDensity::SetDefaults()
{
    // Values 1 to 16 are running totals, each the one before plus a share. Here the shares of 2, 3
    // and 4 are 166 each, those of 5 and 6 are zero, 7 adds another 166 to reach 830, and the rest
    // add nothing.
    static constexpr uint16_t kThresholds[] = {166, 332, 498, 664, 664, 664};
    values[0] = 10;
    for (int32_t k = 1; k <= 6; k++)
        values[k] = kThresholds[k - 1];
    for (int32_t k = 7; k <= 16; k++)
        values[k] = 830;
    values[17] = 12;
    values[18] = 50;
    for (int32_t k = 19; k <= 28; k++)
        values[k] = 0;
}

// ---- lifetime ------------------------------------------------------------------------------------

void CZoneSet::Init()
{
    for (CZone& zone : sZones)
        zone = CZone();
    FillZone(sZones[0], "CITYZON", 0, kWholeMapMin.x, kWholeMapMin.y, kWholeMapMin.z, kWholeMapMax.x, kWholeMapMax.y,
             kWholeMapMax.z, 0);
    sZoneCount = 1;

    for (CZone& zone : sMapZones) {
        zone = CZone();
        zone.type = kMapZoneType;
    }
    FillZone(sMapZones[0], "THEMAP", kMapZoneType, kWholeMapMin.x, kWholeMapMin.y, kWholeMapMin.z, kWholeMapMax.x,
             kWholeMapMax.y, kWholeMapMax.z, 0);
    sMapZoneCount = 1;

    for (CZoneDensity& density : sDensities)
        density.SetDefaults();
    // Record 0 counts as taken, so CreateZone hands out records from 1 on.
    sDensityCount = 1;

    for (int16_t& entry : sRadioZones)
        entry = -1;
    sRadioZoneCount = 0;

    // Makes the current zone valid before the first Update.
    sCurrentZone = &sZones[0];
    sCurrentLevel = 0;
    sLastFoundIndex = -1;
}

// With the counts at zero GetZone returns null for every index, and the current zone is null as
// well. Init has to run before the tables are used again.
void CZoneSet::Shutdown()
{
    for (CZone& zone : sZones)
        zone = CZone();
    sZoneCount = 0;
    for (CZone& zone : sMapZones)
        zone = CZone();
    sMapZoneCount = 0;
    for (CZoneDensity& density : sDensities)
        density = CZoneDensity();
    sDensityCount = 0;
    for (int16_t& entry : sRadioZones)
        entry = 0;
    sRadioZoneCount = 0;
    sCurrentZone = nullptr;
    sCurrentLevel = 0;
    sLastFoundIndex = -1;
}

void CZoneSet::Update()
{
    CVector player;
    GetPlayerCoords(player);
    sCurrentZone = FindInnermostZone(player);
    // The level comes from the map zones, not from the zone just found, so the two can disagree
    // about where the player is.
    sCurrentLevel = LevelAt(player);
}

// ---- building the tables ---------------------------------------------------------------------------

void CZoneSet::CreateZone(const char* name, int32_t type, float x1, float y1, float z1, float x2, float y2, float z2,
                          int32_t level)
{
    if (sZoneCount >= kNumZones) {
        TraceMessage("Size of this thing:%d needs increasing", kNumZones);
        return;
    }
    // The slot is filled before it is counted, and it stays out of the tree until BuildTree runs.
    CZone& zone = sZones[sZoneCount];
    FillZone(zone, name, type, x1, y1, z1, x2, y2, z2, level);
    if (HasDensities(zone)) {
        // Room for both records is checked before either is taken, so a zone cannot end up with a
        // day record alone. The first density zone gets records 1 and 2, the next 3 and 4.
        if (sDensityCount + 2 > kNumDensities) {
            TraceMessage("Size of this thing:%d needs increasing", kNumDensities);
            // The count has not been raised yet, so the cleared slot goes to the next zone
            // created.
            zone = CZone();
            return;
        }
        zone.dayDensity = static_cast<uint16_t>(sDensityCount++);
        zone.nightDensity = static_cast<uint16_t>(sDensityCount++);
    }
    sZoneCount++;
}

// Map zones get no density records and no links. Their creation order matters, because LevelAt
// takes the first one that holds the point.
void CZoneSet::CreateMapZone(const char* name, int32_t type, float x1, float y1, float z1, float x2, float y2,
                             float z2, int32_t level)
{
    if (sMapZoneCount >= kNumMapZones) {
        TraceMessage("Size of this thing:%d needs increasing", kNumMapZones);
        return;
    }
    FillZone(sMapZones[sMapZoneCount++], name, type, x1, y1, z1, x2, y2, z2, level);
}

// Meant to run once after Init and the CreateZone calls. A second run would clear the links of
// zones still hanging in the tree and append to the radio list again.
void CZoneSet::BuildTree()
{
    for (int32_t i = 1; i < sZoneCount; i++)
        InsertZone(&sZones[i]);
    CollectRadioZones();
}

void CZoneSet::InsertZone(CZone* zone)
{
    zone->child = nullptr;
    zone->parent = nullptr;
    zone->next = nullptr;
    // The result is dropped: a zone that does not fit into the root stays unlinked and can be
    // reached by name or index only.
    InsertUnder(zone, &sZones[0]);
}

bool CZoneSet::InsertUnder(CZone* zone, CZone* parent)
{
    if (!parent || !ZoneInsideZone(zone, parent))
        return false;
    // Deeper places are tried first, so the zone ends up under the innermost zone that takes it.
    // If overlapping siblings could both take it, the first in the list wins.
    for (CZone* child = parent->child; child; child = child->next) {
        if (InsertUnder(zone, child))
            return true;
    }
    // No child could hold the zone, so it becomes the first child here, ahead of its older
    // siblings.
    zone->parent = parent;
    zone->next = parent->child;
    parent->child = zone;
    // The later siblings that lie inside the new zone move under it, each as its first child.
    CZone** link = &zone->next;
    // `link` is the pointer that leads to the current sibling, so unlinking needs no look back,
    // and it advances only past siblings that stay. If the new zone N holds B and A out of the
    // siblings C, B, A, the parent is left with N, C and N gets A, B. Moved zones keep their own
    // children, which makes the tree independent of creation order for nested boxes.
    while (CZone* sibling = *link) {
        if (ZoneInsideZone(sibling, zone)) {
            *link = sibling->next;
            sibling->parent = zone;
            sibling->next = zone->child;
            zone->child = sibling;
        } else {
            link = &sibling->next;
        }
    }
    return true;
}

namespace {

void CollectRadioZonesBelow(CZone* zone)
{
    // Children are collected before their zone, so a first-match scan of the list meets the inner
    // zone first. The root, also of type 0, comes last.
    for (CZone* child = zone->child; child; child = child->next)
        CollectRadioZonesBelow(child);
    if (zone->type != 0)
        return;
    // A full list drops the zones that come later, the enclosing ones among them.
    if (CZoneSet::sRadioZoneCount >= CZoneSet::kNumRadioZones) {
        TraceMessage("Size of this thing:%d needs increasing", CZoneSet::kNumRadioZones);
        return;
    }
    CZoneSet::sRadioZones[CZoneSet::sRadioZoneCount++] = static_cast<int16_t>(CZoneSet::ZoneToIndex(zone));
}

}  // namespace

void CZoneSet::CollectRadioZones()
{
    CollectRadioZonesBelow(&sZones[0]);
}

// ---- boxes ---------------------------------------------------------------------------------------

bool CZoneSet::Contains(const CVector& point, const CZone* zone)
{
    // Both faces count as inside, so a point on a face shared by two boxes is in both, and the
    // order of the search decides between them.
    return point.x >= zone->min.x && point.x <= zone->max.x && point.y >= zone->min.y && point.y <= zone->max.y &&
           point.z >= zone->min.z && point.z <= zone->max.z;
}

// Equal boxes are inside each other. Of two identical zones, the one inserted later therefore goes
// under the earlier one.
bool CZoneSet::ZoneInsideZone(const CZone* inner, const CZone* outer)
{
    return inner->min.x >= outer->min.x && inner->max.x <= outer->max.x && inner->min.y >= outer->min.y &&
           inner->max.y <= outer->max.y && inner->min.z >= outer->min.z && inner->max.z <= outer->max.z;
}

// ---- look-ups ------------------------------------------------------------------------------------

CZone* CZoneSet::FindInnermostZone(const CVector& point)
{
    // Every zone matches, zone 0 included, so the result is not null.
    return FindInnermost(point, [](const CZone&) { return true; });
}

CZone* CZoneSet::FindInnermostDensityZone(const CVector& point)
{
    // A zone of another type on the way down is passed over: inside a type 3 zone nested in a type
    // 0 zone, the type 0 zone is the answer.
    return FindInnermost(point, HasDensities);
}

CZone* CZoneSet::FindZoneOfTypeAt(const CVector& point, int32_t type)
{
    // Looks only at the zones along one path down the tree; null when none of them has the type.
    return FindInnermost(point, [type](const CZone& zone) { return zone.type == type; });
}

int32_t CZoneSet::LevelAt(const CVector& point)
{
    // Starts at 1 because record 0 covers the whole map and would hide the others. It answers only
    // when none of them holds the point.
    for (int32_t i = 1; i < sMapZoneCount; i++) {
        if (Contains(point, &sMapZones[i]))
            return sMapZones[i].level;
    }
    return sMapZones[0].level;
}

int32_t CZoneSet::LevelOfPoint(const CVector& point)
{
    static constexpr struct
    {
        const char* name;
        int32_t level;
    } kLevelZones[] = {{"IND_ZON", 1}, {"COM_ZON", 2}, {"SUB_ZON", 3}};
    // Goes by three named zones of the tree table instead of the map zones. A name that is not
    // loaded is skipped, and IndexOfName is used directly so that sLastFoundIndex stays as it was.
    for (const auto& levelZone : kLevelZones) {
        const CZone* zone = GetZone(IndexOfName(levelZone.name));
        if (zone && Contains(point, zone))
            return levelZone.level;
    }
    return 0;
}

int32_t CZoneSet::FindByName(const char* name)
{
    const int32_t index = IndexOfName(name);
    sLastFoundIndex = static_cast<int16_t>(index);
    return index;
}

CZone* CZoneSet::GetZone(int32_t index)
{
    // The bound is the number of zones in use, not the size of the table.
    return index >= 0 && index < sZoneCount ? &sZones[index] : nullptr;
}

CZone* CZoneSet::IndexToZone(int32_t index)
{
    return GetZone(index);
}

int32_t CZoneSet::ZoneToIndex(const CZone* zone)
{
    // The bound here is the whole table, so a pointer to an unused slot yields an index that
    // GetZone turns down.
    return IndexIn(zone, sZones, kNumZones);
}

const char16_t* CZoneSet::GetZoneText(const CZone* zone)
{
    return zone ? CTextTable::Get(zone->name) : nullptr;
}

const CZoneDensity& CZoneSet::GetDensityRecordAt(const CVector& point, bool day)
{
    const CZone* zone = FindInnermostDensityZone(point);
    const CZoneDensity* record = zone ? DensityRecordOf(ZoneToIndex(zone), day) : nullptr;
    // Falls back to the default record, so callers need no null check. The reference leads into
    // the live table and shows later changes.
    return record ? *record : sDensities[0];
}

void CZoneSet::CurrentDensities(const CVector& point, CZoneDensity& out)
{
    const CZoneDensity day = GetDensityRecordAt(point, true);
    const CZoneDensity night = GetDensityRecordAt(point, false);
    const int32_t hour = CClock::gameHours;
    // Full day and full night are settled first, which leaves 19 to 22 and 5 to 8 for mixing. At
    // 20 the weight is one third, so 300 by day and 600 by night give 400. Minutes play no part:
    // the mix moves in hourly steps.
    if (CClock::GetIsTimeInRange(8, 19))
        out = day;
    else if (CClock::GetIsTimeInRange(22, 5))
        out = night;
    else if (CClock::GetIsTimeInRange(19, 22))
        Blend(day, night, static_cast<float>(hour - 19) * kOneThird, out);
    else
        Blend(night, day, static_cast<float>(hour - 5) * kOneThird, out);
    // Not blended but switched at 5 and 19, so it is always a value that one of the two records
    // really holds.
    out.values[28] = CClock::GetIsTimeInRange(5, 19) ? day.values[28] : night.values[28];
}

// Returns the position in the radio list, not the zone's index; -1 when no listed zone holds the
// point.
int32_t CZoneSet::FindRadioZone(const CVector& point)
{
    for (int32_t i = 0; i < sRadioZoneCount; i++) {
        const CZone* zone = GetZone(sRadioZones[i]);
        if (zone && Contains(point, zone))
            return i;
    }
    return -1;
}

// ---- script commands -----------------------------------------------------------------------------

void CZoneSet::SetDensityShares(int32_t zone, bool day, int32_t value0, int32_t share8, int32_t share9,
                                int32_t share10, int32_t share11, int32_t share12, int32_t share13, int32_t share14,
                                int32_t share15, int32_t share16, int32_t share7, int32_t value1, int32_t share2,
                                int32_t share3, int32_t share4, int32_t share5, int32_t share6)
{
    CZoneDensity* record = DensityRecordOf(zone, day);
    if (!record)
        return;
    // The loop overwrites the totals in place, while a kept share has to be worked out from the
    // old ones.
    const CZoneDensity old = *record;
    // Puts the arguments into the order of the values: share7 arrives after share16. The first two
    // entries are fillers, as values 0 and 1 are set directly.
    const int32_t shares[17] = {0,       0,       share2,  share3,  share4,  share5,  share6,  share7, share8,
                                share9,  share10, share11, share12, share13, share14, share15, share16};
    SetUnlessKept(record->values[0], value0);
    SetUnlessKept(record->values[1], value1);
    for (int32_t k = 2; k <= 16; k++) {
        // -1 keeps the old share, not the old total. With old totals 166, 332, 498 and value1 =
        // 200, share2 = -1, share3 = 50, the new totals are 200, 366 and 416.
        const int32_t share = shares[k] == -1 ? old.values[k] - old.values[k - 1] : shares[k];
        record->values[k] = static_cast<uint16_t>(record->values[k - 1] + share);
    }
}

void CZoneSet::SetDensityGroupValues(int32_t zone, bool day, int32_t value17, int32_t value19, int32_t value20,
                                     int32_t value21, int32_t value22, int32_t value23, int32_t value24,
                                     int32_t value25, int32_t value26, int32_t value27, int32_t value18)
{
    CZoneDensity* record = DensityRecordOf(zone, day);
    if (!record)
        return;
    // value18 is the last argument but the second value, so the list is put in record order here.
    // Values 17 to 27 are covered, and value 28 is left alone.
    const int32_t given[] = {value17, value18, value19, value20, value21, value22,
                             value23, value24, value25, value26, value27};
    for (int32_t i = 0; i < 11; i++)
        SetUnlessKept(record->values[17 + i], given[i]);
}

// Unlike the group setters this takes -1 as a plain value, which is stored as 65535. Zones of
// types other than 0 to 2 are ignored.
void CZoneSet::SetDensityValue0(int32_t zone, bool day, int32_t value)
{
    if (CZoneDensity* record = DensityZoneRecordOf(zone, day))
        record->values[0] = static_cast<uint16_t>(value);
}

void CZoneSet::SetDensityValue17(int32_t zone, bool day, int32_t value)
{
    if (CZoneDensity* record = DensityZoneRecordOf(zone, day))
        record->values[17] = static_cast<uint16_t>(value);
}

// Sets the value that CurrentDensities switches between day and night instead of mixing.
void CZoneSet::SetPedGroup(int32_t zone, bool day, int32_t value)
{
    if (CZoneDensity* record = DensityZoneRecordOf(zone, day))
        record->values[28] = static_cast<uint16_t>(value);
}

// ---- saved games ---------------------------------------------------------------------------------

bool CZoneSet::Save(uint8_t* buffer, uint32_t capacity, uint32_t& length)
{
    // `length` is written only on success, so a caller must not read it after a false return.
    if (!buffer || capacity < kSaveBlockSize)
        return false;
    CBoundedWriter out(buffer, capacity);
    out.Bytes(kTag, sizeof(kTag));
    out.U32(kBlockRest);
    out.I32(ZoneToIndex(sCurrentZone));
    out.I32(sCurrentLevel);
    out.I16(sLastFoundIndex);
    // Two filler bytes, which Load skips.
    out.I16(0);
    // Unused slots are written too, which keeps the block the same size however many zones there
    // are.
    for (const CZone& zone : sZones)
        WriteZone(out, zone, sZones, kNumZones);
    for (const CZoneDensity& density : sDensities) {
        for (uint16_t value : density.values)
            out.U16(value);
    }
    out.U16(static_cast<uint16_t>(sZoneCount));
    out.U16(static_cast<uint16_t>(sDensityCount));
    for (const CZone& zone : sMapZones)
        WriteZone(out, zone, sMapZones, kNumMapZones);
    for (int16_t entry : sRadioZones)
        out.I16(entry);
    out.U16(static_cast<uint16_t>(sMapZoneCount));
    out.U16(static_cast<uint16_t>(sRadioZoneCount));
    // Catches a change to the fields written above that was not carried over to kSaveBlockSize.
    if (out.Failed() || out.Position() != kSaveBlockSize)
        return false;
    length = kSaveBlockSize;
    return true;
}

bool CZoneSet::Load(const uint8_t* buffer, uint32_t length)
{
    // Clears the tables, so the state from before the call is gone even when the load fails. It
    // also leaves every link null while the records are read.
    Init();
    CBoundedReader in(buffer, length);
    char tag[sizeof(kTag)] = {};
    in.Bytes(tag, sizeof(tag));
    const uint32_t rest = in.U32();
    const int32_t current = in.I32();
    const int32_t level = in.I32();
    const int16_t lastFound = in.I16();
    in.Skip(2);
    StoredLinks zoneLinks[kNumZones];
    for (int32_t i = 0; i < kNumZones; i++)
        ReadZone(in, sZones[i], zoneLinks[i]);
    for (CZoneDensity& density : sDensities) {
        for (uint16_t& value : density.values)
            value = in.U16();
    }
    const int32_t zoneCount = in.U16();
    const int32_t densityCount = in.U16();
    StoredLinks mapLinks[kNumMapZones];
    for (int32_t i = 0; i < kNumMapZones; i++)
        ReadZone(in, sMapZones[i], mapLinks[i]);
    for (int16_t& entry : sRadioZones)
        entry = in.I16();
    const int32_t mapZoneCount = in.U16();
    const int32_t radioCount = in.U16();

    // The reads above are not checked one by one; a failure among them is asked for here, before
    // any value is relied on.
    bool fits = !in.Failed() && std::memcmp(tag, kTag, sizeof(kTag)) == 0 && rest == kBlockRest;
    // The counts must pass first, as the checks below use them as bounds for their arrays, and the
    // short circuit keeps those from running otherwise.
    fits = fits && zoneCount >= 1 && zoneCount <= kNumZones && densityCount >= 1 && densityCount <= kNumDensities &&
           mapZoneCount >= 1 && mapZoneCount <= kNumMapZones && radioCount <= kNumRadioZones;
    // A current index of -1 is allowed and becomes a null current zone. Map zones need no tree
    // check, since they are scanned as an array.
    fits = fits && IsLink(current, zoneCount) && LinksFit(zoneLinks, kNumZones, zoneCount) &&
           LinksFit(mapLinks, kNumMapZones, mapZoneCount) && LinksFormOneTree(zoneLinks, zoneCount);
    for (int32_t i = 0; fits && i < zoneCount; i++)
        fits = sZones[i].dayDensity < densityCount && sZones[i].nightDensity < densityCount;
    // Entries in use must name a zone in use; the ones after them may also be -1.
    for (int32_t i = 0; fits && i < kNumRadioZones; i++)
        fits = i < radioCount ? sRadioZones[i] >= 0 && sRadioZones[i] < zoneCount : IsLink(sRadioZones[i], zoneCount);
    if (!fits) {
        // The tables already hold parts of the rejected block, so they are reset to the bare
        // whole-map state.
        Init();
        return false;
    }

    // Indices become pointers only now that all of them are known to lie inside their tables.
    for (int32_t i = 0; i < kNumZones; i++) {
        sZones[i].child = LinkTo(zoneLinks[i].child, sZones);
        sZones[i].parent = LinkTo(zoneLinks[i].parent, sZones);
        sZones[i].next = LinkTo(zoneLinks[i].next, sZones);
    }
    for (int32_t i = 0; i < kNumMapZones; i++) {
        sMapZones[i].child = LinkTo(mapLinks[i].child, sMapZones);
        sMapZones[i].parent = LinkTo(mapLinks[i].parent, sMapZones);
        sMapZones[i].next = LinkTo(mapLinks[i].next, sMapZones);
    }
    sZoneCount = zoneCount;
    sDensityCount = densityCount;
    sMapZoneCount = mapZoneCount;
    sRadioZoneCount = radioCount;
    sCurrentZone = LinkTo(current, sZones);
    sCurrentLevel = level;
    sLastFoundIndex = lastFound;
    return true;
}
