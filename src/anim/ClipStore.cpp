/*
 * Keeps the loaded clips in fixed arrays and hands out playing instances copied from per-group
 * templates. LoadClipGroups reads the clip file and binds each group's templates to a reference
 * skeleton; CreateInstance later finds a template by group and id and copies it, having its clip
 * unpacked first. UseClip limits how many clips stay unpacked by moving a fixed pool of nodes
 * between a free list and an in-use list ordered by recency. All of this is shared static state:
 * Init empties the store and fills the pool, so it comes before loading. Templates point straight
 * into the clip array, so Clear deletes them before the clips.
 */
#include "anim/ClipStore.h"

#include <cctype>
#include <cstdio>
#include <new>
#include <strings.h>
#include <vector>

#include "anim/ClipFile.h"
#include "anim/ClipGroupTable.h"
#include "anim/ClipInstance.h"
#include "anim/ClumpClipData.h"
#include "anim/KeptBlocks.h"
#include "core/Debug.h"
#include "core/NameIndex.h"
#include "loading/ModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Clump.h"

// Groups and table rows are indexed by the same number, so both must have the same length.
static_assert(kClipGroupTableSize == CClipStore::kNumClipGroups);

int32_t CClipStore::clipCount = 0;
int32_t CClipStore::bankCount = 0;
CClip CClipStore::clips[kMaxClips];
CClipBank CClipStore::banks[kMaxBanks];
CClipGroup* CClipStore::groups = nullptr;
CClipLruNode CClipStore::sNodes[kNumPreparedClips];
// Each head starts linked to itself, which is how an empty list looks. Until Init links the nodes
// in, UseClip therefore finds both lists empty.
CClipLruNode CClipStore::sInUse{nullptr, &CClipStore::sInUse, &CClipStore::sInUse};
CClipLruNode CClipStore::sFree{nullptr, &CClipStore::sFree, &CClipStore::sFree};

namespace {

// ---- the circular lists of prepared-clip nodes --------------------------------------------------

void Unlink(CClipLruNode* node)
{
    // The neighbours are joined first, while the node still knows them. Linking the node to itself
    // afterwards makes a second Unlink harmless.
    node->previous->next = node->next;
    node->next->previous = node->previous;
    node->next = node->previous = node;
}

// Puts the node first after the head.
void LinkAfter(CClipLruNode* head, CClipLruNode* node)
{
    // The node takes over head->next before that link is overwritten; in the other order the rest
    // of the list would be lost.
    node->next = head->next;
    node->previous = head;
    head->next->previous = node;
    head->next = node;
}

void MakeEmpty(CClipLruNode* head)
{
    head->next = head->previous = head;
}

// ---- names --------------------------------------------------------------------------------------

// Names compared without regard to case, any digit of one matching any digit of the other.
bool NamesMatchAnyDigit(const char* a, const char* b)
{
    for (; *a && *b; a++, b++) {
        // The cast matters because tolower is undefined for negative values other than EOF, which
        // a plain char can hold.
        const int ca = std::tolower(static_cast<unsigned char>(*a));
        const int cb = std::tolower(static_cast<unsigned char>(*b));
        if (std::isdigit(ca) && std::isdigit(cb))
            continue;
        if (ca != cb)
            return false;
    }
    // The loop stops at the shorter name's end, so this is true only when both ended together:
    // "man1" matches "MAN7", but against "man12" the '2' is left over and the result is false.
    return *a == *b;
}

// A clump of the model that its clips can be bound to, with clip data; null when the model has no
// clump in memory.
kit::Clump* NewSkeletonOf(CModelInfo* model)
{
    if (!model)
        return nullptr;
    // The render object's type is tested before an instance is made, so models of other types cost
    // no allocation. On success the caller owns the clump and must destroy it.
    const kit::Object* object = model->GetRenderObject();
    if (!object || object->type != kit::ObjectType::Clump)
        return nullptr;
    kit::Object* instance = model->CreateInstance();
    if (!instance)
        return nullptr;
    if (instance->type != kit::ObjectType::Clump) {
        kit::AtomicDestroy(static_cast<kit::Atomic*>(instance));
        return nullptr;
    }
    auto* clump = static_cast<kit::Clump*>(instance);
    // Clip data has to exist before templates are bound, because their bone states follow the
    // clump's bones. Without it the clump is of no use here and is destroyed again.
    if (!InitClumpClipData(clump)) {
        kit::ClumpDestroy(clump);
        return nullptr;
    }
    return clump;
}

// The first model whose render object is a clump and whose name matches the clip's.
CModelInfo* FindModelForClip(const char* clipName)
{
    // Ids are tried in ascending order, so when several models differ only in their digits the
    // lowest id wins.
    for (int32_t id = 0; id < CModelInfoStore::kNumModels; id++) {
        CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        if (!model)
            continue;
        const kit::Object* object = model->GetRenderObject();
        if (object && object->type == kit::ObjectType::Clump && NamesMatchAnyDigit(clipName, model->GetName()))
            return model;
    }
    return nullptr;
}

}  // namespace

// ---- groups -------------------------------------------------------------------------------------

CClipGroup::~CClipGroup()
{
    DestroyTemplates();
}

bool CClipGroup::MakeTemplates(int32_t templateCount)
{
    // The old templates go first, so a failure below leaves a null array and a count of 0, which
    // the look-ups treat as an empty group.
    DestroyTemplates();
    if (templateCount <= 0)
        return false;
    // CClipInstance replaces only the single-object operator new, so this array comes from the
    // global allocator and must be released with delete[].
    templates = new (std::nothrow) CClipInstance[templateCount];
    if (!templates)
        return false;
    for (int32_t i = 0; i < templateCount; i++)
        templates[i].animId = i;
    count = templateCount;
    return true;
}

void CClipGroup::DestroyTemplates()
{
    delete[] templates;
    templates = nullptr;
    count = 0;
}

void CClipGroup::BuildFromBank(const char* bankName, kit::Clump* clump, const char* const* names, int32_t clipCount,
                               const CNameIndex* clipsByName)
{
    // Templates are made before the bank and clump are checked, so that even an unbound group has
    // its full range of ids.
    if (!MakeTemplates(clipCount))
        return;
    const CClipBank* bank = CClipStore::FindBank(bankName);
    if (!bank || !clump)
        return;
    const CNameIndex bonesByName = IndexClumpBonesByName(clump);
    for (int32_t j = 0; j < clipCount; j++) {
        CClip* clip = nullptr;
        // The index gives a place counted from the bank's first clip: with firstClip 100, place 3
        // is clips[103]. A place below 0 leaves the clip null, as a failed FindClipInBank does.
        if (!clipsByName)
            clip = CClipStore::FindClipInBank(names[j], bank);
        else if (const int32_t place = clipsByName->Find(names[j]); place >= 0)
            clip = &CClipStore::clips[bank->firstClip + place];
        if (!clip) {
            TraceMessage("Clip %s is not in bank %s; it is left unbound", names[j], bankName);
            continue;
        }
        // Init keeps the clip even when it fails for lack of memory. Clearing it marks the
        // template unbound, which is what CopyOf tests before copying.
        if (!templates[j].Init(clump, clip, &bonesByName))
            templates[j].clip = nullptr;
    }
}

void CClipGroup::BuildFromBankWithModels(const char* bankName)
{
    DestroyTemplates();
    const CClipBank* bank = CClipStore::FindBank(bankName);
    if (!bank) {
        TraceMessage("Clip bank %s is not loaded", bankName);
        return;
    }
    if (!MakeTemplates(bank->clipCount))
        return;
    for (int32_t j = 0; j < count; j++) {
        const int32_t index = bank->firstClip + j;
        // A bank range reaching past the loaded clips ends the binding; the remaining templates
        // keep their ids but have no clip.
        if (index < 0 || index >= CClipStore::clipCount)
            break;
        CClip* clip = &CClipStore::clips[index];
        CModelInfo* model = FindModelForClip(clip->name);
        // A null model passes through as a null clump, so past the check below the model is known
        // to exist.
        kit::Clump* clump = NewSkeletonOf(model);
        if (!clump) {
            TraceMessage("Clip %s has no model of its name; it is left unbound", clip->name);
            continue;
        }
        std::printf("Associated anim %s with model %s\n", clip->name, model->GetName());
        if (!templates[j].Init(clump, clip))
            templates[j].clip = nullptr;
        // The skeleton is needed only while its template is being bound; each clip here gets its
        // own.
        kit::ClumpDestroy(clump);
    }
}

CClipInstance* CClipGroup::FindTemplateByName(const char* name)
{
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < count; i++) {
        // Unbound templates have no clip to take a name from and are passed over.
        if (templates[i].clip && strcasecmp(templates[i].clip->name, name) == 0)
            return &templates[i];
    }
    return nullptr;
}

CClipInstance* CClipGroup::GetTemplate(int32_t index)
{
    return index >= 0 && index < count ? &templates[index] : nullptr;
}

namespace {

CClipInstance* CopyOf(const CClipInstance* from)
{
    if (!from || !from->clip)
        return nullptr;
    // The clip is unpacked and moved to the front of the in-use list before the copy is made. It
    // stays so even if the allocation or the copy then fails. The caller owns the returned
    // instance.
    CClipStore::UseClip(from->clip);
    auto* instance = new (std::nothrow) CClipInstance();
    if (!instance)
        return nullptr;
    if (!instance->CopyFrom(*from)) {
        delete instance;
        return nullptr;
    }
    return instance;
}

}  // namespace

CClipInstance* CClipGroup::CopyInstanceByName(const char* name)
{
    return CopyOf(FindTemplateByName(name));
}

CClipInstance* CClipGroup::CopyInstance(int32_t index)
{
    return CopyOf(GetTemplate(index));
}

// ---- the store ----------------------------------------------------------------------------------

void CClipStore::Clear()
{
    // Templates hold pointers into clips, so they are destroyed before the clips are shut down.
    delete[] groups;
    groups = nullptr;
    for (int32_t i = 0; i < clipCount; i++) {
        clips[i].Shutdown();
        clips[i].name[0] = '\0';
        clips[i].length = 0.0f;
    }
    for (CClipBank& bank : banks)
        bank = CClipBank();
    clipCount = 0;
    bankCount = 0;
    // The heads are emptied and the nodes reset together, leaving the pool without free nodes;
    // Init links them in again.
    MakeEmpty(&sInUse);
    MakeEmpty(&sFree);
    for (CClipLruNode& node : sNodes)
        node = CClipLruNode();
}

void CClipStore::Init()
{
    Clear();
    for (CClipLruNode& node : sNodes)
        LinkAfter(&sFree, &node);
}

void CClipStore::Shutdown()
{
    Clear();
    CKeptBlocks::Release();
}

void CClipStore::LoadClipGroups()
{
    // Loading comes first because the groups below look up their banks and clips by name in the
    // store.
    LoadClipFile("ANIM\\PED.IFP");
    delete[] groups;
    groups = new (std::nothrow) CClipGroup[kNumClipGroups];
    if (!groups)
        return;
    // What keeps the groups unbound is traced once for all the groups it keeps so.
    const char* missingBank = nullptr;
    int32_t missingModel = -1;
    std::vector<const char*> names;
    // Each bank's clips by name, made once for all its groups.
    CNameIndex clipsByName[kMaxBanks];
    for (int32_t b = 0; b < bankCount; b++)
        clipsByName[b] = IndexBankClips(&banks[b]);
    // The groups only read the skeleton they are bound on, so the groups on one model share one
    // made for the first of them.
    kit::Clump* skeleton = nullptr;
    int32_t skeletonModel = -1;
    for (int32_t g = 0; g < kNumClipGroups; g++) {
        const CClipGroupRow& row = kClipGroupTable[g];
        const CClipBank* bank = FindBank(row.bankName);
        kit::Clump* clump = nullptr;
        // The skeleton is replaced only when the model changes from that of the last row with a
        // bank. For models 7, 7, 9 one is made for 7, reused, then destroyed and made for 9. The
        // model id is recorded even when no skeleton could be made, so following rows of that
        // model do not try again.
        if (bank && row.modelId != skeletonModel) {
            if (skeleton)
                kit::ClumpDestroy(skeleton);
            skeleton = NewSkeletonOf(CModelInfoStore::GetModelInfo(row.modelId));
            skeletonModel = row.modelId;
        }
        if (!bank) {
            if (!missingBank || strcasecmp(missingBank, row.bankName) != 0)
                TraceMessage("Clip bank %s is not loaded; the clip groups of its clips are left unbound", row.bankName);
            missingBank = row.bankName;
        } else if (!(clump = skeleton)) {
            if (row.modelId != missingModel)
                TraceMessage("Model %d has no clump in memory; the clip groups on its skeleton are left unbound",
                             row.modelId);
            missingModel = row.modelId;
        }
        names.clear();
        for (int32_t j = 0; j < row.clipCount; j++)
            names.push_back(row.clips[j].clipName);
        // BuildFromBank is called even without a bank or skeleton, so the group still gets its
        // numbered templates. The pointer difference bank - banks is the bank's number and picks
        // its index.
        groups[g].BuildFromBank(row.bankName, clump, names.data(), row.clipCount,
                                bank ? &clipsByName[bank - banks] : nullptr);
        for (int32_t j = 0; j < row.clipCount; j++) {
            // The table's bits are added after binding, so those already set are kept. Copies take
            // their flags from the template and so start with them. The pointer is null when the
            // templates could not be allocated.
            if (CClipInstance* made = groups[g].GetTemplate(j))
                made->flags |= row.clips[j].flags;
        }
    }
    if (skeleton)
        kit::ClumpDestroy(skeleton);
}

void CClipStore::DropLastBank()
{
    if (bankCount <= 0)
        return;
    // The dropped bank's clips are taken to run from its firstClip to the end of the array. With
    // firstClip 100 and 130 clips loaded, clips 100 to 129 are freed and clipCount becomes 100.
    CClipBank& bank = banks[--bankCount];
    const int32_t first = bank.firstClip < 0 ? 0 : bank.firstClip;
    for (int32_t i = first; i < clipCount; i++) {
        CClip& clip = clips[i];
        if (clip.lruNode) {
            // The node returns to the pool before its clip is shut down; left in the in-use list,
            // it would point at a clip that is gone.
            Unlink(clip.lruNode);
            clip.lruNode->clip = nullptr;
            LinkAfter(&sFree, clip.lruNode);
        }
        clip.Shutdown();
        clip.name[0] = '\0';
        clip.length = 0.0f;
    }
    if (first < clipCount)
        clipCount = first;
    bank = CClipBank();
}

CClipBank* CClipStore::FindBank(const char* name)
{
    if (!name)
        return nullptr;
    for (int32_t i = 0; i < bankCount; i++) {
        if (strcasecmp(banks[i].name, name) == 0)
            return &banks[i];
    }
    return nullptr;
}

CClip* CClipStore::FindClipInBank(const char* name, const CClipBank* bank)
{
    if (!name || !bank)
        return nullptr;
    for (int32_t i = 0; i < bank->clipCount; i++) {
        const int32_t index = bank->firstClip + i;
        // The range is checked against the loaded clips as well as the bank's own count.
        if (index < 0 || index >= clipCount)
            break;
        if (strcasecmp(clips[index].name, name) == 0)
            return &clips[index];
    }
    return nullptr;
}

CNameIndex CClipStore::IndexBankClips(const CClipBank* bank)
{
    std::vector<const char*> names;
    for (int32_t i = 0; bank && i < bank->clipCount; i++) {
        const int32_t index = bank->firstClip + i;
        if (index < 0 || index >= clipCount)
            break;
        names.push_back(clips[index].name);
    }
    // Keep::First makes a repeated name find the earliest clip, as the linear search in
    // FindClipInBank does. A null bank gives an index over no names.
    return CNameIndex(names.data(), int32_t(names.size()), CNameIndex::Keep::First);
}

const char* CClipStore::GetGroupName(int32_t group)
{
    if (group < 0 || group >= kNumClipGroups)
        return nullptr;
    // The name comes from the constant table, so this works before the groups are built.
    return kClipGroupTable[group].name;
}

CClipInstance* CClipStore::GetGroupTemplate(int32_t group, int32_t id)
{
    if (!groups || group < 0 || group >= kNumClipGroups)
        return nullptr;
    return groups[group].GetTemplate(id);
}

CClipInstance* CClipStore::GetGroupTemplateByName(int32_t group, const char* name)
{
    if (!groups || group < 0 || group >= kNumClipGroups)
        return nullptr;
    return groups[group].FindTemplateByName(name);
}

CClipInstance* CClipStore::CreateInstance(int32_t group, int32_t id)
{
    if (!groups || group < 0 || group >= kNumClipGroups)
        return nullptr;
    return groups[group].CopyInstance(id);
}

void CClipStore::UseClip(CClip* clip)
{
    if (!clip)
        return;
    if (!clip->packed) {
        // An unpacked clip with a node is moved to the front; one without a node is left as it is.
        if (clip->lruNode) {
            Unlink(clip->lruNode);
            LinkAfter(&sInUse, clip->lruNode);
        }
        return;
    }
    CClipLruNode* node = sFree.next;
    if (node == &sFree) {
        // Every node holds a prepared clip: the least recently used one goes back to packed.
        node = sInUse.previous;
        if (node == &sInUse) {
            // Both lists are empty, so the clip is unpacked without a node and cannot be chosen to
            // make room later.
            clip->Unpack();  // the store has not been started
            return;
        }
        // With 25 clips prepared, a 26th takes this node: the old clip is marked packed and loses
        // its link before the node changes hands, so no two clips share one.
        node->clip->MarkPacked();
        node->clip->lruNode = nullptr;
        Unlink(node);
        LinkAfter(&sFree, node);
    }
    Unlink(node);
    LinkAfter(&sInUse, node);
    node->clip = clip;
    clip->lruNode = node;
    clip->Unpack();
}
