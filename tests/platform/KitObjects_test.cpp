/*
 * Checks the kit's basic objects through its free functions: atomics in clumps, geometry, textures
 * in dictionaries, materials, rasters, cameras, lights and worlds. The tests build small objects,
 * change or destroy them in a chosen order, and read both the getters and the public fields to see
 * who still points at whom. Reference counts and ownership run through all of it, so the order of
 * the destroy calls is part of what is tested. The walks over clumps and dictionaries use visitors
 * that destroy the element they are given, with their state passed through a void pointer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/Camera.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"
#include "platform/kit/World.h"
#include "support/KitFixture.h"

namespace {

// Adds no state of its own; it gives these tests their suite name on top of the shared fixture.
class KitObjects : public test::KitTest
{};

// Returns a borrowed pointer: once added, the atomic belongs to the clump and goes with it. The
// geometry gains one reference per call, while the caller keeps its own and must still release it.
kit::Atomic* AtomicOn(kit::Clump* clump, kit::Frame* frame, kit::Geometry* geometry)
{
    kit::Atomic* atomic = kit::AtomicCreate();
    kit::AtomicSetFrame(atomic, frame);
    kit::AtomicSetGeometry(atomic, geometry);
    kit::ClumpAddAtomic(clump, atomic);
    return atomic;
}

// State for VisitAtomic, handed through the walk's void pointer.
struct AtomicVisit
{
    std::vector<kit::Atomic*> seen;
    // Null matches no visited atomic, so a visitor left at the default just records.
    kit::Atomic* destroyWhenSeen = nullptr;
};

// Records the atomic before it may destroy it, so the order of the walk is complete even for the
// one that goes. It returns true after a destroy as well, and the walk then has to reach the next
// atomic without help from the freed one.
bool VisitAtomic(kit::Atomic* atomic, void* data)
{
    auto* visit = static_cast<AtomicVisit*>(data);
    visit->seen.push_back(atomic);
    if (atomic == visit->destroyWhenSeen)
        kit::AtomicDestroy(atomic);
    return true;
}

// Three atomics share one frame and one geometry, so each removal shows up in three places: the
// clump's count, the frame's object list and the geometry's reference count.
TEST_F(KitObjects, ClumpAtomicsCanBeRemovedWhileTheyAreWalked)
{
    kit::Clump* clump = kit::ClumpCreate();
    kit::ClumpSetFrame(clump, kit::FrameCreate());
    kit::Geometry* geometry = kit::GeometryCreate(3, 1, kit::GEOMETRY_POSITIONS);
    kit::Atomic* a = AtomicOn(clump, kit::ClumpGetFrame(clump), geometry);
    kit::Atomic* b = AtomicOn(clump, kit::ClumpGetFrame(clump), geometry);
    kit::Atomic* c = AtomicOn(clump, kit::ClumpGetFrame(clump), geometry);
    // One reference from the creator and one from each of the three atomics: 1 + 3 = 4.
    EXPECT_EQ(geometry->refCount, 4);

    AtomicVisit visit;
    visit.destroyWhenSeen = b;
    kit::ClumpForAllAtomics(clump, VisitAtomic, &visit);
    // By now b is a dangling address. The vectors compare pointer values and never read through
    // them, so this holds; c after b shows that the destroy did not cut the walk short.
    EXPECT_EQ(visit.seen, (std::vector<kit::Atomic*>{a, b, c}));
    EXPECT_EQ(kit::ClumpCountAtomics(clump), 2);
    // The destroyed atomic gave its reference back: 4 - 1 = 3.
    EXPECT_EQ(geometry->refCount, 3);

    // An atomic moved to another clump leaves the first.
    kit::Clump* other = kit::ClumpCreate();
    kit::ClumpAddAtomic(other, c);
    EXPECT_EQ(kit::ClumpCountAtomics(clump), 1);
    EXPECT_EQ(c->clump, other);
    kit::ClumpDestroy(other);  // c's frame is not other's and stays
    // Only a is left on the frame: b went during the walk and c went with the other clump.
    EXPECT_EQ(kit::ClumpGetFrame(clump)->objects.size(), 1u);
    kit::ClumpDestroy(clump);
    // The clump took a with it, which leaves the creator's reference for the last call to drop.
    EXPECT_EQ(geometry->refCount, 1);
    kit::GeometryDestroy(geometry);
}

// One atomic is taken through its bounding sphere, flags, render callback and clone. The steps
// build on each other: the clone checks expect the geometry and flags set further up.
TEST_F(KitObjects, AtomicBoundsVisibilityAndRenderCallback)
{
    kit::Geometry* geometry = kit::GeometryCreate(2, 0, kit::GEOMETRY_POSITIONS);
    // The vertices span x from -1 to 3, so the centre is (-1 + 3) / 2 = 1 and the radius (3 - -1)
    // / 2 = 2.
    geometry->morphTargets[0].vertices = {{-1, 0, 0}, {3, 0, 0}};
    kit::GeometryUpdateBounds(geometry);
    EXPECT_FLOAT_EQ(geometry->morphTargets[0].boundingSphere.centre.x, 1.0f);
    EXPECT_FLOAT_EQ(geometry->morphTargets[0].boundingSphere.radius, 2.0f);

    kit::Atomic* atomic = kit::AtomicCreate();
    kit::AtomicSetGeometry(atomic, geometry);
    kit::Frame* frame = kit::FrameCreate();
    kit::AtomicSetFrame(atomic, frame);
    kit::FrameScale(frame, {2, 1, 1}, kit::Combine::Replace);
    kit::FrameTranslate(frame, {0, 10, 0}, kit::Combine::Postcombine);
    // The local sphere has centre x 1 and radius 2. Scaling x by 2 moves the centre to 2, and the
    // translation puts y at 10. The radius grows by the largest axis scale, 2 * 2 = 4, so the
    // sphere still encloses the stretched shape.
    const kit::Sphere world = kit::AtomicGetWorldBoundingSphere(atomic);
    EXPECT_FLOAT_EQ(world.centre.x, 2.0f);
    EXPECT_FLOAT_EQ(world.centre.y, 10.0f);
    EXPECT_FLOAT_EQ(world.radius, 4.0f);

    // Another geometry may keep the sphere the atomic had.
    kit::Geometry* small = kit::GeometryCreate(1, 0, kit::GEOMETRY_POSITIONS);
    kit::AtomicSetGeometry(atomic, small, true);
    EXPECT_FLOAT_EQ(kit::AtomicGetBoundingSphere(atomic)->radius, 2.0f);
    // Setting the same geometry again without the keep flag still refreshes the sphere, and a
    // single vertex gives radius 0.
    kit::AtomicSetGeometry(atomic, small);
    EXPECT_FLOAT_EQ(kit::AtomicGetBoundingSphere(atomic)->radius, 0.0f);
    // Drops the creator's reference; the atomic's own keeps the geometry alive for the clone check
    // below.
    kit::GeometryDestroy(small);

    kit::AtomicSetFlags(atomic, kit::AtomicGetFlags(atomic) & ~kit::ATOMIC_RENDER);
    // With the render bit cleared exactly the collision bit is left, so a new atomic starts with
    // these two flags and no others.
    EXPECT_EQ(kit::AtomicGetFlags(atomic), kit::ATOMIC_COLLISION_TEST);
    EXPECT_EQ(kit::AtomicGetRenderCallback(atomic), kit::AtomicDefaultRender);
    // Static because the callback is a plain function pointer: a lambda that captured a local
    // could not convert to one.
    static int calls;
    // A static keeps its value when the test is repeated in one process, so it is reset on each
    // run.
    calls = 0;
    kit::AtomicSetRenderCallback(atomic, [](kit::Atomic* a) {
        ++calls;
        return a;
    });
    // The render flag is still cleared here, yet the callback runs: AtomicRender does not look at
    // the flag, so a caller has to test it before calling.
    EXPECT_EQ(kit::AtomicRender(atomic), atomic);
    EXPECT_EQ(calls, 1);
    // Null puts the default callback back instead of being stored, so the getter does not return
    // null here.
    kit::AtomicSetRenderCallback(atomic, nullptr);
    EXPECT_EQ(kit::AtomicGetRenderCallback(atomic), kit::AtomicDefaultRender);

    // A clone shares the geometry and copies the flags but starts without a frame; the caller has
    // to place it.
    kit::Atomic* clone = kit::AtomicClone(atomic);
    EXPECT_EQ(kit::AtomicGetFrame(clone), nullptr);
    EXPECT_EQ(kit::AtomicGetGeometry(clone), small);
    EXPECT_EQ(kit::AtomicGetFlags(clone), kit::ATOMIC_COLLISION_TEST);
    kit::AtomicDestroy(clone);
    kit::AtomicDestroy(atomic);
    kit::FrameDestroy(frame);
    kit::GeometryDestroy(geometry);
}

// Covers two separate things on one geometry: how triangles are grouped into meshes, and how
// nested locks affect the content version.
TEST_F(KitObjects, MeshSplitGroupsTrianglesByMaterial)
{
    kit::Geometry* geometry = kit::GeometryCreate(4, 3, kit::GEOMETRY_POSITIONS);
    for (int m = 0; m < 3; ++m) {
        kit::Material* material = kit::MaterialCreate();
        kit::GeometryAddMaterial(geometry, material);
        // Gives up the local hold at once, so the geometry is what keeps the material from here
        // on.
        kit::MaterialDestroy(material);
    }
    // Each entry is three vertex indices and then a material index, here 2, 0 and 2. Meshes come
    // out in material order, not in order of first use: material 0 gets {1, 2, 3}, and material 2
    // gets its two triangles joined in their original order. That is 3 + 6 = 9 indices.
    geometry->triangles = {{{0, 1, 2}, 2}, {{1, 2, 3}, 0}, {{3, 2, 1}, 2}};
    kit::GeometryBuildMeshes(geometry);
    ASSERT_EQ(geometry->meshes.meshes.size(), 2u);  // material 1 has no triangles
    EXPECT_EQ(geometry->meshes.meshes[0].materialIndex, 0u);
    EXPECT_EQ(geometry->meshes.meshes[1].indices, (std::vector<uint32_t>{0, 1, 2, 3, 2, 1}));
    EXPECT_EQ(geometry->meshes.indexTotal, 9u);

    // Locks nest, and the version counts finished edits: of two locks, the first unlock changes
    // nothing and the second adds one.
    const uint32_t version = geometry->contentVersion;
    kit::GeometryLock(geometry);
    kit::GeometryLock(geometry);
    kit::GeometryUnlock(geometry);
    EXPECT_EQ(geometry->contentVersion, version);
    kit::GeometryUnlock(geometry);
    EXPECT_EQ(geometry->contentVersion, version + 1);
    // One vertex over the limit is refused with null; the count is not clamped.
    EXPECT_EQ(kit::GeometryCreate(kit::kMaxGeometryVertices + 1, 0, 0), nullptr);
    kit::GeometryDestroy(geometry);
}

// The texture is returned with one reference. Adding it to a dictionary hands that reference over,
// so callers that do so need no destroy of their own.
kit::Texture* NamedTexture(const char* name)
{
    kit::Texture* texture = kit::TextureCreate(kit::RasterCreate(1, 1, 0, kit::RASTER_TEXTURE));
    kit::TextureSetName(texture, name);
    return texture;
}

// Destroys the texture the walk is standing on, so the walk must cope with the dictionary
// shrinking under it. The count goes back through the int that data points to.
bool DestroyEach(kit::Texture* texture, void* data)
{
    ++*static_cast<int*>(data);
    kit::TextureDestroy(texture);
    return true;
}

// A dictionary's look-up goes by a number kept with each name: it has to follow renames, names
// cut to 31 characters and unnamed textures, and still give the first of two equal names.
TEST_F(KitObjects, DictionariesFindTexturesByTheNameTheyHaveNow)
{
    kit::TexDictionary* dictionary = kit::TexDictionaryCreate();
    kit::Texture* first = kit::TexDictionaryAddTexture(dictionary, NamedTexture("Window"));
    // Equal to the first name apart from case, so the look-up below has two candidates and must
    // return the one added earlier.
    kit::TexDictionaryAddTexture(dictionary, NamedTexture("WINDOW"));
    kit::Texture* renamed = kit::TexDictionaryAddTexture(dictionary, NamedTexture("old_name"));
    // This name has 33 characters and is stored as its first 31, ending in "characte". The look-up
    // name is not cut, so asking for the full 33 finds nothing.
    kit::Texture* cut = kit::TexDictionaryAddTexture(dictionary, NamedTexture("a_name_of_more_than_31_characters"));
    kit::Texture* unnamed = kit::TexDictionaryAddTexture(dictionary, kit::TextureCreate(nullptr));

    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "window"), first);
    // The rename happens while the texture is in the dictionary, so the number kept with the name
    // must change with it; otherwise the old name would still match and the new one would not.
    kit::TextureSetName(renamed, "New_Name");
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "old_name"), nullptr);
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "new_NAME"), renamed);
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "A_NAME_OF_MORE_THAN_31_CHARACTE"), cut);
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "a_name_of_more_than_31_characters"), nullptr);
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, ""), unnamed);
    // With the first texture renamed, the second one is left to answer to "window".
    kit::TextureSetName(first, "door");
    EXPECT_NE(kit::TexDictionaryFindTexture(dictionary, "window"), first);
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "DOOR"), first);
    kit::TexDictionaryDestroy(dictionary);
}

TEST_F(KitObjects, DictionariesFindTexturesWithoutRegardToCase)
{
    kit::TexDictionary* dictionary = kit::TexDictionaryCreate();
    kit::Texture* generic = kit::TexDictionaryAddTexture(dictionary, NamedTexture("generic"));
    kit::TexDictionaryAddTexture(dictionary, NamedTexture("Road_Kerb"));
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "GENERIC"), generic);
    EXPECT_NE(kit::TexDictionaryFindTexture(dictionary, "road_kerb"), nullptr);
    // Neither a longer nor a shorter name matches; the whole name has to agree.
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "generic2"), nullptr);
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "generi"), nullptr);

    // Reading by name looks in the current dictionary only and takes a reference.
    EXPECT_EQ(kit::TextureRead("generic", nullptr), nullptr);
    kit::TexDictionarySetCurrent(dictionary);
    kit::Texture* read = kit::TextureRead("Generic", "");
    EXPECT_EQ(read, generic);
    // One reference for the dictionary and one for the reader.
    EXPECT_EQ(generic->refCount, 2);

    // A texture moved to another dictionary leaves the first.
    kit::TexDictionary* other = kit::TexDictionaryCreate();
    // The dictionary's reference moves along with the texture, so the count stays at 2.
    kit::TexDictionaryAddTexture(other, generic);
    EXPECT_EQ(kit::TexDictionaryFindTexture(dictionary, "generic"), nullptr);
    EXPECT_EQ(generic->dictionary, other);

    // Destroying the dictionary drops its reference; the reader's keeps the texture alive.
    kit::TexDictionaryDestroy(other);
    EXPECT_EQ(generic->refCount, 1);
    EXPECT_EQ(generic->dictionary, nullptr);
    // This is the same pointer as generic and holds the last reference, so neither may be used
    // afterwards.
    kit::TextureDestroy(read);

    int destroyed = 0;
    kit::TexDictionaryAddTexture(dictionary, NamedTexture("third"));
    kit::TexDictionaryForAllTextures(dictionary, DestroyEach, &destroyed);
    // The kerb and the third texture; generic had already moved away.
    EXPECT_EQ(destroyed, 2);
    EXPECT_TRUE(dictionary->textures.empty());
    kit::TexDictionaryDestroy(dictionary);
    // Destroying the current dictionary also clears the current setting, so later reads do not
    // search freed memory.
    EXPECT_EQ(kit::TexDictionaryGetCurrent(), nullptr);
}

TEST_F(KitObjects, MaterialsShareTexturesByReference)
{
    kit::Texture* texture = NamedTexture("shared");
    kit::Material* first = kit::MaterialCreate();
    kit::Material* second = kit::MaterialCreate();
    kit::MaterialSetTexture(first, texture);
    kit::MaterialSetTexture(second, texture);
    kit::TextureDestroy(texture);  // the materials keep it
    // The creator and two materials made three references, and the creator's is gone.
    EXPECT_EQ(texture->refCount, 2);
    kit::MaterialSetTexture(first, nullptr);
    EXPECT_EQ(texture->refCount, 1);
    // Drops the last reference and the texture with it, so nothing below may read the texture.
    kit::MaterialDestroy(second);
    kit::MaterialDestroy(first);
    EXPECT_EQ(kit::TextureNamesEqual("AbC", "aBc"), true);
    EXPECT_EQ(kit::TextureNamesEqual("abc", "abcd"), false);
}

// Covers level sizes for several formats, refused arguments, the lock rules, and the change of
// byte order when an image is copied in.
TEST_F(KitObjects, RastersKeepPixelsPerLevelAndCountUnlocks)
{
    // A depth of 0 leaves the choice to the format. The last size is in bytes and belongs to the
    // smallest level.
    struct Case
    {
        uint32_t format;
        int width, height, depth;
        int levels;
        int lastLevelSize;
    };
    // In turn: 16 by 8 at 4 bytes is 512; 16 by 4 halves through widths 16, 8, 4, 2 and 1, five
    // levels, the last a single 2-byte pixel; five 4-bit pixels round up to 3 bytes a row, times 3
    // rows is 9, palette not counted; 24-bit rows of 6 bytes are not padded, so 12.
    const Case cases[] = {
        {kit::RASTER_FORMAT_8888, 16, 8, 0, 1, 16 * 8 * 4},
        {kit::RASTER_FORMAT_565 | kit::RASTER_FORMAT_MIPMAP, 16, 4, 0, 5, 2},
        {kit::RASTER_FORMAT_PAL4 | kit::RASTER_FORMAT_8888, 5, 3, 0, 1, 3 * 3},
        {kit::RASTER_FORMAT_888, 2, 2, 24, 1, 2 * 3 * 2},
    };
    for (const Case& c : cases) {
        kit::Raster* raster = kit::RasterCreate(c.width, c.height, c.depth, kit::RASTER_TEXTURE | c.format);
        ASSERT_NE(raster, nullptr) << std::hex << c.format;
        EXPECT_EQ(kit::RasterLevelCount(raster), c.levels);
        EXPECT_EQ(kit::RasterLevelSize(raster, c.levels - 1), c.lastLevelSize);
        kit::RasterDestroy(raster);
    }
    EXPECT_EQ(kit::RasterCreate(0, 4, 0, kit::RASTER_TEXTURE), nullptr);
    EXPECT_EQ(kit::RasterCreate(4, kit::kMaxRasterSize + 1, 0, kit::RASTER_TEXTURE), nullptr);
    // A depth that contradicts the format, 16 bits against 32, is refused.
    EXPECT_EQ(kit::RasterCreate(4, 4, 16, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888), nullptr);

    kit::Raster* raster = kit::RasterCreate(2, 2, 0, kit::RASTER_TEXTURE | kit::RASTER_FORMAT_8888);
    uint8_t* pixels = kit::RasterLock(raster, 0, kit::RASTER_LOCK_WRITE);
    ASSERT_NE(pixels, nullptr);
    // Unlike geometry locks, raster locks do not nest. The refused lock needs no unlock, and the
    // single one below ends the first.
    EXPECT_EQ(kit::RasterLock(raster, 0, kit::RASTER_LOCK_WRITE), nullptr);  // already locked
    pixels[5] = 9;
    kit::RasterUnlock(raster);
    EXPECT_EQ(raster->contentVersion, 1u);
    EXPECT_EQ(raster->levels[0][5], 9);
    // Without the mipmap flag there is only level 0. The raster is unlocked again by now, so it is
    // the level that is refused.
    EXPECT_EQ(kit::RasterLock(raster, 1, kit::RASTER_LOCK_READ), nullptr);

    kit::Image* image = kit::ImageCreate(2, 2, 32);
    // Creating an image does not give it pixels; they have to be allocated before the writes
    // below.
    ASSERT_TRUE(kit::ImageAllocatePixels(image));
    image->pixels[4] = 10;  // the second pixel: red 10, green 20, blue 30, alpha 40
    image->pixels[5] = 20;
    image->pixels[6] = 30;
    image->pixels[7] = 40;
    int width = 0, height = 0, depth = 0;
    uint32_t format = 0;
    // The last four arguments are results. The format found is that of the raster made above,
    // which is what the copy goes into.
    ASSERT_TRUE(kit::ImageFindRasterFormat(image, kit::RASTER_TEXTURE, width, height, depth, format));
    EXPECT_EQ(format, kit::RASTER_FORMAT_8888);
    EXPECT_EQ(kit::RasterSetFromImage(raster, image), raster);
    EXPECT_EQ(raster->levels[0][4], 30);  // stored blue, green, red, alpha
    EXPECT_EQ(raster->levels[0][6], 10);
    EXPECT_EQ(raster->levels[0][7], 40);
    kit::ImageDestroy(image);

    kit::Raster* camera = kit::RasterCreate(64, 48, 0, kit::RASTER_CAMERA);
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(kit::RasterLock(camera, 0, kit::RASTER_LOCK_READ), nullptr);  // the device's own pixels
    // The parent is the raster itself and not null, so code that follows parents must stop at a
    // raster that is its own.
    EXPECT_EQ(camera->parent, camera);
    kit::RasterDestroy(camera);
    kit::RasterDestroy(raster);
}

// Follows the links between a camera, its frame, its rasters and a world, with attention to who
// clears a link when one end is destroyed.
TEST_F(KitObjects, CamerasLightsAndWorlds)
{
    kit::Camera* camera = kit::CameraCreate();
    kit::Frame* frame = kit::FrameCreate();
    kit::CameraSetFrame(camera, frame);
    kit::Raster* buffer = kit::RasterCreate(64, 48, 0, kit::RASTER_CAMERA);
    kit::Raster* depth = kit::RasterCreate(64, 48, 0, kit::RASTER_ZBUFFER);
    kit::CameraSetRaster(camera, buffer);
    kit::CameraSetZRaster(camera, depth);
    EXPECT_EQ(kit::CameraGetFrame(camera), frame);
    EXPECT_EQ(kit::CameraGetRaster(camera)->width, 64);
    EXPECT_EQ(camera->width, 64);  // the camera draws at its raster's size
    EXPECT_EQ(camera->height, 48);
    EXPECT_TRUE(camera->withZ);
    EXPECT_EQ(kit::CameraGetZRaster(camera)->type, kit::RASTER_ZBUFFER);
    // The camera is placed by its frame.
    kit::FrameTranslate(frame, {1, 2, 3}, kit::Combine::Replace);
    kit::CameraUpdateViewMatrix(camera);
    EXPECT_EQ(camera->placement.pos.z, 3.0f);

    kit::World* world = kit::WorldCreate({-10000, -10000, -10000}, {10000, 10000, 10000});
    EXPECT_TRUE(kit::WorldAddCamera(world, camera));
    // Adding the same camera twice is refused, so it cannot be listed twice.
    EXPECT_FALSE(kit::WorldAddCamera(world, camera));
    kit::Light* light = kit::LightCreate(kit::LIGHT_DIRECTIONAL);
    kit::LightSetFrame(light, frame);
    kit::LightSetColour(light, {0.5f, 0.5f, 0.5f, 1.0f});
    EXPECT_TRUE(kit::WorldAddLight(world, light));
    // The camera and the light hang on the same frame.
    EXPECT_EQ(frame->objects.size(), 2u);
    EXPECT_EQ(kit::LightCreate(7), nullptr);
    // The light is destroyed while still in the world and takes itself out of the world's list.
    kit::LightDestroy(light);
    EXPECT_TRUE(world->lights.empty());
    kit::WorldRemoveCamera(world, camera);
    kit::WorldDestroy(world);

    // The camera does not own rasters it was given.
    kit::CameraDestroy(camera);
    // Both objects have left the frame, so destroying it leaves nobody pointing at it.
    EXPECT_TRUE(frame->objects.empty());
    kit::RasterDestroy(buffer);
    kit::RasterDestroy(depth);
    kit::FrameDestroy(frame);

    // Given a size, the camera makes its own rasters, here with a z raster too, and these are its
    // to destroy.
    kit::Camera* sized = kit::CameraCreate(32, 16, true);
    ASSERT_NE(sized, nullptr);
    EXPECT_EQ(kit::CameraGetRaster(sized)->height, 16);
    ASSERT_NE(kit::CameraGetZRaster(sized), nullptr);
    // A raster the camera made may be replaced the way a resize does it: destroyed from outside,
    // then a new one set. The camera lets go of the old one without destroying it twice.
    kit::RasterDestroy(kit::CameraGetRaster(sized));
    // Destroying the raster reaches back into the camera: the pointer becomes null and the size
    // drops to 0 instead of going stale.
    EXPECT_EQ(kit::CameraGetRaster(sized), nullptr);
    EXPECT_EQ(sized->width, 0);
    // This raster comes from the test, so the camera only borrows it and the test destroys it
    // after the camera.
    kit::Raster* resized = kit::RasterCreate(64, 32, 0, kit::RASTER_CAMERA);
    kit::CameraSetRaster(sized, resized);
    kit::CameraSetZRaster(sized, nullptr);  // the camera's own z raster goes
    EXPECT_FALSE(sized->withZ);
    kit::CameraDestroy(sized);
    kit::RasterDestroy(resized);
}

}  // namespace
