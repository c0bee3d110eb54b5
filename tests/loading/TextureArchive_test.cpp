// The rebuilt texture archive and the video card's formats: the caps file, the level load's choice
// between opening the archive and rebuilding it, the rebuild itself (sectors, padding, entries,
// what is left out, what a failure leaves behind) and its progress and error screens.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/FileAccess.h"
#include "core/Pad.h"
#include "core/PadState.h"
#include "game/Game.h"
#include "loading/CdStream.h"
#include "loading/ImageDirectory.h"
#include "loading/LoadingScreen.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VideoCaps.h"
#include "platform/kit/Immediate.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "shell/AppGlobals.h"
#include "shell/EnginePlugins.h"
#include "support/ArchiveWriter.h"
#include "support/DrawBox.h"
#include "support/GameFixture.h"
#include "support/KitOnWindow.h"
#include "support/KitStreamWriter.h"
#include "support/ModelStoresFixture.h"
#include "support/ShownFrame.h"
#include "support/TempFolder.h"
#include "support/TraceCapture.h"
#include "support/VideoCapsWriter.h"

namespace {

using test::ArchiveWriter;

constexpr int32_t kSlots = CModelStreamer::kNumDictionaryIds;

std::string AsString(const std::vector<uint8_t>& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// The city's three dictionaries: "trees" is exactly 3000 bytes (one 59 x 12 texture of 32-bit
// pixels), "cars" holds two small textures and "signs" a palette texture and a mipmapped one.
std::string TreesBytes()
{
    return AsString(test::WriteTexDictionary({{"bark", "", 0x0500, 59, 12, 32, 1, 0}}));
}

std::string CarsBytes()
{
    return AsString(test::WriteTexDictionary({{"paint", "", 0x0500, 8, 8, 32, 1, 0}, {"glass", "", 0x0600, 4, 4, 32, 1, 0}}));
}

std::string SignsBytes()
{
    return AsString(test::WriteTexDictionary(
        {{"arrow", "arrowm", 0x2500, 32, 32, 8, 1, 0}, {"board", "", 0x8500, 32, 16, 32, 6, 0}}));
}

// What a texture holds, to compare dictionaries read from different archives.
struct TextureContent
{
    std::string name;
    std::string mask;
    uint32_t format = 0;
    int width = 0;
    int height = 0;
    std::vector<std::vector<uint8_t>> levels;
    std::vector<uint32_t> palette;

    bool operator==(const TextureContent&) const = default;
};

std::vector<TextureContent> ContentOf(const kit::TexDictionary* dictionary)
{
    std::vector<TextureContent> contents;
    if (!dictionary)
        return contents;
    for (const kit::Texture* texture : dictionary->textures) {
        TextureContent content;
        content.name = texture->name;
        content.mask = texture->mask;
        if (const kit::Raster* raster = texture->raster) {
            content.format = raster->format;
            content.width = raster->width;
            content.height = raster->height;
            content.levels = raster->levels;
            for (const kit::Rgba& colour : raster->palette)
                content.palette.push_back(kit::PackColour(colour.red, colour.green, colour.blue, colour.alpha));
        }
        contents.push_back(content);
    }
    return contents;
}

int32_t ImageOf(int32_t slot)
{
    int32_t position = 0, size = 0;
    if (!CModelStreamer::GetImagePosition(CModelStreamer::kFirstDictionaryId + slot, position, size))
        return -1;
    return position >> 24;
}

// The directory entries of a directory file's bytes.
std::vector<ArchiveWriter::Entry> EntriesOf(const std::string& bytes)
{
    std::vector<ArchiveWriter::Entry> entries;
    CBoundedReader in(bytes.data(), bytes.size());
    CDirectoryEntry entry;
    while (CImageDirectory::ReadEntry(in, entry))
        entries.push_back({std::string(entry.GetName()), entry.sector, entry.sizeInSectors});
    return entries;
}

// The game on the null device in a game folder with the city's archive "models/krv3.img": the
// three dictionaries and a model entry between them, which the rebuild has no use for.
class TextureArchiveFixture : public test::GameFixture
{
protected:
    void SetUp() override
    {
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        mFolder.MakeFolder("game/data");
        mCity.Add("trees.txd", TreesBytes());
        mCity.Add("lamp.dff", AsString(test::WriteClump(test::MakeFixtureClump(1, 1))));
        mCity.Add("cars.txd", CarsBytes());
        mCity.Add("signs.txd", SignsBytes());
        ASSERT_TRUE(mCity.Write(Game("models/krv3.img"), Game("models/krv3.dir")));
    }

    std::string Game(const char* relative) const { return mFolder.Path(std::string("game/") + relative); }
    std::string Read(const char* relative) const { return mFolder.ReadFile(std::string("game/") + relative); }
    bool Exists(const char* relative) const
    {
        struct stat info;
        return ::stat(Game(relative).c_str(), &info) == 0;
    }

    // An archive and directory from an earlier rebuild, and the formats of another card.
    void WriteOldRebuild()
    {
        ArchiveWriter old;
        old.Add("trees.txd", TreesBytes());
        ASSERT_TRUE(old.Write(Game("models/txd.img"), Game("models/txd.dir")));
        mFolder.WriteFile("game/data/CAPS.DAT", test::VideoCapsBytes({0x0200, 0x0600, 0x0100, 0x0200}));
    }

    ArchiveWriter mCity;
};

// ---- the caps file -------------------------------------------------------------------------------

class VideoCapsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder.MakeFolder("DATA");
        ASSERT_TRUE(os::SetCurrentFolder(mFolder.Path().c_str()));
        CFileAccess::Initialise();
    }

    static std::array<int32_t, 4> Stored()
    {
        std::array<int32_t, 4> values;
        CVideoCaps::Read(values[0], values[1], values[2], values[3]);
        return values;
    }

    test::TempFolder mFolder;
};

TEST_F(VideoCapsTest, StoredFormatsAreComparedWithTheCardsAnswers)
{
    struct Case
    {
        const char* what;
        bool present;
        std::string bytes;
        std::array<int32_t, 4> read;
        bool changed;
    };
    const std::string ours = test::VideoCapsBytes(test::kOurCardsFormats);
    const Case cases[] = {
        {"no file", false, "", {-1, -1, -1, -1}, true},
        {"this card's formats", true, ours, test::kOurCardsFormats, false},
        {"another 32-bit format", true, test::VideoCapsBytes({0x0600, 0x0600, 0x0100, 0x0500}), {0x0600, 0x0600, 0x0100, 0x0500}, true},
        {"another 24-bit format", true, test::VideoCapsBytes({0x0500, 0x0500, 0x0100, 0x0500}), {0x0500, 0x0500, 0x0100, 0x0500}, true},
        {"another 1555 format", true, test::VideoCapsBytes({0x0500, 0x0600, 0x0200, 0x0500}), {0x0500, 0x0600, 0x0200, 0x0500}, true},
        {"a palette kept", true, test::VideoCapsBytes({0x0500, 0x0600, 0x0100, 0x2500}), {0x0500, 0x0600, 0x0100, 0x2500}, true},
        {"a file cut after ten bytes", true, ours.substr(0, 10), {0x0500, 0x0600, -1, -1}, true},
        {"an empty file", true, "", {-1, -1, -1, -1}, true},
        {"bytes after the four values", true, ours + "more", test::kOurCardsFormats, false},
    };
    for (const Case& c : cases) {
        os::RemoveFile("DATA\\CAPS.DAT");
        if (c.present)
            mFolder.WriteFile("DATA/CAPS.DAT", c.bytes);
        EXPECT_EQ(Stored(), c.read) << c.what;
        EXPECT_EQ(CVideoCaps::HaveChanged(), c.changed) << c.what;
    }

    int32_t current[CVideoCaps::kNumFormats];
    CVideoCaps::GetCurrent(current);
    for (int32_t i = 0; i < CVideoCaps::kNumFormats; ++i)
        EXPECT_EQ(current[i], static_cast<int32_t>(kit::RasterFormatChosen(kit::RASTER_TEXTURE, CVideoCaps::kAskedFormats[i])));
}

TEST_F(VideoCapsTest, WriteStoresTheFourAnswersOrLeavesTheOldFile)
{
    mFolder.WriteFile("DATA/CAPS.DAT", test::VideoCapsBytes({1, 2, 3, 4}));
    ASSERT_TRUE(CVideoCaps::Write());
    EXPECT_EQ(mFolder.ReadFile("DATA/CAPS.DAT"), test::VideoCapsBytes(test::kOurCardsFormats));
    EXPECT_FALSE(CVideoCaps::HaveChanged());
    EXPECT_FALSE(os::FolderExists("DATA\\CAPS.DAT.tmp"));
    EXPECT_TRUE(mFolder.ReadFile("DATA/CAPS.DAT.tmp").empty());

    // A write that cannot make its temporary file leaves the old one as it was.
    mFolder.WriteFile("DATA/CAPS.DAT", test::VideoCapsBytes({1, 2, 3, 4}));
    mFolder.MakeFolder("DATA/CAPS.DAT.tmp");
    test::TraceCapture traces;
    EXPECT_FALSE(CVideoCaps::Write());
    EXPECT_EQ(mFolder.ReadFile("DATA/CAPS.DAT"), test::VideoCapsBytes({1, 2, 3, 4}));
    EXPECT_TRUE(traces.HasTrace("DATA\\CAPS.DAT cannot be written\n"));
}

// ---- the level load's streaming set-up -------------------------------------------------------------

// Makes a folder of the game folder read-only, as an installed game's folder is, until the object
// goes. The superuser writes into read-only folders all the same; for a test run as the superuser
// the temporary files the rebuild and the caps file start with are taken by folders as well.
class ReadOnlyFolder
{
public:
    ReadOnlyFolder(const test::TempFolder& folder, const std::string& relative, const char* firstWrite)
        : mPath(folder.Path(relative))
    {
        ::chmod(mPath.c_str(), 0555);
        const std::string probe = mPath + "/probe";
        if (os::File* file = os::OpenFile(probe.c_str(), "wb")) {
            os::CloseFile(file);
            os::RemoveFile(probe.c_str());
            folder.MakeFolder(relative + "/" + firstWrite);
        }
    }
    ~ReadOnlyFolder() { ::chmod(mPath.c_str(), 0755); }

private:
    std::string mPath;
};

class SetupStreamingTest : public TextureArchiveFixture
{
protected:
    void SetUp() override
    {
        TextureArchiveFixture::SetUp();
        // As the program starts: the disc reader and the version stamp, the render side, the core.
        ASSERT_TRUE(CGame::InitialiseBeforeEngine());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        ASSERT_TRUE(CGame::InitialiseCore());
    }

    static int32_t Slot(const char* name) { return CTexDictionaryStore::FindSlot(name); }
};

TEST_F(SetupStreamingTest, TheCardsOwnFormatsAndAnArchiveOpenItWithoutARebuild)
{
    WriteOldRebuild();
    mFolder.WriteFile("game/data/CAPS.DAT", test::VideoCapsBytes(test::kOurCardsFormats));
    const std::string oldArchive = Read("models/txd.img");
    const int presents = kit::GetNullDeviceLog().presents;

    ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
    EXPECT_EQ(Read("models/txd.img"), oldArchive);
    EXPECT_EQ(Read("data/CAPS.DAT"), test::VideoCapsBytes(test::kOurCardsFormats));
    ASSERT_EQ(CdStream::GetImageCount(), 2);
    EXPECT_STREQ(CdStream::GetImageName(1), "MODELS\\TXD.IMG");
    // The old archive's directory is read: it holds "trees" alone, which it takes from the city's.
    EXPECT_EQ(ImageOf(Slot("trees")), 1);
    EXPECT_EQ(ImageOf(Slot("cars")), 0);
    EXPECT_EQ(ImageOf(Slot("signs")), 0);
    // No conversion screens, which would be a frame a dictionary slot: the level load's loading
    // screens alone were shown.
    EXPECT_LT(kit::GetNullDeviceLog().presents - presents, kSlots);
}

TEST_F(SetupStreamingTest, AnotherCardsFormatsNoFormatsOrNoArchiveRebuildIt)
{
    struct Case
    {
        const char* what;
        bool archive;
        bool caps;
        std::array<int32_t, 4> formats;
    };
    const Case cases[] = {
        {"another card's formats", true, true, {0x0200, 0x0600, 0x0100, 0x0200}},
        {"no caps file", true, false, {}},
        {"the card's formats but no archive", false, true, test::kOurCardsFormats},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        os::RemoveFile("models/txd.img");
        os::RemoveFile("models/txd.dir");
        os::RemoveFile("data/CAPS.DAT");
        if (c.archive)
            WriteOldRebuild();
        if (c.caps)
            mFolder.WriteFile("game/data/CAPS.DAT", test::VideoCapsBytes(c.formats));
        else
            os::RemoveFile("data/CAPS.DAT");

        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
        EXPECT_EQ(gAppGlobals.quit, 0);
        EXPECT_EQ(Read("data/CAPS.DAT"), test::VideoCapsBytes(test::kOurCardsFormats));
        const std::vector<ArchiveWriter::Entry> written = EntriesOf(Read("models/txd.dir"));
        ASSERT_EQ(written.size(), 3u);
        EXPECT_EQ(written[0].name, "trees.txd");
        EXPECT_EQ(written[1].name, "cars.txd");
        EXPECT_EQ(written[2].name, "signs.txd");
        // Streaming started again with the new archive opened last: its dictionaries win.
        ASSERT_EQ(CdStream::GetImageCount(), 2);
        EXPECT_STREQ(CdStream::GetImageName(1), "MODELS\\TXD.IMG");
        for (const char* name : {"trees", "cars", "signs"})
            EXPECT_EQ(ImageOf(Slot(name)), 1) << name;
        EXPECT_TRUE(CGame::Shutdown());
    }
}

TEST_F(SetupStreamingTest, AGameFolderThatCannotBeWrittenPlaysOnWithTheCitysArchive)
{
    test::TraceCapture traces;
    {
        ReadOnlyFolder models(mFolder, "game/models", "txd.img.tmp");
        ReadOnlyFolder data(mFolder, "game/data", "CAPS.DAT.tmp");
        ASSERT_TRUE(CGame::LoadLevel("DATA\\KRV3.DAT"));
    }
    EXPECT_TRUE(traces.HasTrace("models\\txd.img cannot be created; the texture dictionaries stay in their archives\n"));
    EXPECT_EQ(gAppGlobals.quit, 0);
    EXPECT_FALSE(Exists("data/CAPS.DAT"));
    EXPECT_FALSE(Exists("models/txd.img"));
    EXPECT_FALSE(Exists("models/txd.dir"));
    ASSERT_EQ(CdStream::GetImageCount(), 1);
    for (const char* name : {"trees", "cars", "signs"})
        EXPECT_EQ(ImageOf(Slot(name)), 0) << name;
    EXPECT_EQ(CModelStreamer::GetSizeInSectors(CModelStreamer::kFirstDictionaryId + Slot("trees")), 2);
}

// ---- the rebuild -----------------------------------------------------------------------------------

// The rebuild by itself: the streamer started over the city's archive, with the render side up so
// that its screens are drawn on the null device.
class RebuildTest : public TextureArchiveFixture
{
protected:
    void SetUp() override
    {
        TextureArchiveFixture::SetUp();
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        test::StartModelStores();
        // A slot of a dictionary that was never in an archive (loaded from a file of its own).
        mLoose = CTexDictionaryStore::AddSlot("loose");
        ASSERT_GE(mLoose, 0);
        CTexDictionaryStore::CreateEmptyDictionary(mLoose);
        ASSERT_TRUE(CdStream::StartReader(2));
        ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
        CModelStreamer::Init();
        mTrees = CTexDictionaryStore::FindSlot("trees");
        mCars = CTexDictionaryStore::FindSlot("cars");
        mSigns = CTexDictionaryStore::FindSlot("signs");
        ASSERT_GE(mTrees, 0);
        ASSERT_GE(mCars, 0);
        ASSERT_GE(mSigns, 0);
        gFrames = 0;
    }

    void TearDown() override
    {
        CGame::DisconnectLinks();
        test::StopModelStreaming();
        CModelInfoStore::Shutdown();
        GameFixture::TearDown();
    }

    // Reads the slots' dictionaries through the streamer, as the archives now hold them.
    std::vector<std::vector<TextureContent>> LoadAll()
    {
        std::vector<std::vector<TextureContent>> all;
        for (int32_t slot : {mTrees, mCars, mSigns})
            CModelStreamer::QueueModelLoad(CModelStreamer::kFirstDictionaryId + slot, STREAMFLAGS_GAME_KEEP);
        CModelStreamer::FlushModelRequests();
        for (int32_t slot : {mTrees, mCars, mSigns}) {
            all.push_back(ContentOf(CTexDictionaryStore::GetDictionary(slot)));
            CModelStreamer::UnloadModel(CModelStreamer::kFirstDictionaryId + slot);
        }
        return all;
    }

    // The game's links, but the error screen's own: the loading and conversion screens the front
    // end draws, each frame counted, Escape going down as the keyboard handler would put it down
    // before frame `gEscapeFrame`, and the quit flag the shell's.
    static inline int gFrames = 0;
    static inline int gEscapeFrame = 0;
    static inline uint32_t gMillisecondsAFrame = 0;  // the null clock moves on by this at each frame
    static void CountFrame()
    {
        os::AdvanceNullTime(gMillisecondsAFrame);
        if (++gFrames == gEscapeFrame) {
            CPad::keyboardTemp.Set(KEY_ESC, 255);
            kit::ClearNullDeviceDraws();  // this frame's drawings are looked at afterwards
        }
        if (gFrames > 5000)
            gAppGlobals.quit = 1;  // the screen never let go: stop it
    }
    static bool Quitting() { return gAppGlobals.quit != 0; }
    static void Quit() { gAppGlobals.quit = 1; }
    static void ConnectScreens(int escapeFrame)
    {
        gEscapeFrame = escapeFrame;
        CGame::ConnectLinks();
        CLoadingScreenLinks links;
        links.showLoadingScreen = ShowLoadingScreen;
        links.showConversionScreen = ShowConversionScreen;
        links.processMessages = CountFrame;
        links.isQuitting = Quitting;
        links.quit = Quit;
        CLoadingScreen::SetLinks(links);
    }

    int32_t mLoose = -1;
    int32_t mTrees = -1;
    int32_t mCars = -1;
    int32_t mSigns = -1;
};

TEST_F(RebuildTest, EachDictionaryOfTheArchivesFillsWholeSectorsOfTheNewArchive)
{
    ASSERT_EQ(TreesBytes().size(), 3000u);
    ConnectScreens(0);
    ASSERT_TRUE(CModelStreamer::RebuildTextureArchive());
    // Progress for the first slot holding a dictionary; the null clock stands still, so no
    // other frame falls due.
    EXPECT_EQ(gFrames, 1);
    EXPECT_EQ(gAppGlobals.quit, 0);

    // In slot order, each from a sector boundary; "loose" has no archive entry and is left out,
    // and so are the model and the free slots.
    const std::string image = Read("models/txd.img");
    const std::vector<ArchiveWriter::Entry> entries = EntriesOf(Read("models/txd.dir"));
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, "trees.txd");
    EXPECT_EQ(entries[0].sector, 0u);
    EXPECT_EQ(entries[0].sizeInSectors, 2u);
    EXPECT_EQ(entries[1].name, "cars.txd");
    EXPECT_EQ(entries[1].sector, 2u);
    EXPECT_EQ(entries[2].name, "signs.txd");
    EXPECT_EQ(entries[2].sector, entries[1].sector + entries[1].sizeInSectors);
    const uint32_t sectors = entries[2].sector + entries[2].sizeInSectors;
    ASSERT_EQ(image.size(), sectors * 2048u);

    // The 3000-byte dictionary, then 1096 zero bytes to the end of its second sector.
    EXPECT_EQ(image.substr(0, 3000), TreesBytes());
    EXPECT_EQ(image.substr(3000, 1096), std::string(1096, '\0'));
    EXPECT_EQ(image.substr(4096, CarsBytes().size()), CarsBytes());
    EXPECT_EQ(image.substr(entries[2].sector * 2048u, SignsBytes().size()), SignsBytes());

    // The card's formats are stored; nothing of the rebuild stays in memory or on disc.
    EXPECT_EQ(Read("data/CAPS.DAT"), test::VideoCapsBytes(test::kOurCardsFormats));
    EXPECT_FALSE(Exists("models/txd.img.tmp"));
    EXPECT_FALSE(Exists("models/txd.dir.tmp"));
    for (int32_t slot : {mTrees, mCars, mSigns}) {
        EXPECT_EQ(CTexDictionaryStore::GetDictionary(slot), nullptr) << slot;
        EXPECT_FALSE(CModelStreamer::IsLoaded(CModelStreamer::kFirstDictionaryId + slot)) << slot;
    }
    EXPECT_EQ(CModelStreamer::requestedCount, 0);
    EXPECT_NE(CTexDictionaryStore::GetDictionary(mLoose), nullptr);
}

// Progress frames come for the slots that hold a dictionary, at most one each 1/30 s: with each
// frame taking 40 ms, one for each of the three dictionaries and none for the other 847 slots
// (the loose dictionary of no archive entry, the model slots, the free ones); taking 20 ms, the
// first alone, as no later one is due before the rebuild ends.
TEST_F(RebuildTest, ProgressFramesComeForTheDictionariesAtMostThirtyASecond)
{
    struct Case
    {
        uint32_t millisecondsAFrame;
        int frames;
    };
    for (const Case c : {Case{40, 3}, Case{20, 1}}) {
        SCOPED_TRACE(c.millisecondsAFrame);
        ConnectScreens(0);
        gFrames = 0;
        gMillisecondsAFrame = c.millisecondsAFrame;
        const int presents = kit::GetNullDeviceLog().presents;
        ASSERT_TRUE(CModelStreamer::RebuildTextureArchive());
        gMillisecondsAFrame = 0;
        EXPECT_EQ(gFrames, c.frames);
        EXPECT_EQ(kit::GetNullDeviceLog().presents - presents, c.frames);
    }
}

TEST_F(RebuildTest, TheRebuiltArchiveReadBackThroughTheDiscReaderGivesTheSameTextures)
{
    const std::vector<std::vector<TextureContent>> before = LoadAll();
    ASSERT_EQ(before.size(), 3u);
    ASSERT_EQ(before[0].size(), 1u);
    ASSERT_EQ(before[1].size(), 2u);
    ASSERT_EQ(before[2].size(), 2u);
    EXPECT_EQ(before[2][1].levels.size(), 6u);
    EXPECT_EQ(before[2][0].palette.size(), 256u);

    ConnectScreens(0);
    ASSERT_TRUE(CModelStreamer::RebuildTextureArchive());

    // As the level load goes on after a rebuild: the streamer again, with the new archive last.
    CModelStreamer::Shutdown();
    ASSERT_TRUE(CdStream::OpenImage(CModelStreamer::kRebuiltArchive));
    CModelStreamer::Init();
    for (int32_t slot : {mTrees, mCars, mSigns})
        ASSERT_EQ(ImageOf(slot), 1) << slot;
    EXPECT_EQ(LoadAll(), before);
}

// Makes every file grow no larger than `bytes` while the object lives, as a full disc would: a
// write past it fails (and is no signal).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        mOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &mOld);
        rlimit limit = mOld;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &mOld);
        ::signal(SIGXFSZ, mOldHandler);
    }

private:
    rlimit mOld{};
    sighandler_t mOldHandler = nullptr;
};

TEST_F(RebuildTest, AFailedWriteShowsTheErrorUntilEscapeAndLeavesTheOldFiles)
{
    struct Case
    {
        const char* what;
        bool fullDisc;        // the archive cannot grow past 4200 bytes: "trees" fits, "cars" not
        bool directoryTaken;  // a folder stands where the directory is written first
        int stoppedAt;        // the slot the rebuild stopped at, 850 after the last
        const char* trace;
    };
    const Case cases[] = {
        {"a dictionary that does not fit on the disc", true, false, mCars,
         "cars.txd cannot be written into models\\txd.img\n"},
        {"a directory that cannot be written", false, true, kSlots,
         "models\\txd.img and models\\txd.dir cannot be written\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteOldRebuild();
        const std::string oldArchive = Read("models/txd.img");
        const std::string oldDirectory = Read("models/txd.dir");
        const std::string oldCaps = Read("data/CAPS.DAT");
        if (c.directoryTaken)
            mFolder.MakeFolder("game/models/txd.dir.tmp");
        gAppGlobals.quit = 0;
        gFrames = 0;
        // A progress frame for the first dictionary (the null clock stands still), then the
        // error screen; Escape goes down before the error screen's third frame, so it shows
        // until then.
        const int escapeFrame = 1 + 3;
        ConnectScreens(escapeFrame);
        CPad::keyboardTemp.Clear();
        test::TraceCapture traces;

        const uint32_t startTime = os::GetMillisecondTime();
        bool rebuilt = true;
        if (c.fullDisc) {
            FileSizeLimit limit(4200);
            rebuilt = CModelStreamer::RebuildTextureArchive();
        } else {
            rebuilt = CModelStreamer::RebuildTextureArchive();
        }
        EXPECT_FALSE(rebuilt);
        EXPECT_TRUE(traces.HasTrace(c.trace));
        EXPECT_EQ(gFrames, escapeFrame) << "the screen stays until Escape goes down, and no longer";
        // The error screen waits for the player at 30 frames a second: a wait of 1/30 s after each
        // of its frames before the one Escape ended (on the null clock a wait lasts its time-out).
        EXPECT_GE(os::GetMillisecondTime() - startTime, 2u * 33u);
        EXPECT_EQ(gAppGlobals.quit, 1);

        // The error screen's last frame, its bar at the slot the rebuild stopped at, then the
        // bare loading screen: black and the splash.
        const std::vector<kit::NullDrawRecord>& draws = kit::GetNullDeviceLog().draws;
        ASSERT_GT(draws.size(), 7u);
        EXPECT_EQ(draws[3].colours[0], kit::PackColour(255, 217, 106, 255));
        EXPECT_FLOAT_EQ(test::BoxOf(draws[3]).right, 200.0f + 240.0f * static_cast<float>(c.stoppedAt) / 850.0f);
        EXPECT_EQ(draws[draws.size() - 2].colours[0], 0xFF000000u);
        EXPECT_EQ(draws[draws.size() - 1].colours[0], 0xFFFFFFFFu);

        EXPECT_EQ(Read("models/txd.img"), oldArchive);
        EXPECT_EQ(Read("models/txd.dir"), oldDirectory);
        EXPECT_EQ(Read("data/CAPS.DAT"), oldCaps);
        EXPECT_FALSE(Exists("models/txd.img.tmp"));
        if (c.directoryTaken)
            ::rmdir(Game("models/txd.dir.tmp").c_str());
        EXPECT_FALSE(Exists("models/txd.dir.tmp"));
        for (int32_t slot : {mTrees, mCars, mSigns})
            EXPECT_EQ(CTexDictionaryStore::GetDictionary(slot), nullptr) << slot;
    }
}

// ---- the screens -------------------------------------------------------------------------------------

using ConversionScreenTest = test::GameFixture;

TEST_F(ConversionScreenTest, TheProgressFrameDrawsTheSplashTheBarTheBoxAndTheText)
{
    struct Case
    {
        int width, height;
        int done;
    };
    const Case cases[] = {{640, 448, 0}, {640, 448, 425}, {640, 448, 850}, {800, 600, 425}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", " << c.done << " of 850");
        gAppGlobals.screenWidth = c.width;
        gAppGlobals.screenHeight = c.height;
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        kit::ClearNullDeviceDraws();
        const int presents = kit::GetNullDeviceLog().presents;
        CModelStreamer::ShowConversionProgress(c.done, 850, "CVT_MSG");
        EXPECT_EQ(kit::GetNullDeviceLog().presents, presents + 1);

        const float sx = c.width / 640.0f, sy = c.height / 448.0f;
        const std::vector<kit::NullDrawRecord>& draws = kit::GetNullDeviceLog().draws;
        ASSERT_GT(draws.size(), 5u);
        EXPECT_EQ(draws[0].colours[0], 0xFF000000u);
        EXPECT_EQ(draws[1].colours[0], 0xFFFFFFFFu);
        EXPECT_EQ(draws[1].states[kit::RenderState::TextureAddressU], kit::TEXTURE_ADDRESS_CLAMP);
        struct Rect
        {
            float left, top, right, bottom;
            uint32_t colour;
        };
        const Rect expected[] = {
            {200, 240, 440, 248, kit::PackColour(64, 64, 64, 255)},
            {200, 240, 200 + 240.0f * c.done / 850.0f, 248, kit::PackColour(255, 217, 106, 255)},
            {120, 150, 520, 228, kit::PackColour(50, 50, 50, 210)},
        };
        for (size_t i = 0; i < 3; ++i) {
            const test::DrawBox box = test::BoxOf(draws[2 + i]);
            EXPECT_EQ(draws[2 + i].colours[0], expected[i].colour) << i;
            EXPECT_FLOAT_EQ(box.left, expected[i].left * sx) << i;
            EXPECT_FLOAT_EQ(box.top, expected[i].top * sy) << i;
            EXPECT_FLOAT_EQ(box.right, expected[i].right * sx) << i;
            EXPECT_FLOAT_EQ(box.bottom, expected[i].bottom * sy) << i;
        }
        // The text after them, in the bar's colour, from (170, 160) on.
        for (size_t i = 5; i < draws.size(); ++i) {
            EXPECT_EQ(draws[i].primitive, kit::PrimitiveType::TriList) << i;
            EXPECT_EQ(draws[i].colours[0], kit::PackColour(255, 217, 106, 255)) << i;
            EXPECT_GE(test::BoxOf(draws[i]).left, 170.0f * sx - 0.5f) << i;
        }
        CGame::ShutdownRenderSide();
    }
}

TEST_F(ConversionScreenTest, TheGamesLinksLetTheErrorScreenEndTheProgram)
{
    ASSERT_TRUE(CGame::InitialiseRenderSide());
    CGame::ConnectLinks();
    ASSERT_TRUE(CGame::InitialiseCore());
    // Escape went down: one frame of the error, the bare loading screen, and the shell's quit
    // flag is set.
    CPad::keyboardTemp.Set(KEY_ESC, 255);
    int presents = kit::GetNullDeviceLog().presents;
    CModelStreamer::ShowConversionError(0, 850, "CVT_ERR");
    EXPECT_EQ(gAppGlobals.quit, 1);
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents + 2);

    // With the program quitting already, nothing more is drawn.
    presents = kit::GetNullDeviceLog().presents;
    CModelStreamer::ShowConversionError(0, 850, "CVT_ERR");
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents);

    // Without the game's links (the core shutdown takes them back) the screen cannot wait for a
    // key and has nothing to draw with: it returns at once, nothing drawn and nothing told to quit.
    CGame::ShutdownCore();
    gAppGlobals.quit = 0;
    CModelStreamer::ShowConversionError(0, 850, "CVT_ERR");
    EXPECT_EQ(gAppGlobals.quit, 0);
    EXPECT_EQ(kit::GetNullDeviceLog().presents, presents);
}

}  // namespace

// ---- the progress frame on the OpenGL device ---------------------------------------------------------

TEST(TextureArchiveBackend, HalfWayTheBarIsGoldLeftOfTheCentreAndGreyRightOfIt)
{
    test::TempFolder folder;
    os::Window* window = nullptr;
    std::string error;
    ASSERT_TRUE(test::StartKitOnWindow("gl", os::BackendKind::Sdl, "conversion", 640, 448, 0, window, nullptr, &error))
        << error;
    kit::KeepShownFrames(true);
    gAppGlobals.screenWidth = 640;
    gAppGlobals.screenHeight = 448;
    folder.MakeFolder("DATA");
    ASSERT_TRUE(os::SetCurrentFolder(folder.Path().c_str()));
    CFileAccess::Initialise();
    CGame::ConnectLinks();
    ASSERT_TRUE(CGame::InitialiseRenderSide());

    CModelStreamer::ShowConversionProgress(425, 850, "CVT_MSG");

    test::ShownFrame frame;
    ASSERT_TRUE(frame.Read());
    ASSERT_EQ(frame.Width(), 640);
    ASSERT_EQ(frame.Height(), 448);
    const int barRow = 244;
    const auto expectPixel = [&](int x, int y, int r, int g, int b) {
        const kit::Rgba pixel = frame.Pixel(x, y);
        EXPECT_NEAR(pixel.red, r, 2) << x << ", " << y;
        EXPECT_NEAR(pixel.green, g, 2) << x << ", " << y;
        EXPECT_NEAR(pixel.blue, b, 2) << x << ", " << y;
    };
    for (int x : {202, 260, 317})
        expectPixel(x, barRow, 255, 217, 106);
    for (int x : {323, 380, 437})
        expectPixel(x, barRow, 64, 64, 64);
    expectPixel(100, barRow, 255, 255, 255);  // the splash beside the bar
    expectPixel(500, barRow, 255, 255, 255);

    // The card's formats are the same on this device as on the null device.
    folder.WriteFile("DATA/CAPS.DAT", test::VideoCapsBytes(test::kOurCardsFormats));
    EXPECT_FALSE(CVideoCaps::HaveChanged());

    test::StopGame();
    ResetShell();
    test::StopKitOnWindow(window);
}
