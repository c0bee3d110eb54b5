/*
 * Supplies the player's skins as textures and draws the turning player model for the menu.
 * GetSkinTexture looks in the skin dictionary first and reads a picture only on a miss, so
 * Initialise must have made the slot before. StartPreview loads the model through LoadPlayerDff,
 * which gets its place from FindPlayerDff, reads those sectors from the archive and builds a
 * clump; DrawPreview draws that clump until EndPreview destroys it. The clump, the turn and the
 * saved field of view are shared static state, and a failed load is traced while the preview
 * carries on.
 */
#include "frontend/PlayerSkin.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "camera/Camera.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "loading/CdStream.h"
#include "loading/ImageDirectory.h"
#include "loading/ImagePosition.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "peds/PlayerState.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/ImageRead.h"
#include "platform/kit/Raster.h"
#include "platform/kit/RenderState.h"
#include "platform/kit/Stream.h"
#include "platform/kit/Texture.h"
#include "platform/os/Files.h"
#include "render/KitHelpers.h"
#include "render/RenderPlugins.h"
#include "render/SceneLights.h"

int32_t CPlayerSkin::sSkinSlot = -1;
kit::Clump* CPlayerSkin::sPreviewClump = nullptr;
bool CPlayerSkin::sPreviewing = false;
float CPlayerSkin::sSavedFieldOfView = 0.0f;
float CPlayerSkin::sPreviewAngle = 0.0f;
uint32_t CPlayerSkin::sLastStepTime = 0;

namespace {

constexpr const char* kSkinSlotName = "skin";
constexpr const char* kBuiltInPicture = "models\\generic\\player.bmp";
constexpr const char* kModelDirectory = "models\\krv3.dir";
constexpr const char* kModelArchive = "models\\krv3.img";
constexpr const char* kPlayerModel = "player.dff";
constexpr float kPreviewFieldOfView = 30.0f;

// The preview's read has a channel of its own: the streamer's reads (channels 0 and 1) go on
// while the menu shows, and neither may refuse nor take over the other's.
constexpr int32_t kPreviewChannel = CModelStreamer::kNumChannels;

// tolower is undefined for negative values other than EOF, so each char goes through unsigned char
// first; bytes above 127 would otherwise be negative where char is signed.
bool EqualIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// A path in the game folder, whatever folder is current.
std::string InGameFolder(std::string_view relative)
{
    return CFileAccess::GetRootDir() + std::string(relative);
}

// The open archive that is the game folder's "models\krv3.img" (its name as opened, in any
// case, alone or at the end of a path), or -1.
int32_t FindOpenModelArchive()
{
    constexpr std::string_view kWanted = "models/krv3.img";
    for (int32_t image = 0; image < kMaxImages; ++image) {
        const char* name = CdStream::GetImageName(image);
        if (!name)
            continue;
        const std::string path = os::NormalisePath(name);
        // Where the wanted name would begin if the path ends with it. For
        // "d:/game/models/krv3.img" that is 8, and the "/" at 7 shows that a folder name starts
        // there; "xmodels/krv3.img" gives 1 and is turned down because of the "x" before it. A
        // path no longer than the wanted name is compared whole.
        const size_t at = path.size() > kWanted.size() ? path.size() - kWanted.size() : 0;
        if ((at == 0 || path[at - 1] == '/') && EqualIgnoringCase(std::string_view(path).substr(at), kWanted))
            return image;
    }
    return -1;
}

bool LeaveDictionary(kit::Texture* texture, void*)
{
    // The dictionary holds no reference of its own: its textures leave it and stay with their holders.
    kit::TexDictionaryRemoveTexture(texture);
    return true;
}

bool GiveSkinCallback(kit::Atomic* atomic, void*)
{
    CRenderPlugins::SetAtomicRenderCallback(atomic, CRenderPlugins::RenderWithPlayerSkin);
    return true;
}

}  // namespace

// ---- life ---------------------------------------------------------------------------------------------------

void CPlayerSkin::Initialise()
{
    sSkinSlot = CTexDictionaryStore::AddSlot(kSkinSlotName);
    CTexDictionaryStore::CreateEmptyDictionary(sSkinSlot);
    CTexDictionaryStore::AddRef(sSkinSlot);
}

void CPlayerSkin::Shutdown()
{
    EndPreview();
    if (sSkinSlot >= 0) {
        // The textures have to leave before RemoveSlot takes the dictionary away, because
        // materials or other holders may still use them.
        kit::TexDictionaryForAllTextures(CTexDictionaryStore::GetDictionary(sSkinSlot), LeaveDictionary, nullptr);
        CTexDictionaryStore::RemoveSlot(sSkinSlot);
    }
    sSkinSlot = -1;
    sPreviewAngle = 0.0f;
    sLastStepTime = 0;
}

// ---- skins --------------------------------------------------------------------------------------------------

kit::Texture* CPlayerSkin::GetSkinTexture(const char* name)
{
    if (!name)
        return nullptr;
    kit::TexDictionary* skins = CTexDictionaryStore::GetDictionary(sSkinSlot);
    kit::TexDictionary* current = kit::TexDictionaryGetCurrent();
    // TextureRead works on the current dictionary, so the skins' one is made current just for this
    // call. The previous one is put back straight after, before any return, so that other texture
    // loading does not end up among the skins.
    kit::TexDictionarySetCurrent(skins);
    kit::Texture* texture = skins ? kit::TextureRead(name, nullptr) : nullptr;
    kit::TexDictionarySetCurrent(current);
    if (texture)
        return texture;

    if (std::strchr(name, '/') || std::strchr(name, '\\')) {
        TraceMessage("Skin \"%s\" refused: a skin's name holds no folder", name);
        return nullptr;
    }
    const std::string path = std::strcmp(name, CPlayerState::kDefaultSkinName) == 0
                                 ? InGameFolder(kBuiltInPicture)
                                 : InGameFolder("skins\\" + std::string(name) + ".bmp");
    // Takes the reason for a failed read. It is compared with kImageFileNotOpened by address, so a
    // missing file stays silent while a picture that is there but refused gets traced.
    const char* why = nullptr;
    kit::Image* image = kit::ImageReadBmp(path.c_str(), &why);
    if (!image) {
        // A skin without its picture is no fault of the picture; one that is there and refused is.
        if (why != kit::kImageFileNotOpened)
            TraceMessage("Skin \"%s\" not read: %s", name, why ? why : "the picture cannot be read");
        return nullptr;
    }
    kit::Raster* raster = kit::RasterCreateFromImage(image);
    // The image is no longer needed whether or not the raster was made, so it is released before
    // the test and both paths are covered.
    kit::ImageDestroy(image);
    if (!raster) {
        TraceMessage("Skin \"%s\" not read: its picture gives no texture", name);
        return nullptr;
    }
    texture = kit::TextureCreate(raster);
    kit::TextureSetName(texture, name);
    kit::TexDictionaryAddTexture(skins, texture);
    return texture;
}

// ---- the player model ---------------------------------------------------------------------------------------

bool CPlayerSkin::FindPlayerDff(uint32_t& position, uint32_t& size)
{
    os::File* file = CFileAccess::OpenFile(InGameFolder(kModelDirectory).c_str(), "rb");
    if (!file)
        return false;
    bool found = false;
    uint8_t bytes[CImageDirectory::kEntrySize];
    // A short read, at the end of the file or inside a cut-off entry, ends the search as not
    // found.
    while (!found && CFileAccess::Read(file, bytes, sizeof bytes) == sizeof bytes) {
        CBoundedReader in(bytes, sizeof bytes);
        CDirectoryEntry entry;
        if (!CImageDirectory::ReadEntry(in, entry))
            break;
        if (EqualIgnoringCase(entry.GetName(), kPlayerModel)) {
            position = entry.sector;
            size = entry.sizeInSectors;
            found = true;
        }
    }
    CFileAccess::CloseFile(file);
    return found;
}

void CPlayerSkin::LoadPlayerDff()
{
    int32_t image = FindOpenModelArchive();
    bool opened = false;
    if (image < 0) {
        if (CdStream::GetImageCount() > 0) {
            // Opening it beside the game's archives would close theirs with it afterwards.
            TraceMessage("No preview model: the game's archives are open without %s", kModelArchive);
            return;
        }
        CFileAccess::SetDir("");
        opened = CdStream::OpenImage(kModelArchive);
        // OpenImage tells only whether it worked, so the archive's index is looked up again by
        // name. If that fails, the archive just opened is closed before leaving.
        image = opened ? FindOpenModelArchive() : -1;
        if (image < 0) {
            TraceMessage("No preview model: %s cannot be opened", kModelArchive);
            if (opened)
                CdStream::CloseImages();
            return;
        }
    }

    uint32_t sector = 0;
    uint32_t sectors = 0;
    uint32_t position = 0;
    // The range tests below use 64 bits so that large directory values cannot wrap round. The last
    // sector must begin inside the archive but may be cut short by its end: an entry at sector 10
    // with 5 sectors passes this test when sector 14 starts before archiveSize.
    const uint64_t archiveSize = static_cast<uint64_t>(CdStream::GetImageFileSize(image));
    if (!FindPlayerDff(sector, sectors)) {
        TraceMessage("No preview model: %s lists no %s", kModelDirectory, kPlayerModel);
    } else if (sectors == 0 || uint64_t(sector) * kImageSectorSize >= archiveSize ||
               (uint64_t(sector) + sectors - 1) * kImageSectorSize >= archiveSize ||
               !MakeImagePosition(image, sector, position)) {
        TraceMessage("No preview model: %s at sector %u, %u sectors, lies outside %s", kPlayerModel, sector, sectors,
                     kModelArchive);
    } else {
        const size_t bytes = size_t(sectors) * kImageSectorSize;
        // Sized and aligned by whole sectors, the unit of the archive read. The queued read fills
        // this memory, so WaitRead must return before the buffer is parsed or freed.
        void* buffer = AlignedAlloc(bytes, kImageSectorSize);
        if (!buffer) {
            TraceMessage("No preview model: no memory for %u sectors", sectors);
        } else if (!CdStream::QueueRead(kPreviewChannel, buffer, position, sectors) ||
                   CdStream::WaitRead(kPreviewChannel) != CdStream::kStatusOk) {
            TraceMessage("No preview model: %s cannot be read", kPlayerModel);
        } else {
            // The stream is opened on the buffer itself, so it is closed before AlignedFree below.
            kit::Stream* stream = kit::Stream::OpenMemoryRead(buffer, bytes);
            kit::ChunkHeader header;
            kit::Clump* clump = stream && stream->FindChunk(kit::CHUNK_CLUMP, &header)
                                    ? kit::ClumpStreamRead(*stream, header)
                                    : nullptr;
            kit::Stream::Close(stream);
            if (clump) {
                // The old model is destroyed only once its replacement is complete, so no failure
                // above can leave sPreviewClump dangling.
                kit::ClumpDestroy(sPreviewClump);
                sPreviewClump = clump;
            } else {
                TraceMessage("No preview model: %s holds no model", kPlayerModel);
            }
        }
        AlignedFree(buffer);
    }
    // CloseImages closes all archives at once, so it may run only when this call opened the one
    // there is.
    if (opened)
        CdStream::CloseImages();
}

// ---- the preview --------------------------------------------------------------------------------------------

void CPlayerSkin::StartPreview()
{
    LoadPlayerDff();
    // Done on each start, because a reload brings a new clump whose atomics do not have the
    // callback yet.
    if (sPreviewClump)
        kit::ClumpForAllAtomics(sPreviewClump, GiveSkinCallback, nullptr);
    gPlayers[FocusPlayerIndex].LoadSkin();
    // A second start without an EndPreview between them would otherwise save the preview's own 30
    // degrees, and the earlier field of view would be lost.
    if (!sPreviewing)
        sSavedFieldOfView = GetFieldOfView();
    sPreviewing = true;
    SetFieldOfView(kPreviewFieldOfView);
}

void CPlayerSkin::EndPreview()
{
    kit::ClumpDestroy(sPreviewClump);
    sPreviewClump = nullptr;
    // A page left without a preview started has no field of view to give back.
    if (sPreviewing)
        SetFieldOfView(sSavedFieldOfView);
    sPreviewing = false;
}

void CPlayerSkin::DrawPreview()
{
    const uint32_t now = CTimer::timeInMillisecondsPauseMode;
    // Unsigned subtraction keeps the difference right when the clock wraps round. With the last
    // turn at 100, a frame at 107 does nothing and one at 108 turns the model; a long gap still
    // gives a single turn of 2 degrees.
    if (now - sLastStepTime > 7) {
        sPreviewAngle += 2.0f;
        // 360 itself is kept; the next step makes 362, which becomes 2.
        if (sPreviewAngle > 360.0f)
            sPreviewAngle -= 360.0f;
        sLastStepTime = now;
    }
    kit::Camera* camera = TheCamera.renderCamera;
    kit::Frame* frame = sPreviewClump ? kit::ClumpGetFrame(sPreviewClump) : nullptr;
    if (!frame || !camera)
        return;

    *kit::FrameGetMatrix(frame) = GetCameraModellingMatrix(*camera);
    // The matrix is rebuilt from the camera's on each draw, so turns do not pile up in it and
    // sPreviewAngle alone holds the rotation. Precombine puts each step ahead of those already
    // there: the model first spins about its own z axis, is then tipped by -90 degrees about x,
    // then moved, and last placed relative to the camera. Changing the order of these calls would
    // change the pose.
    kit::FrameTranslate(frame, kit::V3d{1.35f, 0.35f, 7.725f}, kit::Combine::Precombine);
    kit::FrameRotate(frame, kit::V3d{1.0f, 0.0f, 0.0f}, -90.0f, kit::Combine::Precombine);
    kit::FrameRotate(frame, kit::V3d{0.0f, 0.0f, 1.0f}, sPreviewAngle, kit::Combine::Precombine);
    kit::FrameUpdateObjects(frame);
    CSceneLights::SetAmbientColour(0.65f, 0.65f, 0.65f);

    // The menu draws without the depth buffer; the model needs it so that its near side hides
    // its far side.
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 1);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 1);
    kit::ClumpRender(sPreviewClump);
    // Both are switched off outright, not put back to remembered values, because the menu's later
    // drawing expects no depth buffer.
    kit::RenderStateSet(kit::RenderState::ZTestEnable, 0);
    kit::RenderStateSet(kit::RenderState::ZWriteEnable, 0);
}
