// The player's skins and the menu's preview of them, in a game folder of the test's own: skin
// pictures read, kept and counted in the "skin" dictionary, the player model found in its
// archive (open or not), the turning preview and its placement before the camera.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "core/FileAccess.h"
#include "core/Timer.h"
#include "frontend/PlayerSkin.h"
#include "loading/CdStream.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerState.h"
#include "platform/kit/Atomic.h"
#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Geometry.h"
#include "platform/kit/Material.h"
#include "platform/kit/Texture.h"
#include "platform/kit/null/NullDevice.h"
#include "platform/kit/RenderState.h"
#include "platform/os/Files.h"
#include "render/KitHelpers.h"
#include "render/RenderPlugins.h"
#include "support/ArchiveWriter.h"
#include "support/BmpWriter.h"
#include "support/KitStreamWriter.h"
#include "support/MenuFixture.h"
#include "support/TraceCapture.h"

namespace {

// Runs CPlayerSkin against real files in a temporary game folder and judges it by what can be seen
// from outside: texture reference counts, the size of the skin dictionary, captured traces, the
// count of open archives and the null device's list of drawn meshes. The fixture brings up the
// menu, the archive reader and the skins in that order, and a test then writes its pictures or
// archive before it asks for a skin or a preview. The player's slot 0, the pause-mode clock, the
// field of view and the archive list are global, so the order of steps within a test matters.
constexpr const char* kBuiltIn = "$$\"\"";

// The writers give byte vectors, while the archive takes strings. Building from the iterator range
// keeps zero bytes, which a C-string constructor would stop at.
std::string Bytes(const std::vector<uint8_t>& data)
{
    return std::string(data.begin(), data.end());
}

// The player model: one atomic of a textured geometry on a root frame.
std::string PlayerClump()
{
    test::FixtureClump clump = test::MakeFixtureClump(1, 1);
    clump.geometries[0].textured = true;
    return Bytes(test::WriteClump(clump));
}

// mAudio and mCamera come from the base class. Game() goes through mAudio, so nothing may be
// written to the game folder before StartMenu has run.
class PlayerSkinTest : public test::MenuFixture
{
protected:
    void SetUp() override
    {
        StartMenu();
        CdStream::StartReader(5);
        CPlayerSkin::Initialise();
        gPlayers[0].Clear();
        // WriteSkin and the built-in picture write straight into these two folders, so they are
        // made here for every test.
        Game().MakeFolder("skins");
        Game().MakeFolder("models/generic");
    }

    void TearDown() override
    {
        // The player's hold on his skin is given up first, while the skin dictionary still exists.
        // Shutdown of the skins comes only after that, and the base class goes last.
        gPlayers[0].DeleteSkin();
        gPlayers[0].Clear();
        CPlayerSkin::Shutdown();
        CdStream::Shutdown();
        // The field of view is global and previews change it, so a fixed value is put back for
        // whatever runs next.
        SetFieldOfView(45.0f);
        MenuFixture::TearDown();
    }

    const test::TempFolder& Game() const { return mAudio->Folder().Folder(); }

    // The name goes in bare, without folder or extension. The result is a 2 by 2 picture of one
    // colour.
    void WriteSkin(const std::string& name, uint8_t r, uint8_t g, uint8_t b) const
    {
        Game().WriteFile("skins/" + name + ".bmp", test::WriteBmp(test::SolidBmp(2, 2, r, g, b)));
    }

    // An archive "models/krv3.img" with the entries given, and its directory.
    void WriteArchive(const test::ArchiveWriter& archive) const
    {
        // ASSERT_TRUE needs a function that returns void. A failure leaves this helper only, and
        // the calling test runs on.
        ASSERT_TRUE(archive.Write(Game().Path("models/krv3.img"), Game().Path("models/krv3.dir")));
    }

    // Gives -1 when the slot has no dictionary, so an expected 0 also proves that the dictionary
    // outlives its last skin.
    static int SkinCount()
    {
        kit::TexDictionary* skins = CTexDictionaryStore::GetDictionary(CPlayerSkin::GetSkinSlot());
        return skins ? int(skins->textures.size()) : -1;
    }

    // Returns the material's own pointer without taking a reference, so the caller must not
    // destroy it. at() throws if the clump has no atomic or the geometry no material.
    static kit::Texture* FirstMaterialTexture(kit::Clump* clump)
    {
        kit::Geometry* geometry = kit::AtomicGetGeometry(clump->atomics.at(0));
        return geometry->materials.materials.at(0)->texture;
    }
};

TEST_F(PlayerSkinTest, ASkinIsReadOnceAndKeptWhileItIsHeld)
{
    WriteSkin("redcoat", 200, 20, 20);
    // Each successful request hands the caller one reference, to be given back with
    // TextureDestroy. The count goes 1, 2 over the two requests and the two releases bring it down
    // again.
    kit::Texture* first = CPlayerSkin::GetSkinTexture("redcoat");
    ASSERT_NE(first, nullptr);
    EXPECT_STREQ(first->name, "redcoat") << "named by the skin, not the path";
    EXPECT_EQ(first->refCount, 1);
    EXPECT_EQ(SkinCount(), 1);

    // Found again without the disc, with one reference more.
    ASSERT_TRUE(os::RemoveFile(Game().Path("skins/redcoat.bmp").c_str()));
    kit::Texture* second = CPlayerSkin::GetSkinTexture("redcoat");
    EXPECT_EQ(second, first);
    EXPECT_EQ(first->refCount, 2);

    // The last release takes it out; the next request goes to the disc, where it is gone.
    kit::TextureDestroy(second);
    kit::TextureDestroy(first);
    EXPECT_EQ(SkinCount(), 0);
    // Capturing starts only here, so the list holds nothing but what the failed request itself
    // would write.
    test::TraceCapture traces;
    EXPECT_EQ(CPlayerSkin::GetSkinTexture("redcoat"), nullptr);
    EXPECT_EQ(SkinCount(), 0);
    EXPECT_TRUE(traces.Traces().empty()) << "a skin without a picture is not traced";
}

// A miss must not be remembered: the same name fails first and succeeds once its picture is
// written, with no reset in between.
TEST_F(PlayerSkinTest, AMissingSkinIsLookedForOnEveryRequest)
{
    EXPECT_EQ(CPlayerSkin::GetSkinTexture("later"), nullptr);
    EXPECT_EQ(SkinCount(), 0);
    WriteSkin("later", 10, 200, 10);
    kit::Texture* texture = CPlayerSkin::GetSkinTexture("later");
    ASSERT_NE(texture, nullptr);
    kit::TextureDestroy(texture);
}

TEST_F(PlayerSkinTest, OnlyTheExactBuiltInNameIsTheBuiltInPicture)
{
    Game().WriteFile("models/generic/player.bmp", test::WriteBmp(test::SolidBmp(2, 2, 1, 2, 3)));
    const struct
    {
        const char* name;
        const char* file;  // in the game folder, or none
        bool found;
    } cases[] = {
        {kBuiltIn, nullptr, true},
        {"$$\"\"x", nullptr, false},
        {"$$\"\"x", "skins/$$\"\"x.bmp", true},
        {"$$\"", nullptr, false},
    };
    // The order of the cases matters. The second and third ask for the same name, first with no
    // file under skins and then with one; swapped, the file would already be there for the case
    // that expects nothing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.file)
            Game().WriteFile(c.file, test::WriteBmp(test::SolidBmp(2, 2, 9, 9, 9)));
        kit::Texture* texture = CPlayerSkin::GetSkinTexture(c.name);
        EXPECT_EQ(texture != nullptr, c.found);
        if (texture) {
            EXPECT_STREQ(texture->name, c.name);
        }
        // Releasing the texture empties the dictionary of it before the next case. In the two
        // cases that find nothing, the pointer passed is null.
        kit::TextureDestroy(texture);
    }
}

TEST_F(PlayerSkinTest, ABadPictureOrANameWithAFolderGivesNoSkinAndThePlayerTakesTheBuiltInOne)
{
    Game().WriteFile("models/generic/player.bmp", test::WriteBmp(test::SolidBmp(2, 2, 1, 2, 3)));
    // Only the compression field is changed, to 1, in a picture that is otherwise well formed, so
    // the trace can be pinned to that one cause.
    Game().WriteFile("skins/broken.bmp",
                     test::WithBmpField32(test::WriteBmp(test::SolidBmp(2, 2, 0, 0, 0)), test::BMP_COMPRESSION, 1));
    // A readable picture really lies one level above skins. Were the name simply joined to the
    // folder, "../outside" would load, so the refusal must come from the name itself.
    Game().WriteFile("outside.bmp", test::WriteBmp(test::SolidBmp(2, 2, 0, 0, 0)));
    const struct
    {
        const char* name;
        const char* trace;
    } cases[] = {
        {"broken", "Skin \"broken\" not read: the picture is compressed"},
        {"..\\outside", "Skin \"..\\outside\" refused: a skin's name holds no folder"},
        {"../outside", "Skin \"../outside\" refused: a skin's name holds no folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TraceCapture traces;
        // Setting the name loads the skin at once, falling back to the built-in picture. The
        // player holds just one skin from round to round, hence the count of 1 in each.
        gPlayers[0].SetSkinName(c.name);
        EXPECT_TRUE(traces.HasTrace(c.trace));
        ASSERT_NE(gPlayers[0].skinTexture, nullptr);
        EXPECT_STREQ(gPlayers[0].skinTexture->name, kBuiltIn);
        EXPECT_EQ(SkinCount(), 1) << "only the built-in skin is kept";
    }
}

TEST_F(PlayerSkinTest, ThePlayerModelIsFoundInItsDirectoryInAnyCaseWithinTheNamesField)
{
    // Odd starting values show whether a failed search writes to its outputs; it must leave them
    // alone.
    uint32_t position = 77;
    uint32_t size = 88;
    EXPECT_FALSE(CPlayerSkin::FindPlayerDff(position, size)) << "no directory";
    EXPECT_EQ(position, 77u);

    test::ArchiveWriter archive;
    // This entry comes first so that the model does not start at sector 0, and a search that left
    // the start at zero would be noticed.
    archive.Add("player.txd", std::string(3000, 't'));
    // A name that fills its 24 bytes is not "player.dff" however it begins.
    archive.AddDirectoryOnly("player.dff" + std::string(14, 'x'), 40, 1);
    archive.Add("PLAYER.DFF", PlayerClump());
    WriteArchive(archive);
    ASSERT_TRUE(CPlayerSkin::FindPlayerDff(position, size));
    // Index 2 is the third entry added, after the text dictionary and the 24-byte name (10
    // characters plus 14). A match on the beginning alone would have stopped at index 1.
    EXPECT_EQ(position, archive.Entries()[2].sector);
    EXPECT_EQ(size, archive.Entries()[2].sizeInSectors);

    test::ArchiveWriter other;
    other.Add("cop.dff", PlayerClump());
    WriteArchive(other);
    position = size = 5;
    EXPECT_FALSE(CPlayerSkin::FindPlayerDff(position, size));
    EXPECT_EQ(position, 5u);
    EXPECT_EQ(size, 5u);
}

TEST_F(PlayerSkinTest, ThePreviewOpensTheArchiveItselfBeforeAGameAndUsesTheGamesAfter)
{
    test::ArchiveWriter archive;
    archive.Add("player.dff", PlayerClump());
    WriteArchive(archive);

    // With no image open, the loader has to open the archive itself; this condition is what makes
    // the first half of the test meaningful.
    ASSERT_EQ(CdStream::GetImageCount(), 0);
    CPlayerSkin::LoadPlayerDff();
    ASSERT_NE(CPlayerSkin::GetPreviewClump(), nullptr);
    EXPECT_EQ(CPlayerSkin::GetPreviewClump()->atomics.size(), 1u);
    EXPECT_EQ(CdStream::GetImageCount(), 0) << "the archive it opened is closed again";
    CPlayerSkin::EndPreview();

    // In a game the archives are open, another one first: the sectors are those of krv3.img.
    test::ArchiveWriter first;
    // The filler archive is opened first, so krv3.img is the second image. Reading the model's
    // sectors from the first image would meet only the letter j and give no clump.
    first.Add("junk.dff", std::string(5000, 'j'));
    ASSERT_TRUE(first.Write(Game().Path("models/first.img"), Game().Path("models/first.dir")));
    // Upper case and backslashes are used on purpose: the files were written in lower case with
    // forward slashes and must still be found.
    ASSERT_TRUE(CdStream::OpenImage("MODELS\\FIRST.IMG"));
    ASSERT_TRUE(CdStream::OpenImage("MODELS\\KRV3.IMG"));
    CPlayerSkin::LoadPlayerDff();
    EXPECT_NE(CPlayerSkin::GetPreviewClump(), nullptr);
    EXPECT_EQ(CdStream::GetImageCount(), 2) << "the game's archives stay open";
    CPlayerSkin::EndPreview();

    // Open archives without krv3.img give no model, and stay as they are.
    CdStream::CloseImages();
    ASSERT_TRUE(CdStream::OpenImage("MODELS\\FIRST.IMG"));
    test::TraceCapture traces;
    CPlayerSkin::LoadPlayerDff();
    EXPECT_EQ(CPlayerSkin::GetPreviewClump(), nullptr);
    EXPECT_EQ(CdStream::GetImageCount(), 1);
    EXPECT_TRUE(traces.HasTrace("No preview model: the game's archives are open without models\\krv3.img"));
    CdStream::CloseImages();
}

TEST_F(PlayerSkinTest, AMissingOrDamagedPlayerModelLeavesThePreviewWithoutAModel)
{
    const std::string clump = PlayerClump();
    const struct
    {
        const char* what;
        // A plain function pointer holds only lambdas that capture nothing, so the model's bytes
        // are passed in as an argument.
        void (*build)(test::ArchiveWriter& archive, const std::string& clump);
        bool withDirectory;
        const char* trace;
    } cases[] = {
        {"no archive at all", [](test::ArchiveWriter&, const std::string&) {}, false,
         "No preview model: models\\krv3.img cannot be opened"},
        {"no entry",
         [](test::ArchiveWriter& a, const std::string& c) { a.Add("cop.dff", c); }, true,
         "No preview model: models\\krv3.dir lists no player.dff"},
        {"sectors past the archive",
         [](test::ArchiveWriter& a, const std::string& c) {
             a.Add("cop.dff", c);
             // The start is inside the archive but the length, 0x100000 or 1048576 sectors, runs
             // far beyond its end, so checking the start alone would not be enough.
             a.AddDirectoryOnly("player.dff", 0, 0x100000);
         },
         true, "No preview model: player.dff at sector 0, 1048576 sectors, lies outside models\\krv3.img"},
        {"a start past the archive",
         [](test::ArchiveWriter& a, const std::string& c) {
             a.Add("cop.dff", c);
             a.AddDirectoryOnly("player.dff", 9, 1);
         },
         true, "No preview model: player.dff at sector 9, 1 sectors, lies outside models\\krv3.img"},
        {"no sectors",
         [](test::ArchiveWriter& a, const std::string& c) {
             a.Add("cop.dff", c);
             // A start of 0 is valid here, so it is the empty length that must be refused.
             a.AddDirectoryOnly("player.dff", 0, 0);
         },
         true, "No preview model: player.dff at sector 0, 0 sectors, lies outside models\\krv3.img"},
        {"no clump chunk",
         [](test::ArchiveWriter& a, const std::string&) { a.Add("player.dff", std::string(100, 'z')); }, true,
         "No preview model: player.dff holds no model"},
        {"a clump cut short",
         [](test::ArchiveWriter& a, const std::string& c) { a.Add("player.dff", c.substr(0, c.size() / 2)); }, true,
         "No preview model: player.dff holds no model"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Both files of the round before are removed, or the first failing condition could be
        // hidden by an old archive. The results are ignored because there is nothing to remove in
        // the first round.
        os::RemoveFile(Game().Path("models/krv3.img").c_str());
        os::RemoveFile(Game().Path("models/krv3.dir").c_str());
        test::ArchiveWriter archive;
        c.build(archive, clump);
        if (c.withDirectory)
            WriteArchive(archive);
        test::TraceCapture traces;
        CPlayerSkin::StartPreview();
        EXPECT_EQ(CPlayerSkin::GetPreviewClump(), nullptr);
        EXPECT_TRUE(traces.HasTrace(c.trace)) << (traces.Traces().empty() ? "" : traces.Traces()[0]);
        // Whatever the cause of the failure, an archive opened for the preview must not stay open.
        EXPECT_EQ(CdStream::GetImageCount(), 0);
        CPlayerSkin::DrawPreview();  // the page goes on
        CPlayerSkin::EndPreview();
    }
}

TEST_F(PlayerSkinTest, ThePreviewWearsThePlayersSkinAtThirtyDegreesAndGivesTheViewBack)
{
    WriteSkin("redcoat", 200, 20, 20);
    test::ArchiveWriter archive;
    archive.Add("player.dff", PlayerClump());
    WriteArchive(archive);
    // 70 differs both from the preview's 30 and from the 45 set in TearDown, so finding it again
    // later proves that the old value was saved.
    SetFieldOfView(70.0f);
    // The name is written directly, not through SetSkinName, so the texture is still unloaded and
    // StartPreview has to fetch it.
    std::snprintf(gPlayers[0].skinName, sizeof gPlayers[0].skinName, "%s", "redcoat");

    CPlayerSkin::StartPreview();
    kit::Clump* clump = CPlayerSkin::GetPreviewClump();
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(GetFieldOfView(), 30.0f);
    ASSERT_NE(gPlayers[0].skinTexture, nullptr) << "the player's skin is loaded";
    EXPECT_STREQ(gPlayers[0].skinTexture->name, "redcoat");
    EXPECT_EQ(kit::AtomicGetRenderCallback(clump->atomics[0]), &CRenderPlugins::RenderWithPlayerSkin);

    // Clears the meshes logged so far, so the count below covers this one preview draw.
    kit::ClearNullDeviceDraws();
    ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
    CPlayerSkin::DrawPreview();
    kit::CameraEndUpdate(mCamera);
    EXPECT_EQ(FirstMaterialTexture(clump), gPlayers[0].skinTexture) << "drawn in the skin";
    const std::vector<kit::NullMeshRecord>& meshes = kit::GetNullDeviceLog().meshes;
    ASSERT_EQ(meshes.size(), 1u) << "one atomic of one material";
    EXPECT_NE(meshes[0].texture, nullptr);
    EXPECT_EQ(kit::RenderStateGet(kit::RenderState::ZTestEnable), 0u) << "the menu's depth states are back";

    CPlayerSkin::EndPreview();
    EXPECT_EQ(CPlayerSkin::GetPreviewClump(), nullptr);
    EXPECT_EQ(GetFieldOfView(), 70.0f);
    CPlayerSkin::EndPreview();
    EXPECT_EQ(GetFieldOfView(), 70.0f) << "a second end has nothing to give back";
}

TEST_F(PlayerSkinTest, TheModelTurnsTwoDegreesAFrameAtMostAndStandsBeforeTheCamera)
{
    test::ArchiveWriter archive;
    archive.Add("player.dff", PlayerClump());
    WriteArchive(archive);
    CPlayerSkin::StartPreview();
    kit::Clump* clump = CPlayerSkin::GetPreviewClump();
    ASSERT_NE(clump, nullptr);
    kit::Matrix place;
    kit::MatrixSetIdentity(place);
    kit::MatrixRotate(place, kit::V3d{0.0f, 1.0f, 0.0f}, 90.0f, kit::Combine::Replace);
    // Set after the rotation, because Combine::Replace overwrites the whole matrix. With the
    // camera turned, merely adding the offset to its position would give 11.35, 20.35, 37.725 and
    // fail the checks below.
    place.pos = kit::V3d{10.0f, 20.0f, 30.0f};
    *kit::FrameGetMatrix(kit::CameraGetFrame(mCamera)) = place;
    kit::FrameUpdateObjects(kit::CameraGetFrame(mCamera));

    ASSERT_TRUE(kit::CameraBeginUpdate(mCamera));
    // (real-time ms, the angle after the frame)
    const struct
    {
        uint32_t time;
        float angle;
    } frames[] = {{0, 0.0f}, {8, 2.0f}, {12, 2.0f}, {15, 2.0f}, {16, 4.0f}, {100, 6.0f}};
    // Time counts from the last turn, not the last frame: at 15 ms only 7 have passed since the
    // turn at 8, so nothing moves, while 16 makes 8 and adds two degrees. The gap of 84 ms up to
    // 100 still adds only two, so lost time is not caught up.
    for (const auto& f : frames) {
        CTimer::timeInMillisecondsPauseMode = f.time;
        CPlayerSkin::DrawPreview();
        EXPECT_EQ(CPlayerSkin::GetPreviewAngle(), f.angle) << "at " << f.time << " ms";
    }
    // The frame: the camera's, then 1.35 right, 0.35 up and 7.725 ahead in its own space.
    const kit::Matrix* frame = kit::FrameGetMatrix(kit::ClumpGetFrame(clump));
    const kit::V3d want = kit::TransformPoint(place, kit::V3d{1.35f, 0.35f, 7.725f});
    EXPECT_NEAR(frame->pos.x, want.x, 1e-4f);
    EXPECT_NEAR(frame->pos.y, want.y, 1e-4f);
    EXPECT_NEAR(frame->pos.z, want.z, 1e-4f);
    // Turned -90 degrees about its x axis, the model's up (z) looks along the camera's up.
    const kit::V3d up = kit::TransformVector(*frame, kit::V3d{0.0f, 0.0f, 1.0f});
    EXPECT_NEAR(up.x, place.up.x, 1e-4f);
    EXPECT_NEAR(up.y, place.up.y, 1e-4f);
    EXPECT_NEAR(up.z, place.up.z, 1e-4f);

    // The angle never comes back to 0: 358, 360, 2.
    for (uint32_t t = 200; CPlayerSkin::GetPreviewAngle() < 358.0f; t += 10) {
        // Steps of 10 ms turn the model on every draw. From 6 degrees it takes 176 draws to reach
        // 358, the last of them at 1950 ms.
        CTimer::timeInMillisecondsPauseMode = t;
        CPlayerSkin::DrawPreview();
    }
    // The loop's own t is gone by now, so the time of the last draw is read back from the clock;
    // the next two draws come at 1960 and 1970 ms.
    const uint32_t t = CTimer::timeInMillisecondsPauseMode;
    CTimer::timeInMillisecondsPauseMode = t + 10;
    CPlayerSkin::DrawPreview();
    EXPECT_EQ(CPlayerSkin::GetPreviewAngle(), 360.0f);
    CTimer::timeInMillisecondsPauseMode = t + 20;
    CPlayerSkin::DrawPreview();
    EXPECT_EQ(CPlayerSkin::GetPreviewAngle(), 2.0f);
    kit::CameraEndUpdate(mCamera);

    // The turn goes on from where it was in the next preview.
    CPlayerSkin::EndPreview();
    // Checked before any draw, so the 2 can only be the angle carried over from the preview just
    // ended.
    CPlayerSkin::StartPreview();
    EXPECT_EQ(CPlayerSkin::GetPreviewAngle(), 2.0f);
}

}  // namespace
