// The menu's 57 screens. Screens that nothing leads to in this game (the controller set-up page 4,
// the timed messages 13 and 16, the debug screen 18, the memory-card screens 19, 20 and 22 to 25,
// the network screens 21, 28 to 34, 50 and 53, the console controller pages 36 to 40) stay in the
// table and are drawn by the same rules when made current.
#include "frontend/FrontendMenu.h"

#include <cstddef>
#include <initializer_list>

namespace {

// An entry: action, text key (padded to eight bytes), target screen, save slot (2..9 for slots
// 0..7).
template <size_t N> constexpr MenuEntry E(int32_t action, const char (&key)[N], int32_t target = 0, int32_t slot = 0)
{
    // N counts the terminating NUL, so a seven-letter key such as "FEDS_TB" has N = 8 and just
    // fits. A longer key stops the build here, before the copy below could run past the eight
    // bytes.
    static_assert(N <= 8, "a text key has at most 7 characters");
    // Starting from zeros gives a short key its padding. "FEM_NO" has N = 7: six letters and the
    // NUL are copied, and the eighth byte keeps the zero it has here.
    char padded[8] = {};
    // The loop takes the NUL along with the letters, and the assertion above keeps i inside
    // padded.
    for (size_t i = 0; i < N; ++i)
        padded[i] = key[i];
    // The save slot comes before the target in the structure, the reverse of this function's
    // parameters. E(23, "FEM_SL0", 11, 2) therefore stores slot 2 and target screen 11. Keep the
    // swap when changing either order, since both are plain integers and the compiler would accept
    // them exchanged.
    MenuEntry entry{action, {}, slot, target};
    // All eight bytes are copied, not just N, so the padding reaches the entry as well and equal
    // keys are equal byte for byte.
    for (int i = 0; i < 8; ++i)
        entry.key[i] = padded[i];
    // The entry is returned by value and holds its own copy of the key, so nothing in it points
    // back to the string literal.
    return entry;
}

// Builds one screen from its title, two pairs of numbers and its rows. In each pair index 0 is the
// start value and index 1 the game value. The parent numbers are rows, counted from 0, of the
// screen that leads here: screen 41 has 1 and 4, and "FET_OPT" is row 1 of screen 51 and row 4 of
// screen 52. Screen 5 has 1 and 1, and "FET_AUD" is row 1 of its back screen 41. Adding, removing
// or moving a row thus means correcting the parent numbers of the screens reached from the rows
// that shift.
template <size_t N> constexpr MenuScreen S(const char (&title)[N], int32_t backStart, int32_t backGame, int32_t parentStart,
                                           int32_t parentGame, std::initializer_list<MenuEntry> entries)
{
    // The same limit as for an entry's key. The empty title of screen 0 passes too, with N = 1 for
    // its NUL alone.
    static_assert(N <= 8, "a text key has at most 7 characters");
    // The braces give every member a value before the loops fill some of them, so title bytes and
    // rows that are not written below are value-initialised instead of indeterminate. A constexpr
    // function may not read indeterminate values during constant evaluation.
    MenuScreen screen{{}, {backStart, backGame}, {parentStart, parentGame}, {}};
    // No padded copy is needed here, because titleKey was already cleared by the initialiser
    // above; the bytes after a short title stay zero.
    for (size_t i = 0; i < N; ++i)
        screen.titleKey[i] = title[i];
    // Rows are filled from 0 in the order of the list, and that position is the row number the
    // parent values refer to. The list must not hold more rows than the entries array has room
    // for.
    int i = 0;
    // An empty list, as for screens 0, 13 and 33, skips the loop and leaves all rows as they were
    // initialised. The longest list in the table is that of screen 18, with eleven rows.
    for (const MenuEntry& entry : entries)
        screen.entries[i++] = entry;
    // Returned by value like an entry. As S and E are constexpr and the table gives them nothing
    // but literals, the table can be initialised as constant data, ready before any constructor of
    // a static object runs.
    return screen;
}

}  // namespace

// clang-format off
const MenuScreen kMenuScreens[kNumMenuScreens] = {
    /* 0 */ S("", -1, -1, 0, 0, {}),
    /* 1 */ S("FET_STA", 0, 0, 5, 2, {E(2, "FEDS_TB")}),
    /* 2 */ S("FET_SGA", 0, 0, 0, 1, {E(2, "FES_SNG", 10), E(22, "GMLOAD", 8), E(22, "FES_DGA", 9), E(2, "FEDS_TB")}),
    /* 3 */ S("FET_BRE", 0, 0, 6, 3, {E(2, "FEDS_TB")}),
    /* 4 */ S("FET_CON", 41, 41, 0, 0, {E(4, "FEC_CCF", 4), E(5, "FEC_CDP", 4), E(3, "FEC_VIB", 4), E(2, "FEDS_TB")}),
    /* 5 */ S("FET_AUD", 41, 41, 1, 1,
              {E(13, "FEA_MUS", 5), E(14, "FEA_SFX", 5), E(95, "FEA_3DH", 5), E(96, "FEA_SPK", 5), E(100, "FET_DAM", 5),
               E(16, "FEA_RSS", 5), E(98, "FET_DEF", 5), E(2, "FEDS_TB")}),
    /* 6 */ S("FET_DIS", 41, 41, 2, 2,
              {E(11, "FED_BRI", 6), E(12, "FEM_LOD", 6), E(6, "FEM_VSC", 6), E(7, "FEM_FRM", 6), E(8, "FED_TRA", 6),
               E(9, "FED_SUB", 6), E(10, "FED_WIS", 6), E(94, "FED_RES", 6), E(98, "FET_DEF", 6), E(2, "FEDS_TB")}),
    /* 7 */ S("FET_LAN", 41, 41, 3, 3,
              {E(17, "FEL_ENG", 7), E(18, "FEL_FRE", 7), E(19, "FEL_GER", 7), E(20, "FEL_ITA", 7), E(21, "FEL_SPA", 7),
               E(2, "FEDS_TB")}),
    /* 8 */ S("FET_LG", 2, 2, 1, 1,
              {E(2, "FESZ_CA", 2), E(23, "FEM_SL0", 11, 2), E(23, "FEM_SL1", 11, 3), E(23, "FEM_SL2", 11, 4),
               E(23, "FEM_SL3", 11, 5), E(23, "FEM_SL4", 11, 6), E(23, "FEM_SL5", 11, 7), E(23, "FEM_SL6", 11, 8),
               E(23, "FEM_SL7", 11, 9)}),
    /* 9 */ S("FET_DG", 2, 2, 2, 2,
              {E(2, "FESZ_CA", 2), E(2, "FEM_SL0", 12, 2), E(2, "FEM_SL1", 12, 3), E(2, "FEM_SL2", 12, 4),
               E(2, "FEM_SL3", 12, 5), E(2, "FEM_SL4", 12, 6), E(2, "FEM_SL5", 12, 7), E(2, "FEM_SL6", 12, 8),
               E(2, "FEM_SL7", 12, 9)}),
    /* 10 */ S("FET_NG", 2, 2, 0, 0, {E(1, "FESZ_QR"), E(2, "FEM_NO", 2), E(25, "FEM_YES", 10)}),
    /* 11 */ S("FET_LG", 8, 8, 0, 0, {E(1, "FESZ_QL"), E(2, "FEM_NO", 8), E(2, "FEM_YES", 14)}),
    /* 12 */ S("FET_DG", 9, 9, 0, 0, {E(1, "FESZ_QD"), E(2, "FEM_NO", 9), E(2, "FEM_YES", 45)}),
    /* 13 */ S("FES_NOC", -1, -1, 0, 0, {}),
    /* 14 */ S("FET_LG", -1, -1, 0, 0, {E(1, "FED_LDW", 11)}),
    /* 15 */ S("FET_DG", -1, -1, 0, 0, {E(1, "FEDL_WR")}),
    /* 16 */ S("FET_LG", -1, -1, 0, 0, {E(1, "FES_LOE")}),
    /* 17 */ S("FET_DG", -1, -1, 0, 0, {E(1, "FES_DEE"), E(2, "FEC_OKK", 9)}),
    /* 18 */ S("FED_DBG", 0, 0, 4, 0,
               {E(26, "FED_RID"), E(27, "FED_RIP"), E(28, "FED_DFL"), E(29, "FED_DLS"), E(30, "FED_SPR"),
                E(31, "FED_SCR"), E(32, "FED_SCP"), E(46, "FED_PAH"), E(47, "FED_SCZ"), E(51, "FED_DSR"),
                E(2, "FEDS_TB")}),
    /* 19 */ S("FEM_MCM", 0, 0, 7, 0,
               {E(33, "FEM_RMC"), E(34, "FEM_TFM"), E(35, "FEM_TUM"), E(36, "FEM_CRD"), E(37, "FEM_CLI"),
                E(38, "FEM_FFF"), E(39, "FEM_SOG"), E(40, "FEM_STG"), E(41, "FEM_STS"), E(42, "FEM_CPD")}),
    /* 20 */ S("FEM_MC2", 0, 0, 8, 0, {E(43, "FEM_TS"), E(44, "FEM_TL"), E(45, "FEM_TD")}),
    /* 21 */ S("FET_MP", 0, 53, 1, 1, {E(71, "FEN_GAM", 30), E(2, "FEM_HST", 32), E(2, "FEN_PLS", 34), E(2, "FEDS_TB")}),
    /* 22 */ S("MCDNSP", -1, -1, 0, 0, {E(48, "JAILB_U")}),
    /* 23 */ S("MCGNSP", -1, -1, 0, 0, {E(48, "JAILB_U")}),
    /* 24 */ S("FET_SG", -1, -1, 0, 0, {E(1, "FES_SCG"), E(22, "GMSAVE", 26), E(49, "FESZ_CA")}),
    /* 25 */ S("FES_NOC", -1, -1, 0, 0, {E(49, "FESZ_CA")}),
    /* 26 */ S("FET_SG", -1, -1, 0, 0,
               {E(49, "FESZ_CA"), E(2, "FEM_SL1", 27, 2), E(2, "FEM_SL2", 27, 3), E(2, "FEM_SL3", 27, 4),
                E(2, "FEM_SL4", 27, 5), E(2, "FEM_SL5", 27, 6), E(2, "FEM_SL6", 27, 7), E(2, "FEM_SL7", 27, 8),
                E(2, "FEM_SL8", 27, 9)}),
    /* 27 */ S("FET_SG", 26, 26, 0, 0, {E(1, "FESZ_QO"), E(2, "FEM_YES", 43), E(2, "FEM_NO", 26)}),
    /* 28 */ S("FET_MAP", 32, 32, 3, 3,
               {E(52, "FEM_MA0", 32), E(53, "FEM_MA1", 32), E(54, "FEM_MA2", 32), E(55, "FEM_MA3", 32),
                E(56, "FEM_MA4", 32), E(57, "FEM_MA5", 32), E(58, "FEM_MA6", 32), E(59, "FEM_MA7", 32),
                E(2, "FEDS_TB", 32)}),
    /* 29 */ S("FET_CON", 32, 32, 0, 0, {E(90, "FEF_LAN", 32), E(91, "FEF_INT", 32), E(2, "FEDS_TB", 32)}),
    /* 30 */ S("FET_FG", 21, 21, 0, 0, {E(2, "FEDS_TB", 21)}),
    /* 31 */ S("FET_GT", 32, 32, 1, 1,
               {E(60, "FEN_TY0", 32), E(61, "FEN_TY1", 32), E(62, "FEN_TY2", 32), E(63, "FEN_TY3", 32),
                E(64, "FEN_TY4", 32), E(65, "FEN_TY5", 32), E(66, "FEN_TY6", 32), E(67, "FEN_TY7", 32),
                E(2, "FEDS_TB", 32)}),
    /* 32 */ S("FET_HG", 21, 21, 1, 1,
               {E(2, "FEN_CON", 29), E(2, "FEN_TYP", 31), E(77, "FEN_GNA"), E(2, "FEM_MAP", 28), E(83, "FEN_PLA"),
                E(68, "FEN_STA"), E(2, "FEDS_TB", 21)}),
    /* 33 */ S("FEN_STA", 33, 33, 0, 0, {}),
    /* 34 */ S("FET_PS", 21, 21, 2, 2, {E(76, "FEN_NAM"), E(75, "FEN_PLC", 0, 1), E(98, "FET_DEF", 34), E(2, "FEDS_TB", 21)}),
    /* 35 */ S("FET_CTL", 41, 41, 0, 0,
               {E(99, "FET_CME", 35), E(72, "FET_RDK", 55), E(2, "FET_AMS", 56), E(98, "FET_DEF", 35), E(2, "FEDS_TB")}),
    /* 36 */ S("FET_CTL", 35, 35, 0, 0,
               {E(78, "FEC_PLB", 36), E(78, "FEC_CWL", 36), E(78, "FEC_CWR", 36), E(78, "FEC_LKT", 36),
                E(78, "FEC_PJP", 36), E(78, "FEC_PSP", 36), E(78, "FEC_TLF", 36), E(78, "FEC_TRG", 36),
                E(78, "FEC_CCM", 36), E(2, "FEDS_TB")}),
    /* 37 */ S("FET_CTL", 35, 35, 1, 1,
               {E(78, "FEC_LBH", 37), E(78, "FEC_LLF", 37), E(78, "FEC_LRG", 37), E(78, "FEC_HRN", 37),
                E(78, "FEC_HBR", 37), E(78, "FEC_ACC", 37), E(78, "FEC_BRK", 37), E(78, "FEC_CRD", 37),
                E(78, "FEC_TSM", 37), E(2, "FEDS_TB")}),
    /* 38 */ S("FET_CTL", 35, 35, 2, 2,
               {E(78, "FEC_LUP", 38), E(78, "FEC_LDN", 38), E(78, "FEC_SMS", 38), E(79, "FEC_GSL", 38), E(2, "FEDS_TB")}),
    /* 39 */ S("FET_CTL", 35, 35, 3, 3,
               {E(78, "FEC_CMS", 39), E(78, "FEC_PFR", 39), E(78, "FEC_ENT", 39), E(78, "FEC_PWL", 39),
                E(78, "FEC_PWR", 39), E(78, "FEC_PWF", 39), E(78, "FEC_PWT", 39), E(78, "FEC_NTW", 39),
                E(2, "FEDS_TB")}),
    /* 40 */ S("FEC_DBG", 35, 35, 3, 3,
               {E(78, "FEC_TGD", 40), E(78, "FEC_TDO", 40), E(78, "FEC_TSS", 40), E(78, "FEC_SMS", 40), E(2, "FEDS_TB")}),
    /* 41 */ S("FET_OPT", 0, 0, 1, 4,
               {E(2, "FET_CTL", 35), E(101, "FET_AUD", 5), E(2, "FET_DIS", 6), E(2, "FET_LAN", 7), E(97, "FET_PSU", 54),
                E(2, "FEDS_TB")}),
    /* 42 */ S("FET_QG", 0, 0, 2, 5, {E(1, "FEQ_SRE"), E(93, "FEM_NO"), E(82, "FEM_YES")}),
    /* 43 */ S("FET_SG", 26, 26, 0, 0, {E(1, "FES_WAR")}),
    /* 44 */ S("FET_SG", 26, 26, 0, 0, {E(1, "FES_SSC", 0, 36), E(49, "FEC_OKK", 26)}),
    /* 45 */ S("FET_DG", 9, 9, 0, 0, {E(1, "FED_DLW")}),
    /* 46 */ S("FET_DG", 9, 9, 0, 0, {E(1, "DEL_FNM"), E(2, "FEC_OKK", 9)}),
    /* 47 */ S("FET_SG", 26, 26, 0, 0, {E(1, "FEC_SVU"), E(2, "FEC_OKK", 26)}),
    /* 48 */ S("FET_LG", 26, 26, 0, 0, {E(1, "FEC_SVU")}),
    /* 49 */ S("FET_LG", 8, 8, 0, 0, {E(1, "FEC_LUN"), E(2, "FEDS_TB", 8)}),
    /* 50 */ S("FIL_FLT", 30, 30, 0, 0,
               {E(87, "FIL_SRV"), E(89, "FIL_TYP", 31), E(88, "FIL_MAP", 28), E(85, "FIL_SPC"), E(86, "FIL_PNG"),
                E(2, "FEDS_TB", 21)}),
    /* 51 */ S("FEM_MM", -1, -1, 0, 0, {E(2, "FEN_STA", 2), E(2, "FET_OPT", 41), E(2, "FEM_QT", 42)}),
    /* 52 */ S("FET_PAU", -1, -1, 0, 0,
               {E(92, "FEM_RES"), E(2, "FEN_STA", 2), E(2, "FEP_STA", 1), E(2, "FEP_BRI", 3), E(2, "FET_OPT", 41),
                E(2, "FEM_QT", 42)}),
    /* 53 */ S("FEN_STA", 0, 0, 0, 1, {E(2, "FET_SP", 2), E(74, "FET_MP", 21), E(2, "FEDS_TB")}),
    /* 54 */ S("FET_PSU", 41, 41, 4, 4, {E(2, "FEDS_TB", 21)}),
    /* 55 */ S("FET_STI", 35, 35, 1, 1, {E(2, "FEDS_TB", 35)}),
    /* 56 */ S("FET_MTI", 35, 35, 2, 2,
               {E(84, "FEC_MSH", 35), E(81, "FEC_IVV", 35), E(102, "FET_MST", 35), E(2, "FEDS_TB")}),
};
// clang-format on
