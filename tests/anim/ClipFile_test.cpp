/*
 * Checks how clip files become banks, clips and tracks in the static CClipStore, and how the store
 * keeps a limited number of clips prepared. A test builds its file from fixtures in memory, sends
 * it through Load (clips stay packed until UseClip) or Read (clips ready at once), then looks
 * straight into the store's tables. Those tables are shared state: the fixture restarts the store
 * around each test, and a test that starts over midway calls Init itself.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "anim/ClipFixture.h"
#include "anim/ClipStore.h"
#include "core/NameIndex.h"
#include "support/TraceCapture.h"

namespace {

using test::ClipPackFixture;
using test::ClipFixture;
using test::Key;
using test::Track;

using ClipFile = test::ClipTest;

// A clip of one two-key rotation track on "hips", one second long.
ClipFixture Short(const std::string& name)
{
    return ClipFixture{name, {Track("hips", "KR00", {Key(0.0f), Key(1.0f, {0.0f, 0.0f, 0.6f, 0.8f})})}, {}};
}

// Names are the prefix and a number from 0, so Pack("ped", 2, "walk") holds "walk0" and "walk1".
// Giving two packs different prefixes makes a look-up in the wrong bank show.
ClipPackFixture Pack(const std::string& name, int clips, const std::string& prefix = "clip")
{
    ClipPackFixture pack{name, {}, {}};
    for (int i = 0; i < clips; i++)
        pack.clips.push_back(Short(prefix + std::to_string(i)));
    return pack;
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. The check on the "arm" track relies on this.
void ExpectQuaternion(const CQuaternion& q, float x, float y, float z, float w)
{
    EXPECT_FLOAT_EQ(q.x, x);
    EXPECT_FLOAT_EQ(q.y, y);
    EXPECT_FLOAT_EQ(q.z, z);
    EXPECT_FLOAT_EQ(q.w, w);
}

}  // namespace

TEST_F(ClipFile, APackFileHoldsOneBankWhoseKeysAreConjugatedAndTimedByIntervals)
{
    ClipPackFixture pack{"ped", {}, {}};
    test::ClipKeyFixture scaled = Key(0.0f, {0.1f, 0.2f, 0.3f, 0.9f}, {1.0f, 2.0f, 3.0f});
    // No check reads the 9s back, but the next key's translation comes out as (4, 5, 6) only if
    // the reader steps over the scale values.
    scaled.scale[0] = scaled.scale[1] = scaled.scale[2] = 9.0f;
    pack.clips.push_back(ClipFixture{
        "walk",
        {Track("hips", "KRTS", {scaled, Key(0.5f, {0.0f, 0.0f, 0.0f, 1.0f}, {4.0f, 5.0f, 6.0f}), Key(1.25f)}),
         Track("leg", "KRT0", {Key(0.0f, {0.0f, 0.0f, 0.0f, 1.0f}, {0.5f, 0.0f, 0.0f}), Key(0.75f)}),
         // Opposite rotations: the second is turned round to the first's side.
         Track("arm", "KR00", {Key(0.0f, {0.0f, 0.0f, 0.6f, 0.8f}), Key(0.25f, {0.0f, 0.0f, -0.6f, -0.8f})})},
        {}});
    pack.clips.push_back(Short("idle"));
    Load(test::WriteClipPackFile(pack));

    ASSERT_EQ(CClipStore::bankCount, 1);
    EXPECT_STREQ(CClipStore::banks[0].name, "ped");
    EXPECT_EQ(CClipStore::banks[0].firstClip, 0);
    EXPECT_EQ(CClipStore::banks[0].clipCount, 2);
    ASSERT_EQ(CClipStore::clipCount, 2);

    CClip& walk = CClipStore::clips[0];
    EXPECT_STREQ(walk.name, "walk");
    ASSERT_EQ(walk.trackCount, 3);
    EXPECT_EQ(walk.packed, 1);
    EXPECT_EQ(walk.length, 0.0f);  // worked out when first used

    const CBoneTrack& hips = walk.tracks[0];
    EXPECT_STREQ(hips.name, "hips");
    EXPECT_EQ(hips.flags, CBoneTrack::kHasRotation | CBoneTrack::kHasTranslation);
    ASSERT_EQ(hips.keyCount, 3);
    // Conjugated: x, y and z change sign and w stays, so (0.1, 0.2, 0.3, 0.9) in the file becomes
    // this.
    ExpectQuaternion(hips.keys[0].rotation, -0.1f, -0.2f, -0.3f, 0.9f);
    EXPECT_EQ(hips.keys[0].translation, CVector(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(hips.keys[1].translation, CVector(4.0f, 5.0f, 6.0f));
    EXPECT_FLOAT_EQ(hips.keys[0].time, 0.0f);
    EXPECT_FLOAT_EQ(hips.keys[1].time, 0.5f);
    // The file gives moments (0, 0.5, 1.25), while a key keeps the time since the one before it:
    // 1.25 - 0.5 = 0.75.
    EXPECT_FLOAT_EQ(hips.keys[2].time, 0.75f);

    EXPECT_EQ(walk.tracks[1].flags, CBoneTrack::kHasRotation | CBoneTrack::kHasTranslation);
    EXPECT_EQ(walk.tracks[1].keys[0].translation, CVector(0.5f, 0.0f, 0.0f));
    const CBoneTrack& arm = walk.tracks[2];
    EXPECT_EQ(arm.flags, CBoneTrack::kHasRotation);
    ExpectQuaternion(arm.keys[0].rotation, 0.0f, 0.0f, -0.6f, 0.8f);
    // The file's (0, 0, -0.6, -0.8) is conjugated to (0, 0, 0.6, -0.8). Its dot product with the
    // first key is -0.36 - 0.64 = -1, so it is negated and equals the first. Left as it was,
    // blending the two keys would pass through other rotations.
    ExpectQuaternion(arm.keys[1].rotation, 0.0f, 0.0f, -0.6f, 0.8f);

    CClipStore::UseClip(&walk);
    EXPECT_EQ(walk.packed, 0);
    // The intervals of "hips" add up to 0 + 0.5 + 0.75. The other tracks end at 0.75 and 0.25, so
    // the longest track sets the length.
    EXPECT_FLOAT_EQ(walk.length, 1.25f);
    EXPECT_STREQ(CClipStore::clips[1].name, "idle");
}

TEST_F(ClipFile, AnOpenFileReadWithoutPackingHasItsLengthsAtOnce)
{
    Read(test::WriteClipPackFile(Pack("cuts", 2)));
    ASSERT_EQ(CClipStore::clipCount, 2);
    // Nothing here calls UseClip, so the flag and the length can only come from the reading
    // itself.
    EXPECT_EQ(CClipStore::clips[1].packed, 0);
    EXPECT_FLOAT_EQ(CClipStore::clips[1].length, 1.0f);
}

TEST_F(ClipFile, AListFileHoldsAsManyPacksAsItsCountSays)
{
    Load(test::WriteClipListFile({Pack("ped", 2, "walk"), Pack("cuts", 1, "scene")}));
    ASSERT_EQ(CClipStore::bankCount, 2);
    ASSERT_EQ(CClipStore::clipCount, 3);
    CClipBank* cuts = CClipStore::FindBank("CUTS");
    ASSERT_EQ(cuts, &CClipStore::banks[1]);
    // All banks share one clip array; "ped" took places 0 and 1.
    EXPECT_EQ(cuts->firstClip, 2);
    EXPECT_EQ(CClipStore::FindClipInBank("SCENE0", cuts), &CClipStore::clips[2]);
    // "walk1" is in the store but in the other bank, so a search must stay within the bank's own
    // range.
    EXPECT_EQ(CClipStore::FindClipInBank("walk1", cuts), nullptr);
    EXPECT_EQ(CClipStore::FindClipInBank("Walk1", CClipStore::FindBank("ped")), &CClipStore::clips[1]);
    EXPECT_EQ(CClipStore::FindBank("none"), nullptr);
    // The index made for the groups of a bank finds the same clips, by their place in the bank.
    for (CClipBank* bank : {CClipStore::FindBank("ped"), cuts}) {
        const CNameIndex byName = CClipStore::IndexBankClips(bank);
        for (const char* name : {"walk0", "WALK1", "scene0", "walk", "idle"}) {
            const CClip* scanned = CClipStore::FindClipInBank(name, bank);
            // The index counts from the bank's first clip: "scene0" is 0 in "cuts" although it is
            // clips[2]. "walk" is only the start of a name and must give -1.
            EXPECT_EQ(byName.Find(name), scanned ? int32_t(scanned - &CClipStore::clips[bank->firstClip]) : -1)
                << bank->name << " " << name;
        }
    }
    EXPECT_EQ(CClipStore::IndexBankClips(nullptr).Find("walk0"), -1);

    // A count below the packs that follow reads only as many.
    CClipStore::Init();
    Load(test::WriteClipListFile({Pack("ped", 1), Pack("cuts", 1)}, 1));
    EXPECT_EQ(CClipStore::bankCount, 1);
    EXPECT_EQ(CClipStore::clipCount, 1);
}

TEST_F(ClipFile, MalformedFilesKeepWhatWasWholeAndTraceTheFault)
{
    struct Case
    {
        const char* what;
        std::function<std::vector<uint8_t>()> bytes;
        // Empty beside a first bank that has clips (the 200-clip case) means the names are not
        // compared, only the counts.
        std::vector<std::string> clips;   // the clips kept, in order
        // A 0 is a bank that was made but whose first clip failed; an empty list means no bank was
        // made at all.
        std::vector<int> bankClips;       // each bank's clip count
        const char* trace;                // part of a trace the fault leaves, or null
    };
    // `keep` must not exceed the size, because resize would then add zero bytes instead of
    // cutting.
    auto cutBefore = [](std::vector<uint8_t> bytes, size_t keep) {
        bytes.resize(keep);
        return bytes;
    };
    // The first two cases go past the store's limits. In the second, 200 + 51 = 251 clips is one
    // too many, and the whole second pack is refused, not just its last clip.
    const std::vector<Case> cases = {
        {"a third pack",
         [] { return test::WriteClipListFile({Pack("a", 1, "a"), Pack("b", 1, "b"), Pack("c", 1, "c")}); },
         {"a0", "b0"}, {1, 1}, "refused"},
        {"a pack past 250 clips",
         [] { return test::WriteClipListFile({Pack("ped", 200, "p"), Pack("cuts", 51, "c")}); },
         std::vector<std::string>(), {200}, "refused"},
        {"keys that do not fit their block",
         [] {
             ClipPackFixture pack = Pack("ped", 2);
             // The fault costs neither the clip nor the one after it: both names are still
             // expected.
             pack.clips[0].tracks[0].keyCount = 1000;
             return test::WriteClipPackFile(pack);
         },
         {"clip0", "clip1"}, {2}, "do not fit"},
        {"a key block of another kind",
         [] {
             ClipPackFixture pack = Pack("ped", 2);
             pack.clips[0].tracks[0].keyTag = "KRXX";
             return test::WriteClipPackFile(pack);
         },
         {"clip0", "clip1"}, {2}, "unknown kind"},
        {"a file that ends in the second clip",
         [cutBefore] {
             const std::vector<uint8_t> whole = test::WriteClipPackFile(Pack("ped", 2));
             // The last ten bytes belong to the second clip, so the bank's count must fall from
             // the 2 in the file to 1.
             return cutBefore(whole, whole.size() - 10);
         },
         {"clip0"}, {1}, "not whole"},
        {"a file that ends in a pack's header", [cutBefore] { return cutBefore(test::WriteClipPackFile(Pack("ped", 2)), 12); },
         {}, {}, "ends in a pack"},
        {"a negative track count",
         [] {
             ClipPackFixture pack = Pack("ped", 2);
             pack.clips[1].trackCount = -1;
             return test::WriteClipPackFile(pack);
         },
         {"clip0"}, {1}, "track count of -1"},
        {"a track count past what the file holds",
         [] {
             ClipPackFixture pack = Pack("ped", 2);
             // A bad count in the first clip ends the pack: "clip1" is whole but never reached,
             // and the bank stays with no clips.
             pack.clips[0].trackCount = 100000;
             return test::WriteClipPackFile(pack);
         },
         {}, {0}, "track count of 100000"},
        {"a negative key count",
         [] {
             ClipPackFixture pack = Pack("ped", 1);
             pack.clips[0].tracks[0].keyCount = -3;
             return test::WriteClipPackFile(pack);
         },
         {}, {0}, "negative"},
        {"a key block larger than the file",
         [] {
             ClipPackFixture pack = Pack("ped", 2);
             // This is 16 below 2^31, so adding it to an offset could overflow a signed 32-bit
             // sum; the size check has to hold even then.
             pack.clips[1].tracks[0].keyBlockSize = 0x7FFFFFF0u;
             return test::WriteClipPackFile(pack);
         },
         {"clip0"}, {1}, "not whole"},
        {"a negative clip count",
         [] {
             ClipPackFixture pack = Pack("ped", 1);
             pack.clipCount = -1;
             return test::WriteClipPackFile(pack);
         },
         {}, {}, "no clip count"},
        {"a file shorter than a header", [] { return std::vector<uint8_t>{'A', 'N', 'P', 'K', 1}; }, {}, {}, nullptr},
        {"another first tag", [] { return std::vector<uint8_t>{'X', 'X', 'X', 'X', 0, 0, 0, 0}; }, {}, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Banks and clips add up from load to load, so each case needs an empty store.
        CClipStore::Init();
        test::TraceCapture capture;
        Load(c.bytes());
        // Skips the names only when the case lists none although its first bank has clips; the
        // totals below still check the clip count.
        if (!c.clips.empty() || c.bankClips.empty() || c.bankClips[0] == 0) {
            ASSERT_EQ(CClipStore::clipCount, int32_t(c.clips.size()));
            for (size_t i = 0; i < c.clips.size(); i++)
                EXPECT_STREQ(CClipStore::clips[i].name, c.clips[i].c_str());
        }
        ASSERT_EQ(CClipStore::bankCount, int32_t(c.bankClips.size()));
        int32_t total = 0;
        for (size_t b = 0; b < c.bankClips.size(); b++) {
            EXPECT_EQ(CClipStore::banks[b].clipCount, c.bankClips[b]);
            // Banks lie end to end: with counts {1, 1} the second must start at clip 1, even after
            // a pack was cut short.
            EXPECT_EQ(CClipStore::banks[b].firstClip, total);
            total += c.bankClips[b];
        }
        EXPECT_EQ(CClipStore::clipCount, total);
        // Every clip kept is whole: its tracks' keys are all there or none are.
        for (int32_t i = 0; i < CClipStore::clipCount; i++) {
            for (int32_t t = 0; t < CClipStore::clips[i].trackCount; t++) {
                const CBoneTrack& track = CClipStore::clips[i].tracks[t];
                EXPECT_EQ(track.keys == nullptr, track.keyCount == 0);
            }
        }
        if (c.trace) {
            // One matching trace is enough; a fault may leave others as well.
            bool found = false;
            for (const std::string& trace : capture.Traces())
                found = found || trace.find(c.trace) != std::string::npos;
            EXPECT_TRUE(found) << "no trace with \"" << c.trace << "\"";
        }
    }
}

TEST_F(ClipFile, NamesKeep24CharactersAndATerminator)
{
    ClipPackFixture pack = Pack("a_pack_name_of_thirty_chars!!", 1);
    pack.clips[0].name = "a_clip_name_that_runs_to_40_characters__";
    // 25 characters, one more than is kept, which catches a limit that is off by one.
    pack.clips[0].tracks[0].bone = "a_bone_name_that_fills_24";
    Load(test::WriteClipPackFile(pack));
    ASSERT_EQ(CClipStore::clipCount, 1);
    EXPECT_STREQ(CClipStore::banks[0].name, "a_pack_name_of_thirty_ch");
    EXPECT_STREQ(CClipStore::clips[0].name, "a_clip_name_that_runs_to");
    EXPECT_STREQ(CClipStore::clips[0].tracks[0].name, "a_bone_name_that_fills_2");
    // Both keys are still found, so an over-long bone name does not shift the reading of what
    // follows it.
    EXPECT_EQ(CClipStore::clips[0].tracks[0].keyCount, 2);
}

TEST_F(ClipFile, At25PreparedClipsTheLeastRecentlyUsedIsPackedAgain)
{
    Load(test::WriteClipPackFile(Pack("ped", 26)));
    ASSERT_EQ(CClipStore::clipCount, 26);
    for (int i = 0; i < 25; i++)
        CClipStore::UseClip(&CClipStore::clips[i]);
    CClipStore::UseClip(&CClipStore::clips[0]);  // clip 1 is now the least recently used
    for (int i = 0; i < 25; i++)
        EXPECT_EQ(CClipStore::clips[i].packed, 0) << i;

    // All 25 places are taken, so preparing a 26th clip has to take the place of clip 1.
    CClipStore::UseClip(&CClipStore::clips[25]);
    EXPECT_EQ(CClipStore::clips[25].packed, 0);
    EXPECT_EQ(CClipStore::clips[1].packed, 1);
    EXPECT_EQ(CClipStore::clips[1].lruNode, nullptr);
    EXPECT_EQ(CClipStore::clips[0].packed, 0);
    // Packing again changes the flag only.
    EXPECT_EQ(CClipStore::clips[1].tracks[0].keyCount, 2);
    // The length worked out at the first use stays after the clip is packed again.
    EXPECT_FLOAT_EQ(CClipStore::clips[1].length, 1.0f);
    int prepared = 0;
    for (int i = 0; i < 26; i++)
        prepared += CClipStore::clips[i].packed == 0;
    EXPECT_EQ(prepared, 25);
}

TEST_F(ClipFile, DroppingTheLastBankFreesItsClipsAndGivesBackTheirPlacesInThePreparedList)
{
    Load(test::WriteClipPackFile(Pack("ped", 25, "ped")), "ped.ifp");
    Load(test::WriteClipPackFile(Pack("cuts", 25, "cut")), "cuts.ifp");
    ASSERT_EQ(CClipStore::clipCount, 50);
    // Only the "cuts" clips are used, so they hold all 25 places when their bank is dropped.
    for (int i = 25; i < 50; i++)
        CClipStore::UseClip(&CClipStore::clips[i]);

    CClipStore::DropLastBank();
    EXPECT_EQ(CClipStore::bankCount, 1);
    EXPECT_EQ(CClipStore::clipCount, 25);
    EXPECT_EQ(CClipStore::FindBank("cuts"), nullptr);
    // Looks past the new clipCount on purpose: the dropped entries must be emptied, because the
    // next bank is read into them.
    for (int i = 25; i < 50; i++) {
        EXPECT_EQ(CClipStore::clips[i].trackCount, 0);
        EXPECT_EQ(CClipStore::clips[i].lruNode, nullptr);
    }

    // The next cutscene's clips take the same places; every prepared clip holds a node of its
    // own and no more than 25 are prepared.
    Load(test::WriteClipPackFile(Pack("cuts", 25, "cut")), "cuts.ifp");
    ASSERT_EQ(CClipStore::clipCount, 50);
    for (int round = 0; round < 2; round++) {
        for (int i = 0; i < 50; i++) {
            // 7 and 50 have no common factor, so each round uses every clip once, in jumps across
            // both banks: 0, 7, 14, ... 49, 6 and so on.
            CClipStore::UseClip(&CClipStore::clips[(i * 7) % 50]);
            int prepared = 0;
            for (int c = 0; c < 50; c++) {
                const CClip& clip = CClipStore::clips[c];
                if (clip.lruNode) {
                    // If two clips shared a node, it could point back to only one of them and this
                    // would fail for the other.
                    EXPECT_EQ(clip.lruNode->clip, &clip);
                    EXPECT_EQ(clip.packed, 0);
                    prepared++;
                }
            }
            // Nothing is prepared after the reload, so the first round counts up from 1 to 25 at i
            // = 24 and stays there; the second round starts full.
            ASSERT_EQ(prepared, i + round * 50 < 25 ? i + 1 : 25);
        }
    }

    CClipStore::DropLastBank();
    CClipStore::DropLastBank();
    CClipStore::DropLastBank();  // no bank left: nothing happens
    EXPECT_EQ(CClipStore::bankCount, 0);
    EXPECT_EQ(CClipStore::clipCount, 0);
}
