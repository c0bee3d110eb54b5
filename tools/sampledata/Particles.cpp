// The particle types of the sample city ("DATA/PARTICLE.CFG"): 68 data lines of our own values,
// in the order the game gives each type its textures and behaviour.
#include <string>

#include "sampledata/SampleData.h"
#include "support/ParticleConfigWriter.h"

namespace sample {

namespace {

using test::ParticleTypeColumns;

// Bits that are ORed together into a type's flags column. The enum is unscoped with a fixed 32-bit
// base, so its values combine and assign without casts. Bit 0x200 has no name here.
enum : uint32_t
{
    GROUND = 0x1,
    COLLIDES = 0x2,
    ALPHA = 0x4,
    STRETCH_MOVE = 0x8,
    STRETCH_SPEED = 0x10,
    SPREAD_Z = 0x20,
    LOOP = 0x40,
    ADD_ALPHA = 0x80,
    STRETCH_UP = 0x100,
    SCREEN = 0x400,
    OFF_SCREEN_DIES = 0x800,
    STORED_LEVEL = 0x1000,
    STORES_LEVEL = 0x2000,
};

// The base that the recipes below build on. Start and end colours are set alike, so a type keeps
// one colour unless its caller changes the end; columns not named here keep the defaults of
// ParticleTypeColumns.
ParticleTypeColumns Type(const char* name, int red, int green, int blue, float size, int life, uint32_t flags)
{
    ParticleTypeColumns t;
    t.name = name;
    t.startRed = t.endRed = red;
    t.startGreen = t.endGreen = green;
    t.startBlue = t.endBlue = blue;
    t.defaultSize = size;
    t.lifeSpan = life;
    t.flags = flags;
    return t;
}

// A puff that grows, thins out and drifts: the smoke and steam of many sources.
ParticleTypeColumns Smoke(const char* name, int grey, float size, int life, int lastFrame)
{
    ParticleTypeColumns t = Type(name, grey, grey, grey, size, life, ALPHA | SPREAD_Z);
    // Growth follows the size, so big and small puffs swell in proportion: 0.3 gives 0.006, 0.6
    // gives 0.012.
    t.sizeChange = size * 0.02f;
    t.alphaStart = 160, t.alphaDelay = 2, t.alphaStep = 4;
    // A last frame of 0 means a single picture, so the frame delay is zero as well.
    t.lastFrame = lastFrame, t.frameDelay = lastFrame ? 6 : 0;
    // Negative gravity makes the puff rise; the falling types use positive values.
    t.gravity = -0.0005f;
    t.frictionCode = 96;
    t.positionJitter = 0.05f, t.velocityJitter = 0.005f, t.sizeChangeJitter = 0.002f;
    t.spinSpeed = 2, t.spinJitter = 3;
    t.lifeJitter = 2;
    t.colourVariation = 10;
    t.createRange = 80.0f;
    return t;
}

// A hot, quick glow drawn additively.
ParticleTypeColumns Glow(const char* name, int red, int green, int blue, float size, int life, int lastFrame)
{
    ParticleTypeColumns t = Type(name, red, green, blue, size, life, ADD_ALPHA);
    // Green and blue lose more than red, so the glow cools towards red as it dies: 255, 240, 160
    // ends at 127, 80, 40.
    t.endRed = red / 2, t.endGreen = green / 3, t.endBlue = blue / 4;
    // The fade lasts as long as the particle, so a caller that changes lifeSpan afterwards has to
    // change this too.
    t.colourFadeTime = life;
    t.intensityDelay = 1, t.intensityStep = 6;
    t.lastFrame = lastFrame, t.frameDelay = lastFrame ? 1 : 0;
    t.createRange = 120.0f;
    return t;
}

// Something that falls and can leave something where it lands.
ParticleTypeColumns Drop(const char* name, int red, int green, int blue, float size, float gravity, uint32_t flags)
{
    // Every drop gets the same long life of 3000. What it does on landing and how it is blended
    // come only from the caller's flags.
    ParticleTypeColumns t = Type(name, red, green, blue, size, 3000, flags);
    t.gravity = gravity;
    t.velocityJitter = 0.01f;
    t.createRange = 60.0f;
    return t;
}

// Water thrown up: one pale blue for all, a life of 600, and positive gravity that brings it down
// again. The frame delay is 1 whatever the last frame, unlike in Smoke and Glow.
ParticleTypeColumns Splash(const char* name, float size, int lastFrame)
{
    ParticleTypeColumns t = Type(name, 220, 230, 240, size, 600, ALPHA);
    t.lastFrame = lastFrame, t.frameDelay = 1;
    t.sizeChange = 0.01f;
    t.alphaStart = 200, t.alphaStep = 8;
    t.gravity = 0.01f;
    t.createRange = 60.0f;
    return t;
}

// Spent cartridges, tumbling and long-lived. STORED_LEVEL is set for all of them; the argument
// only adds to it, which is how the first two shell types also get STORES_LEVEL.
ParticleTypeColumns Shell(const char* name, uint32_t flags)
{
    ParticleTypeColumns t = Type(name, 230, 190, 90, 0.03f, 4000, STORED_LEVEL | flags);
    t.gravity = 0.02f;
    t.spinSpeed = 40, t.spinJitter = 20;
    t.createRange = 30.0f;
    return t;
}

// A type is known by its place in the file, so the numbers at the line ends must stay true: a line
// added or removed in the middle shifts every type after it. Several variables are changed and
// written again for a related type, so whatever was set before one Type call carries over into the
// next line made from the same variable.
void WriteParticles(SampleFolder& folder)
{
    test::ParticleConfigWriter file;
    file.Comment(" The particle types of the sample city, one line each, in the game's order of types.");
    file.Comment(" name r g b var r g b fade size grow int delay step alpha delay step swirl... frames spin");
    file.Comment(" gravity friction life jitters stretch range flags");

    ParticleTypeColumns spark = Glow("bulletspark", 255, 240, 160, 0.04f, 250, 0);
    // Added with |= so that the ADD_ALPHA set by Glow stays.
    spark.flags |= STRETCH_SPEED;
    spark.stretch = 2.0f;
    spark.gravity = 0.01f;
    spark.velocityJitter = 0.02f;
    file.Type(spark);  // 0
    // Only the name changes; scrapespark repeats all the values of bulletspark.
    spark.name = "scrapespark";
    file.Type(spark);                                 // 1
    file.Type(Smoke("carsmoke", 90, 0.3f, 1500, 4));  // 2
    ParticleTypeColumns dust = Smoke("settlingdust", 150, 0.25f, 2500, 4);
    dust.flags |= GROUND;
    // Replaces the slight lift from Smoke with a downward pull, so the dust sinks to the ground
    // instead of rising.
    dust.gravity = 0.004f;
    file.Type(dust);                                                  // 3
    file.Type(Drop("blooddrop", 150, 10, 10, 0.05f, 0.02f, GROUND));  // 4
    file.Type(Drop("bloodsplat", 130, 0, 0, 0.08f, 0.015f, GROUND));  // 5
    file.Type(Drop("bloodspray", 140, 5, 5, 0.06f, 0.01f, ALPHA));    // 6
    ParticleTypeColumns leaf = Drop("leaf", 90, 140, 40, 0.12f, 0.002f, ALPHA);
    // The swirl makes the leaf circle as it falls. Paper, type 53, is copied from this variable
    // and inherits the swirl and the spin.
    leaf.swirlRadiusStart = 0.05f, leaf.swirlAngleStep = 12, leaf.swirlAngleDelay = 1;
    leaf.spinSpeed = 4;
    file.Type(leaf);                                                          // 7
    file.Type(Drop("gunge", 120, 110, 60, 0.06f, 0.012f, COLLIDES | ALPHA));  // 8
    file.Type(Smoke("puff", 200, 0.2f, 1000, 4));                             // 9
    ParticleTypeColumns flame = Glow("flame", 255, 170, 60, 0.4f, 500, 0);
    // Flames climb and shrink, where the smoke types climb and grow.
    flame.gravity = -0.002f;
    flame.sizeChange = -0.004f;
    flame.positionJitter = 0.05f;
    file.Type(flame);  // 10
    flame.name = "flamejet";
    flame.defaultSize = 0.25f;
    file.Type(flame);                                              // 11
    file.Type(Glow("muzzleflash", 255, 230, 180, 0.15f, 60, 3));   // 12
    file.Type(Glow("muzzleflash2", 255, 210, 150, 0.12f, 60, 3));  // 13
    // A black type with no flags that fills place 14, so that the types after it keep their
    // numbers.
    file.Type(Type("unseen", 0, 0, 0, 0.1f, 100, 0));              // 14
    file.Type(Smoke("tyresmoke", 210, 0.35f, 1800, 4));            // 15
    file.Type(Smoke("rockettrail", 220, 0.25f, 2000, 4));          // 16
    file.Type(Smoke("rockettrail2", 180, 0.3f, 2200, 4));          // 17
    file.Type(Smoke("garagesmoke", 120, 0.6f, 3000, 4));           // 18
    file.Type(Drop("drip", 180, 200, 230, 0.03f, 0.03f, ALPHA));   // 19
    // Fills place 20 in the same way.
    file.Type(Type("spare", 0, 0, 0, 0.1f, 100, 0));               // 20
    file.Type(Glow("fire", 255, 150, 40, 0.5f, 700, 0));           // 21
    file.Type(Smoke("tracerpuff", 200, 0.1f, 600, 2));             // 22
    file.Type(Smoke("steam", 230, 0.3f, 2000, 4));                 // 23
    file.Type(Smoke("chimney", 110, 0.5f, 4000, 4));               // 24
    file.Type(Smoke("vent", 235, 0.35f, 2500, 4));                 // 25
    file.Type(Smoke("exhaust", 160, 0.12f, 900, 4));               // 26
    ParticleTypeColumns rain = Drop("raindrop", 190, 200, 220, 0.03f, 0.05f, GROUND | ALPHA | STRETCH_UP);
    rain.stretch = 0.6f;
    rain.lastFrame = 3;
    file.Type(rain);  // 27
    ParticleTypeColumns thinRain = Drop("rainstreak", 190, 200, 220, 0.4f, 0.05f, GROUND | ALPHA);
    file.Type(thinRain);                        // 28
    file.Type(Splash("splash", 0.15f, 4));      // 29
    file.Type(Splash("wheelsplash", 0.2f, 4));  // 30
    file.Type(Splash("splashup", 0.1f, 1));     // 31
    file.Type(Splash("spray", 0.25f, 2));       // 32
    ParticleTypeColumns blast = Glow("explosion", 255, 200, 120, 1.0f, 900, 5);
    // Glow sets a frame delay of 1; doubling it makes the blast run through its pictures more
    // slowly. The bigger explosion below inherits this.
    blast.frameDelay = 2;
    file.Type(blast);  // 33
    blast.name = "bigexplosion";
    blast.defaultSize = 1.6f;
    file.Type(blast);  // 34
    ParticleTypeColumns puff = Glow("blastpuff", 255, 180, 100, 0.8f, 1200, 5);
    puff.gravity = -0.001f;
    file.Type(puff);  // 35
    puff.name = "blastpuff2";
    file.Type(puff);                                      // 36
    file.Type(Splash("boatsplash", 0.3f, 3));             // 37
    file.Type(Smoke("boatsmoke", 100, 0.3f, 1500, 4));    // 38
    file.Type(Smoke("boatsmoke2", 130, 0.35f, 1500, 4));  // 39
    ParticleTypeColumns wake = Type("wake", 240, 245, 250, 0.2f, 2500, ALPHA);
    // Fainter than a splash at the start but much slower to vanish: 120 falling by 1 takes 120
    // steps, while a splash's 200 falling by 8 takes 25.
    wake.sizeChange = 0.01f, wake.alphaStart = 120, wake.alphaStep = 1;
    file.Type(wake);  // 40
    ParticleTypeColumns hydrant = Splash("hydrantspray", 0.12f, 3);
    hydrant.positionJitter = 0.02f;
    hydrant.velocityJitter = 0.03f;
    file.Type(hydrant);                                 // 41
    file.Type(Smoke("haze", 170, 0.4f, 2000, 4));       // 42
    file.Type(Smoke("haze2", 140, 0.4f, 2000, 4));      // 43
    file.Type(Splash("pedsplash", 0.12f, 3));           // 44
    file.Type(Smoke("pedsmoke", 190, 0.2f, 1200, 4));   // 45
    file.Type(Smoke("rotordust", 170, 0.4f, 1500, 4));  // 46
    ParticleTypeColumns tracer = Glow("tracer", 255, 240, 180, 0.03f, 400, 0);
    // Keeps the additive glow and adds collision and stretching, so the tracer is drawn out along
    // its flight.
    tracer.flags |= COLLIDES | STRETCH_SPEED;
    tracer.stretch = 3.0f;
    file.Type(tracer);                                     // 47
    // The last frame is 0 for the cloud and fireball smokes, so they hold one picture. The three
    // cloud types grow darker and larger in turn: grey 120, 90, 60 and size 0.6, 0.7, 0.8.
    file.Type(Smoke("cloudsmoke", 120, 0.6f, 3000, 0));    // 48
    file.Type(Smoke("cloudsmoke2", 90, 0.7f, 3000, 0));    // 49
    file.Type(Smoke("cloudsmoke3", 60, 0.8f, 3500, 0));    // 50
    file.Type(Smoke("fireballsmoke", 70, 0.6f, 2500, 0));  // 51
    file.Type(Smoke("smallsmoke", 160, 0.15f, 1000, 4));   // 52
    // Copied after the leaf has its swirl and spin, so paper flutters the same way. Start and end
    // colours must both be replaced, or the sheet would fade towards leaf green.
    ParticleTypeColumns paper = leaf;
    paper.name = "paper";
    paper.startRed = paper.endRed = 230;
    paper.startGreen = paper.endGreen = 225;
    paper.startBlue = paper.endBlue = 210;
    file.Type(paper);                                    // 53
    file.Type(Smoke("crashsmoke", 150, 0.3f, 1200, 0));  // 54
    ParticleTypeColumns debris = Drop("debris", 120, 120, 130, 0.08f, 0.02f, ALPHA);
    // Tumbles fast and unevenly, the jitter being as large as the spin itself. The glass bits
    // below differ in name only.
    debris.spinSpeed = 30, debris.spinJitter = 30;
    debris.lastFrame = 3;
    file.Type(debris);  // 55
    debris.name = "glassbits";
    file.Type(debris);                                // 56
    file.Type(Smoke("burnout", 200, 0.4f, 1500, 4));  // 57
    ParticleTypeColumns ring = Splash("ringspray", 0.3f, 4);
    file.Type(ring);                                       // 58
    file.Type(Smoke("crashsmoke2", 120, 0.35f, 1400, 0));  // 59
    file.Type(Smoke("gunsmoke", 210, 0.08f, 700, 4));      // 60
    // The two flying shells also store a level; the bounce and rest types after them pass 0 and
    // only use a stored one.
    file.Type(Shell("shell", STORES_LEVEL));               // 61
    file.Type(Shell("bigshell", STORES_LEVEL));            // 62
    file.Type(Shell("shellbounce", 0));                    // 63
    file.Type(Shell("shellrest", 0));                      // 64
    file.Type(Smoke("bloodmist", 120, 0.3f, 800, 0));      // 65
    // Built on the plain Type, so none of the recipes' gravity or jitter applies. Its life of 8000
    // is the longest in the table.
    ParticleTypeColumns bird = Type("bird", 60, 60, 60, 0.3f, 8000, ALPHA | LOOP);
    bird.lastFrame = 3, bird.frameDelay = 2;
    file.Type(bird);  // 66
    // Also built on the plain Type, as it lives on the screen rather than in the world, and it
    // ends once it leaves the screen.
    ParticleTypeColumns screenDrop = Type("screendrop", 200, 210, 230, 0.15f, 1500, SCREEN | OFF_SCREEN_DIES | ALPHA);
    screenDrop.alphaStart = 140, screenDrop.alphaStep = 1, screenDrop.lastFrame = 3;
    file.Type(screenDrop);  // 67
    file.End();
    folder.Write("DATA/PARTICLE.CFG", file.Text());
}

// A namespace-scope object whose constructor runs during static initialisation and receives the
// writer; nothing else in this file refers to WriteParticles.
const SampleFamily gParticles("particles", 160, WriteParticles);

}  // namespace

}  // namespace sample
