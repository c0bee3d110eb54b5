// The model streamer: records filled from the archive directories, requests and their lists, the
// two read channels, big entries converted over two updates, the flush, bad entries and reads,
// and the model flags save block.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "core/FileAccess.h"
#include "core/Timer.h"
#include "frontend/Hud.h"
#include "game/Game.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CdStream.h"
#include "loading/ImageDirectory.h"
#include "loading/ModelFileTest.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VehicleModelInfo.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"
#include "platform/os/DiscFile.h"
#include "platform/os/Files.h"
#include "support/ArchiveWriter.h"
#include "support/KitStreamWriter.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"

namespace {

using test::ArchiveWriter;

// Model ids of the fixture.
constexpr int32_t kTree = 300;
constexpr int32_t kBush = 301;
constexpr int32_t kRock = 302;
constexpr int32_t kCar = 400;
constexpr int32_t kBroken = 303;
constexpr int32_t kLamp = 304;  // declared, with no archive entry

// The writers return byte vectors, while the archive writer and the temp folder take strings. The
// iterator pair copies every byte, so zero bytes inside the data do not cut it short.
std::string AsString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// Yields a clump file small enough to fit in one 2048-byte sector. The sector numbers expected
// throughout the tests rest on that, as does padding an entry to a wanted length by appending
// zeros.
std::string ClumpBytes()
{
    return AsString(test::WriteClump(test::MakeFixtureClump(1, 1)));
}

// Builds a dictionary of the given number of textures, named tex0, tex1 and so on. The count lets
// a test tell that a dictionary was really parsed: two textures written must come back as two.
std::string DictionaryBytes(int textures)
{
    std::vector<test::FixtureTexture> list;
    for (int i = 0; i < textures; ++i)
        list.push_back({"tex" + std::to_string(i), "", 0x0500, 4, 4, 32, 1, 0});
    return AsString(test::WriteTexDictionary(list));
}

// Stand-in model loaders: each accepts a stream that holds a clump chunk and notes the call.
std::vector<std::string> gLoaderCalls;

// The accept or refuse answer of all four loaders below. An entry filled with a byte pattern holds
// no such chunk, so its conversion fails here, which is how the bad-entry tests provoke a failure.
bool HasClump(kit::Stream& stream)
{
    return stream.FindChunk(kit::CHUNK_CLUMP);
}

// The call is noted before the stream is examined, so a refused entry leaves a note as well. An
// empty list therefore proves that no loader ran, not merely that none succeeded.
bool LoadAtomic(kit::Stream& stream, int32_t id)
{
    gLoaderCalls.push_back("atomic " + std::to_string(id));
    return HasClump(stream);
}

bool LoadClump(kit::Stream& stream, int32_t id)
{
    gLoaderCalls.push_back("clump " + std::to_string(id));
    return HasClump(stream);
}

// First of the two steps of a big clump. The second step searches its stream for the clump again,
// so both steps must be handed a stream in which the chunk can still be found.
bool StartBig(kit::Stream& stream, int32_t id)
{
    gLoaderCalls.push_back("start " + std::to_string(id));
    return HasClump(stream);
}

bool FinishBig(kit::Stream& stream, int32_t id)
{
    gLoaderCalls.push_back("finish " + std::to_string(id));
    return HasClump(stream);
}

// Takes neither stream nor id: the streamer calls it when a model is unloaded between its two
// steps, and the note shows that the half-built clump was given up.
void CancelBig()
{
    gLoaderCalls.push_back("cancel");
}

// Makes every disc read fail while `fail` is set.
class DiscGate
{
public:
    // The hook receives this object as its context, so the object must stay in place for as long
    // as the hook is set. The destructor takes the hook away, which ends the failures when the
    // test body's scope closes, before TearDown runs.
    DiscGate() { os::SetDiscReadHook(&DiscGate::Hook, this); }
    ~DiscGate() { os::SetDiscReadHook(nullptr, nullptr); }
    bool fail = false;

private:
    // The hook answers true to let a read go ahead, hence the negation: fail set means false, and
    // the read is reported as failed.
    static bool Hook(void* context) { return !static_cast<DiscGate*>(context)->fail; }
};

class ModelStreamerTest : public test::ModelFileTest
{
protected:
    // Gives each test an empty folder of its own as the current one, since the archives are opened
    // by relative names. The loader links, the call notes and the disc error pause are static and
    // outlive a test, so they are set afresh here.
    void SetUp() override
    {
        test::ModelFileTest::SetUp();
        ASSERT_FALSE(mTemp.Path().empty());
        mTemp.MakeFolder("models");
        ASSERT_TRUE(os::SetCurrentFolder(mTemp.Path().c_str()));
        CFileAccess::Initialise();
        gLoaderCalls.clear();
        CModelStreamerLinks loaders;
        loaders.loadAtomicModel = &LoadAtomic;
        loaders.loadClumpModel = &LoadClump;
        loaders.startBigClump = &StartBig;
        loaders.finishBigClump = &FinishBig;
        loaders.cancelBigClump = &CancelBig;
        CModelStreamer::SetLinks(loaders);
        CTimer::discErrorPause = 0;
    }

    void TearDown() override
    {
        // Streaming stops before the base fixture is torn down. The temp folder is a member and is
        // destroyed only after this method returns, so the archive is still in place while the
        // streamer lets go of it.
        test::StopModelStreaming();
        test::ModelFileTest::TearDown();
    }

    // Adds a model of the wanted kind under a name and a dictionary name. The streamer matches
    // directory entries to models by that name, so a test declares its models before Start reads
    // the directories.
    void Declare(int32_t id, const char* name, const char* dictionary, CModelKind kind = MODEL_KIND_ATOMIC)
    {
        CModelInfo* model = nullptr;
        if (kind == MODEL_KIND_VEHICLE)
            model = CModelInfoStore::AddVehicleModel(id);
        else if (kind == MODEL_KIND_HIERARCHY)
            model = CModelInfoStore::AddHierarchyModel(id);
        else if (kind == MODEL_KIND_PED)
            model = CModelInfoStore::AddPedModel(id);
        else
            model = CModelInfoStore::AddAtomicModel(id);
        // A fatal assertion returns from this helper only, not from the test that called it; the
        // failure is still recorded, and the null model is not touched.
        ASSERT_NE(model, nullptr);
        model->SetName(name);
        model->SetTexDictionary(dictionary);
        if (kind == MODEL_KIND_ATOMIC)
            static_cast<CAtomicModelInfo*>(model)->numAtomics = 1;  // as its object-type line declares
    }

    // The usual archive: a dictionary, three atomic models using it one after the other, a
    // vehicle of its own dictionary, an entry that is no clump, and a model no one declared.
    void WriteUsualArchive()
    {
        // The order fixes the sectors: trees.txd at 0, tree 1, bush 2, rock 3, car.txd 4, car 5,
        // broken 6 and 7, special 8. The 3000 bytes of broken need two sectors of 2048. Tests that
        // add entries add them after these, so the numbers hold.
        mArchive.Add("trees.txd", DictionaryBytes(2));
        mArchive.Add("tree.dff", ClumpBytes());
        mArchive.Add("bush.dff", ClumpBytes());
        mArchive.Add("rock.dff", ClumpBytes());
        mArchive.Add("car.txd", DictionaryBytes(1));
        mArchive.Add("car.dff", ClumpBytes());
        mArchive.Add("broken.dff", ArchiveWriter::Pattern(3000, 7));
        mArchive.Add("special.dff", ClumpBytes());
        // Declaring lamp without an entry and adding special without a declaration gives the two
        // mismatches between models and archive. All but the car share one dictionary, so a single
        // dictionary read serves several models.
        Declare(kTree, "tree", "trees");
        Declare(kBush, "bush", "trees");
        Declare(kRock, "rock", "trees");
        Declare(kCar, "car", "car", MODEL_KIND_VEHICLE);
        Declare(kBroken, "broken", "trees");
        Declare(kLamp, "lamp", "trees");
    }

    // Writes the archive, opens it as image 0 and starts streaming.
    void Start()
    {
        // The order matters: the files must exist before the image is opened, and Init fills the
        // records from the directories of the images open by then. Entries added or models
        // declared after this call are not seen by it.
        ASSERT_TRUE(mArchive.Write(mTemp.Path("models/krv3.img"), mTemp.Path("models/krv3.dir")));
        ASSERT_TRUE(CdStream::StartReader(2));
        // Opens the models/krv3.img written above, though the name differs in case and separator.
        // The traces quote the name as it is passed here, with the ending DIR, which is why the
        // tests expect MODELS\KRV3.DIR.
        ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
        CModelStreamer::Init();
    }

    // Models and dictionaries share one array of records: a dictionary's id is its store slot plus
    // a fixed offset. Tests subtract the same offset to get back to the slot. A name without a
    // slot gives -1.
    static int32_t DictionaryId(const char* name)
    {
        int32_t slot = CTexDictionaryStore::FindSlot(name);
        return slot < 0 ? -1 : CModelStreamer::kFirstDictionaryId + slot;
    }

    static int32_t State(int32_t id) { return CModelStreamer::GetLoadState(id); }

    test::TempFolder mTemp;
    test::TraceCapture mTraces;
    ArchiveWriter mArchive;
};

// ---- the directories ---------------------------------------------------------------------------

TEST_F(ModelStreamerTest, DirectoryEntriesBecomePositionsOfTheirRecords)
{
    WriteUsualArchive();
    mArchive.Add("Rock.Dff", ClumpBytes());  // mixed case: not a model entry
    mArchive.Add("notes.txt", "x");
    Start();
    int32_t trees = DictionaryId("trees");
    ASSERT_GE(trees, 0);
    struct
    {
        int32_t id;
        int32_t sector;
        int32_t sectors;
    } expected[] = {{trees, 0, 1}, {kTree, 1, 1}, {kBush, 2, 1}, {kRock, 3, 1}, {kCar, 5, 1}, {kBroken, 6, 2}};
    for (const auto& e : expected) {
        SCOPED_TRACE(e.id);
        // Starting at -1, which no entry of the table expects, keeps a call that wrote nothing
        // from passing the comparisons below.
        int32_t position = -1;
        int32_t size = -1;
        ASSERT_TRUE(CModelStreamer::GetImagePosition(e.id, position, size));
        EXPECT_EQ(position, e.sector);
        EXPECT_EQ(size, e.sectors);
    }
    // The lamp is declared, but no directory names it, so its record stays without a position.
    EXPECT_FALSE(CModelStreamer::HasImagePosition(kLamp));
    // Neighbouring entries chain; the chain runs on through the dictionary of the car.
    EXPECT_EQ(CModelStreamer::records[trees].nextOnImage, kTree);
    EXPECT_EQ(CModelStreamer::records[kTree].nextOnImage, kBush);
    EXPECT_EQ(CModelStreamer::records[kBush].nextOnImage, kRock);
    EXPECT_EQ(CModelStreamer::records[kRock].nextOnImage, DictionaryId("car"));
    // The undeclared model went to the side directory, which breaks the chain after broken.
    EXPECT_EQ(CModelStreamer::records[kBroken].nextOnImage, -1);
    uint32_t sector = 0;
    uint32_t sectors = 0;
    ASSERT_NE(CModelStreamer::sideDirectory, nullptr);
    // The search name has no ending and is in capitals, while the archive holds special.dff, so
    // the lookup ignores case and leaves the ending out.
    EXPECT_TRUE(CModelStreamer::sideDirectory->FindEntry("SPECIAL", sector, sectors));
    EXPECT_EQ(sector, 8u);
    // Only special is counted. Neither Rock.Dff with its mixed-case ending nor notes.txt is put
    // here, so an entry that is not taken as a model is passed over rather than kept aside.
    EXPECT_EQ(CModelStreamer::sideDirectory->GetCount(), 1);
    // The largest entry sizes the buffer: two sectors, one per channel.
    EXPECT_EQ(CModelStreamer::largestEntrySectors, 2);
    // Two sectors split between two channels leave one each. The trace below reports this half,
    // not the whole buffer.
    EXPECT_EQ(CModelStreamer::halfBufferSectors, 1);
    EXPECT_TRUE(mTraces.HasTrace("Streaming buffer size is 1 sectors"));
}

TEST_F(ModelStreamerTest, TheLastOpenedArchiveWinsAndDuplicatesAreTraced)
{
    Declare(kTree, "tree", "trees");
    Declare(kBush, "bush", "trees");
    Declare(kRock, "rock", "trees");
    mArchive.Add("tree.dff", ClumpBytes());
    mArchive.Add("bush.dff", ClumpBytes());
    mArchive.Add("rock.dff", ClumpBytes());
    ArchiveWriter second;
    // Here bush lies at sector 1, the same sector as in the first archive, so only the image
    // number can show which of the two entries was taken.
    second.Add("trees.txd", DictionaryBytes(1));
    second.Add("bush.dff", ClumpBytes());
    second.Add("trees.txd", DictionaryBytes(1));  // twice in one directory
    ASSERT_TRUE(second.Write(mTemp.Path("models/txd.img"), mTemp.Path("models/txd.dir")));
    ASSERT_TRUE(mArchive.Write(mTemp.Path("models/krv3.img"), mTemp.Path("models/krv3.dir")));
    ASSERT_TRUE(CdStream::StartReader(2));
    // The order of opening gives the image numbers: KRV3 becomes image 0 and txd image 1. The
    // order in which the files were written above plays no part.
    ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
    ASSERT_TRUE(CdStream::OpenImage("models\\txd.img"));
    CModelStreamer::Init();

    int32_t position = 0;
    int32_t size = 0;
    ASSERT_TRUE(CModelStreamer::GetImagePosition(kBush, position, size));
    // A position packs the image number above a 24-bit sector: image 1, sector 1 gives (1 << 24) |
    // 1, or 0x01000001. The entry in image 0 would have given plain 1.
    EXPECT_EQ(position, (1 << 24) | 1);
    // The trace names the archive whose entry lost its claim. For bush that is the first archive;
    // for trees it is the second archive itself, whose later entry at sector 2 yields to the one
    // at sector 0.
    EXPECT_TRUE(mTraces.HasTrace("bush appears more than once in MODELS\\KRV3.DIR\n"));
    EXPECT_TRUE(mTraces.HasTrace("Txd trees appears more than once in models\\txd.DIR\n"));
    // The duplicate in the middle breaks the chain of the first archive: tree has no successor.
    EXPECT_EQ(CModelStreamer::records[kTree].nextOnImage, -1);
    // This link comes from the second archive, where bush follows trees.txd directly. It shows
    // that the first of the two trees entries was kept, because nothing follows the other one.
    EXPECT_EQ(CModelStreamer::records[DictionaryId("trees")].nextOnImage, kBush);
    ASSERT_TRUE(CModelStreamer::GetImagePosition(kRock, position, size));
    // Image 0 adds nothing to the code, so rock's position is its bare sector. The duplicate
    // before it costs tree its link but leaves rock's own entry valid.
    EXPECT_EQ(position, 2);
}

TEST_F(ModelStreamerTest, AnEntryBeyondThePositionCodesSectorsIsNotClaimed)
{
    Declare(kTree, "tree", "trees");
    Declare(kBush, "bush", "trees");
    // Sector 0x01000000 is the first that needs a 25th bit. Packed into a position it would spill
    // into the image number and read as image 1, sector 0. The explicit length of 9 keeps the
    // terminating zero in the name.
    mTemp.WriteFile("models/krv3.dir", ArchiveWriter::RawEntry(0x01000000u, 1, std::string("tree.dff\0", 9)) +
                                          ArchiveWriter::RawEntry(4, 1, std::string("bush.dff\0", 9)));
    // Five sectors make room for bush at sector 4 with length 1, the last place in the image, so
    // the neighbouring entry is accepted while tree is refused.
    mTemp.WriteFile("models/krv3.img", std::string(2048 * 5, '\0'));
    ASSERT_TRUE(CdStream::StartReader(2));
    ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
    CModelStreamer::Init();
    EXPECT_FALSE(CModelStreamer::HasImagePosition(kTree));
    int32_t position = 0;
    int32_t size = 0;
    ASSERT_TRUE(CModelStreamer::GetImagePosition(kBush, position, size));
    EXPECT_EQ(position, 4);
}

// Directory lengths no archive of that size can hold are refused as the directory is read: they
// neither claim their model nor size the streaming buffer, and everything else still streams.
TEST_F(ModelStreamerTest, EntriesLongerThanTheirArchiveAreRefusedAndTheBufferStaysSmall)
{
    Declare(kTree, "tree", "trees");
    Declare(kBush, "bush", "trees");
    Declare(kRock, "rock", "trees");
    Declare(kLamp, "lamp", "trees");
    mArchive.Add("trees.txd", DictionaryBytes(1));
    mArchive.Add("tree.dff", ClumpBytes());
    mArchive.Add("rock.dff", ClumpBytes() + std::string(2048, '\0'));  // 2 sectors: the longest real one
    // The real entries take 1 + 1 + 2 = 4 sectors, so nobody.dff claims 5, the smallest length
    // that exceeds the whole archive. The other lengths are far beyond it and also test the
    // arithmetic on large values.
    const uint32_t archiveSectors = static_cast<uint32_t>(mArchive.ImageBytes().size() / 2048);
    struct
    {
        const char* name;
        uint32_t sectors;
    } huge[] = {
        {"bush.dff", 0x7FFFFFFFu},        // rounding it up to an even count overflows
        {"lamp.dff", 0x007C0000u},        // a buffer of 15.5 GB
        {"lamps.txd", 0xFFFFFFFFu},       // beyond any record
        {"nobody.dff", archiveSectors + 1},  // the side directory's entries are refused alike
    };
    for (const auto& entry : huge)
        mArchive.AddDirectoryOnly(entry.name, 1, entry.sectors);
    Start();

    for (int32_t id : {kBush, kLamp})
        EXPECT_FALSE(CModelStreamer::HasImagePosition(id)) << id;
    EXPECT_FALSE(CModelStreamer::HasImagePosition(DictionaryId("lamps")));
    uint32_t sector = 0;
    uint32_t sectors = 0;
    EXPECT_FALSE(CModelStreamer::sideDirectory->FindEntry("nobody", sector, sectors));
    for (const auto& entry : huge) {
        // The range up to the dot drops the ending, so bush.dff becomes bush, the form the trace
        // uses. Every name in the table has a dot, so the search cannot return null.
        const std::string name(entry.name, std::strchr(entry.name, '.'));
        EXPECT_TRUE(mTraces.HasTrace(name + " is longer than its archive in MODELS\\KRV3.DIR\n")) << name;
    }
    // The value comes from rock, the longest entry accepted. Had a refused length been counted
    // before the check, it would show here.
    EXPECT_EQ(CModelStreamer::largestEntrySectors, 2);
    EXPECT_EQ(CModelStreamer::halfBufferSectors, 1);

    CModelStreamer::QueueModelLoad(kTree, 0);
    // Rock's 2 sectors exceed the half buffer of 1, so this flush also has to get an entry through
    // that is too long for a single channel's share.
    CModelStreamer::QueueModelLoad(kRock, 0);
    CModelStreamer::FlushModelRequests();
    EXPECT_EQ(State(kTree), STREAMSTATE_LOADED);
    EXPECT_EQ(State(kRock), STREAMSTATE_LOADED);
}

// An archive's last entry may end without its padding: its length counts the partial sector.
TEST_F(ModelStreamerTest, AnUnpaddedLastEntryFitsItsArchive)
{
    Declare(kTree, "tree", "trees");
    mArchive.Add("trees.txd", DictionaryBytes(1));
    // The dictionary fills sector 0 and tree starts at sector 1, ending partway through it.
    // Dividing the image size by 2048 and dropping the rest gives 1 sector, which would make a
    // good entry look too long; rounding up gives 2.
    mArchive.AddUnpadded("tree.dff", ClumpBytes());
    ASSERT_NE(mArchive.ImageBytes().size() % 2048, 0u);
    Start();
    int32_t position = 0;
    int32_t size = 0;
    ASSERT_TRUE(CModelStreamer::GetImagePosition(kTree, position, size));
    EXPECT_EQ(position, 1);
    EXPECT_EQ(size, 1);
    CModelStreamer::QueueModelLoad(kTree, 0);
    CModelStreamer::FlushModelRequests();
    EXPECT_EQ(State(kTree), STREAMSTATE_LOADED);
}

// ---- requests ----------------------------------------------------------------------------------

TEST_F(ModelStreamerTest, AModelAndItsDictionaryAreBothLoadedByTheFlush)
{
    WriteUsualArchive();
    Start();
    int32_t trees = DictionaryId("trees");
    // One call yields two requests: asking for a model also asks for the dictionary it needs, so
    // the count below is 2.
    CModelStreamer::QueueModelLoad(kTree, 0);
    EXPECT_EQ(State(kTree), STREAMSTATE_REQUESTED);
    EXPECT_EQ(State(trees), STREAMSTATE_REQUESTED);
    EXPECT_EQ(CModelStreamer::requestedCount, 2);

    CModelStreamer::FlushModelRequests();
    EXPECT_EQ(State(kTree), STREAMSTATE_LOADED);
    EXPECT_EQ(State(trees), STREAMSTATE_LOADED);
    EXPECT_EQ(CModelStreamer::requestedCount, 0);
    // Memory is counted in whole sectors as read from the archive, not in the bytes of the objects
    // built: one sector for the dictionary and one for the model.
    EXPECT_EQ(CModelStreamer::memoryInUse, 2u * 2048u);
    // The dictionary was read for real, before the model.
    kit::TexDictionary* dictionary = CTexDictionaryStore::GetDictionary(trees - CModelStreamer::kFirstDictionaryId);
    ASSERT_NE(dictionary, nullptr);
    EXPECT_EQ(dictionary->textures.size(), 2u);
    // Dictionaries do not pass through the model loaders, so the list holds the model's call alone
    // although two entries were converted.
    EXPECT_EQ(gLoaderCalls, std::vector<std::string>{"atomic 300"});
    // No fade-in after a flush.
    EXPECT_EQ(static_cast<CAtomicModelInfo*>(CModelInfoStore::GetModelInfo(kTree))->alpha, 255);

    CModelStreamer::UnloadModel(kTree);
    CModelStreamer::UnloadModel(trees);
    EXPECT_EQ(CModelStreamer::memoryInUse, 0u);
    EXPECT_EQ(CTexDictionaryStore::GetDictionary(trees - CModelStreamer::kFirstDictionaryId), nullptr);
}

TEST_F(ModelStreamerTest, PriorityRequestsAreReadFirst)
{
    WriteUsualArchive();
    Start();
    int32_t trees = DictionaryId("trees");
    // Loading the dictionary first leaves the later requests to models alone, so the picks below
    // cannot land on it. The keep-request flag is needed because a dictionary that no model is
    // waiting for is dropped rather than read.
    CModelStreamer::QueueModelLoad(trees, STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::FlushModelRequests();
    ASSERT_EQ(State(trees), STREAMSTATE_LOADED);

    CModelStreamer::QueueModelLoad(kTree, 0);
    CModelStreamer::QueueModelLoad(kRock, STREAMFLAGS_PRIORITY);
    EXPECT_EQ(CModelStreamer::priorityCount, 1);
    // Rock lies behind tree but is the only one read while a priority request waits.
    EXPECT_EQ(CModelStreamer::PickNextRequest(0, true), kRock);
    EXPECT_EQ(CModelStreamer::PickNextRequest(0, false), kTree);
    // Nearest at or above the head, else the smallest position.
    EXPECT_EQ(CModelStreamer::PickNextRequest(3, false), kRock);
    // Head 4 lies past both waiting entries, at sectors 1 and 3, so the search wraps round to the
    // lowest one.
    EXPECT_EQ(CModelStreamer::PickNextRequest(4, false), kTree);
    // A second request with the flag changes nothing; a raised priority is counted once.
    CModelStreamer::QueueModelLoad(kRock, STREAMFLAGS_PRIORITY);
    CModelStreamer::QueueModelLoad(kTree, STREAMFLAGS_PRIORITY);
    // Rock's repeated request leaves the count at 1, and raising tree's ordinary request brings it
    // to 2. Counting rock twice would leave the count above zero once both were served.
    EXPECT_EQ(CModelStreamer::priorityCount, 2);

    CModelStreamer::FlushModelRequests(true);
    EXPECT_EQ(CModelStreamer::priorityCount, 0);
    EXPECT_EQ(State(kRock), STREAMSTATE_LOADED);
    // A loaded model asked for with priority does not count as a waiting priority request.
    CModelStreamer::QueueModelLoad(kRock, STREAMFLAGS_PRIORITY);
    EXPECT_EQ(CModelStreamer::priorityCount, 0);
}

TEST_F(ModelStreamerTest, LoadedModelsMoveToTheFrontOfTheLoadedListWhenAskedForAgain)
{
    WriteUsualArchive();
    Start();
    CModelStreamer::QueueModelLoad(kTree, 0);
    CModelStreamer::QueueModelLoad(kBush, 0);
    CModelStreamer::FlushModelRequests();
    CStreamingRecord* first = CModelStreamer::records[kTree].prev;
    // A loaded record on the list has a predecessor even when it is the first, because the list
    // starts with a head element that is no model.
    ASSERT_NE(first, nullptr);
    CModelStreamer::QueueModelLoad(kTree, 0);
    // Only the head has no predecessor, so finding none two steps back means that tree stands
    // directly behind it, ahead of bush.
    EXPECT_EQ(CModelStreamer::records[kTree].prev->prev, nullptr) << "tree follows the head";
    // A game keep takes it off the list; releasing the keep puts it back.
    CModelStreamer::QueueModelLoad(kTree, STREAMFLAGS_GAME_KEEP);
    EXPECT_FALSE(CModelStreamer::records[kTree].IsOnList());
    CModelStreamer::ReleaseModelKeep(kTree);
    EXPECT_TRUE(CModelStreamer::records[kTree].IsOnList());
    EXPECT_EQ(State(kTree), STREAMSTATE_LOADED);
    // Releasing the keep of a request that is not served cancels it.
    CModelStreamer::QueueModelLoad(kRock, STREAMFLAGS_MISSION_KEEP);
    CModelStreamer::ReleaseMissionModelKeep(kRock);
    EXPECT_EQ(State(kRock), STREAMSTATE_NOT_LOADED);
}

TEST_F(ModelStreamerTest, ARequestWithoutAnEntryIsServedWithoutARead)
{
    WriteUsualArchive();
    Start();
    // Lamp's dictionary is loaded beforehand, so that no other request is left for the pick below
    // to return.
    CModelStreamer::QueueModelLoad(DictionaryId("trees"), STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::FlushModelRequests();
    CModelStreamer::QueueModelLoad(kLamp, 0);
    // With no position to read from, the lamp cannot be returned as the next read. Once the pick
    // has answered -1, the request is settled: the model counts as loaded without any loader
    // having been called.
    EXPECT_EQ(CModelStreamer::PickNextRequest(0, false), -1);
    EXPECT_EQ(State(kLamp), STREAMSTATE_LOADED);
    EXPECT_EQ(CModelStreamer::requestedCount, 0);
    EXPECT_TRUE(gLoaderCalls.empty());
}

TEST_F(ModelStreamerTest, TheGameLoadersGiveTheModelsTheirRenderObjects)
{
    CModelStreamer::SetLinks(CModelStreamer::GetGameLoaders());
    test::FixtureClump treeClump = test::NamedClump(2, 1);
    // The atomic hangs on the second frame, which carries the model's name with the ending _L0.
    // The test then looks for it in slot 0 of the model's atomics.
    treeClump.frames[1].name = "tree_L0";
    treeClump.atomics[0].frame = 1;
    mArchive.Add("trees.txd", DictionaryBytes(1));
    mArchive.Add("tree.dff", AsString(test::WriteClump(treeClump)));
    mArchive.Add("car.dff", AsString(test::WriteClump(test::NamedClump(3, 2))));
    Declare(kTree, "tree", "trees");
    Declare(kCar, "car", "trees", MODEL_KIND_VEHICLE);
    Start();
    CModelStreamer::QueueModelLoad(kTree, 0);
    CModelStreamer::QueueModelLoad(kCar, 0);
    CModelStreamer::FlushModelRequests();
    ASSERT_EQ(State(kTree), STREAMSTATE_LOADED);
    ASSERT_EQ(State(kCar), STREAMSTATE_LOADED);
    auto* tree = static_cast<CAtomicModelInfo*>(CModelInfoStore::GetModelInfo(kTree));
    EXPECT_NE(tree->atomics[0], nullptr);
    EXPECT_NE(tree->GetRenderObject(), nullptr);
    EXPECT_NE(CModelInfoStore::GetModelInfo(kCar)->GetRenderObject(), nullptr);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(kCar)->refCount, 0);
    // The references the conversions held are given back, the dictionary staying in memory.
    int32_t trees = DictionaryId("trees");
    EXPECT_EQ(State(trees), STREAMSTATE_LOADED);
    // The car is declared with trees as well, so two loaded models use the dictionary and its
    // count is 2. A reference held during conversion and not given back would raise it further.
    EXPECT_EQ(CTexDictionaryStore::GetRefCount(trees - CModelStreamer::kFirstDictionaryId), 2);

    CModelStreamer::UnloadModel(kTree);
    CModelStreamer::UnloadModel(kCar);
    EXPECT_EQ(tree->GetRenderObject(), nullptr);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(kCar)->GetRenderObject(), nullptr);
}

// ---- the channels ------------------------------------------------------------------------------

TEST_F(ModelStreamerTest, NeighbouringEntriesAreReadTogetherOnOneChannel)
{
    WriteUsualArchive();
    // No model named big is declared, yet its entry still sizes the buffer: 3 sectors are rounded
    // up to an even 4, which gives each channel 2. Tests use this to choose the size of the half
    // buffer.
    mArchive.Add("big.dff", ClumpBytes() + std::string(5000, '\0'));  // 3 sectors: 2 per half buffer
    Start();
    ASSERT_EQ(CModelStreamer::halfBufferSectors, 2);
    int32_t trees = DictionaryId("trees");
    CModelStreamer::QueueModelLoad(kTree, 0);
    CModelStreamer::QueueModelLoad(kBush, 0);
    CModelStreamer::QueueModelLoad(kRock, 0);
    // The read starts with the dictionary at sector 0 and follows the chain to tree at sector 1.
    // Adding bush would make 3 sectors, one more than the half buffer holds.
    CModelStreamer::StartChannelRead(0);
    // The dictionary and tree fill the half buffer; bush waits for the next read.
    EXPECT_EQ(CModelStreamer::channels[0].ids[0], trees);
    EXPECT_EQ(CModelStreamer::channels[0].ids[1], kTree);
    EXPECT_EQ(CModelStreamer::channels[0].ids[2], -1);
    EXPECT_EQ(CModelStreamer::channels[0].sizeInSectors, 2);
    EXPECT_EQ(State(kTree), STREAMSTATE_READING);
    // Unloading an entry of a running read empties its place; the others still convert.
    CModelStreamer::UnloadModel(kTree);
    EXPECT_EQ(CModelStreamer::channels[0].ids[1], -1);
    // The read goes on for its full length after a place has been emptied. It must have ended
    // before ProcessChannel converts what is left in the buffer.
    CdStream::WaitRead(0);
    EXPECT_TRUE(CModelStreamer::ProcessChannel(0));
    EXPECT_EQ(State(trees), STREAMSTATE_LOADED);
    EXPECT_EQ(State(kTree), STREAMSTATE_NOT_LOADED);
    EXPECT_TRUE(gLoaderCalls.empty());

    // Goes on with bush at sector 2 and rock at sector 3, which fill the other half buffer. The
    // entry next on the image is the car's dictionary, which no one has requested.
    CModelStreamer::StartChannelRead(1);
    EXPECT_EQ(CModelStreamer::channels[1].ids[0], kBush);
    EXPECT_EQ(CModelStreamer::channels[1].ids[1], kRock);
    CModelStreamer::FinishChannelReads();
    EXPECT_EQ(State(kBush), STREAMSTATE_LOADED);
    EXPECT_EQ(State(kRock), STREAMSTATE_LOADED);
}

TEST_F(ModelStreamerTest, ADictionaryNoModelNeedsIsDroppedInsteadOfRead)
{
    WriteUsualArchive();
    Start();
    int32_t trees = DictionaryId("trees");
    CModelStreamer::QueueModelLoad(trees, 0);
    EXPECT_FALSE(CModelStreamer::IsDictionaryNeeded(trees - CModelStreamer::kFirstDictionaryId));
    // Whether the dictionary is needed is decided when a read is put together, not when it is
    // requested. The request was accepted above and disappears here, leaving the channel idle.
    CModelStreamer::StartChannelRead(0);
    EXPECT_EQ(State(trees), STREAMSTATE_NOT_LOADED);
    EXPECT_EQ(CModelStreamer::channels[0].state, StreamChannel::kIdle);
    EXPECT_EQ(CModelStreamer::requestedCount, 0);

    // Asked for until served, it is read.
    CModelStreamer::QueueModelLoad(trees, STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::StartChannelRead(0);
    EXPECT_EQ(CModelStreamer::channels[0].ids[0], trees);
    CModelStreamer::FinishChannelReads();
    EXPECT_EQ(State(trees), STREAMSTATE_LOADED);
    CModelStreamer::UnloadModel(trees);

    // A requested model makes its dictionary needed.
    CModelStreamer::QueueModelLoad(kTree, 0);
    EXPECT_TRUE(CModelStreamer::IsDictionaryNeeded(trees - CModelStreamer::kFirstDictionaryId));
}

TEST_F(ModelStreamerTest, AReadCarriesAtMostOnePedModel)
{
    mArchive.Add("peds.txd", DictionaryBytes(1));
    mArchive.Add("cop.dff", ClumpBytes());
    mArchive.Add("medic.dff", ClumpBytes());
    mArchive.Add("bush.dff", ClumpBytes());
    mArchive.Add("big.dff", ClumpBytes() + std::string(10000, '\0'));  // 5 sectors: 3 per half buffer
    Declare(1, "cop", "peds", MODEL_KIND_PED);
    Declare(2, "medic", "peds", MODEL_KIND_PED);
    Declare(kBush, "bush", "peds");
    Start();
    // The longest entry has 5 sectors, rounded up to 6, so a channel holds 3. Cop, medic and bush
    // at one sector each would fit in one read, which leaves the ped rule as the only reason for
    // the first read to stop short.
    ASSERT_EQ(CModelStreamer::halfBufferSectors, 3);
    CModelStreamer::QueueModelLoad(DictionaryId("peds"), STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::FlushModelRequests();
    CModelStreamer::QueueModelLoad(1, 0);
    CModelStreamer::QueueModelLoad(2, 0);
    CModelStreamer::QueueModelLoad(kBush, 0);
    CModelStreamer::StartChannelRead(0);
    EXPECT_EQ(CModelStreamer::channels[0].ids[0], 1);
    EXPECT_EQ(CModelStreamer::channels[0].ids[1], -1) << "the second ped waits for a read of its own";
    CModelStreamer::StartChannelRead(1);
    EXPECT_EQ(CModelStreamer::channels[1].ids[0], 2);
    EXPECT_EQ(CModelStreamer::channels[1].ids[1], kBush);
    CModelStreamer::FinishChannelReads();
    // The cast gives all elements the same type, which the deduction of a braced list in a
    // range-based for loop requires.
    for (int32_t id : {1, 2, static_cast<int>(kBush)})
        EXPECT_EQ(State(id), STREAMSTATE_LOADED) << id;
    // Ped models stay off the loaded list; the atomic model is on it.
    EXPECT_FALSE(CModelStreamer::records[1].IsOnList());
    EXPECT_TRUE(CModelStreamer::records[kBush].IsOnList());
}

TEST_F(ModelStreamerTest, ABigClumpIsConvertedOverTwoUpdates)
{
    WriteUsualArchive();
    Start();
    int32_t carTxd = DictionaryId("car");
    CModelStreamer::QueueModelLoad(carTxd, STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::FlushModelRequests();
    CModelStreamer::QueueModelLoad(kCar, 0);

    CModelStreamer::PumpChannels();  // channel 0 starts reading the car
    ASSERT_EQ(CModelStreamer::channels[0].state, StreamChannel::kReading);
    // Waiting here makes the test independent of the reader thread's speed: when the pump comes
    // back to channel 0, the data has arrived.
    CdStream::WaitRead(0);
    CModelStreamer::PumpChannels();  // channel 1: nothing more to read
    CModelStreamer::PumpChannels();  // channel 0: the first step
    EXPECT_EQ(State(kCar), STREAMSTATE_FIRST_PART);
    EXPECT_EQ(CModelStreamer::channels[0].state, StreamChannel::kBigEntryWaiting);
    EXPECT_EQ(gLoaderCalls, std::vector<std::string>{"start 400"});
    // The pump otherwise changes channel with each call, as the three calls above show. Staying on
    // the waiting channel makes the second step follow in the very next update.
    EXPECT_EQ(CModelStreamer::pumpChannel, 0) << "the pump stays on the waiting channel";
    // The reference is held from the first step to the second, while the model is only half
    // converted. The second step gives it back, so the count must be 0 afterwards.
    EXPECT_EQ(CModelInfoStore::GetModelInfo(kCar)->refCount, 1);

    CModelStreamer::PumpChannels();  // the second step
    EXPECT_EQ(State(kCar), STREAMSTATE_LOADED);
    EXPECT_EQ((std::vector<std::string>{"start 400", "finish 400"}), gLoaderCalls);
    EXPECT_EQ(CModelInfoStore::GetModelInfo(kCar)->refCount, 0);
    // Vehicle models stay off the loaded list.
    EXPECT_FALSE(CModelStreamer::records[kCar].IsOnList());
}

TEST_F(ModelStreamerTest, ABigClumpDroppedBetweenItsStepsGivesEverythingBack)
{
    WriteUsualArchive();
    Start();
    int32_t carTxd = DictionaryId("car");
    CModelStreamer::QueueModelLoad(carTxd, STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::FlushModelRequests();
    CModelStreamer::QueueModelLoad(kCar, 0);
    // Driving channel 0 directly avoids the pump's changes of channel and stops exactly between
    // the two steps.
    CModelStreamer::StartChannelRead(0);
    CdStream::WaitRead(0);
    ASSERT_TRUE(CModelStreamer::ProcessChannel(0));
    ASSERT_EQ(State(kCar), STREAMSTATE_FIRST_PART);

    CModelStreamer::UnloadModel(kCar);
    EXPECT_EQ(gLoaderCalls.back(), "cancel");
    EXPECT_EQ(State(kCar), STREAMSTATE_NOT_LOADED);
    // The waiting channel's second step finds the model gone and only drops its reference.
    EXPECT_TRUE(CModelStreamer::ProcessChannel(0));
    EXPECT_EQ(CModelInfoStore::GetModelInfo(kCar)->refCount, 0);
    EXPECT_EQ(CModelStreamer::channels[0].state, StreamChannel::kIdle);
    EXPECT_EQ(CModelStreamer::memoryInUse, 2048u) << "only the car's dictionary";
    EXPECT_EQ(std::count(gLoaderCalls.begin(), gLoaderCalls.end(), "finish 400"), 0);
}

TEST_F(ModelStreamerTest, AnEntryLongerThanAHalfBufferIsReadAloneOnChannelZero)
{
    mArchive.Add("trees.txd", DictionaryBytes(1));
    mArchive.Add("tree.dff", ClumpBytes() + std::string(4096, '\0'));  // 3 sectors
    mArchive.Add("bush.dff", ClumpBytes() + std::string(2048, '\0'));  // 2 sectors: the half buffer
    Declare(kTree, "tree", "trees");
    Declare(kBush, "bush", "trees");
    Start();
    ASSERT_EQ(CModelStreamer::halfBufferSectors, 2);
    CModelStreamer::QueueModelLoad(DictionaryId("trees"), STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::FlushModelRequests();

    CModelStreamer::QueueModelLoad(kTree, 0);
    // Tree's 3 sectors exceed the half buffer of 2, so the read runs on into the half that belongs
    // to channel 1. Channel 1 therefore declines the entry, and channel 0 takes it.
    CModelStreamer::StartChannelRead(1);  // never on channel 1
    EXPECT_EQ(CModelStreamer::channels[1].state, StreamChannel::kIdle);
    CModelStreamer::StartChannelRead(0);
    // The flag marks that one read occupies more than its own half. It has to be cleared once the
    // entry is converted, or channel 1 could not be used for bush further down.
    EXPECT_TRUE(CModelStreamer::bigReadPending);
    EXPECT_EQ(CModelStreamer::channels[0].sizeInSectors, 3);
    EXPECT_EQ(CModelStreamer::channels[0].ids[1], -1);
    CdStream::WaitRead(0);
    EXPECT_TRUE(CModelStreamer::ProcessChannel(0));
    EXPECT_FALSE(CModelStreamer::bigReadPending);
    EXPECT_EQ(State(kTree), STREAMSTATE_LOADED);

    // Exactly a half buffer long: channel 1 takes it.
    CModelStreamer::QueueModelLoad(kBush, 0);
    CModelStreamer::StartChannelRead(1);
    EXPECT_EQ(CModelStreamer::channels[1].ids[0], kBush);
    CModelStreamer::FinishChannelReads();
    EXPECT_EQ(State(kBush), STREAMSTATE_LOADED);
}

// ---- bad entries and reads ---------------------------------------------------------------------

TEST_F(ModelStreamerTest, AnEntryThatIsNoClumpIsLeftNotLoadedAndTheFlushEnds)
{
    WriteUsualArchive();
    Start();
    // Broken's bytes hold no clump chunk, so the loader refuses them on every try. Without a limit
    // on the tries, each refusal would renew the request and the flush would not end.
    CModelStreamer::QueueModelLoad(kBroken, 0);
    CModelStreamer::QueueModelLoad(kTree, 0);
    CModelStreamer::FlushModelRequests();
    EXPECT_EQ(State(kBroken), STREAMSTATE_NOT_LOADED);
    EXPECT_FALSE(CModelStreamer::records[kBroken].IsOnList());
    EXPECT_EQ(State(kTree), STREAMSTATE_LOADED);
    EXPECT_EQ(CModelStreamer::requestedCount, 0);
    EXPECT_TRUE(mTraces.HasTrace("Failed to load broken\n"));
    EXPECT_TRUE(mTraces.HasTrace("broken could not be loaded after 3 tries\n"));
    EXPECT_EQ(CModelStreamer::memoryInUse, 2u * 2048u) << "nothing of the broken entry is counted";

    // It can be asked for again.
    CModelStreamer::QueueModelLoad(kBroken, 0);
    EXPECT_EQ(State(kBroken), STREAMSTATE_REQUESTED);
}

TEST_F(ModelStreamerTest, ABrokenDictionaryTakesItsWaitingModelsWithIt)
{
    mArchive.Add("trees.txd", ArchiveWriter::Pattern(100, 3));
    mArchive.Add("tree.dff", ClumpBytes());
    Declare(kTree, "tree", "trees");
    Start();
    CModelStreamer::QueueModelLoad(kTree, 0);
    // Tree itself is sound, but its dictionary never becomes available. Its request has to be
    // dropped along with the dictionary's, or the flush would wait for it for ever.
    CModelStreamer::FlushModelRequests();
    int32_t trees = DictionaryId("trees");
    EXPECT_EQ(State(trees), STREAMSTATE_NOT_LOADED);
    EXPECT_EQ(State(kTree), STREAMSTATE_NOT_LOADED);
    EXPECT_EQ(CModelStreamer::requestedCount, 0);
    EXPECT_TRUE(mTraces.HasTrace("Failed to load trees.txd\n"));
    EXPECT_TRUE(gLoaderCalls.empty());
}

TEST_F(ModelStreamerTest, AModelWhoseDictionaryLeftIsRequestedAgainWithIt)
{
    WriteUsualArchive();
    // The larger half buffer puts the dictionary and tree into one read. With a single sector per
    // channel they would be read separately, and the case of a dictionary lost within a read could
    // not arise.
    mArchive.Add("big.dff", ClumpBytes() + std::string(5000, '\0'));  // 2 sectors per half buffer
    Start();
    int32_t trees = DictionaryId("trees");
    CModelStreamer::QueueModelLoad(kTree, 0);
    CModelStreamer::StartChannelRead(0);
    ASSERT_EQ(CModelStreamer::channels[0].ids[1], kTree);
    CdStream::WaitRead(0);
    // The dictionary's place is emptied before the read converts, so the model finds none.
    CModelStreamer::UnloadModel(trees);
    EXPECT_TRUE(CModelStreamer::ProcessChannel(0));
    EXPECT_TRUE(mTraces.HasTrace("failed to load tree because TXD trees is not in memory\n"));
    // A missing dictionary is no fault of the entry, so the model is not given up as a broken one
    // is. Both go back to being requested, and a later read can bring them in together.
    EXPECT_EQ(State(kTree), STREAMSTATE_REQUESTED);
    EXPECT_EQ(State(trees), STREAMSTATE_REQUESTED);
}

TEST_F(ModelStreamerTest, AReadThatKeepsFailingEndsTheFlush)
{
    WriteUsualArchive();
    Start();
    // The gate is made after Start, so the archive is opened and its directory read while the disc
    // still works, and only the streaming reads fail.
    DiscGate gate;
    gate.fail = true;
    CModelStreamer::QueueModelLoad(kTree, 0);
    CModelStreamer::FlushModelRequests();
    EXPECT_EQ(State(kTree), STREAMSTATE_NOT_LOADED);
    EXPECT_EQ(State(DictionaryId("trees")), STREAMSTATE_NOT_LOADED);
    EXPECT_EQ(CModelStreamer::requestedCount, 0);
    EXPECT_TRUE(mTraces.HasTrace("trees could not be loaded after 3 tries\n"));
}

// The reader thread takes its time over every read.
bool SlowRead(void*)
{
    // The pause is long compared with the calls the test makes, so the read is still unfinished
    // when Shutdown is called. Returning true then lets the read go ahead normally.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    return true;
}

TEST_F(ModelStreamerTest, StoppingWaitsForAReadStillUnderWayBeforeItsBufferGoes)
{
    WriteUsualArchive();
    Start();
    os::SetDiscReadHook(&SlowRead, nullptr);
    CModelStreamer::QueueModelLoad(DictionaryId("trees"), STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::StartChannelRead(0);
    CModelStreamer::Shutdown();
    // The status is taken straight after Shutdown and before the hook is removed. A read still
    // busy or queued at this point would be writing into a buffer that has already been given up.
    const int32_t status = CdStream::ReadStatus(0);
    os::SetDiscReadHook(nullptr, nullptr);
    EXPECT_NE(status, CdStream::kStatusBusy);
    EXPECT_NE(status, CdStream::kStatusQueued);
}

TEST_F(ModelStreamerTest, AFailedChannelReadIsRetriedAndShownAfterThreeFailures)
{
    // The game's links, which show the disc error's brief on the HUD.
    CGame::ConnectLinks();
    WriteUsualArchive();
    Start();
    DiscGate gate;
    gate.fail = true;
    CModelStreamer::QueueModelLoad(DictionaryId("trees"), STREAMFLAGS_KEEP_REQUEST);
    CModelStreamer::StartChannelRead(0);
    CdStream::WaitRead(0);
    // A failed read makes ProcessChannel return false and marks the channel as the failed one.
    // From here HandleReadFailure takes over the retries.
    EXPECT_FALSE(CModelStreamer::ProcessChannel(0));
    EXPECT_EQ(CModelStreamer::failedChannel, 0);
    // Each failure is counted on the next frame, which queues the read again.
    for (int frame = 0; frame < 3; ++frame) {
        // Each turn makes two calls: the first queues the read again, and the second, after the
        // wait, finds that it failed too. The pause is still 0 after the first call of the third
        // turn, so only the third failed retry brings it on.
        CModelStreamer::HandleReadFailure(0);
        EXPECT_EQ(CTimer::discErrorPause, 0);
        CdStream::WaitRead(0);
        CModelStreamer::HandleReadFailure(0);
    }
    // The third failure is shown to the player, and the game stands still.
    EXPECT_EQ(CModelStreamer::channels[0].retries, 3);
    EXPECT_EQ(CTimer::discErrorPause, 1);
    // Copying into a string compares the characters; comparing the pointers would say nothing
    // about the text.
    EXPECT_EQ(std::u16string(CHud::GetBrief()), u"CDERROR missing");

    // Once a read succeeds, streaming and the game go on.
    gate.fail = false;
    // Again two calls are needed: the first queues the read that can now succeed, and the second
    // finds it done, converts the dictionary and lifts the pause.
    CModelStreamer::HandleReadFailure(0);
    CdStream::WaitRead(0);
    CModelStreamer::HandleReadFailure(0);
    EXPECT_EQ(CModelStreamer::failedChannel, -1);
    EXPECT_EQ(CTimer::discErrorPause, 0);
    EXPECT_EQ(State(DictionaryId("trees")), STREAMSTATE_LOADED);
    CGame::DisconnectLinks();
}

// ---- special models ----------------------------------------------------------------------------

TEST_F(ModelStreamerTest, AReplacedModelTakesTheSideDirectoryEntryOfItsNewName)
{
    WriteUsualArchive();
    // Comes after special.dff, which therefore keeps sector 8. Having a dictionary of the same
    // name is what lets the replaced model change to it.
    mArchive.Add("special.txd", DictionaryBytes(1));
    Declare(26, "dummy", "generic");
    Start();
    // Special character 0 uses model 26, declared above as dummy. The call renames that model and
    // requests it, taking the position from the side directory, where special.dff went for want of
    // a model of that name.
    CModelStreamer::RequestSpecialCharacter(0, "special", STREAMFLAGS_MISSION_KEEP);
    EXPECT_STREQ(CModelInfoStore::GetModelInfo(26)->GetName(), "special");
    EXPECT_EQ(CModelInfoStore::GetModelInfo(26)->texDictionary, CTexDictionaryStore::FindSlot("special"));
    int32_t position = 0;
    int32_t size = 0;
    ASSERT_TRUE(CModelStreamer::GetImagePosition(26, position, size));
    EXPECT_EQ(position, 8);
    CModelStreamer::FlushModelRequests();
    EXPECT_TRUE(CModelStreamer::IsSpecialCharacterLoaded(0));
    CModelStreamer::ReleaseSpecialCharacter(0);
    // With the mission keep gone, the loaded model returns to the list. It was declared here as an
    // atomic model; the ped kind would stay off the list.
    EXPECT_TRUE(CModelStreamer::records[26].IsOnList());

    // A name longer than the field is cut to 23 characters and its terminator.
    CModelStreamer::ReplaceModelByName(26, "abcdefghijklmnopqrstuvwxyz0123", 0);
    // The 30 characters are cut after w, the 23rd letter. No entry or dictionary has this name, so
    // the model falls back to the generic dictionary and loses the position it had as special.
    EXPECT_STREQ(CModelInfoStore::GetModelInfo(26)->GetName(), "abcdefghijklmnopqrstuvw");
    EXPECT_EQ(CModelInfoStore::GetModelInfo(26)->texDictionary, CTexDictionaryStore::FindSlot("generic"));
    EXPECT_FALSE(CModelStreamer::HasImagePosition(26));
}

// ---- the save block ----------------------------------------------------------------------------

TEST_F(ModelStreamerTest, ModelFlagsSurviveTheSaveBlock)
{
    Declare(10, "ten", "trees");
    Declare(11, "eleven", "trees");
    mArchive.Add("trees.txd", DictionaryBytes(1));
    mArchive.Add("ten.dff", ClumpBytes());
    mArchive.Add("eleven.dff", ClumpBytes());
    Start();
    CModelStreamer::QueueModelLoad(10, STREAMFLAGS_GAME_KEEP);
    CModelStreamer::QueueModelLoad(11, STREAMFLAGS_MISSION_KEEP | STREAMFLAGS_NO_FADE);
    CModelStreamer::FlushModelRequests();

    // The 8 spare bytes are filled with 0xAA, which differs from the 255 written for models that
    // are not loaded, so a write beyond the block would be noticed.
    uint8_t block[CModelStreamer::kSavedModelFlags + 8];
    std::memset(block, 0xAA, sizeof(block));
    uint32_t size = 0;
    CModelStreamer::SaveModelFlags(block, size);
    ASSERT_EQ(size, 200u);
    EXPECT_EQ(block[10], STREAMFLAGS_GAME_KEEP);
    EXPECT_EQ(block[11], STREAMFLAGS_MISSION_KEEP | STREAMFLAGS_NO_FADE);
    for (int id = 0; id < 200; ++id) {
        // Only the two models loaded above have flags to save; every other id must hold 255, the
        // mark for a model that is not loaded.
        if (id != 10 && id != 11) {
            EXPECT_EQ(block[id], 255) << id;
        }
    }
    EXPECT_EQ(block[200], 0xAA) << "nothing past the block";

    // Clearing the flags first shows that the values checked below come from the block and are not
    // left over from the requests.
    CModelStreamer::records[10].flags = 0;
    CModelStreamer::records[11].flags = 0;
    CModelStreamer::LoadModelFlags(block, size);
    EXPECT_EQ(CModelStreamer::records[10].flags, STREAMFLAGS_GAME_KEEP);
    EXPECT_EQ(CModelStreamer::records[11].flags, STREAMFLAGS_MISSION_KEEP | STREAMFLAGS_NO_FADE);

    // A shorter block sets only the ids it holds; a longer one is read only as far as the 200.
    CModelStreamer::records[11].flags = 0;
    // Eleven bytes hold ids 0 to 10, so id 11 is the first one outside the block and must keep its
    // cleared flags.
    CModelStreamer::LoadModelFlags(block, 11);
    EXPECT_EQ(CModelStreamer::records[11].flags, 0);
    std::vector<uint8_t> huge(100000, 0x04);
    // Id 201 lies just beyond the saved range and is marked loaded by hand, so that not being
    // loaded cannot be the reason its flags stay 0. The state is put back afterwards, since
    // nothing was really loaded that TearDown could unload.
    CModelStreamer::records[201].loadState = STREAMSTATE_LOADED;
    CModelStreamer::LoadModelFlags(huge.data(), static_cast<uint32_t>(huge.size()));
    EXPECT_EQ(CModelStreamer::records[10].flags, 0x04);
    EXPECT_EQ(CModelStreamer::records[201].flags, 0);
    CModelStreamer::records[201].loadState = STREAMSTATE_NOT_LOADED;
}

}  // namespace
