/*
 * Ties a fixed list of model names to the ids those models get when they are declared. The arrays
 * names and ids run in parallel, so one index serves both, and -1 marks a name that has not been
 * matched. MatchName looks a declared name up through an index sorted once and writes the id into
 * the table. Init has to come before the declarations, because it wipes whatever was matched
 * earlier.
 */
#include "loading/WellKnownModels.h"

#include <algorithm>
#include <cstring>
#include <iterator>

// The place of a name here is its index in ids, so adding, dropping or moving one needs the same
// change to the WKM_ values. Every place needs a string, since a null one would reach strcmp. Case
// counts: "Money" does not match "money".
const char* const CWellKnownModels::names[WKM_COUNT] = {
    "fire_hydrant",
    "bagelstnd02",
    "fish01",
    "fishstall02",
    "fishstall03",
    "fishstall04",
    "taxisign",
    "phonesign",
    "noparkingsign1",
    "bussign1",
    "roadworkbarrier1",
    "dump1",
    "trafficcone",
    "newsstand1",
    "postbox1",
    "bin1",
    "wastebin",
    "phonebooth1",
    "parkingmeter",
    "trafficlight1",
    "lamppost1",
    "lamppost2",
    "lamppost3",
    "doublestreetlght1",
    "rd_Road2A10",
    "rd_Road1A30",
    "veg_tree1",
    "veg_tree3",
    "veg_treea1",
    "veg_treenew01",
    "veg_treenew05",
    "veg_treeb1",
    "veg_treenew10",
    "veg_treea3",
    "veg_treenew09",
    "veg_treenew08",
    "veg_treenew03",
    "veg_treenew16",
    "veg_treenew17",
    "veg_treenew06",
    "doc_crane_cab",
    "cranetopb",
    "cranetopa",
    "package1",
    "Money",
    "barrel1",
    "oddjgaragdoor",
    "bombdoor",
    "door_bombshop",
    "vheistlocdoor",
    "door2_garage",
    "ind_slidedoor",
    "bankjobdoor",
    "door_sfehousegrge",
    "shedgaragedoor",
    "door4_garage",
    "door_col_compnd_01",
    "door_col_compnd_02",
    "door_col_compnd_03",
    "door_col_compnd_04",
    "door_col_compnd_05",
    "impex_door",
    "door3_garage",
    "leveldoor2",
    "double_garage_dr",
    "amcogaragedoor",
    "towergaragedoor1",
    "towergaragedoor2",
    "towergaragedoor3",
    "plysve_gragedoor",
    "impexpsubgrgdoor",
    "Sub_sprayshopdoor",
    "ind_plyrwoor",
    "barrel2",
    "crushercrush",
    "crushertop",
    "donkeymag",
    "bullion",
    "floatpackge1",
    "briefcase",
    "chinabanner1",
    "chinabanner2",
    "chinabanner3",
    "chinabanner4",
    "iten_chinatown5",
    "iten_chinatown7",
    "iten_chinatown3",
    "iten_chinatown2",
    "iten_chinatown4",
    "iten_washline01",
    "iten_washline02",
    "iten_washline03",
    "chinalanterns",
    "glassfx1",
    "glassfx2",
    "glassfx3",
    "glassfx4",
    "glassfx55",
    "glassfxsub1",
    "glassfxsub2",
    "glassfx_composh",
    "bridge_liftsec",
    "bridge_liftweight",
    "subbridge_lift",
    "barrel4",
    "flagsitaly",
    "adrenaline",
    "bodyarmour",
    "info",
    "health",
    "bonus",
    "bribe",
    "killfrenzy",
    "camerapickup",
    "bollardlight",
    "magnet",
    "streetlamp1",
    "streetlamp2",
    "railtrax_lo4b",
    "bar_barrier10",
    "bar_barrier12",
    "petrolpump",
    "bodycast",
    "backdoor",
    "coffee",
    "bouy",
    "parktable1",
    "sbwy_tunl_start",
    "sbwy_tunl_bit",
    "sbwy_tunl_bend",
    "sbwy_tunl_cstm6",
    "sbwy_tunl_cstm7",
    "sbwy_tunl_cstm8",
    "sbwy_tunl_cstm10",
    "sbwy_tunl_cstm9",
    "sbwy_tunl_cstm11",
    "sbwy_tunl_cstm1",
    "sbwy_tunl_cstm2",
    "sbwy_tunl_cstm4",
    "sbwy_tunl_cstm3",
    "sbwy_tunl_cstm5",
    "subplatform_n2",
    "suby_tunl_start",
    "sbwy_tunl_start2",
    "indy_tunl_start",
    "indsubway03",
    "comerside_subway",
    "subplatform",
    "subplatform_n",
    "Otherside_subway",
    "subplatform_sub",
    "files",
    // Garage doors of our own map.
    "door5_garage",
    "door6_garage",
    "door7_garage",
    "door8_garage",
};
static_assert(std::size(CWellKnownModels::names) == WKM_COUNT);

namespace {

constexpr std::array<int16_t, WKM_COUNT> NoIds()
{
    std::array<int16_t, WKM_COUNT> none{};
    // The braces above give zeros, which could pass for a model id of 0.
    none.fill(-1);
    return none;
}

// The well-known models in the byte order of their names, made once, so that a declared model's
// name is looked for by halving rather than against every name.
const std::array<int16_t, WKM_COUNT>& ModelsByName()
{
    static const std::array<int16_t, WKM_COUNT> order = [] {
        std::array<int16_t, WKM_COUNT> byName{};
        for (int32_t i = 0; i < WKM_COUNT; i++)
            byName[i] = static_cast<int16_t>(i);
        // The indices are sorted, not the strings, so names keeps its order. In ASCII, capitals
        // come first, which puts "Money" ahead of "adrenaline".
        std::stable_sort(byName.begin(), byName.end(), [](int16_t a, int16_t b) {
            return std::strcmp(CWellKnownModels::names[a], CWellKnownModels::names[b]) < 0;
        });
        return byName;
    }();
    return order;
}

}  // namespace

std::array<int16_t, WKM_COUNT> CWellKnownModels::ids = NoIds();

void CWellKnownModels::Init()
{
    // Without this, a model not declared again would keep its old id. The sorted index depends on
    // names alone and stays valid.
    ids = NoIds();
}

void CWellKnownModels::Shutdown()
{
    Init();
}

// A name not in the list changes nothing, and a name declared twice keeps the later id. The id is
// stored in 16 bits, so it must fit int16_t.
void CWellKnownModels::MatchName(const char* name, int32_t id)
{
    const std::array<int16_t, WKM_COUNT>& order = ModelsByName();
    // The search must compare with strcmp just as the sort does, or halving would miss names.
    auto at = std::lower_bound(order.begin(), order.end(), name,
                               [](int16_t model, const char* wanted) { return std::strcmp(names[model], wanted) < 0; });
    // Equal names lie side by side in the sorted index, so the walk gives the id to each entry
    // that shares the name.
    for (; at != order.end() && std::strcmp(names[*at], name) == 0; ++at)
        ids[*at] = static_cast<int16_t>(id);
}
