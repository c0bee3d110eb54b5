// The peds' spoken comments. A comment event (97..163) of a ped is turned into one speech sample by
// the phrase selector of the ped's model (the player's own voice, a model's lines, a special
// character's, or the male or female generic voice they fall back to); vehicles and script objects
// speak a few lines of their own without a ped. A line heard goes into the comment queue, whose
// loudest comment is loaded and played once a frame; the others wait at most ten frames.
#include <cctype>
#include <cmath>
#include <cstddef>
#include <initializer_list>

#include "audio/AudioManager.h"
#include "audio/SampleManager.h"
#include "camera/Camera.h"
#include "core/Debug.h"
#include "core/Timer.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "peds/Ped.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "world/World.h"

namespace {

// Picks a speech sample for a comment event and lets the loudest waiting line through once a
// frame. ProcessPedSpeech finds the sample, through ChooseCommentSample and the selector tables
// when a ped speaks, then checks range, muffling and volume and passes a record to AddComment.
// AddComment keeps the active buffer sorted from loud to quiet; ServiceComments queues its head
// and moves the rest to the other buffer. ClearPedSpeech puts the queue, the memory of last
// phrases and the running sound counter into their starting state.
constexpr uint8_t kSilentWhilePlayerDown = 1;  // not spoken while the player dies, is dead or is arrested

// The samples `first` .. `first + count - 1` spoken for a comment event.
struct PhraseRun
{
    // Unique within a table, as the search in ChooseCommentSample stops at the first match.
    uint8_t event = 0;
    // Runs may overlap or coincide; two events then draw on the same lines.
    uint16_t first = 0;
    uint8_t count = 0;
    uint8_t flags = 0;
};

// A longer model list fails to compile, because the constant tables would write past the array.
constexpr int32_t kSelectorModels = 3;
// Ends the search in ChooseCommentSample, so it can't be the index of a row.
constexpr uint8_t kNoFallback = 255;

// A selector: its runs, the selector asked for an event it has no run for, the second voice (added
// to the line picked for an odd entity index) and the ped models that speak with it.
struct PhraseSelector
{
    // Null for a selector without lines; runCount is then 0 and the pointer is not followed.
    const PhraseRun* runs = nullptr;
    uint8_t runCount = 0;
    // Row number in kSelectors. Rows must not fall back on one another in a circle, or the search
    // would not end.
    uint8_t fallback = kNoFallback;
    // Equals the number of samples in the first voice, whose lines lie in one block with the
    // second voice's right behind it. 0 means one voice.
    uint16_t secondVoice = 0;
    // Unused places hold 0, which MakeModelSelectors skips, so a row can't claim model 0.
    uint8_t models[kSelectorModels] = {};
};

// Takes the run count from the array itself, so adding a run to a table needs no other change.
template <size_t N>
constexpr PhraseSelector Selector(const PhraseRun (&runs)[N], uint8_t fallback, uint16_t secondVoice,
                                  std::initializer_list<uint8_t> models = {})
{
    PhraseSelector selector;
    selector.runs = runs;
    selector.runCount = uint8_t(N);
    selector.fallback = fallback;
    selector.secondVoice = secondVoice;
    int32_t i = 0;
    for (uint8_t model : models)
        selector.models[i++] = model;
    return selector;
}

// A selector with no lines of its own.
constexpr PhraseSelector Selector(uint8_t fallback, std::initializer_list<uint8_t> models)
{
    // Leaves runs null and runCount 0: any event goes straight to the fallback.
    PhraseSelector selector;
    selector.fallback = fallback;
    int32_t i = 0;
    for (uint8_t model : models)
        selector.models[i++] = model;
    return selector;
}

// These are row numbers in kSelectors, so their order has to match its first nine rows.
// kFirstModelRow is where the rows with model lists start.
enum : uint8_t
{
    kMale = 0,
    kFemale = 1,
    kPlayer = 2,
    kSpecialA = 3,
    kSpecialB = 4,
    kSpecialC = 5,
    kSpecialD = 6,
    kSpecialE = 7,
    kSpecialF = 8,
    kFirstModelRow = 9,
};

// End of the chain for many selectors: an event not listed here is silent for them.
// ProcessPedSpeech uses the run 2857..2871 directly for script events 136 and 138, so its numbers
// stand in two places.
constexpr PhraseRun kRunsMale[] = {{97, 2841, 8}, {101, 2857, 15}, {117, 2857, 15}, {103, 2849, 8}, {110, 2872, 6}};
// The run 2290..2300 is also written out in ProcessPedSpeech, for script event 137.
constexpr PhraseRun kRunsFemale[] = {{97, 2271, 10}, {101, 2290, 11}, {117, 2290, 11}, {103, 2281, 9}, {110, 2301, 8}};
// The player has no fallback, so events other than 98, 99 and 100 are silent for it.
constexpr PhraseRun kRunsPlayer[] = {{98, 663, 11}, {99, 653, 10}, {100, 674, 6}};
constexpr PhraseRun kRunsSpecialA[] = {{108, 881, 2}, {114, 883, 2}, {116, 875, 6}, {125, 868, 7}};
constexpr PhraseRun kRunsSpecialB[] = {{108, 894, 4}, {114, 898, 2}, {116, 888, 6}, {125, 885, 3}};
constexpr PhraseRun kRunsSpecialC[] = {{108, 909, 5}, {114, 918, 2}, {116, 905, 4}, {125, 900, 5}, {135, 914, 4}};
// Events other than 102 go to the male generic voice.
constexpr PhraseRun kRunsSpecialD[] = {{102, 861, 7}};
// Event 109 has no line here: it falls back to the male generic voice, which has none either.
constexpr PhraseRun kRunsSpecialE[] = {{108, 2676, 2}, {113, 2668, 6}, {116, 2674, 2}, {126, 2668, 12}, {127, 2668, 6}};
// Event 97 has a single line here, which PickPhrase repeats each time.
constexpr PhraseRun kRunsSpecialF[] = {{97, 595, 1}, {126, 723, 5}};

// The ped models' own lines, a row of models to each.
constexpr PhraseRun kRunsModel1[] = {{106, 459, 6}, {121, 465, 7, kSilentWhilePlayerDown}};
// Both events share one run and, through the row's memory, also avoid repeating each other's last
// line.
constexpr PhraseRun kRunsModel2[] = {{105, 524, 6}, {120, 524, 6}};
constexpr PhraseRun kRunsModel3[] = {{104, 548, 6}, {119, 548, 6}};
// First voice 623..637, 15 samples; the offset 15 in the row puts the second at 638..652, just
// before the player's lines.
constexpr PhraseRun kRunsModel4[] = {{118, 623, 15, kSilentWhilePlayerDown}};
// The runs fill 920..956, 37 samples, so the second voice takes 957..993. A longer run would shift
// that offset.
constexpr PhraseRun kRunsModel5[] = {{109, 920, 5}, {113, 925, 5}, {122, 945, 12}, {124, 936, 9}, {126, 930, 6}};
constexpr PhraseRun kRunsModel7[] = {{109, 832, 7},  {113, 839, 7}, {125, 815, 9},  {126, 846, 5},
                                     {127, 778, 12}, {131, 824, 8}, {132, 851, 10}, {133, 790, 25}};
// 2642..2654 makes 13, and the second voice ends at 2667, right before special character E's
// lines.
constexpr PhraseRun kRunsModel8[] = {{113, 2648, 7}, {127, 2642, 6}};
constexpr PhraseRun kRunsModel9[] = {{108, 765, 7}, {113, 772, 4}, {117, 756, 9}, {125, 750, 6},
                                     {127, 728, 5}, {132, 776, 2}, {133, 733, 17}};
constexpr PhraseRun kRunsModel10_11[] = {{111, 2504, 2}, {113, 2502, 2}, {116, 2497, 5}, {125, 2489, 5},
                                         {127, 2476, 6}, {131, 2494, 3}, {133, 2482, 7}};
constexpr PhraseRun kRunsModel12_13[] = {{108, 2469, 3}, {111, 2474, 2}, {113, 2472, 2}, {116, 2464, 5},
                                         {125, 2457, 4}, {127, 2442, 7}, {131, 2461, 3}, {133, 2449, 8}};
// 2969..2998 makes 30. The second voice ends at 3028, one before the special lines.
constexpr PhraseRun kRunsModel14_15[] = {{108, 2990, 4}, {109, 2980, 2}, {111, 2980, 2}, {113, 2978, 2}, {116, 2982, 4},
                                         {125, 2974, 4}, {127, 2994, 5}, {131, 2986, 4}, {133, 2969, 5}};
// 2566..2589 makes 24, with the second voice at 2590..2613.
constexpr PhraseRun kRunsModel16_17[] = {{111, 2588, 2}, {113, 2586, 2}, {116, 2581, 5},
                                         {125, 2577, 4}, {127, 2566, 6}, {133, 2572, 5}};
// 1680..1710 makes 31, with the second voice at 1711..1741.
constexpr PhraseRun kRunsModel18_19[] = {{108, 1709, 2}, {111, 1709, 2}, {113, 1701, 6}, {116, 1701, 6},
                                         {125, 1694, 5}, {127, 1680, 6}, {131, 1699, 2}, {133, 1686, 8}};
// 2167..2193 makes 27, with the second voice at 2194..2220.
constexpr PhraseRun kRunsModel20_21[] = {{111, 2192, 2}, {113, 2190, 2}, {116, 2185, 5}, {125, 2178, 5},
                                         {127, 2167, 6}, {131, 2183, 2}, {133, 2173, 5}};
// 1610..1644 makes 35, with the second voice at 1645..1679.
constexpr PhraseRun kRunsModel22_23[] = {{108, 1636, 5}, {111, 1643, 2}, {113, 1641, 2}, {116, 1630, 6},
                                         {125, 1623, 5}, {127, 1610, 7}, {131, 1628, 2}, {133, 1617, 6}};
constexpr PhraseRun kRunsModel24[] = {{108, 2325, 4}, {111, 2330, 2}, {112, 2330, 2},
                                      {116, 2320, 5}, {125, 2314, 6}, {127, 2309, 5}};
constexpr PhraseRun kRunsModel25[] = {{108, 2345, 3}, {111, 2349, 2}, {112, 2349, 2},
                                      {116, 2341, 4}, {125, 2336, 5}, {127, 2332, 4}};
constexpr PhraseRun kRunsModel30[] = {{113, 1555, 3}, {114, 1558, 4}, {116, 1551, 4}, {125, 1542, 4},
                                      {127, 1528, 7}, {131, 1546, 5}, {133, 1535, 7}};
constexpr PhraseRun kRunsModel31_41_42[] = {{108, 2021, 3}, {113, 2024, 2}, {114, 2026, 2}, {116, 2015, 6},
                                            {125, 2007, 5}, {127, 1994, 7}, {131, 2012, 3}, {133, 2001, 6}};
constexpr PhraseRun kRunsModel32[] = {{113, 2896, 3}, {114, 2899, 3}, {125, 2887, 9},
                                      {127, 2904, 9}, {130, 2902, 2}, {133, 2878, 9}};
constexpr PhraseRun kRunsModel33[] = {{113, 1984, 4}, {114, 1991, 3}, {125, 1977, 7},
                                      {127, 1963, 6}, {130, 1988, 3}, {133, 1969, 8}};
constexpr PhraseRun kRunsModel34[] = {{109, 1479, 2}, {113, 1481, 2}, {114, 1483, 3}, {125, 1473, 6},
                                      {126, 1486, 2}, {127, 1458, 7}, {132, 1488, 4}, {133, 1465, 8}};
constexpr PhraseRun kRunsModel35_82[] = {{109, 2965, 2}, {113, 2952, 2}, {114, 2949, 3}, {125, 2949, 3},
                                         {126, 2967, 2}, {127, 2955, 8}, {132, 2963, 2}, {133, 2945, 4}};
constexpr PhraseRun kRunsModel36[] = {{109, 1509, 5}, {113, 1514, 3}, {114, 1517, 3}, {125, 1503, 6},
                                      {126, 1520, 4}, {127, 1492, 6}, {132, 1524, 4}, {133, 1498, 5}};
constexpr PhraseRun kRunsModel37[] = {{109, 1385, 4}, {113, 1389, 2}, {114, 1391, 2}, {125, 1380, 5},
                                      {127, 1367, 6}, {132, 1393, 5}, {133, 1373, 7}};
constexpr PhraseRun kRunsModel38[] = {{113, 2927, 2}, {114, 2929, 2}, {125, 2921, 6}, {127, 2933, 8},
                                      {130, 2931, 2}, {132, 2941, 4}, {133, 2913, 8}};
constexpr PhraseRun kRunsModel39[] = {{108, 2704, 4}, {114, 2692, 4}, {116, 2692, 4}, {125, 2684, 3},
                                      {127, 2688, 4}, {128, 2696, 8}, {133, 2680, 4}};
constexpr PhraseRun kRunsModel40[] = {{114, 2743, 2}, {116, 2749, 4}, {125, 2740, 3},
                                      {127, 2745, 4}, {128, 2753, 8}, {133, 2736, 4}};
constexpr PhraseRun kRunsModel43[] = {{113, 707, 6}, {114, 713, 2}, {125, 697, 10}, {126, 715, 6},
                                      {127, 680, 7}, {132, 721, 2}, {133, 687, 10}};
constexpr PhraseRun kRunsModel44[] = {{109, 1291, 4}, {113, 1296, 2}, {114, 1296, 2}, {125, 1286, 5},
                                      {127, 1273, 6}, {132, 1298, 5}, {133, 1279, 7}};
constexpr PhraseRun kRunsModel45[] = {{109, 1890, 3}, {113, 1893, 2}, {116, 1885, 5}, {125, 1876, 6},
                                      {127, 1863, 6}, {131, 1882, 3}, {133, 1869, 7}};
constexpr PhraseRun kRunsModel46[] = {{109, 1189, 2}, {113, 1191, 2}, {116, 1183, 6}, {125, 1175, 5},
                                      {127, 1163, 6}, {131, 1180, 3}, {133, 1169, 6}};
// Events 132 and 133 share the six samples 2254..2259.
constexpr PhraseRun kRunsModel47[] = {{109, 2265, 3}, {114, 2268, 2}, {125, 2260, 5},
                                      {127, 2249, 5}, {132, 2254, 6}, {133, 2254, 6}};
constexpr PhraseRun kRunsModel48[] = {{113, 2241, 2}, {114, 2243, 2}, {125, 2235, 6},
                                      {127, 2221, 7}, {132, 2245, 4}, {133, 2228, 7}};
constexpr PhraseRun kRunsModel49_50[] = {{109, 2405, 3}, {113, 2408, 2}, {114, 2410, 2}, {116, 2400, 5},
                                         {125, 2395, 5}, {127, 2382, 7}, {133, 2389, 6}};
constexpr PhraseRun kRunsModel51[] = {{113, 2826, 2}, {114, 2828, 2}, {125, 2820, 6},
                                      {127, 2830, 7}, {132, 2837, 4}, {133, 2813, 7}};
constexpr PhraseRun kRunsModel52[] = {{113, 2799, 2}, {114, 2801, 2}, {125, 2792, 7},
                                      {127, 2803, 6}, {132, 2809, 4}, {133, 2786, 6}};
constexpr PhraseRun kRunsModel53[] = {{109, 1417, 2}, {116, 1414, 3}, {125, 1407, 4},
                                      {127, 1398, 4}, {131, 1411, 3}, {133, 1402, 5}};
constexpr PhraseRun kRunsModel54[] = {{109, 620, 3}, {116, 615, 5}, {125, 607, 5},
                                      {127, 596, 6}, {131, 612, 3}, {133, 602, 5}};
constexpr PhraseRun kRunsModel55[] = {{109, 1228, 5}, {114, 1218, 10}, {116, 1218, 10}, {125, 1208, 5},
                                      {127, 1193, 6}, {130, 1233, 3},  {131, 1213, 5},  {133, 1199, 9}};
constexpr PhraseRun kRunsModel56[] = {{109, 1267, 4}, {114, 1271, 2}, {116, 1263, 4},
                                      {125, 1255, 8}, {127, 1237, 5}, {133, 1242, 13}};
constexpr PhraseRun kRunsModel57[] = {{109, 1805, 3}, {116, 1802, 3}, {125, 1796, 4},
                                      {127, 1784, 6}, {131, 1800, 2}, {133, 1790, 6}};
constexpr PhraseRun kRunsModel58[] = {{109, 2079, 4}, {116, 2076, 3}, {125, 2070, 3},
                                      {127, 2062, 4}, {131, 2073, 3}, {133, 2066, 4}};
constexpr PhraseRun kRunsModel59_61[] = {{109, 1323, 3}, {113, 1326, 2}, {114, 1328, 2}, {116, 1319, 4},
                                         {125, 1315, 4}, {126, 1330, 5}, {127, 1303, 6}, {133, 1309, 6}};
constexpr PhraseRun kRunsModel60[] = {{109, 2370, 3}, {113, 2373, 2}, {114, 2375, 2}, {116, 2365, 5},
                                      {125, 2361, 4}, {126, 2377, 5}, {127, 2351, 5}, {133, 2356, 5}};
constexpr PhraseRun kRunsModel62_63[] = {{109, 1913, 4}, {113, 1917, 2}, {114, 1919, 2}, {125, 1907, 6},
                                         {126, 1921, 4}, {127, 1895, 5}, {132, 1925, 4}, {133, 1900, 7}};
constexpr PhraseRun kRunsModel64[] = {{109, 1762, 5}, {113, 1767, 4}, {114, 1771, 3}, {125, 1756, 6},
                                      {126, 1774, 6}, {127, 1742, 7}, {132, 1780, 4}, {133, 1749, 7}};
constexpr PhraseRun kRunsModel65[] = {{113, 1159, 2}, {114, 1161, 2}, {116, 1154, 5}, {125, 1145, 6},
                                      {127, 1133, 6}, {131, 1151, 3}, {133, 1139, 6}};
constexpr PhraseRun kRunsModel66[] = {{109, 1121, 4}, {114, 1125, 3}, {125, 1117, 4},
                                      {127, 1102, 7}, {132, 1128, 5}, {133, 1109, 8}};
constexpr PhraseRun kRunsModel67[] = {{109, 1824, 3}, {116, 1820, 4}, {125, 1817, 3}, {127, 1808, 5}, {133, 1813, 4}};
constexpr PhraseRun kRunsModel68[] = {{109, 1842, 3}, {125, 1837, 5}, {127, 1827, 5}, {133, 1832, 5}};
constexpr PhraseRun kRunsModel69_70[] = {
    {116, 1077, 3}, {125, 1073, 4}, {127, 1062, 5}, {132, 1080, 2}, {133, 1067, 6}};
constexpr PhraseRun kRunsModel71[] = {{114, 1037, 4}, {125, 1037, 4}, {127, 1026, 5}, {132, 1042, 2}, {133, 1031, 6}};
constexpr PhraseRun kRunsModel72[] = {{109, 1437, 4}, {116, 1433, 4}, {125, 1429, 4}, {127, 1419, 5}, {133, 1424, 5}};
constexpr PhraseRun kRunsModel73[] = {{125, 1453, 5}, {127, 1441, 6}, {133, 1447, 6}};
constexpr PhraseRun kRunsModel74[] = {{109, 2638, 3}, {113, 2633, 5}, {116, 2633, 5}, {125, 2625, 5},
                                      {127, 2614, 4}, {131, 2630, 3}, {133, 2618, 7}};
constexpr PhraseRun kRunsModel75[] = {{109, 1021, 3}, {113, 1024, 2}, {116, 1016, 5}, {125, 1007, 5},
                                      {127, 998, 5},  {131, 1012, 4}, {133, 1003, 4}};
constexpr PhraseRun kRunsModel76_77_78[] = {{113, 2103, 2}, {114, 2105, 2}, {125, 2097, 6},
                                            {127, 2083, 7}, {132, 2107, 4}, {133, 2090, 7}};
constexpr PhraseRun kRunsModel79[] = {{109, 1579, 2}, {114, 1581, 2}, {116, 1575, 4}, {125, 1571, 4},
                                      {127, 1562, 4}, {132, 1583, 3}, {133, 1566, 5}};
constexpr PhraseRun kRunsModel80[] = {{109, 1602, 4}, {114, 1606, 2}, {116, 1598, 4}, {125, 1594, 4},
                                      {127, 1586, 4}, {132, 1608, 2}, {133, 1590, 4}};

// The first nine rows are addressed by the enum and must keep their places; the model rows may
// stand in any order, since MakeModelSelectors finds them by their lists. Models 6 and 81 have a
// row without lines, which sounds like the male generic voice yet satisfies EveryModelHasARow.
constexpr PhraseSelector kSelectors[] = {
    Selector(kRunsMale, kNoFallback, 0),
    Selector(kRunsFemale, kNoFallback, 0),
    Selector(kRunsPlayer, kNoFallback, 0),
    Selector(kRunsSpecialA, kMale, 0),
    Selector(kRunsSpecialB, kMale, 0),
    Selector(kRunsSpecialC, kFemale, 0),
    Selector(kRunsSpecialD, kMale, 0),
    Selector(kRunsSpecialE, kMale, 0),
    Selector(kRunsSpecialF, kMale, 0),
    Selector(kRunsModel1, kMale, 0, {1}),
    Selector(kRunsModel2, kMale, 0, {2}),
    Selector(kRunsModel3, kMale, 0, {3}),
    Selector(kRunsModel4, kMale, 15, {4}),
    Selector(kRunsModel5, kMale, 37, {5}),
    Selector(kMale, {6, 81}),
    Selector(kRunsModel7, kMale, 0, {7}),
    Selector(kRunsModel8, kMale, 13, {8}),
    Selector(kRunsModel9, kMale, 0, {9}),
    Selector(kRunsModel10_11, kMale, 0, {10, 11}),
    Selector(kRunsModel12_13, kMale, 0, {12, 13}),
    Selector(kRunsModel14_15, kMale, 30, {14, 15}),
    Selector(kRunsModel16_17, kMale, 24, {16, 17}),
    Selector(kRunsModel18_19, kMale, 31, {18, 19}),
    Selector(kRunsModel20_21, kMale, 27, {20, 21}),
    Selector(kRunsModel22_23, kMale, 35, {22, 23}),
    Selector(kRunsModel24, kMale, 0, {24}),
    Selector(kRunsModel25, kMale, 0, {25}),
    Selector(kRunsModel30, kMale, 0, {30}),
    Selector(kRunsModel31_41_42, kMale, 0, {31, 41, 42}),
    Selector(kRunsModel32, kMale, 0, {32}),
    Selector(kRunsModel33, kMale, 0, {33}),
    Selector(kRunsModel34, kFemale, 0, {34}),
    Selector(kRunsModel35_82, kFemale, 0, {35, 82}),
    Selector(kRunsModel36, kFemale, 0, {36}),
    Selector(kRunsModel37, kFemale, 0, {37}),
    Selector(kRunsModel38, kFemale, 0, {38}),
    Selector(kRunsModel39, kFemale, 0, {39}),
    Selector(kRunsModel40, kFemale, 0, {40}),
    Selector(kRunsModel43, kFemale, 0, {43}),
    Selector(kRunsModel44, kFemale, 0, {44}),
    Selector(kRunsModel45, kMale, 0, {45}),
    Selector(kRunsModel46, kMale, 0, {46}),
    Selector(kRunsModel47, kFemale, 0, {47}),
    Selector(kRunsModel48, kFemale, 0, {48}),
    Selector(kRunsModel49_50, kMale, 0, {49, 50}),
    Selector(kRunsModel51, kFemale, 0, {51}),
    Selector(kRunsModel52, kFemale, 0, {52}),
    Selector(kRunsModel53, kMale, 0, {53}),
    Selector(kRunsModel54, kMale, 0, {54}),
    Selector(kRunsModel55, kMale, 0, {55}),
    Selector(kRunsModel56, kFemale, 0, {56}),
    Selector(kRunsModel57, kMale, 0, {57}),
    Selector(kRunsModel58, kMale, 0, {58}),
    Selector(kRunsModel59_61, kMale, 0, {59, 61}),
    Selector(kRunsModel60, kMale, 0, {60}),
    Selector(kRunsModel62_63, kFemale, 0, {62, 63}),
    Selector(kRunsModel64, kFemale, 0, {64}),
    Selector(kRunsModel65, kMale, 0, {65}),
    Selector(kRunsModel66, kFemale, 0, {66}),
    Selector(kRunsModel67, kMale, 0, {67}),
    Selector(kRunsModel68, kFemale, 0, {68}),
    Selector(kRunsModel69_70, kMale, 0, {69, 70}),
    Selector(kRunsModel71, kFemale, 0, {71}),
    Selector(kRunsModel72, kMale, 0, {72}),
    Selector(kRunsModel73, kFemale, 0, {73}),
    Selector(kRunsModel74, kMale, 0, {74}),
    Selector(kRunsModel75, kMale, 0, {75}),
    Selector(kRunsModel76_77_78, kFemale, 0, {76, 77, 78}),
    Selector(kRunsModel79, kMale, 0, {79}),
    Selector(kRunsModel80, kFemale, 0, {80}),
};
// The row number is also the index into phraseLast, so a new row has to raise kPhraseSelectorCount
// as well.
static_assert(std::size(kSelectors) == size_t(kPhraseSelectorCount));

// Models 1..82 speak with their row's selector; 0, 83 and above with the male generic voice, and
// the special-character slots 26..29 by their model's name.
constexpr int32_t kModelTableSize = 83;
// These four slots hold whichever model is loaded, so their number says nothing about the voice.
constexpr int32_t kFirstSpecialModel = 26;
constexpr int32_t kLastSpecialModel = 29;

// Wraps the array because a function can't return a bare one.
struct ModelSelectorTable
{
    uint8_t selector[kModelTableSize] = {};
};

// Turns the model lists of the rows around into a lookup by model, at compile time. A model listed
// in two rows would get the later one.
constexpr ModelSelectorTable MakeModelSelectors()
{
    ModelSelectorTable table;
    for (uint8_t& selector : table.selector)
        selector = kMale;
    // Starts after the enum's rows, which have no model lists. A model above 82 in a list would
    // index past the table and stop the build.
    for (size_t s = kFirstModelRow; s < std::size(kSelectors); ++s)
        for (uint8_t model : kSelectors[s].models)
            if (model != 0)
                table.selector[model] = uint8_t(s);
    return table;
}

constexpr ModelSelectorTable kModelSelectors = MakeModelSelectors();

// Every model 1..82 but the special slots has a row of its own.
constexpr bool EveryModelHasARow()
{
    for (int32_t model = 1; model < kModelTableSize; ++model) {
        const bool special = model >= kFirstSpecialModel && model <= kLastSpecialModel;
        // Fails in both directions: when an ordinary model was left at the male voice and when a
        // special slot was given a row.
        if (special != (kModelSelectors.selector[model] == kMale))
            return false;
    }
    return true;
}
static_assert(EveryModelHasARow());

// The special characters, told by the name of the model a script loaded into the slot (compared
// without regard to case); the first name that matches decides, any other name speaks as the male
// generic voice.
struct SpecialCharacter
{
    const char* name;
    uint8_t selector;
};

// The names given kMale sound the same as an unlisted name.
constexpr SpecialCharacter kSpecialCharacters[] = {
    {"dalia", kSpecialA},   {"dalia2", kSpecialA}, {"halvard", kSpecialB}, {"tamsy", kSpecialC},
    {"rok", kMale},         {"rok_p", kMale},      {"ida", kFemale},       {"bomber", kSpecialD},
    {"s_guard", kSpecialE}, {"brogan", kSpecialF}, {"nadia", kFemale},     {"wanda", kFemale},
};

bool SameName(const char* a, const char* b)
{
    // The cast to uint8_t is needed because std::tolower is undefined for negative values, which a
    // plain char can hold.
    for (; *a && *b; ++a, ++b)
        if (std::tolower(uint8_t(*a)) != std::tolower(uint8_t(*b)))
            return false;
    // Equal only if both strings ended together: "dalia" against "dalia2" stops at the terminator
    // and the '2' and fails.
    return *a == *b;
}

// Looked up at each comment, so a slot loaded with another model changes its voice without any
// reset.
uint8_t SpecialCharacterSelector(int32_t model)
{
    const CModelInfo* info = CModelInfoStore::GetModelInfo(model);
    if (!info)
        return kMale;
    for (const SpecialCharacter& character : kSpecialCharacters)
        if (SameName(info->GetName(), character.name))
            return character.selector;
    return kMale;
}

uint8_t SelectorOf(const CPed& ped)
{
    // Tested before the model, so the player keeps the player's lines whatever model it wears.
    if (ped.IsPlayer())
        return kPlayer;
    const int32_t model = ped.modelIndex;
    if (model >= kFirstSpecialModel && model <= kLastSpecialModel)
        return SpecialCharacterSelector(model);
    // The upper test also guards the table read below, which has entries for 0..82.
    if (model <= 0 || model >= kModelTableSize)
        return kMale;
    return kModelSelectors.selector[model];
}

// With no player ped the answer is false, and the flagged lines are spoken.
bool IsPlayerDown()
{
    const CPed* player = GetPlayerPed();
    return player && (player->m_nPedState == PED_DYING || player->m_nPedState == PED_DEAD ||
                      player->m_nPedState == PED_BEING_ARRESTED);
}

constexpr uint32_t kVehicleLines = 566;  // event 107: 566..594, heard within 400
constexpr uint32_t kVehicleLineCount = 29;
// Used twice: for the range test when the line is spoken and as the request's range when it is
// played.
constexpr float kVehicleLineRange = 400.0f;
constexpr float kSpeechRange = 50.0f;
constexpr uint32_t kSpecialLines = 3029;  // events 161..163: one line each, never muffled
constexpr uint8_t kSpeechBank = 1;
constexpr uint32_t kSpeechFrequencySpread = 750;
// Counted in the timer's game milliseconds and shared by all vehicles.
constexpr uint32_t kHornLineGap = 500;  // ms between two of event 134
constexpr int32_t kHornLineClock = 0;   // the processor clock that times event 134

// The queue's record holds neither event nor range, so ServiceComments recognises these lines by
// their sample number.
bool IsVehicleLine(uint32_t sample)
{
    return sample >= kVehicleLines && sample < kVehicleLines + kVehicleLineCount;
}

// Bounded by the last speech sample, so samples added behind these lines would count as special
// too.
bool IsSpecialLine(uint32_t sample)
{
    return sample >= kSpecialLines && sample <= kLastSpeechSample;
}

}  // namespace

// ---- phrase choice ------------------------------------------------------------------------------

uint32_t CAudioManager::PickPhrase(uint32_t& last, uint32_t first, uint32_t count, int32_t entity) const
{
    // Also keeps the modulo below from dividing by zero; the memory is left alone.
    if (count == 0)
        return kNoRequestSample;
    // The entity index picks one of the first four random values, so peds whose indices agree
    // modulo 4 draw the same number in a frame with the same table. For a run of 8 from 2841, a
    // value of 13 gives 2841 + 5 = 2846.
    uint32_t sample = first + randomTable[uint32_t(entity) & 3] % count;
    // A repeat moves on to the next line and from the end back to the first: after 2848 a second
    // 2848 becomes 2849, past the run, and so 2841. A run of one line has nothing else to offer
    // and repeats.
    if (sample == last) {
        ++sample;
        if (sample >= first + count)
            sample = first;
    }
    last = sample;
    return sample;
}

// Follows the fallbacks from the ped's row until one has a run for the event, and returns
// kNoRequestSample when the chain ends without one.
uint32_t CAudioManager::ChooseCommentSample(const CPed& ped, int32_t event, int32_t entity)
{
    uint8_t s = SelectorOf(ped);
    while (s != kNoFallback) {
        const PhraseSelector& selector = kSelectors[s];
        const PhraseRun* run = nullptr;
        for (int32_t i = 0; i < selector.runCount && !run; ++i)
            if (selector.runs[i].event == event)
                run = &selector.runs[i];
        if (!run) {
            s = selector.fallback;
            continue;
        }
        // Silence here is final; the fallback voice is not tried in its place.
        if ((run->flags & kSilentWhilePlayerDown) && IsPlayerDown())
            return kNoRequestSample;
        // The memory belongs to the row that supplied the line, not to the ped, so peds sharing a
        // voice avoid each other's last line. It is kept without the second voice's offset, which
        // holds that rule across both voices.
        uint32_t sample = PickPhrase(phraseLast[s], run->first, run->count, entity);
        // The second half of a model's lines is the same lines in a second voice.
        if (entity & 1)
            sample += selector.secondVoice;
        return sample;
    }
    return kNoRequestSample;
}

// ---- speech -------------------------------------------------------------------------------------

void CAudioManager::ProcessPedSpeech(PedSoundParams& params, int32_t event)
{
    // This event is dropped here without a comment.
    if (event == EvPagerBeep)
        return;
    const uint32_t r = randomTable[uint32_t(params.entity) % kAudioRandomValues];
    uint32_t sample;
    // Range for all but the lines of event 107.
    float range = kSpeechRange;
    bool special = false;
    // No ped means a vehicle or a script object is speaking, which has no model to choose a voice
    // by.
    if (!params.ped) {
        switch (event) {
        case EvSayFromVehicle107:
            sample = kVehicleLines + r % kVehicleLineCount;
            range = kVehicleLineRange;
            break;
        case EvSayFromVehicle134:
            // One of 994..997.
            sample = 994 + (r & 3);
            break;
        case EvScriptSpeech136:
        case EvScriptSpeech138:
            sample = 2857 + r % 15;
            break;
        case EvScriptSpeech137:
            sample = 2290 + r % 11;
            break;
        default:
            return;
        }
    } else if (event >= EvSpecialLine161 && event <= EvSpecialLine163) {
        // The event decides the line directly, without a random choice or the repeat memory.
        sample = kSpecialLines + uint32_t(event - EvSpecialLine161);
        special = true;
    } else {
        // Done before the range test, so a ped too far off to be heard also moves the voice's
        // memory on.
        sample = ChooseCommentSample(*params.ped, event, params.entity);
        if (sample == kNoRequestSample)
            return;
    }
    if (params.squaredDistance >= range * range)
        return;
    // Comes after the range test, so a vehicle out of earshot does not use up the gap.
    if (!params.ped && event == EvSayFromVehicle134) {
        uint32_t& next = processorClocks[kHornLineClock];
        if (CTimer::timeInMilliseconds < next)
            return;
        // A line at 10000 ms keeps the next one back until 10500, whichever vehicle asks.
        next = CTimer::timeInMilliseconds + kHornLineGap;
    }
    if (!params.distanceDone) {
        params.distance = std::sqrt(params.squaredDistance);
        params.distanceDone = true;
    }
    uint8_t volume = 127;
    // The special flag is tested first, so those lines also save the walk through the world.
    if (!special &&
        !CWorld::IsLineClear(TheCamera.GetPosition(), params.position, true, false, false, false, false, false, false))
        volume = 31;  // muffled by a building between
    // The muffled 31 goes through the same falloff as 127, so a muffled line may reach 0 and be
    // dropped where a clear one is still heard.
    volume = ComputeVolume(volume, range, params.distance);
    if (volume == 0)
        return;
    PedCommentRecord record;
    record.sampleId = int32_t(sample);
    // Entity index and position are copied, with no pointer to the ped, so a waiting line stays
    // where it was spoken and does not depend on the ped still existing.
    record.entity = params.entity;
    record.position = params.position;
    record.distance = params.distance;
    record.volume = volume;
    // The waiting time starts anew for each line; ServiceComments counts it down.
    record.framesLeft = kCommentFrames;
    AddComment(record);
}

// ---- the comment queue --------------------------------------------------------------------------

void CAudioManager::ClearPedSpeech()
{
    // Needed before speech is processed: it gives the order lists and the phrase memory their
    // empty markers.
    comments = PedCommentQueue();
    // kCommentQueueSlots is one past the last slot and marks an unused place in the order.
    for (int32_t b = 0; b < 2; ++b)
        for (uint8_t& slot : comments.order[b])
            slot = kCommentQueueSlots;
    // No line equals this value, so a voice's first pick is not mistaken for a repeat.
    for (uint32_t& last : phraseLast)
        last = kNoRequestSample;
    // The same number as kFirstCounter in the ped sounds.
    pedSoundCounter = 21;
}

void CAudioManager::AddComment(const PedCommentRecord& record)
{
    // Stops a bad number before it can take a slot or reach the loader.
    if (record.sampleId < int32_t(kFirstSpeechSample) || record.sampleId > int32_t(kLastSpeechSample)) {
        TraceMessage("comment sample %d is no speech sample\n", record.sampleId);
        return;
    }
    // Writes to whichever buffer is active, which is why ServiceComments switches buffers before
    // it adds the waiting lines again.
    const int32_t b = comments.activeBuffer;
    PedCommentRecord* records = comments.records[b];
    uint8_t* order = comments.order[b];
    uint8_t& count = comments.counts[b];
    // Records stay in their slots and only the order list is sorted. `slot` is where the new
    // record goes, `filled` how many entries of the order it is compared with.
    uint8_t slot;
    int32_t filled;
    if (count < kCommentQueueSlots) {
        slot = count;
        filled = count;
        ++count;
    } else {
        // The quietest gives way to a comment at least as loud.
        slot = order[kCommentQueueSlots - 1];
        // The order ends with the quietest, so one comparison decides. At equal volume the
        // newcomer takes its place.
        if (record.volume < records[slot].volume)
            return;
        // Leaves the replaced entry out of the comparison and the shift, as its slot is about to
        // be overwritten.
        filled = kCommentQueueSlots - 1;
    }
    records[slot] = record;
    int32_t at = filled;
    for (int32_t i = 0; i < filled; ++i) {
        // Strictly quieter, so equal volumes stay in order of arrival: a new 60 among 90, 60, 60,
        // 30 lands at index 3, before the 30.
        if (records[order[i]].volume < record.volume) {
            at = i;
            break;
        }
    }
    // Runs from the back so that no entry is overwritten before it has been moved.
    for (int32_t i = filled; i > at; --i)
        order[i] = order[i - 1];
    order[at] = slot;
}

void CAudioManager::ServiceComments()
{
    // Leaves before the buffers change, so waiting lines lose no frames during a pause.
    if (pausedThisFrame)
        return;
    const int32_t b = comments.activeBuffer;
    if (comments.counts[b] > 0) {
        // A reference, because framesLeft is changed below in the stored record and the loop at
        // the end has to see it.
        PedCommentRecord& loudest = comments.records[b][comments.order[b][0]];
        const uint32_t sample = uint32_t(loudest.sampleId);
        // A refused load leaves the sample out of the ring: the channel cannot bind it and the
        // comment is lost.
        if (!gSampleManager.IsRecentComment(sample))
            gSampleManager.LoadComment(sample);
        SampleRequest request;
        request.entity = loudest.entity;
        request.counter = 0;
        request.sampleId = sample;
        request.bank = kSpeechBank;
        request.is2D = 0;
        request.priority = 3;
        // The volume was worked out when the line was spoken; it is not adapted to a camera that
        // has moved since.
        request.volume = loudest.volume;
        request.distance = loudest.distance;
        request.loopCount = 1;
        request.loopStart = 0;
        request.loopEnd = -1;
        // Stays at 127 for a muffled line too; the muffling is contained in `volume` alone.
        request.emittingVolume = 127;
        request.dopplerFactor = 3.0f;
        // Has to match the range the line was tested against in ProcessPedSpeech.
        request.maxDistance = IsVehicleLine(sample) ? kVehicleLineRange : kSpeechRange;
        request.retrigger = 1;
        request.position = loudest.position;
        request.reverb = IsSpecialLine(sample) ? 0 : 1;
        request.makeEchoes = IsSpecialLine(sample) ? 0 : 1;
        uint32_t frequency =
            uint32_t(int32_t(gSampleManager.GetSampleRate(sample)) + RandomSigned(int32_t(kSpeechFrequencySpread)));
        // Half the rate plays an octave lower and twice as long: 22050 becomes 11025.
        if (CTimer::GetIsSlowMotionActive())
            frequency /= 2;
        request.frequency = frequency;
        // Makes the loop below skip the line just queued, which would otherwise be spoken again
        // next frame.
        loudest.framesLeft = -1;
        currentRequest = request;
        QueueRequest();
    }

    // The others wait one frame less in the other buffer, in their order.
    const int32_t next = 1 - b;
    // Must come before the loop, as AddComment fills the active buffer. That buffer is empty by
    // now, having been cleared the last time it was emptied from here.
    comments.activeBuffer = uint8_t(next);
    // Going from loud to quiet and adding at the end on equal volume keeps the old order. New
    // comments of the next frame are sorted in among these.
    for (int32_t i = 0; i < comments.counts[b]; ++i) {
        PedCommentRecord record = comments.records[b][comments.order[b][i]];
        // A record that arrives here with 1 is passed on with 0, competes once more for the head
        // and is then dropped.
        if (record.framesLeft <= 0)
            continue;
        --record.framesLeft;
        AddComment(record);
    }
    // Leaves this buffer empty for the next switch.
    comments.counts[b] = 0;
    for (uint8_t& slot : comments.order[b])
        slot = kCommentQueueSlots;
}

// Sets the comment times of the active peds to `ms`, for use when the clock has been moved and the
// old times no longer fit it.
void CAudioManager::RestartCommentClocks(uint32_t ms)
{
    for (uint32_t i = 0; i < activeCount; ++i) {
        const AudioEntity& entity = entities[activeList[i]];
        // The type must be checked before the cast, since owner is an untyped pointer, and an
        // entity may have no owner.
        if (!entity.active || entity.type != AudioEntityPhysical || !entity.owner)
            continue;
        CEntity* owner = static_cast<CEntity*>(entity.owner);
        // Physical entities include others than peds, so the second cast needs this test.
        if (owner->type != ENTITY_TYPE_PED)
            continue;
        CPed* ped = static_cast<CPed*>(owner);
        ped->m_nCommentTime = ms;
        // The same table entry serves all peds in this pass, so they get one common end time, 0 to
        // 2999 ms after `ms`: with 5000 and a value of 4100 it is 6100.
        ped->m_nCommentEndTime = ms + randomTable[0] % 3000;
    }
}
