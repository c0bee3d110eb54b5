// CClipStore: the clips read from the clip files (at most 250, in at most two banks, one a loaded
// pack), the list of the clips prepared for playing, and the 25 clip groups: per group one
// template clip instance per named clip, bound to the group's reference skeleton, from which the
// playing instances are copied. Peds choose a group by number and a clip by its id in the group.
#pragma once

#include <cstdint>

#include "anim/Clip.h"

class CClipInstance;
class CNameIndex;

namespace kit {
struct Clump;
}

// One pack of a clip file: its clips are clips[firstClip .. firstClip + clipCount - 1].
struct CClipBank
{
    char name[kClipNameLength + 1] = {};
    int32_t firstClip = 0;
    int32_t clipCount = 0;
};

// A node of the list of prepared clips.
struct CClipLruNode
{
    CClip* clip = nullptr;
    CClipLruNode* next = nullptr;
    CClipLruNode* previous = nullptr;
};

class CClipGroup
{
public:
    CClipGroup() = default;
    ~CClipGroup();
    CClipGroup(const CClipGroup&) = delete;
    CClipGroup& operator=(const CClipGroup&) = delete;

    // Makes `count` templates, template j playing the bank's clip named names[j] (without regard
    // to case) on the skeleton of `clump`, with id j. A clip the bank lacks (traced), a missing
    // bank or a null clump (which the caller reports) leaves the template unbound: it has its id
    // but no clip, and copies of it are refused.
    // `clipsByName`, when given, is the bank's CClipStore::IndexBankClips, made once for the
    // groups of one bank.
    void BuildFromBank(const char* bankName, kit::Clump* clump, const char* const* names, int32_t count,
                       const CNameIndex* clipsByName = nullptr);
    // One template per clip of the bank, with its place as its id, bound to the clump of the
    // model whose name matches the clip's (without regard to case, any digit matching any digit);
    // a clip without such a model is left unbound (traced).
    void BuildFromBankWithModels(const char* bankName);
    // Destroys the templates; count := 0.
    void DestroyTemplates();

    // The bound template whose clip has that name (without regard to case), or null.
    CClipInstance* FindTemplateByName(const char* name);
    // Template `index`, or null outside 0 .. count - 1.
    CClipInstance* GetTemplate(int32_t index);
    // A new instance copied from the template (its clip marked used first); null when there is
    // no such template, it is unbound or memory runs out.
    CClipInstance* CopyInstanceByName(const char* name);
    CClipInstance* CopyInstance(int32_t index);

    CClipInstance* templates = nullptr;  // count of them; template i has the id i
    int32_t count = 0;

private:
    bool MakeTemplates(int32_t templateCount);
};

class CClipStore
{
public:
    static constexpr int32_t kNumClipGroups = 25;
    static constexpr int32_t kMaxClips = 250;
    static constexpr int32_t kMaxBanks = 2;
    static constexpr int32_t kNumPreparedClips = 25;  // clips prepared for playing at once

    // No clips, no banks, every node of the prepared list free; level load.
    static void Init();
    // Shuts every loaded clip down and destroys the groups; game shutdown.
    static void Shutdown();
    // Reads "ANIM\PED.IFP" and builds the 25 groups from the group table; level load. Without
    // the bank or the reference model's clump the groups' templates are left unbound (traced
    // once).
    static void LoadClipGroups();
    // Forgets the most recently loaded bank and frees its clips (the end of a cutscene); nothing
    // without a bank.
    static void DropLastBank();

    // ---- finding ----------------------------------------------------------------------------
    // The bank of that name (without regard to case), or null.
    static CClipBank* FindBank(const char* name);
    // The bank's clip of that name (without regard to case), or null.
    static CClip* FindClipInBank(const char* name, const CClipBank* bank);
    // The bank's clips by name, for many look-ups: a name finds the place in the bank (from its
    // first clip) of the clip FindClipInBank gives. Valid while the bank's clips stay as they are.
    static CNameIndex IndexBankClips(const CClipBank* bank);
    // The name of a clip group 0..24 from the group table; null for any other group.
    static const char* GetGroupName(int32_t group);
    // The template of that id in the group; null for a group or id outside the table or before
    // the groups are built.
    static CClipInstance* GetGroupTemplate(int32_t group, int32_t id);
    // The group's bound template whose clip has that name (without regard to case), or null.
    static CClipInstance* GetGroupTemplateByName(int32_t group, const char* name);
    // A new instance copied from the template of that id; null as for GetGroupTemplate, or when
    // the template is unbound.
    static CClipInstance* CreateInstance(int32_t group, int32_t id);

    // ---- the prepared clips -----------------------------------------------------------------
    // Prepares a packed clip for playing and makes it the most recently used; with 25 prepared
    // already, the least recently used one is marked packed again to make room. A clip already
    // prepared only becomes the most recently used.
    static void UseClip(CClip* clip);

    static int32_t clipCount;
    static int32_t bankCount;
    static CClip clips[kMaxClips];
    static CClipBank banks[kMaxBanks];
    static CClipGroup* groups;  // kNumClipGroups of them once LoadClipGroups has run

private:
    // Frees what the store holds: the groups, the loaded clips, the prepared list.
    static void Clear();

    static CClipLruNode sNodes[kNumPreparedClips];
    static CClipLruNode sInUse;  // head of the prepared clips, most recently used first
    static CClipLruNode sFree;   // head of the free nodes
};
