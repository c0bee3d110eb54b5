// The weapons: the weapon table ("DATA/WEAPON.DAT") with the city's own values, its attack clips
// taken from the ped clips the clip family writes, and a box of its own colour for each weapon a
// ped holds ("DATA/WEAPONS.IDE"), the thrown ones and the rocket under the models the projectiles
// fly as.
#include <string>

#include "sampledata/Mesh.h"
#include "sampledata/ModelFiles.h"
#include "sampledata/SampleData.h"
#include "support/ArchiveWriter.h"
#include "support/WeaponDataWriter.h"

namespace sample {

namespace {

// Transports.cpp adds its models under this same path, so changing it here alone would split the
// models between two archives.
constexpr const char* kArchive = "MODELS/KRV3.IMG";

// The projectiles fly as these models.
constexpr int kGrenadeModel = 170;
// The grenade's and the molotov's ids are used twice, in the model list and in the weapon table,
// so these constants keep the two in step.
constexpr int kMolotovModel = 174;
// No line of the weapon table names this id: the launcher's line carries 267, the tube in the
// hand, and the rocket appears only in the model list.
constexpr int kRocketModel = 179;

// The name becomes both the stem of the archive's .dff entry and the name on the object line, so
// the two cannot drift apart.
struct WeaponModel
{
    const char* name;
    int id;
    Colour colour;
    Point low, high;  // the box in the hand's space
};

// The ids 260 to 269 are repeated as plain numbers in the weapon table below, so a changed id has
// to be changed in both places. The fists and the helicopter's gun pass -1 there and have no row
// here.
constexpr WeaponModel kModels[] = {
    {"bat", 260, {150, 110, 60, 255}, {-0.03f, -0.03f, -0.05f}, {0.03f, 0.03f, 0.75f}},
    {"pistol", 261, {60, 60, 66, 255}, {-0.02f, -0.03f, -0.05f}, {0.02f, 0.18f, 0.08f}},
    {"smg", 262, {40, 40, 48, 255}, {-0.025f, -0.04f, -0.12f}, {0.025f, 0.28f, 0.08f}},
    {"pumpgun", 263, {90, 60, 40, 255}, {-0.03f, -0.3f, -0.05f}, {0.03f, 0.6f, 0.07f}},
    {"rifle", 264, {110, 80, 50, 255}, {-0.03f, -0.35f, -0.1f}, {0.03f, 0.55f, 0.07f}},
    {"carbine", 265, {50, 56, 50, 255}, {-0.03f, -0.35f, -0.1f}, {0.03f, 0.55f, 0.08f}},
    {"longrifle", 266, {70, 80, 60, 255}, {-0.03f, -0.4f, -0.06f}, {0.03f, 0.8f, 0.1f}},
    {"launcher", 267, {70, 90, 70, 255}, {-0.07f, -0.5f, -0.07f}, {0.07f, 0.6f, 0.07f}},
    {"flamer", 268, {180, 60, 30, 255}, {-0.05f, -0.3f, -0.1f}, {0.05f, 0.5f, 0.08f}},
    {"remote", 269, {30, 30, 30, 255}, {-0.03f, -0.02f, -0.05f}, {0.03f, 0.02f, 0.06f}},
    {"grenade", kGrenadeModel, {60, 80, 50, 255}, {-0.05f, -0.05f, -0.05f}, {0.05f, 0.05f, 0.07f}},
    {"molotov", kMolotovModel, {120, 160, 80, 255}, {-0.04f, -0.04f, -0.1f}, {0.04f, 0.04f, 0.15f}},
    {"rocket", kRocketModel, {200, 200, 190, 255}, {-0.05f, -0.3f, -0.05f}, {0.05f, 0.3f, 0.05f}},
};

// Both material arguments get the same paint, so the whole box has one colour, and no texture is
// named for it.
test::FixtureGeometry BoxGeometry(const WeaponModel& model)
{
    MeshBuilder mesh;
    const uint16_t paint = mesh.Material(model.colour);
    mesh.Box(model.low, model.high, paint, paint, 1.0f);
    test::FixtureGeometry geometry = mesh.Geometry();
    geometry.modulateMaterialColour = true;
    return geometry;
}

// One line of the table.
test::WeaponDataColumns Weapon(const char* name, const char* fireType, float range, int firingRate, int reloadTime,
                               int clipSize, int damage, const char* clip, const char* secondClip,
                               std::initializer_list<float> frames, int model, int flags)
{
    // Speed, radius, life span, spread and muzzle offsets have no parameter here and keep the
    // defaults of WeaponDataColumns. A weapon that needs other values sets them on the returned
    // columns before they go to the table.
    test::WeaponDataColumns columns;
    columns.name = name;
    columns.fireType = fireType;
    columns.range = range;
    columns.firingRate = firingRate;
    columns.reloadTime = reloadTime;
    columns.clipSize = clipSize;
    columns.damage = damage;
    columns.clip = clip;
    columns.secondClip = secondClip;
    int i = 0;
    // The index is not checked against the size of clipFrames, so a list must not be longer than
    // that. Each call below passes four values: {14, 16, 10, 0} fills places 0 to 3.
    for (float frame : frames)
        columns.clipFrames[i++] = frame;
    columns.modelId = model;
    columns.flags = flags;
    return columns;
}

void WriteWeapons(SampleFolder& folder)
{
    test::WeaponDataWriter table;
    // These comment lines go into the written file as a guide to its columns; they do not set the
    // order, so they need updating by hand if the columns change.
    table.Comment(" The city's weapons, one line each:");
    table.Comment(" name, fire type, range, firing rate, reload ms, clip, damage, shot speed, radius, shot life ms,");
    table.Comment(" spread, muzzle x y z, attack clip, second clip, four clip times in frames, model, flags");
    table.Comment(" the hand-held weapons", "    ");
    test::WeaponDataColumns fists =
        Weapon("Unarmed", "MELEE", 1.4f, 250, 280, 1000, 7, "punchR", "null", {9, 12, 7, 0}, -1, 0);
    fists.radius = 0.5f;
    fists.fireOffsetY = 0.5f;
    fists.fireOffsetZ = 0.2f;
    table.Weapon(fists);
    test::WeaponDataColumns bat =
        Weapon("BaseballBat", "MELEE", 1.6f, 250, 320, 1000, 18, "WEAPON_bat_h", "WEAPON_bat_v", {8, 13, 6, 0}, 260, 0);
    bat.radius = 0.6f;
    bat.fireOffsetY = 0.7f;
    bat.fireOffsetZ = 0.3f;
    table.Weapon(bat);
    table.Comment(" the guns", "    ");
    table.Weapon(Weapon("Colt45", "INSTANT_HIT", 32.0f, 260, 900, 14, 24, "WEAPON_hgun_body", "null", {14, 16, 10, 0},
                        261, 0x80));
    table.Weapon(
        Weapon("Uzi", "INSTANT_HIT", 42.0f, 110, 1300, 28, 15, "WEAPON_hgun_body", "null", {13, 15, 12, 0}, 262, 0x80));
    table.Weapon(
        Weapon("Shotgun", "INSTANT_HIT", 22.0f, 650, 1150, 1, 70, "WEAPON_pump", "null", {18, 30, 21, 0}, 263, 0x80));
    table.Weapon(
        Weapon("AK47", "INSTANT_HIT", 55.0f, 160, 1600, 30, 27, "WEAPON_AK_body", "null", {16, 18, 14, 0}, 264, 0x80));
    table.Weapon(
        Weapon("M16", "INSTANT_HIT", 65.0f, 130, 1700, 30, 33, "WEAPON_AK_body", "null", {16, 18, 14, 0}, 265, 0x80));
    table.Weapon(Weapon("SniperRifle", "INSTANT_HIT", 110.0f, 950, 1450, 1, 110, "WEAPON_sniper", "null",
                        {18, 22, 17, 0}, 266, 0x80));
    table.Weapon(Weapon("RocketLauncher", "PROJECTILE", 60.0f, 1250, 1350, 1, 80, "WEAPON_AK_body", "null",
                        {16, 18, 14, 0}, 267, 0x80));
    // The flags combine to 0x9A (0x80 + 0x10 + 0x08 + 0x02).
    test::WeaponDataColumns flames =
        Weapon("FlameThrower", "AREA_EFFECT", 6.0f, 50, 900, 150, 22, "WEAPON_AK_body", "null", {16, 18, 14, 0}, 268,
               0x80 | 0x10 | 0x08 | 0x02);
    flames.speed = 0.7f;
    flames.radius = 1.2f;
    flames.lifeSpan = 800.0f;
    flames.spread = 0.3f;
    table.Weapon(flames);
    table.Comment(" the thrown ones and the remote", "    ");
    // The molotov and the grenade name their projectile models, so the box in the hand and the one
    // in flight are the same.
    table.Weapon(Weapon("Molotov", "PROJECTILE", 28.0f, 500, 1000, 1, 0, "WEAPON_throw", "WEAPON_throwu",
                        {14, 20, 4, 0}, kMolotovModel, 0));
    table.Weapon(Weapon("Grenade", "PROJECTILE", 30.0f, 500, 1000, 1, 0, "WEAPON_throw", "WEAPON_throwu",
                        {14, 20, 4, 0}, kGrenadeModel, 0));
    // Model 269 is the "remote" box of the model list.
    table.Weapon(Weapon("Detonator", "INSTANT_HIT", 0.0f, 500, 200, 1, 0, "bomber", "null", {10, 12, 6, 0}, 269, 0));
    table.Comment(" the helicopter's gun", "    ");
    table.Weapon(Weapon("HeliCannon", "INSTANT_HIT", 80.0f, 100, 1000, 100, 45, "WEAPON_AK_body", "null",
                        {16, 18, 14, 0}, -1, 0));
    // The table is ended after its last weapon and before its text is taken for the file.
    table.End();
    folder.Write("DATA/WEAPON.DAT", table.Text(true));

    // Taken by reference, so the models land in the folder's own archive and not in a copy.
    test::ArchiveWriter& archive = folder.Archive(kArchive);
    std::string objects = "# What the peds hold, and the thrown weapons and the rocket in flight.\nobjs\n";
    for (const WeaponModel& model : kModels) {
        archive.Add(std::string(model.name) + ".dff", AtomicModelBytes(model.name, {BoxGeometry(model)}));
        // The bat's line reads "260 bat generic 1 40 0". Unlike the transports, the weapons add no
        // dictionary of their own to the archive.
        objects += std::to_string(model.id) + " " + model.name + " generic 1 40 0\n";
    }
    // Closes the "objs" section opened in the string's first lines; object lines have to be added
    // before this.
    objects += "end\n";
    folder.Write("DATA/WEAPONS.IDE", objects);
    // The level list names the file with a backslash, while the folder's own paths use forward
    // slashes; both mean the object file written just above.
    folder.AddLine("DATA/DEFAULT.DAT", "IDE DATA\\WEAPONS.IDE");
}

// Nothing here calls WriteWeapons directly: it is handed over through this object, which is built
// during static initialisation.
const SampleFamily gWeapons("weapons", 230, WriteWeapons);

}  // namespace

}  // namespace sample
