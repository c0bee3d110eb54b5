// The clip groups: for each of the 25, its name, the bank and the reference model its templates
// are bound to, and its clips by id with the flags each template starts with.
#include "anim/ClipGroupTable.h"

#include <cstddef>

namespace {

// Group 0, "man".
constexpr CClipGroupEntry kGroup0[] = {
    {"walk_civi", 0xE2}, {"run_civi", 0xE2}, {"sprint_panic", 0xE2}, {"idle_stance", 0x2}, {"walk_start", 0x40},
    {"run_stop", 0x44}, {"run_stopR", 0x44}, {"idle_cam", 0x12}, {"idle_hbhb", 0x12}, {"idle_tired", 0x2},
    {"idle_armed", 0x12}, {"idle_chat", 0x12}, {"idle_taxi", 0x18}, {"KO_shot_front", 0x850},
    {"KO_shot_front", 0x850}, {"KO_shot_front", 0x850}, {"KO_shot_front", 0x850}, {"KO_shot_face", 0x850},
    {"KO_shot_stom", 0x50}, {"KO_shot_arml", 0x810}, {"KO_shot_armR", 0x810}, {"KO_shot_legl", 0x50},
    {"KO_shot_legR", 0x50}, {"KD_left", 0x810}, {"KD_right", 0x810}, {"KO_skid_front", 0x10}, {"KO_spin_R", 0x10},
    {"KO_skid_back", 0x810}, {"KO_spin_L", 0x10}, {"SHOT_partial", 0x218}, {"SHOT_leftP", 0x218},
    {"SHOT_partial", 0x218}, {"SHOT_rightP", 0x218}, {"HIT_front", 0x58}, {"HIT_L", 0x18}, {"HIT_back", 0x58},
    {"HIT_R", 0x18}, {"FLOOR_hit", 0x14}, {"HIT_bodyblow", 0x58}, {"HIT_chest", 0x58}, {"HIT_head", 0x58},
    {"HIT_walk", 0x58}, {"HIT_wall", 0x58}, {"FLOOR_hit_f", 0x814}, {"HIT_behind", 0x18}, {"punchR", 0x18},
    {"KICK_floor", 0x18}, {"WEAPON_bat_h", 0x18}, {"WEAPON_bat_v", 0x18}, {"WEAPON_hgun_body", 0x218},
    {"WEAPON_AK_body", 0x18}, {"WEAPON_pump", 0x18}, {"WEAPON_sniper", 0x18}, {"WEAPON_throw", 0x18},
    {"WEAPON_throwu", 0x18}, {"WEAPON_start_throw", 0x18}, {"bomber", 0x218}, {"WEAPON_hgun_rload", 0x218},
    {"WEAPON_AK_rload", 0x218}, {"FPS_PUNCH", 0x18}, {"FPS_BAT", 0x18}, {"FPS_UZI", 0x18}, {"FPS_PUMP", 0x18},
    {"FPS_AK", 0x18}, {"FPS_M16", 0x18}, {"FPS_ROCKET", 0x18}, {"FIGHTIDLE", 0x2}, {"FIGHT2IDLE", 0x18},
    {"FIGHTsh_F", 0x58}, {"FIGHTbodyblow", 0x18}, {"FIGHThead", 0x18}, {"FIGHTkick", 0x18}, {"FIGHTknee", 0x18},
    {"FIGHTLhook", 0x18}, {"FIGHTpunch", 0x18}, {"FIGHTrndhse", 0x58}, {"FIGHTlngkck", 0x58},
    {"FIGHTppunch", 0x214}, {"car_jackedRHS", 0x14}, {"car_LjackedRHS", 0x14}, {"car_jackedLHS", 0x14},
    {"car_LjackedLHS", 0x14}, {"CAR_Qjack", 0x18}, {"CAR_Qjacked", 0x14}, {"CAR_align_LHS", 0x18},
    {"CAR_alignHI_LHS", 0x18}, {"CAR_open_LHS", 0x18}, {"CAR_doorlocked_LHS", 0x18}, {"CAR_pullout_LHS", 0x18},
    {"CAR_pulloutL_LHS", 0x18}, {"CAR_getin_LHS", 0x18}, {"CAR_getinL_LHS", 0x18}, {"CAR_closedoor_LHS", 0x18},
    {"CAR_closedoorL_LHS", 0x18}, {"CAR_rolldoor", 0x18}, {"CAR_rolldoorLO", 0x18}, {"CAR_getout_LHS", 0x18},
    {"CAR_getoutL_LHS", 0x18}, {"CAR_close_LHS", 0x18}, {"CAR_align_RHS", 0x18}, {"CAR_alignHI_RHS", 0x18},
    {"CAR_open_RHS", 0x18}, {"CAR_doorlocked_RHS", 0x18}, {"CAR_pullout_RHS", 0x18}, {"CAR_pulloutL_RHS", 0x18},
    {"CAR_getin_RHS", 0x18}, {"CAR_getinL_RHS", 0x18}, {"CAR_closedoor_RHS", 0x18}, {"CAR_closedoorL_RHS", 0x18},
    {"CAR_shuffle_RHS", 0x18}, {"CAR_Lshuffle_RHS", 0x18}, {"CAR_sit", 0x4}, {"CAR_Lsit", 0x4}, {"CAR_sitp", 0x4},
    {"CAR_sitpLO", 0x4}, {"DRIVE_L", 0x14}, {"Drive_R", 0x14}, {"Drive_LO_l", 0x14}, {"Drive_LO_R", 0x14},
    {"Driveby_L", 0x14}, {"Driveby_R", 0x14}, {"CAR_LB", 0x14}, {"DRIVE_BOAT", 0x4}, {"CAR_getout_RHS", 0x18},
    {"CAR_getoutL_RHS", 0x18}, {"CAR_close_RHS", 0x18}, {"car_hookertalk", 0x12}, {"COACH_opnL", 0x18},
    {"COACH_opnR", 0x18}, {"COACH_inL", 0x18}, {"COACH_inR", 0x18}, {"COACH_outL", 0x18}, {"TRAIN_getin", 0x10},
    {"TRAIN_getout", 0x18}, {"CAR_crawloutRHS", 0x18}, {"CAR_crawloutRHS", 0x18}, {"VAN_openL", 0x18},
    {"VAN_getinL", 0x18}, {"VAN_closeL", 0x18}, {"VAN_getoutL", 0x18}, {"VAN_open", 0x18}, {"VAN_getin", 0x18},
    {"VAN_close", 0x18}, {"VAN_getout", 0x18}, {"Getup", 0x58}, {"Getup", 0x58}, {"Getup", 0x58},
    {"Getup_front", 0x58}, {"JUMP_launch", 0x18}, {"JUMP_glide", 0x14}, {"JUMP_land", 0x58}, {"FALL_fall", 0x16},
    {"FALL_glide", 0x14}, {"FALL_land", 0x58}, {"FALL_collapse", 0x58}, {"EV_step", 0x58}, {"EV_dive", 0x850},
    {"XPRESSscratch", 0x118}, {"roadcross", 0x12}, {"TURN_180", 0x18}, {"ARRESTgun", 0x50}, {"DROWN", 0x10},
    {"CPR", 0x18}, {"DUCK_down", 0x14}, {"DUCK_low", 0x14}, {"RBLOCK_Cshoot", 0x14}, {"WEAPON_throwu", 0x18},
    {"handsup", 0x50}, {"handsCOWER", 0x58}, {"FUCKU", 0x21C}, {"PHONE_in", 0x10}, {"PHONE_out", 0x18},
    {"PHONE_talk", 0x16},
};
// Group 1, "player".
constexpr CClipGroupEntry kGroup1[] = {
    {"walk_player", 0xE2}, {"run_player", 0xE2}, {"SPRINT_civi", 0xE2}, {"IDLE_STANCE", 0x2}, {"walk_start", 0x40},
};
// Group 2, "playerrocket".
constexpr CClipGroupEntry kGroup2[] = {
    {"walk_rocket", 0xE2}, {"run_rocket", 0xE2}, {"run_rocket", 0xE2}, {"idle_rocket", 0x2},
    {"walk_start_rocket", 0x40},
};
// Group 3, "player1armed".
constexpr CClipGroupEntry kGroup3[] = {
    {"walk_player", 0xE2}, {"run_1armed", 0xE2}, {"SPRINT_civi", 0xE2}, {"IDLE_STANCE", 0x2}, {"walk_start", 0x40},
};
// Group 4, "player2armed".
constexpr CClipGroupEntry kGroup4[] = {
    {"walk_player", 0xE2}, {"run_armed", 0xE2}, {"run_armed", 0xE2}, {"idle_stance", 0x2}, {"walk_start", 0x40},
};
// Group 5, "playerBBBat".
constexpr CClipGroupEntry kGroup5[] = {
    {"walk_player", 0xE2}, {"run_player", 0xE2}, {"run_player", 0xE2}, {"IDLE_STANCE", 0x2}, {"walk_start", 0x40},
};
// Group 6, "shuffle".
constexpr CClipGroupEntry kGroup6[] = {
    {"WALK_shuffle", 0xE2}, {"RUN_civi", 0xE2}, {"SPRINT_civi", 0xE2}, {"IDLE_STANCE", 0x2},
};
// Group 7, "oldman".
constexpr CClipGroupEntry kGroup7[] = {
    {"walk_old", 0xE2}, {"run_civi", 0xE2}, {"sprint_civi", 0xE2}, {"idle_stance", 0x2},
};
// Group 8, "gang1".
constexpr CClipGroupEntry kGroup8[] = {
    {"walk_gang1", 0xE2}, {"run_gang1", 0xE2}, {"sprint_civi", 0xE2}, {"idle_stance", 0x2},
};
// Group 9, "gang2".
constexpr CClipGroupEntry kGroup9[] = {
    {"walk_gang2", 0xE2}, {"run_gang1", 0xE2}, {"sprint_civi", 0xE2}, {"idle_stance", 0x2},
};
// Group 10, "fatman".
constexpr CClipGroupEntry kGroup10[] = {
    {"walk_fat", 0xE2}, {"run_civi", 0xE2}, {"woman_runpanic", 0xE2}, {"idle_stance", 0x2},
};
// Group 11, "oldfatman".
constexpr CClipGroupEntry kGroup11[] = {
    {"walk_fatold", 0xE2}, {"run_fatold", 0xE2}, {"woman_runpanic", 0xE2}, {"idle_stance", 0x2},
};
// Group 12, "woman".
constexpr CClipGroupEntry kGroup12[] = {
    {"woman_walknorm", 0xE2}, {"woman_run", 0xE2}, {"woman_runpanic", 0xE2}, {"woman_idlestance", 0x2},
};
// Group 13, "shopping".
constexpr CClipGroupEntry kGroup13[] = {
    {"woman_walkshop", 0xE2}, {"woman_run", 0xE2}, {"woman_run", 0xE2}, {"woman_idlestance", 0x2},
};
// Group 14, "busywoman".
constexpr CClipGroupEntry kGroup14[] = {
    {"woman_walkbusy", 0xE2}, {"woman_run", 0xE2}, {"woman_runpanic", 0xE2}, {"woman_idlestance", 0x2},
};
// Group 15, "sexywoman".
constexpr CClipGroupEntry kGroup15[] = {
    {"woman_walksexy", 0xE2}, {"woman_run", 0xE2}, {"woman_runpanic", 0xE2}, {"woman_idlestance", 0x2},
};
// Group 16, "oldwoman".
constexpr CClipGroupEntry kGroup16[] = {
    {"woman_walkold", 0xE2}, {"woman_run", 0xE2}, {"woman_runpanic", 0xE2}, {"woman_idlestance", 0x2},
};
// Group 17, "fatwoman".
constexpr CClipGroupEntry kGroup17[] = {
    {"walk_fat", 0xE2}, {"woman_run", 0xE2}, {"woman_runpanic", 0xE2}, {"woman_idlestance", 0x2},
};
// Group 18, "panicchunky".
constexpr CClipGroupEntry kGroup18[] = {
    {"run_fatold", 0xE2}, {"woman_runpanic", 0xE2}, {"woman_runpanic", 0xE2}, {"idle_stance", 0x2},
};
// Group 19, "playerback".
constexpr CClipGroupEntry kGroup19[] = {
    {"walk_player_back", 0xE2}, {"run_player_back", 0xE2}, {"run_player_back", 0xE2}, {"IDLE_STANCE", 0x2},
    {"walk_start_back", 0x40},
};
// Group 20, "playerleft".
constexpr CClipGroupEntry kGroup20[] = {
    {"walk_player_left", 0x10E2}, {"run_left", 0x10E2}, {"run_left", 0x10E2}, {"IDLE_STANCE", 0x2},
    {"walk_start_left", 0x1040},
};
// Group 21, "playerright".
constexpr CClipGroupEntry kGroup21[] = {
    {"walk_player_right", 0x10E2}, {"run_right", 0x10E2}, {"run_right", 0x10E2}, {"IDLE_STANCE", 0x2},
    {"walk_start_right", 0x1040},
};
// Group 22, "rocketback".
constexpr CClipGroupEntry kGroup22[] = {
    {"walk_rocket_back", 0xE2}, {"run_rocket_back", 0xE2}, {"run_rocket_back", 0xE2}, {"idle_rocket", 0x2},
    {"walkst_rocket_back", 0x40},
};
// Group 23, "rocketleft".
constexpr CClipGroupEntry kGroup23[] = {
    {"walk_rocket_left", 0x10E2}, {"run_rocket_left", 0x10E2}, {"run_rocket_left", 0x10E2}, {"idle_rocket", 0x2},
    {"walkst_rocket_left", 0x1040},
};
// Group 24, "rocketright".
constexpr CClipGroupEntry kGroup24[] = {
    {"walk_rocket_right", 0x10E2}, {"run_rocket_right", 0x10E2}, {"run_rocket_right", 0x10E2},
    {"idle_rocket", 0x2}, {"walkst_rocket_right", 0x1040},
};

// Every group takes its clips from the bank "ped" and binds them to the skeleton of model 1.
template <size_t N> constexpr CClipGroupRow Row(const char* name, const CClipGroupEntry (&clips)[N])
{
    // N is deduced from the array itself, so clipCount cannot drift from the entries when a group
    // gains or loses one: kGroup1 gives 5 and kGroup6 gives 4. The row keeps only a pointer to the
    // array, which works because the group arrays are constants that last as long as the program.
    // A group that needs another bank or another skeleton cannot be built through this helper
    // without giving it further parameters.
    return CClipGroupRow{name, "ped", 1, int32_t(N), clips};
}

}  // namespace

// A group's number is its row here, so rows must stay in the order of the arrays, and a new group
// also needs kClipGroupTableSize raised; a missing row would compile and leave null pointers at
// the end. Ids are shared between groups: 0 to 3 are filled in every group, and id 4 is filled in
// groups 0 to 5 and 19 to 24 but not in 6 to 18. That is why a name may be repeated, as
// "run_rocket" is at ids 1 and 2 of group 2, which keeps "idle_rocket" at id 3.
const CClipGroupRow kClipGroupTable[kClipGroupTableSize] = {
    Row("man", kGroup0),
    Row("player", kGroup1),
    Row("playerrocket", kGroup2),
    Row("player1armed", kGroup3),
    Row("player2armed", kGroup4),
    Row("playerBBBat", kGroup5),
    Row("shuffle", kGroup6),
    Row("oldman", kGroup7),
    Row("gang1", kGroup8),
    Row("gang2", kGroup9),
    Row("fatman", kGroup10),
    Row("oldfatman", kGroup11),
    Row("woman", kGroup12),
    Row("shopping", kGroup13),
    Row("busywoman", kGroup14),
    Row("sexywoman", kGroup15),
    Row("oldwoman", kGroup16),
    Row("fatwoman", kGroup17),
    Row("panicchunky", kGroup18),
    Row("playerback", kGroup19),
    Row("playerleft", kGroup20),
    Row("playerright", kGroup21),
    Row("rocketback", kGroup22),
    Row("rocketleft", kGroup23),
    Row("rocketright", kGroup24),
};
