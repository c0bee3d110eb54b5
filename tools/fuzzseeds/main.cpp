// krv3_fuzzseeds <folder>: writes the fuzz targets' seed corpora, one folder per target
// (<folder>/<target>/<seed>), from the tests/support writers and the files of the sample city.
// Blocks of a saved game come from the game's own writers, as the save tests take them. Small files:
// a few kilobytes each, the fixed-size formats (the cull zone file, the bank directory, the water
// file, a save slot file) as large as their layout is.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/Clock.h"
#include "core/FileAccess.h"
#include "core/InputBindings.h"
#include "core/Pools.h"
#include "frontend/FrontendMenu.h"
#include "frontend/Radar.h"
#include "gameplay/Garages.h"
#include "gameplay/Pickups.h"
#include "gameplay/Stats.h"
#include "loading/ModelStreamer.h"
#include "peds/PedType.h"
#include "peds/PlayerState.h"
#include "platform/os/Files.h"
#include "render/ParticleEmitter.h"
#include "vehicles/PathGraph.h"
#include "sampledata/SampleData.h"
#include "sampledata/Script.h"
#include "support/ArchiveWriter.h"
#include "support/AudioFiles.h"
#include "support/BmpWriter.h"
#include "support/CarColoursWriter.h"
#include "support/ClipFileWriter.h"
#include "support/ColFileWriter.h"
#include "support/ChaseFileWriter.h"
#include "support/CullZoneFileWriter.h"
#include "support/DensitySettingsWriter.h"
#include "support/FightMoveFileWriter.h"
#include "support/GangBlockWriter.h"
#include "support/CutsceneArchiveWriter.h"
#include "support/CraneBlockWriter.h"
#include "support/CutscenePathWriter.h"
#include "support/TrainNodesWriter.h"
#include "support/PathFileWriter.h"
#include "support/HandlingFileWriter.h"
#include "support/KitStreamWriter.h"
#include "support/LanguageFileWriter.h"
#include "support/MpegFixture.h"
#include "support/ObjectDataWriter.h"
#include "support/ParticleConfigWriter.h"
#include "support/PathDataWriter.h"
#include "support/CarGeneratorBlockWriter.h"
#include "support/PayPhoneBlockWriter.h"
#include "support/PedGroupFileWriter.h"
#include "support/PedStatsFileWriter.h"
#include "support/PedTypeFileWriter.h"
#include "support/RecordingWriter.h"
#include "support/RestartBlockWriter.h"
#include "support/SaveFileWriter.h"
#include "support/SceneFileWriter.h"
#include "support/ScriptAssembler.h"
#include "support/ScriptSoundBlockWriter.h"
#include "support/SettingsFileWriter.h"
#include "support/SfxBankWriter.h"
#include "support/SurfaceTableWriter.h"
#include "support/TempFolder.h"
#include "support/TextFile.h"
#include "support/TimeCycleWriter.h"
#include "support/MovieFileWriter.h"
#include "support/ReplayWriter.h"
#include "support/VideoCapsWriter.h"
#include "support/WaterLevelsWriter.h"
#include "support/WeaponDataWriter.h"
#include "world/ZoneSet.h"

namespace {

namespace fs = std::filesystem;

// Writes seeds below one root folder and keeps the outcome of the whole run. Each Add goes
// straight to disk, so nothing is buffered between calls and no closing step is needed. A failure
// sets a flag instead of stopping, which lets one run report several sample files it could not
// find; main reads the flag at the end and turns it into the exit code.
class Corpus
{
public:
    // Only stores the root. No folder is made here: Add makes the folder of a target when its
    // first seed arrives, so a target without seeds gets no folder.
    explicit Corpus(fs::path root) : mRoot(std::move(root)) {}

    // Writes bytes to <root>/<target>/<name>, for example <root>/kit_clump_fuzz/named-clump. The
    // two names together must be unique: a second seed under the same pair replaces the first on
    // disk while the count still goes up by two. The other overload and AddSample both end here.
    void Add(std::string_view target, std::string_view name, std::string_view bytes)
    {
        const fs::path folder = mRoot / target;
        std::error_code error;
        // The error_code overload keeps a failure from throwing, and a folder that already exists
        // is no error. The code itself is not looked at, because a folder that could not be made
        // shows up just below as a stream that did not open.
        fs::create_directories(folder, error);
        // Binary mode matters on Windows, where a text stream would write each line feed as two
        // bytes and so shift the contents of the binary formats. Truncation lets a later run into
        // the same folder replace a longer old seed completely.
        std::ofstream out(folder / name, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        // A failed open leaves the stream in a failed state that the write does not clear, so this
        // one test covers both the open and the write.
        if (!out)
            mFailed = true;
        // Counts the seeds handed in, including one whose write failed. That does not distort the
        // total main prints, since main prints it only when no failure was recorded.
        mCount++;
    }
    // For the writers that return byte vectors. The bytes are viewed as characters and not copied;
    // the view is used only during the call, while the vector is still alive. An empty vector
    // gives a zero-length view and so an empty seed file.
    void Add(std::string_view target, std::string_view name, const std::vector<uint8_t>& bytes)
    {
        Add(target, name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    }
    // A file of the sample city, cut after the last line end within `limit` bytes for a text. Its
    // path is matched whatever the case of its letters, as the game finds it.
    void AddSample(std::string_view target, const fs::path& sample, const std::string& relative, size_t limit = 0)
    {
        // A limit of 0 takes the whole file. An empty result has already been reported by
        // SampleBytes, so it is just skipped here and no empty seed is written.
        const std::string bytes = SampleBytes(sample, relative, limit);
        // The seed is named after the last part of the requested path, in the letters used by the
        // caller: "DATA/MAPS/CITY/CITY.IDE" becomes "sample-CITY.IDE". Two samples of one target
        // that share a file name would therefore overwrite each other, even when they come from
        // different folders.
        if (!bytes.empty())
            Add(target, "sample-" + fs::path(relative).filename().string(), bytes);
    }
    // The bytes AddSample takes; empty (and the corpus failed) when the file is missing.
    std::string SampleBytes(const fs::path& sample, const std::string& relative, size_t limit = 0)
    {
        // ResolvePath finds the file whatever the case of its letters, which a case-sensitive file
        // system would not do for a path such as "DATA/DEFAULT.DAT".
        std::ifstream in(os::ResolvePath((sample / relative).string()), std::ios::binary);
        // The extra parentheses around the first iterator are needed: without them the line would
        // declare a function called bytes instead of reading the stream.
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A file that could not be opened reads as no bytes, so it takes the same way out as a
        // file of length zero: a message, the failure flag and an empty string for the caller to
        // test.
        if (bytes.empty()) {
            std::fprintf(stderr, "no sample file %s\n", relative.c_str());
            mFailed = true;
            return bytes;
        }
        // Cuts long texts so that the last line kept is a whole one. With a limit of 4096 and the
        // last line feed of that stretch at offset 4090, 4091 bytes remain, the line feed
        // included. Without a line feed in the stretch, exactly `limit` bytes stay. A file no
        // longer than the limit is returned whole, whether or not it ends in a line feed.
        if (limit != 0 && bytes.size() > limit) {
            bytes.resize(limit);
            const size_t end = bytes.rfind('\n');
            if (end != std::string::npos)
                bytes.resize(end + 1);
        }
        return bytes;
    }

    bool Failed() const { return mFailed; }
    // For seed functions that notice for themselves that their input is unusable, as CutsceneSeeds
    // does with its archive and PathGraphSeeds with a city file that lacks the sections it needs.
    void Fail() { mFailed = true; }
    int Count() const { return mCount; }

private:
    fs::path mRoot;
    // Set by the first failure and not cleared again, so a later success cannot hide it.
    bool mFailed = false;
    int mCount = 0;
};

// Assembles each source text into the bytes of a script and adds the result for the script target.
// The sources go through the same assembler, so a new one only has to be added to the array; no
// count has to be kept in step with it.
void ScriptSeeds(Corpus& corpus)
{
    // The first entry is the main script of the sample city, the rest are written here. The order
    // decides the seed names: while the first entry assembles, script-0 is the sample's own
    // script. Putting a new source in the middle renames the ones behind it.
    const char* sources[] = {
        sample::SampleMainScript(),
        // Every operand form, the groups, a subroutine and a thread with its values.
        R"(
            GLOBAL a b f onMission
            DECLARE_MISSION_FLAG $onMission
            SET_VAR_INT $a i32:100000
            SET_VAR_FLOAT $f -0.5
            ANDOR 1
            IS_INT_VAR_GREATER_THAN_NUMBER $a 5
            NOT IS_FLOAT_VAR_EQUAL_TO_NUMBER $f 1.0
            GOTO_IF_FALSE skip
            GOSUB sub
        skip:
            START_NEW_SCRIPT child 1 2.5 $a
            GENERATE_RANDOM_INT_IN_RANGE 0 10 $b
            CSET_VAR_INT_TO_VAR_FLOAT $b $f
            WAIT_SKIPPABLE 100 1
            TERMINATE_ALL_SCRIPTS_WITH_THIS_NAME "CHILD"
            WAIT 0
            GOTO skip
        sub:
            DIV_INT_VAR_BY_VAL $a -1
            RETURN
        child:
            SCRIPT_NAME "child"
            ADD_VAL_TO_INT_LVAR @0 1
            WAIT 0
            GOTO child
        )",
        // A mission that fails behind its first GOSUB.
        R"(
            GLOBAL onMission failed
            DECLARE_MISSION_FLAG $onMission
            LOAD_AND_LAUNCH_MISSION_INTERNAL 0
            WAIT 1000
        MISSION
            SET_VAR_INT $onMission 1
            GOSUB body
            SET_VAR_INT $failed 1
            TERMINATE_THIS_SCRIPT
        body:
            FAIL_CURRENT_MISSION
            WAIT 0
            RETURN
        )",
        // Spheres, swaps and hides by used objects, and sounds kept by their handles.
        R"(
            GLOBAL sphere sound
            OBJECT BLOCK
            OBJECT RUIN
        again:
            ADD_SPHERE 1.0 2.0 -100.0 3.0 $sphere
            SWAP_NEAREST_BUILDING_MODEL 0.0 0.0 0.0 10.0 -1 -2
            SET_VISIBILITY_OF_CLOSEST_OBJECT_OF_TYPE 0.0 0.0 -100.0 5.0 -2 0
            ADD_CONTINUOUS_SOUND 1.0 2.0 3.0 12 $sound
            ADD_ONE_OFF_SOUND 1.0 2.0 3.0 82
            PLAY_MISSION_PASSED_TUNE 1
            LOAD_MISSION_AUDIO "LAJ1_AB"
            HAS_MISSION_AUDIO_LOADED
            SET_RADIO_CHANNEL 3 -1
            WAIT 0
            REMOVE_SOUND $sound
            REMOVE_SPHERE $sphere
            GOTO again
        )",
        // Texts, lines, rectangles, sprites, help and blips, over the lists' ends.
        R"(
            GLOBAL blip timer
            USE_TEXT_COMMANDS 1
        again:
            PRINT_WITH_2_NUMBERS_BIG "NUM" 1 2 1000 1
            PRINT_STRING_IN_STRING "A" "B" 500 1
            ADD_PAGER_MESSAGE_WITH_NUMBER "PAGE" 5 140 1 0
            PRINT_HELP "HELP15"
            DISPLAY_ONSCREEN_TIMER_WITH_STRING $timer "TIME"
            SET_TEXT_SCALE 1.0 2.0
            DISPLAY_TEXT_WITH_2_NUMBERS 10.0 20.0 "NUM" 3 4
            DISPLAY_TEXT 10.0 40.0 "LINE"
            SET_TEXT_COLOUR 1 2 3 4
            DISPLAY_TEXT 10.0 60.0 "LINE"
            DRAW_RECT 1.0 2.0 3.0 4.0 255 0 0 255
            DRAW_SPRITE 16 1.0 2.0 3.0 4.0 255 255 255 255
            LOAD_TEXTURE_DICTIONARY "script"
            LOAD_SPRITE 1 "arrow"
            REMOVE_TEXTURE_DICTIONARY
            ADD_BLIP_FOR_COORD_OLD 1.0 2.0 -100.0 4 3 $blip
            ADD_SPRITE_BLIP_FOR_CONTACT_POINT 1.0 2.0 3.0 7 $blip
            ADD_BLIP_FOR_CAR 0 $blip
            CHANGE_BLIP_SCALE $blip 4
            REMOVE_BLIP $blip
            WAIT 0
            GOTO again
        )",
        // The player made, moved and tested, its areas with markers and debug lines, refused
        // operands among them.
        R"(
            GLOBAL player x y z n
            CREATE_PLAYER 0 1.0 2.0 -100.0 $player
            CREATE_PLAYER 7 1.0 2.0 3.0 $n
        again:
            DEBUG_ON
            GET_PLAYER_COORDINATES 0 $x $y $z
            LOCATE_PLAYER_ANY_MEANS_3D 0 1.0 2.0 3.0 4.0 4.0 4.0 1
            IS_PLAYER_IN_ANGLED_AREA_3D 0 0.0 0.0 0.0 10.0 0.0 5.0 4.0 1
            LOCATE_CHAR_ON_FOOT_CHAR_2D $n $n 1.0 1.0 0
            IS_PLAYER_STOPPED_IN_AREA_ON_FOOT_2D 4 0.0 0.0 1.0 1.0 1
            IS_PLAYER_IN_ZONE 0 "NOWHERE"
            IS_EXPLOSION_IN_ZONE 0 "NOWHERE"
            SET_PLAYER_CONTROL 0 0
            SET_PLAYER_CONTROL 0 1
            ADD_SCORE 0 i32:2147483647
            ADD_ARMOUR_TO_PLAYER 0 -50
            SET_PLAYER_HEADING 0 -720.0
            WARP_PLAYER_FROM_CAR_TO_COORD 0 5.0 5.0 -100.0
            GET_PAD_STATE 1 12 $n
            IS_BUTTON_PRESSED 9 99
            IS_SNIPER_BULLET_IN_AREA_2D 0.0 0.0 1.0 1.0 1
            WAIT 0
            GOTO again
        )",
        // The character commands on the player's ped and on handles that name nothing: peds made,
        // handed out, given objectives, moved and deleted, refused operands among them.
        R"(
            GLOBAL player me n x y z
            CREATE_PLAYER 0 1.0 2.0 -100.0 $player
            GET_PLAYER_CHAR 0 $me
        again:
            CREATE_CHAR 6 3 1.0 2.0 -100.0 $n
            CREATE_CHAR 40 9000 1.0 2.0 3.0 $n
            CREATE_CHAR_AS_PASSENGER $n 4 7 9 $n
            GET_RANDOM_CHAR_IN_AREA 10.0 10.0 -10.0 -10.0 $n
            GET_RANDOM_COP_IN_ZONE "NOWHERE" $n
            CHAR_WANDER_DIR $me 9
            SET_CHAR_OBJ_GUARD_AREA $me 5.0 5.0 -5.0 -5.0
            SET_CHAR_OBJ_KILL_CHAR_ON_FOOT $me $n
            GET_CHAR_COORDINATES $me $x $y $z
            SET_CHAR_HEADING $me -720.0
            SET_CHAR_SAY $me 95
            START_CHAR_MODEL_CHANGE $n "ABCDEFGH"
            HAS_CHAR_BEEN_DAMAGED_BY_WEAPON $n 3
            IS_CHAR_DEAD $n
            DELETE_CHAR $me
            DELETE_CHAR $n
            RELEASE_OR_DELETE_CHAR $n
            CREATE_CAR 90 1.0 2.0 -100.0 $n
            CREATE_CAR -3 1.0 2.0 3.0 $n
            STORE_CAR_PLAYER_IS_IN 0 $n
            STORE_CAR_CHAR_IS_IN $me $n
            GET_RANDOM_CAR_OF_TYPE_IN_ZONE "NOWHERE" -1 $n
            CREATE_RANDOM_CAR_FOR_CAR_PARK 1.0 2.0 3.0 90.0
            SET_CAR_CRUISE_SPEED $n 100.0
            IS_CAR_PASSENGER_SEAT_FREE $n -1
            GET_CHAR_IN_CAR_PASSENGER_SEAT $n 9 $x
            CHANGE_CAR_COLOUR $n 300 -1
            IS_CAR_DEAD $n
            DELETE_CAR $n
            WAIT 0
            GOTO again
        )",
    };
    // Advances inside the Add call, so only for a source that assembled. The names therefore run
    // on without gaps: if the second of three sources were refused, the other two would be
    // script-0 and script-1.
    int index = 0;
    for (const char* source : sources) {
        // Both are made afresh in each pass, so neither globals, labels nor an error text of one
        // source can reach the next.
        test::AssembledScript script;
        std::string error;
        // A source the assembler refuses is named on stderr with the assembler's message and left
        // out. The others are still tried, and the corpus is not marked as failed for it.
        if (test::AssembleScript(source, script, error))
            corpus.Add("script_fuzz", "script-" + std::to_string(index++), script.Text());
        else
            std::fprintf(stderr, "script seed: %s\n", error.c_str());
    }
}

// Seeds for the two targets that read model streams, the clump one and the texture dictionary one.
// Both mix small streams built by the test writers with files of the sample city.
void KitSeeds(Corpus& corpus, const fs::path& sample)
{
    // Names are given to frames 0 to 3 below, so the fixture must have at least four frames, and
    // at least one geometry for the texture.
    test::FixtureClump named = test::MakeFixtureClump(4, 3);
    // Has to go with the names: it sets the chunk id used for them in this clump, which the
    // skinned and the ped clump below leave at what their own makers chose.
    named.frameNameChunkId = test::kFrameNameChunkId;
    named.frames[0].name = "clump";
    named.frames[1].name = "box";
    named.frames[2].name = "frame1_l1";
    named.frames[3].name = "crate";
    named.geometries[0].textured = true;
    named.geometries[0].texture = "brick";
    corpus.Add("kit_clump_fuzz", "named-clump", test::WriteClump(named));
    corpus.Add("kit_clump_fuzz", "skinned-clump", test::WriteClump(test::MakeSkinnedFixtureClump()));
    corpus.Add("kit_clump_fuzz", "ped-clump", test::WriteClump(test::MakePedFixtureClump()));
    // The std::string around the folder is needed because two character pointers cannot be joined
    // with a plus. The folder is written here as "models" and elsewhere as "MODELS"; either is
    // found, since AddSample ignores case.
    for (const char* model : {"CITYCLOCK.DFF", "KIOSK.DFF", "WHEELS.DFF"})
        corpus.AddSample("kit_clump_fuzz", sample, std::string("models/GENERIC/") + model);

    // The two entries differ on purpose: the first has a name and otherwise defaults, the second
    // also has a mask name and two levels, so one file carries both forms.
    std::vector<test::FixtureTexture> textures(2);
    textures[0].name = "brick";
    textures[1].name = "glass";
    textures[1].mask = "glassa";
    textures[1].levels = 2;
    corpus.Add("kit_texdictionary_fuzz", "two-textures", test::WriteTexDictionary(textures));
    corpus.AddSample("kit_texdictionary_fuzz", sample, "models/GENERIC.TXD");
}

// Goes through the data file formats one after another. Most get a file of the sample city, which
// shows the ordinary layout, and one or more small written files that hold the odd cases: short
// rows, names too long, values out of the usual range, text behind the end. The blocks do not
// depend on one another, so a format can be added or moved freely.
void DataFileSeeds(Corpus& corpus, const fs::path& sample)
{
    corpus.AddSample("level_file_fuzz", sample, "DATA/DEFAULT.DAT");
    corpus.AddSample("level_file_fuzz", sample, "DATA/KRV3.DAT");
    // Carriage return line ends here, and backslashes in the paths, so the reader meets both along
    // with the comment line. The backslashes are doubled only for C++; the file has single ones.
    corpus.Add("level_file_fuzz", "every-keyword",
               test::TextLines({"# a comment", "IMG MODELS\\KRV3.IMG", "TEXDICTION MODELS\\GENERIC.TXD",
                                "MODELFILE MODELS\\GENERIC\\KIOSK.DFF", "IDE DATA\\DEFAULT.IDE",
                                "COLFILE 1 MODELS\\COLL\\CITY.COL", "IPL DATA\\MAPS\\CITY.IPL",
                                "MAPZONE DATA\\MAP.ZON", "SPLASH loadsc1", "CDIMAGE MODELS\\TXD.IMG"},
                               test::LineEnd::CrLf));

    corpus.AddSample("object_types_fuzz", sample, "DATA/DEFAULT.IDE");
    corpus.AddSample("object_types_fuzz", sample, "DATA/MAPS/STREET.IDE");
    // The limit keeps the seed to a few kilobytes. As the cut falls behind a line feed, the last
    // line is whole, but the section it belongs to may have no closing line.
    corpus.AddSample("object_types_fuzz", sample, "DATA/MAPS/CITY/CITY.IDE", 4096);

    corpus.AddSample("scene_file_fuzz", sample, "DATA/MAP.ZON");
    corpus.AddSample("scene_file_fuzz", sample, "DATA/MAPS/CITY/STREET.IPL", 4096);
    // The writer gathers the entries of each kind and Text() gives them all as one scene file, so
    // this one seed takes a reader through instances, a zone, a cull zone and a pickup.
    test::SceneFileWriter scene;
    scene.Instance(1000, "house", CVector(10, 20, 0));
    scene.Instance(1005, "citylod", CVector(0, 0, 0));
    scene.Instance(1006, "shutter", CVector(5, 5, 1));
    scene.Instance(1010, "statue", CVector(-5, 5, 0));
    scene.Zone("east", 0, CVector(0, 0, -50), CVector(100, 100, 50), 1);
    scene.Cull(CVector(0, 0, 0), CVector(-10, -10, -10), CVector(10, 10, 10), 0, 0);
    scene.Pickup(1, CVector(3, 3, 0));
    corpus.Add("scene_file_fuzz", "every-section", scene.Text());

    // The police radio over a scene file's zones: the sample city's zone section, and zones of
    // the radio's districts, its fixed names, a name it has no phrase for and a type it skips.
    const std::string city = corpus.SampleBytes(sample, "DATA/MAPS/CITY/CITY.IPL");
    // The line feed in the search text ties the match to the start of a line, so a word containing
    // "zone" elsewhere is passed over. If the city file could not be read, the text is empty,
    // nothing is found and no seed is added; SampleBytes has then recorded the failure already.
    const size_t zones = city.find("\nzone");
    if (zones != std::string::npos) {
        // The section is copied from its first letter up to and including the end line. The 5
        // stands for the line feed before "end", its three letters and the character behind them.
        // With zones at 100 and end at 300 the copy starts at 101 and is 204 bytes long, so its
        // last byte is the one at 304. Without an end line everything to the end of the file is
        // taken.
        const size_t end = city.find("\nend", zones + 1);
        corpus.Add("police_radio_fuzz", "sample-city-zones",
                   city.substr(zones + 1, end == std::string::npos ? std::string::npos : end + 5 - (zones + 1)));
    }
    test::SceneFileWriter radio;
    radio.Zone("DOWNTWN", 0, CVector(-100, -100, -50), CVector(100, 100, 50), 1);
    radio.Zone("SUB_ZO2", 0, CVector(300, 300, -50), CVector(400, 400, 50), 1);
    radio.Zone("NOWHERE", 0, CVector(-400, 300, -50), CVector(-300, 400, 50), 1);
    // This zone runs from -500 to 500 on both ground axes and so encloses the three above it. It
    // is also the only one with 1 instead of 0 as its second argument, so a point in a small zone
    // lies in zones of both kinds.
    radio.Zone("IND_ZON", 1, CVector(-500, -500, -50), CVector(500, 500, 50), 1);
    corpus.Add("police_radio_fuzz", "districts", radio.Text());

    test::ColFileWriter collision;
    test::ColFileWriter::Model box;
    box.name = "box";
    // A radius of 2 holds the whole box: its corners at one unit on each axis lie the square root
    // of 3, about 1.73, from the middle.
    box.radius = 2.0f;
    box.boxMin = CVector(-1, -1, -1);
    box.boxMax = CVector(1, 1, 1);
    box.spheres.push_back({1.0f, CVector(0, 0, 0), 0, 0});
    box.boxes.push_back({CVector(-1, -1, -1), CVector(1, 1, 1), 0, 0});
    // The one face below refers to these by position, 0, 1 and 2. Removing a vertex without
    // changing the face would leave an index past the end of the list.
    box.vertices = {CVector(0, 0, 0), CVector(1, 0, 0), CVector(0, 1, 0)};
    box.faces.push_back({0, 1, 2, 0, 0});
    collision.Add(box);
    // The same shape goes in a second time with nothing but the name changed, so the file holds
    // two models in a row and a reader has to find where the first one ends.
    box.name = "car";
    collision.Add(box);
    corpus.Add("collision_file_fuzz", "box-and-car", collision.Bytes());
    corpus.AddSample("collision_file_fuzz", sample, "models/coll/STREET.COL");
    corpus.AddSample("collision_file_fuzz", sample, "models/coll/VEHICLES.COL");
    // This collision file goes to a different target from the two above it, the one for version
    // stamps.
    corpus.AddSample("version_stamp_fuzz", sample, "models/coll/peds.col");

    // Only the directory of this archive is used, so the contents are mere filling: one letter
    // repeated. What counts is their lengths, 2048 and 4096 bytes, both multiples of 2048, and the
    // names, one of them with its extension in capitals.
    test::ArchiveWriter archive;
    archive.Add("box.dff", std::string(2048, 'b'));
    archive.Add("wall.DFF", std::string(4096, 'w'));
    archive.Add("trees.txd", std::string(2048, 't'));
    archive.Add("unknown.dff", std::string(2048, 'u'));
    corpus.Add("image_directory_fuzz", "four-entries", archive.DirectoryBytes());
    corpus.AddSample("image_directory_fuzz", sample, "models/KRV3.DIR");

    // The pairs given to the models use the numbers 0 to 2, which are the positions of the three
    // colours. The highest, 2, is the last one there is, so the pairs stay within the list.
    test::CarColoursFile colours;
    colours.colours = {{0, 0, 0}, {255, 255, 255}, {200, 30, 30}};
    colours.models.push_back({"car", {{0, 1}, {2, 1}}});
    colours.models.push_back({"taxi", {{1, 2}}});
    corpus.Add("car_colours_fuzz", "three-colours", test::WriteCarColours(colours));
    corpus.AddSample("car_colours_fuzz", sample, "DATA/CARCOLS.DAT");

    corpus.AddSample("time_cycle_fuzz", sample, "DATA/TIMECYC.DAT");
    corpus.Add("time_cycle_fuzz", "distinct", test::WriteTimeCycle(test::DistinctTimeCycle()));

    corpus.AddSample("water_levels_fuzz", sample, "DATA/waterpro.dat");
    test::WaterLevelsWriter water;
    // Has to agree with the number of heights given on the next line. Both are set by hand.
    water.numHeights = 3;
    water.heights = {0.0f, 6.5f, -2.0f};
    // The order matters, as the two single cells set below would be lost if the fill came after
    // them. The fill and the coarse cell use the values 1 and 2, both under numHeights, while the
    // fine cell gets 47, well above it.
    water.Fill(-300.0f, -300.0f, 300.0f, 300.0f, 1);
    water.SetCoarse(0, 0, 2);
    water.SetFine(127, 127, 47);
    corpus.Add("water_levels_fuzz", "three-heights", water.Bytes());

    corpus.AddSample("surface_table_fuzz", sample, "DATA/SURFACE.DAT");
    test::SurfaceTableFile surfaces;
    // Fills the half of the table on and below the diagonal, since j stops at i. The value depends
    // on the distance from the diagonal: 0.5 where i equals j, and 0.8 for i = 4 and j = 1. Pairs
    // at different distances can thus be told apart when read back.
    for (int i = 0; i < test::kSurfaceGroups; i++)
        for (int j = 0; j <= i; j++)
            surfaces.values[size_t(i)][size_t(j)] = 0.5f + 0.1f * float(i - j);
    // Marks one pair, row 4 and column 0, as dashes. The loop above has given that pair the number
    // 0.9 as well.
    surfaces.dashes[4][0] = true;
    surfaces.separator = ", ";
    surfaces.commentBeforeEachRow = "; the next row";
    corpus.Add("surface_table_fuzz", "commented", test::WriteSurfaceTable(surfaces));

    corpus.AddSample("ped_types_fuzz", sample, "DATA/PED.DAT");
    test::PedTypeFile pedTypes;
    pedTypes.listSeparator = ",";
    // An unset optional and an empty vector are different things in the last column: CIVMALE has a
    // list with nothing in it, NOSUCH and the first record have no list at all. The count of
    // numbers varies too, three for CIVMALE and five for NOSUCH and COP.
    pedTypes.types = {
        {"", {}, std::vector<std::string>{"GUN"}, std::nullopt},
        {"CIVMALE", {1.0f, 2.0f, 3.0f}, std::vector<std::string>{"PLAYER1", "COP_CAR", "GANG2"},
         std::vector<std::string>{}},
        {"NOSUCH", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, std::vector<std::string>{"FIREMAN"}, std::nullopt},
        {"COP", {1.0f, 2.0f, 3.0f, 4.0f, 5.0f}, std::vector<std::string>{"DEADPEDS", "EXPLOSION"},
         std::vector<std::string>{"FAST_CAR", "PROSTITUTE"}},
    };
    corpus.Add("ped_types_fuzz", "lists", test::WritePedTypeFile(pedTypes, test::LineEnd::Lf));

    corpus.AddSample("ped_stats_fuzz", sample, "DATA/PEDSTATS.DAT");
    test::PedStatsFile pedStats;
    pedStats.separator = ", ";
    // The records must exist before they are filled in by index below. Fields not mentioned keep
    // the defaults of the fixture.
    pedStats.records.resize(3);
    pedStats.records[0].name = "COP";
    // At 28 characters this tests a reader that copies the name into a field of fixed size, with
    // an ordinary name before and after it.
    pedStats.records[1].name = "A_NAME_LONGER_THAN_ITS_FIELD";
    pedStats.records[1].behaviourBits = 0xF4;
    pedStats.records[2].name = "SHORT";
    pedStats.records[2].valuesWritten = 4;
    corpus.Add("ped_stats_fuzz", "three-lines", test::WritePedStatsFile(pedStats));

    corpus.AddSample("ped_groups_fuzz", sample, "DATA/PEDGRP.DAT");
    test::PedGroupFile pedGroups;
    pedGroups.separator = " ";
    // Each entry is a list of names, a remark and a raw text. The first line has nine names, the
    // second only two. The third gives no list but a raw text that mixes a comma, a tab, a space
    // and a number sign between its names.
    pedGroups.lines = {
        {{"civmale", "nosuch", "saloon", "cop", "civfemale", "civmale", "civfemale", "civmale", "cop"}, "nine names", ""},
        {{"civmale", "civfemale"}, "", ""},
        {{}, "", "civmale,cop\tcivfemale #civmale"},
    };
    corpus.Add("ped_groups_fuzz", "mixed", test::WritePedGroupFile(pedGroups, test::LineEnd::Lf));

    corpus.AddSample("density_settings_fuzz", sample, "krv3.ini");
    corpus.Add("density_settings_fuzz", "clamped", test::WriteDensitySettingsFile(0.2f, 5.0f));
    // The second value is left out altogether, so the file has one line, and that line ends in a
    // bare line feed.
    corpus.Add("density_settings_fuzz", "one-line", test::WriteDensitySettingsFile(2.0f, std::nullopt, test::LineEnd::Lf));
    // The C library's number parsing accepts "inf" and "nan" as floating-point values, so a reader
    // built on it gets past the parsing with them and has to cope with the result.
    corpus.Add("density_settings_fuzz", "not-numbers", test::WriteDensitySettingsLines({"inf", "nan", "1.5"}));

    corpus.AddSample("particle_config_fuzz", sample, "DATA/PARTICLE.CFG", 4096);
    // The rows come out in the order of the calls, so the text given after End() stands behind the
    // end marker, where a reader should have stopped.
    test::ParticleConfigWriter particles;
    particles.Comment(" two types and the end");
    test::ParticleTypeColumns smoke;
    smoke.name = "smoke";
    smoke.colourVariation = 20;
    smoke.lastFrame = 3;
    smoke.createRange = 40.0f;
    smoke.flags = 0x2401;
    particles.Type(smoke);
    particles.PlainTypes(2);
    particles.End();
    particles.Raw("ignored after the end");
    corpus.Add("particle_config_fuzz", "two-types", particles.Text(true));

    corpus.AddSample("weapon_data_fuzz", sample, "DATA/WEAPON.DAT");
    test::WeaponDataWriter weapons;
    weapons.Comment(" an indented comment, a weapon, a short line, the end and a line after it", "  ");
    test::WeaponDataColumns uzi;
    uzi.name = "Uzi";
    uzi.secondClip = "WEAPON_AK_body";
    uzi.clipFrames[0] = 30.0f;
    weapons.Weapon(uzi);
    // A row with three words where a weapon has many more columns. Raw() writes it as it stands,
    // because Weapon() fills in a complete set.
    weapons.Raw("Shotgun INSTANT_HIT 20");
    weapons.End();
    // Stands behind the end marker, and is a complete default row, so a reader that ran on would
    // find something it could parse.
    weapons.Weapon(test::WeaponDataColumns());
    corpus.Add("weapon_data_fuzz", "commented", weapons.Text(true));

    corpus.AddSample("fight_moves_fuzz", sample, "DATA/fistfite.dat");
    test::FightMoveFileWriter fightMoves;
    fightMoves.Comment(" three rows, a short one, an unknown clip, the end and a row after it");
    fightMoves.Move(test::FightMoveColumns());
    test::FightMoveColumns kick;
    // The label has 43 characters, eleven more than the 32 it speaks of. The rest of the row is
    // unusual as well: an unknown clip name and a damage of 300, which is more than one byte can
    // hold.
    kick.label = "A_LABEL_LONGER_THAN_ITS_FIELD_OF_THIRTY_TWO";
    kick.height = "M";
    kick.clip = "no_such_clip";
    kick.damage = 300;
    fightMoves.Move(kick);
    fightMoves.Raw("SHORT 4 inf");
    fightMoves.End();
    fightMoves.Move(test::FightMoveColumns());
    corpus.Add("fight_moves_fuzz", "three-rows", fightMoves.Text());

    corpus.AddSample("handling_fuzz", sample, "DATA/HANDLING.CFG");
    test::HandlingFileWriter handling;
    // A row broken off after three numbers, with both a space and a tab between its columns. It
    // comes first, so the complete rows behind it show whether a reader recovers from it.
    handling.Raw("BUS 5000 2.5\t10");
    test::HandlingColumns police;
    police.identifier = "POLICEX";
    police.numberOfGears = 5;
    police.driveType = "4";
    police.modelFlags = 0x1f03;
    handling.Vehicle(police, "\t");
    handling.Comment(" a comment, the bandit, the end and a line after it");
    test::HandlingColumns bandit;
    bandit.identifier = "RCBANDIT";
    bandit.maxVelocity = 75.0f;
    handling.Vehicle(bandit);
    handling.End();
    handling.Vehicle(test::HandlingColumns());
    corpus.Add("handling_fuzz", "three-lines", handling.Text(true));
    // A second file for values that are well formed but extreme, kept apart from the first so that
    // neither hides the other's effect. It has a mass of 0, nine gears, an empty line and a row
    // that stops after three numbers.
    test::HandlingFileWriter odd;
    test::HandlingColumns heavy;
    heavy.identifier = "TAXI";
    heavy.mass = 0.0f;
    heavy.percentSubmerged = 0;
    heavy.numberOfGears = 9;
    odd.Vehicle(heavy);
    odd.Raw("");
    odd.Raw("SALOON 1400 2 4.6");
    // The end line is spelt by hand with a blank after it, and one more row follows. That row
    // holds 1e30, which a float can store but whose square it cannot, and "inf".
    odd.Raw(";the end ");
    odd.Raw("PONY 1e30 2 5 2 0 0 0 75 0.8 0.85 0.5 4 inf 20 F");
    corpus.Add("handling_fuzz", "odd-values", odd.Text());

    corpus.AddSample("object_data_fuzz", sample, "DATA/OBJECT.DAT", 4096);
    test::ObjectDataWriter objects;
    // Names the eleven columns in the order the rows have them, the name and ten values, which
    // helps when reading the raw rows below.
    objects.Comment(" name mass turn air elasticity afloat uproot damage effect kind query");
    test::ObjectDataColumns crate;
    crate.name = "crate";
    crate.damageEffect = 4;
    crate.collisionKind = 2;
    crate.queryFlag = 1;
    objects.Object(crate);
    test::ObjectDataColumns anvil;
    anvil.name = "anvil";
    anvil.mass = 99999.0f;
    anvil.percentSubmerged = 0.0f;
    objects.Object(anvil, " ");
    // Stops after one value, whereas the lamppost row after the end marker is complete: a name and
    // ten numbers.
    objects.Raw("bucket 5");
    objects.End();
    objects.Raw("lamppost 1 2 3 4 5 6 7 8 9 10");
    corpus.Add("object_data_fuzz", "three-objects", objects.Text(true));

    corpus.Add("video_caps_fuzz", "our-card", test::VideoCapsBytes(test::kOurCardsFormats));
    // Just the first nine bytes of the seed above, so the reader runs out of data early. substr
    // would give fewer if the whole were shorter.
    corpus.Add("video_caps_fuzz", "short", test::VideoCapsBytes(test::kOurCardsFormats).substr(0, 9));

    corpus.AddSample("scene_movie_fuzz", sample, "DATA/movie.dat");
    test::MovieRecord shot;
    shot.command = 17;
    shot.position[0] = 1.0f;
    shot.cameraOffset[1] = 7.0f;
    corpus.Add("scene_movie_fuzz", "one-shot", test::WriteMovieFile({shot}));
    // The second argument replaces the count the file would state: 25 where a single record
    // follows. A reader that trusts the count would go on past the data.
    corpus.Add("scene_movie_fuzz", "over-counted", test::WriteMovieFile({shot}, 25));

    corpus.AddSample("cull_zones_fuzz", sample, "DATA/cullzone.dat");
    test::CullZoneFileWriter cullZones;
    // The first zone keeps the default corners, and the second has its upper corner moved to 50 on
    // each axis, so the two are not alike.
    cullZones.cullZones.resize(2);
    cullZones.cullZones[1].maxX = cullZones.cullZones[1].maxY = cullZones.cullZones[1].maxZ = 50.0f;
    corpus.Add("cull_zones_fuzz", "two-zones", cullZones.Bytes());
}

void ClipSeeds(Corpus& corpus, const fs::path& sample)
{
    // A pack of two clips whose tracks use each kind of key, and a list of two packs.
    const auto key = [](float time, float w, float y) {
        // Makes a key that turns about one axis only. The third rotation part is worked out from
        // the fourth so that the squares add up to 1: for 0.8 it is 0.6, for 0.6 it is 0.8, for -1
        // it is 0. The argument w must lie between -1 and 1, or the root is taken of a negative
        // number.
        test::ClipKeyFixture k;
        k.rotation[2] = std::sqrt(1.0f - w * w);
        k.rotation[3] = w;
        k.translation[1] = y;
        k.time = time;
        return k;
    };
    test::ClipFixture walk{"walk", {}, {}};
    // Times must rise within a track, here 0, 0.5 and 1.25. The last key has -1 as its fourth
    // rotation part, which means the same turn as 1. Between it and the key before, the product of
    // the rotations is -0.8, so a blend has to flip a sign to take the short way round.
    walk.tracks.push_back({"Smid", "KRTS", {key(0.0f, 1.0f, 0.0f), key(0.5f, 0.8f, 0.5f), key(1.25f, -1.0f, 1.0f)}, {}, {}});
    walk.tracks.push_back({"Storso", "KRT0", {key(0.0f, 1.0f, 0.0f), key(0.75f, 0.6f, 0.0f)}, {}, {}});
    walk.tracks.push_back({"Shead", "KR00", {key(0.0f, 0.6f, 0.0f), key(0.25f, -0.6f, 0.0f)}, {}, {}});
    test::ClipFixture idle{"idle", {}, {}};
    idle.tracks.push_back({"Supperarml", "KR00", {key(0.0f, 1.0f, 0.0f), key(1.0f, 0.9f, 0.0f)}, {}, {}});
    const test::ClipPackFixture ped{"ped", {walk, idle}, {}};
    corpus.Add("clip_file_fuzz", "pack", test::WriteClipPackFile(ped));
    // The idle clip appears in both packs, so the list holds two packs of unlike size, two clips
    // and one.
    corpus.Add("clip_file_fuzz", "list", test::WriteClipListFile({ped, test::ClipPackFixture{"cuts", {idle}, {}}}));

    // The first clips of the sample city's ped clip file.
    std::ifstream in(sample / "ANIM/PED.IFP", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        corpus.AddSample("clip_file_fuzz", sample, "ANIM/PED.IFP");  // reports the missing file
        return;
    }
    // Cut at a fixed length and not through AddSample's limit, which would look for the last line
    // feed. In a binary file that is just some byte with the value 10. The cut usually falls
    // within a clip, leaving its stated length longer than the data.
    if (bytes.size() > 8192)
        bytes.resize(8192);
    // Named by hand in the pattern AddSample uses, so the sample files are easy to tell from the
    // written ones.
    corpus.Add("clip_file_fuzz", "sample-PED.IFP", bytes);
}

// The cutscene archive fuzz target's input: the directory's length, the directory, the archive.
std::string ArchiveInput(const std::string& directory, const std::string& image)
{
    // The length goes out as four bytes, the lowest first, whatever the byte order of the machine.
    // A directory of 300 bytes gives 44, 1, 0, 0. The target needs the number to know where the
    // directory stops and the archive starts.
    const uint32_t size = uint32_t(directory.size());
    // The braces make a string of exactly four characters, zero bytes included, which a string
    // built from a C text would lose. The casts are required because a braced list refuses to
    // narrow a number by itself.
    std::string bytes = {char(size & 0xFF), char(size >> 8 & 0xFF), char(size >> 16 & 0xFF), char(size >> 24)};
    return bytes + directory + image;
}

// Like Corpus::SampleBytes without the message and the failure flag: a file that cannot be read
// gives an empty string, and the caller decides what that means.
std::string ReadSample(const fs::path& sample, const std::string& relative)
{
    std::ifstream in(os::ResolvePath((sample / relative).string()), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Builds one camera flight and one head animation, adds each as a seed of its own format and then
// uses both again inside a whole cutscene archive. The steps depend on each other through those
// two variables, so the order has to be kept.
void CutsceneSeeds(Corpus& corpus, const fs::path& sample)
{
    // A flight with every kind of segment: keys 50 ms apart, two at one time, a roll, a first key
    // after 0 and control points off the line.
    test::CutscenePathsFixture flight =
        test::StillCutscenePaths({0.0f, -12.0f, 3.0f}, {0.0f, 0.0f, 1.5f}, 60.0f, 6.0f);
    // Two keys share the time 1.05 with the values 45 and 40, a segment without length that a
    // reader must not divide by. The last key is written out in full because its control values,
    // 35 and 30, differ from what a plain key would have.
    flight.fov = {test::ScalarKey(0.0f, 70.0f), test::ScalarKey(1.0f, 50.0f), test::ScalarKey(1.05f, 45.0f),
                  test::ScalarKey(1.05f, 40.0f), {6.0f, 30.0f, 35.0f, 30.0f}};
    flight.roll = {test::ScalarKey(0.5f, 0.0f), test::ScalarKey(3.0f, 20.0f), test::ScalarKey(5.0f, -10.0f)};
    // Goes in as the second key because its time, 2.5, lies between the start and the end of the
    // flight and the keys are kept in order of time. The list must already have its first key for
    // this position to exist.
    flight.position.insert(flight.position.begin() + 1, {2.5f, {4.0f, -8.0f, 3.0f}, {2.0f, -10.0f, 3.0f}, {6.0f, -6.0f, 3.5f}});
    corpus.Add("cutscene_path_fuzz", "flight", test::WriteCutscenePathText(flight));
    // Same flight, but the second argument leaves off the terminator, so the text simply stops
    // after its last key.
    corpus.Add("cutscene_path_fuzz", "unterminated", test::WriteCutscenePathText(flight, false));
    test::FixtureHierarchyAnimation nod;
    nod.duration = 1.5f;
    // Three tracks of different size: one with three keys, one with none and one with a single key
    // that starts at 0.5. The rotation of that last key is not quite of unit length, about 0.996,
    // so it also shows what a reader makes of rounding.
    nod.tracks = {{{0.0f, test::TurnAboutZ(0.0f), {0.0f, 0.0f, 0.1f}}, {0.75f, test::TurnAboutZ(20.0f), {0.0f, 0.02f, 0.1f}},
                   {1.5f, test::TurnAboutZ(0.0f), {0.0f, 0.0f, 0.1f}}},
                  {},
                  {{0.5f, {0.3f, 0.0f, 0.0f, 0.95f}, {0.0f, 0.0f, 0.0f}}}};
    corpus.Add("kit_hierarchy_animation_fuzz", "nod", test::WriteHierarchyAnimation(nod));

    // A cutscene of the clips the target's models are named for, its path and a head.
    test::ClipKeyFixture from, to;
    // Only what differs from the defaults is set. Both clips use this pair of keys, one with the
    // translation kind of track and one with the rotation kind.
    from.translation[1] = 1.0f;
    to.translation[1] = 3.0f;
    to.time = 1.0f;
    test::CutsceneFixture cutscene;
    cutscene.name = "FUZZ";
    // The names are part of the input: the target has models for guard and crate, so other names
    // would leave the clips without anything to move.
    cutscene.clips = {test::ClipFixture{"guard", {test::ClipTrackFixture{"Smid", "KRT0", {from, to}, {}, {}}}, {}},
                      test::ClipFixture{"crate", {test::ClipTrackFixture{"Smid", "KR00", {from, to}, {}, {}}}, {}}};
    cutscene.paths = flight;
    // Keeps the first track only for the head. It must stay behind the nod seed above, which needs
    // all three tracks.
    nod.tracks.resize(1);
    cutscene.heads = {{"FACE", nod}};
    test::ArchiveWriter archive;
    test::AddCutscene(archive, cutscene);
    corpus.Add("cutscene_archive_fuzz", "guard-and-crate", ArchiveInput(archive.DirectoryBytes(), archive.ImageBytes()));
    const std::string sampleDirectory = ReadSample(sample, test::kCutsceneDirectory);
    const std::string sampleImage = ReadSample(sample, test::kCutsceneImage);
    // The seed needs both files, as the directory makes no sense without the archive it points
    // into. If either gives no bytes, nothing is written and the run is marked as failed.
    if (sampleDirectory.empty() || sampleImage.empty()) {
        std::fprintf(stderr, "no sample cutscene archive\n");
        corpus.Fail();
    } else {
        corpus.Add("cutscene_archive_fuzz", "sample-CUTS", ArchiveInput(sampleDirectory, sampleImage));
    }
    corpus.Add("cutscene_path_fuzz", "still",
               test::WriteCutscenePathText(test::StillCutscenePaths({1.0f, 2.0f, 3.0f}, {4.0f, 5.0f, 6.0f}, 70.0f, 2.0f)));
}

// The train ride camera's node files: the sample city's two, two nodes (one looking at the train,
// one at a point next to 999), and a number too long for its text.
void TrainNodeSeeds(Corpus& corpus, const fs::path& sample)
{
    corpus.AddSample("train_nodes_fuzz", sample, "DATA/Train.dat");
    corpus.AddSample("train_nodes_fuzz", sample, "DATA/Train2.dat");
    test::TrainNodeFixture atTrain;
    atTrain.source = {20.0f, 0.0f, 10.0f};
    atTrain.corner1 = {10.0f, 10.0f, 10.0f};
    atTrain.corner2 = {-10.0f, -10.0f, -10.0f};
    // Copied after the source and the corners are set, so the two nodes differ only in where the
    // camera looks.
    test::TrainNodeFixture atPoint = atTrain;
    // Only the last coordinate is off 999, by one. A reader that compares fewer than all three
    // would take this node for the other kind.
    atPoint.lookAt = {999.0f, 999.0f, 998.0f};
    corpus.Add("train_nodes_fuzz", "two-nodes", test::WriteTrainNodeText({atTrain, atPoint}));
    // Plain text instead of the writer's output, since the writer would not produce such a number
    // or the loose signs behind it.
    corpus.Add("train_nodes_fuzz", "long-number", "123456789012345678901234567890123456789.5,1,2;x-.-,;");
}

// The flight paths and tracks: the sample city's files, a small loop, a count above its lines and
// one far beyond the limit.
void PathFileSeeds(Corpus& corpus, const fs::path& sample)
{
    for (const char* file : {"flight.dat", "flight2.dat", "flight3.dat", "flight4.dat"})
        corpus.AddSample("flight_path_fuzz", sample, std::string("data/paths/") + file);
    for (const char* file : {"tracks.dat", "tracks2.dat"})
        corpus.AddSample("train_track_fuzz", sample, std::string("data/paths/") + file);
    // The same eight points serve both targets, since flight paths and tracks are written in one
    // text form.
    const std::vector<CVector> loop = test::CirclePath(400.0f, 0.0f, 2.0f, 60.0f, 8);
    for (const char* target : {"flight_path_fuzz", "train_track_fuzz"}) {
        corpus.Add(target, "loop-of-8", test::WritePathFileText(loop));
        // States one more point than there are lines, so the data runs out just before the last
        // point is read.
        corpus.Add(target, "count-above-lines", test::WritePathFileText("9", loop));
        // The count is given as text because the number does not fit in 32 bits, which end at
        // 4294967295. Parsed carelessly it could turn into some small or negative count.
        corpus.Add(target, "count-far-too-big", test::WritePathFileText("99999999999", loop));
    }
}

void FrontendAndAudioSeeds(Corpus& corpus, const fs::path& sample, const test::TempFolder& scratch)
{
    corpus.AddSample("text_table_fuzz", sample, "TEXT/ENGLISH.LNG");
    // Three entries with keys of different lengths, one of a single letter, and a text with marks
    // between tildes among plain ones.
    corpus.Add("text_table_fuzz", "three-keys",
               test::WriteLanguageFile({{"WELCOME", u"Welcome"}, {"FEC_ORR", u"or"}, {"Z", u"~1~ and ~a~"}}));

    corpus.AddSample("skin_picture_fuzz", sample, "models/generic/player.bmp");
    corpus.AddSample("skin_picture_fuzz", sample, "skins/Dockhand.bmp");
    corpus.AddSample("skin_picture_fuzz", sample, "skins/Night_Courier.bmp");
    // Bottom-up is the usual row order of a bitmap. This one is turned round and also has the
    // longer header of 124 bytes, so the reader cannot rely on either. The 8-bit picture below
    // adds a palette and rows of two bytes, which the format pads to four.
    test::BmpPicture topDown = test::SolidBmp(3, 2, 10, 200, 30, 32);
    topDown.topDown = true;
    topDown.headerSize = 124;
    corpus.Add("skin_picture_fuzz", "top-down-32", test::WriteBmp(topDown));
    corpus.Add("skin_picture_fuzz", "paletted-2x2", test::WriteBmp(test::SolidBmp(2, 2, 200, 10, 10, 8)));

    corpus.Add("sfx_bank_fuzz", "filled", test::SfxBankWriter::Filled().DirectoryBytes());

    // The same rate goes to the tone and to the file header in both WAV seeds, so the header tells
    // the truth about the samples. The second adds another rate and two channels.
    corpus.Add("sound_stream_fuzz", "mono-wav", test::WavFile(test::Tone(8000, 120, 440.0f), 8000));
    corpus.Add("sound_stream_fuzz", "stereo-wav", test::WavFile(test::Tone(11025, 60, 300.0f), 11025, 2));
    corpus.Add("sound_stream_fuzz", "mp3", test::Mp3File({{15, 3, 204}, {-1, 1, 0}, {100, 2, 180}}));

    const std::string movie = scratch.Path("movie.mpg");
    test::MpegFixtureShape shape;
    shape.frames = 4;
    shape.audio = true;
    shape.audioMs = 160;
    std::string error;
    // The writer needs a file, so the movie is first made in the scratch folder and then read back
    // like a sample, which gives the seed the name sample-movie.mpg. If it cannot be made, the
    // reason is printed and the seed left out.
    if (test::WriteMpegMovie(movie, shape, &error))
        corpus.AddSample("movie_fuzz", scratch.Path(""), "movie.mpg");
    else
        std::fprintf(stderr, "no movie seed: %s\n", error.c_str());

    // The settings file as the menu writes it, with the default bindings and settings.
    scratch.MakeFolder("user");
    // Must come before SaveSettings, so that the settings are written in the scratch folder and
    // not among the files of whoever runs the tool.
    CFileAccess::SetUserFilesFolder(scratch.Path("user").c_str());
    // The menu and the bindings are set back before saving, so the seed does not depend on what
    // ran earlier in the process.
    CFrontendMenu::Reset();
    CInputBindings::Reset();
    if (CFrontendMenu::SaveSettings())
        corpus.AddSample("settings_file_fuzz", scratch.Path(""), "user/krv3.set");
    else
        std::fprintf(stderr, "no settings seed\n");
    // The counterpart with values changed by hand: two bindings, the language and a skin name
    // stored without its terminator, which the menu's own writer would not give.
    test::SettingsFileFields settings;
    settings.bindings[0][3] = {44, 1};
    settings.bindings[2][3] = {7, 2};
    settings.skin = "mine";
    settings.skinTerminated = false;
    settings.language = 3;
    corpus.Add("settings_file_fuzz", "changed", test::WriteSettingsFile(settings));
}

// The road and footpath graph's input: an object-type file, the line "#scene" and a scene file.
void PathGraphSeeds(Corpus& corpus, const fs::path& sample)
{
    const std::string split = "\n#scene\n";
    // The sample city's road pieces and the first of its placements, which are the roads.
    const std::string types = corpus.SampleBytes(sample, "DATA/MAPS/CITY/CITY.IDE");
    // Takes the first section with its end line, then jumps to the path section, leaving out what
    // is between. The 5 is the length of the end line with a line feed on each side: with objects
    // at 200, the bytes 0 to 204 are kept.
    const size_t objects = types.find("\nend\n");
    const size_t paths = types.find("path\n");
    // Both sections are required. Without the types or without the paths there is no graph to
    // build, so the run is marked as failed and no half seed is written.
    if (objects != std::string::npos && paths != std::string::npos)
        corpus.Add("path_graph_fuzz", "sample-city",
                   types.substr(0, objects + 5) + types.substr(paths) + split +
                       corpus.SampleBytes(sample, "DATA/MAPS/CITY/CITY.IPL", 6000));
    else
        corpus.Fail();

    // A junction with a road to the north and one turned to run east, and a pavement's footpath.
    using Car = test::PathDataWriter::CarEntry;
    using Ped = test::PathDataWriter::PedEntry;
    test::PathDataWriter writer;
    // The road's end nodes lie 10 units either side of its middle and the junction's 5 units out.
    // The placements below are chosen so that they meet.
    writer.CarGroup(1300, "road", {Car{2, -1, {0, 0, 0}}, Car{1, 0, {0, -10, 0}, 1, 1}, Car{1, 0, {0, 10, 0}, 1, 1}});
    writer.CarGroup(1301, "junction", {Car{2, -1, {0, 0, 0}}, Car{1, 0, {0, 5, 0}, 2, 1}, Car{1, 0, {5, 0, 0}, 0, 2}});
    writer.PedGroup(1302, "slab", {Ped{2, 1, {-3, 0, 0.5f}, true}, Ped{2, 2, {3, 0, 0.5f}}, Ped{2, 0, {0, 3, 0.5f}},
                                   Ped{1, 0, {-5, 0, 0.5f}}});
    test::SceneFileWriter scene;
    scene.Instance(1301, "junction", CVector(0, 0, 0));
    // Puts the road's ends at y = 5 and y = 25. The first falls exactly on the junction's northern
    // node at (0, 5), which is what joins the two pieces.
    scene.Instance(1300, "road", CVector(0, 15, 0));
    // A quarter turn about the upright axis, as 0.7071 is the sine and cosine of 45 degrees. The
    // ends move from the y axis to the x axis and land at x = 5 and x = 25, the first on the
    // junction's eastern node.
    scene.Instance(1300, "road", CVector(15, 0, 0), CVector(0, 0, -0.70710678f), 0.70710678f);
    scene.Instance(1302, "slab", CVector(100, 100, 0));
    scene.Instance(1302, "slab", CVector(110, 100, 0));
    // The numbers 1300 to 1302 and the names in these lines must agree with the path groups and
    // the placements above; a piece whose number is not declared here could not be placed.
    corpus.Add("path_graph_fuzz", "small-town",
               "objs\n1300 road roads 1 100 0\n1301 junction roads 1 100 0\n1302 slab roads 1 100 0\nend\n" +
                   writer.Text() + split + scene.Text());
}

// Puts each part of the game into a small known state, lets it write its block and adds the bytes
// behind their number. The parts keep their state in globals, so set-up, save and clean-up of one
// part stay together and the order within each group matters.
void SaveBlockSeeds(Corpus& corpus)
{
    // The first byte picks the block: 0 clock, 1 zones, 2 vehicles, 3 objects, 4 the player's ped,
    // 5 the particle objects, 6 the streamed models' flags, 7 the statistics, 8 the path graph,
    // 9 the radar's blips, 10 the gangs, 12 the garages, 13 the pickups.
    const auto add = [&corpus](uint8_t which, const char* name, const std::vector<uint8_t>& block, uint32_t length) {
        std::string bytes(1, static_cast<char>(which));
        // Takes only the length the writer reported. The buffer is larger and still holds bytes of
        // earlier blocks behind that point, which would otherwise end up in the seed.
        bytes.append(reinterpret_cast<const char*>(block.data()), length);
        corpus.Add("save_blocks_fuzz", name, bytes);
    };
    // One buffer for most of the blocks, sized after the zones' block with 64 bytes to spare. Most
    // writers are told its size and return false when they cannot save, in which case that seed is
    // left out. Garages and pickups bring buffers of their own.
    std::vector<uint8_t> block(CZoneSet::kSaveBlockSize + 64);
    CClock::Initialise(1000);
    if (CClock::Save(block.data(), CClock::kSaveBlockSize))
        add(0, "clock", block, CClock::kSaveBlockSize);
    CZoneSet::Init();
    uint32_t length = 0;
    if (CZoneSet::Save(block.data(), uint32_t(block.size()), length))
        add(1, "zones", block, length);
    // Vehicles, objects and peds are saved from freshly made pools, one after the other, and so
    // must all come before the Shutdown below.
    CPools::Initialise();
    if (CPools::SaveVehiclePool(block.data(), uint32_t(block.size()), length))
        add(2, "vehicles", block, length);
    if (CPools::SaveObjectPool(block.data(), uint32_t(block.size()), length))
        add(3, "objects", block, length);
    if (CPools::SavePedPool(block.data(), uint32_t(block.size()), length))
        add(4, "ped", block, length);
    CPools::Shutdown();
    CParticleEmitter::Init();
    CParticleEmitter::AddSimple(3, CVector(1, 2, 3), 1);
    CParticleEmitter::AddWithScale(11, CVector(-4, 0, 9), 2.0f, 0);
    if (CParticleEmitter::SaveAll(block.data(), uint32_t(block.size()), length))
        add(5, "particle-objects", block, length);
    CParticleEmitter::Init();
    // Takes no buffer size and returns nothing, unlike the other writers here, so the buffer must
    // be large enough beforehand and the seed is added without a test.
    CModelStreamer::SaveModelFlags(block.data(), length);
    add(6, "model-flags", block, length);
    // Init comes first so that only the values set below differ from a fresh start. They are
    // plausible together: 120 hits out of 300 shots.
    CStats::Init();
    CStats::pedsKilledByPlayer = 12;
    CStats::bulletsFired = 300;
    CStats::bulletsHit = 120;
    CStats::distanceOnFoot = 4500.5f;
    CStats::RegisterFastestTime(2, 61000);
    CStats::pendingKills = 3;
    if (CStats::SaveStats(block.data(), uint32_t(block.size()), length))
        add(7, "statistics", block, length);
    CStats::Shutdown();
    // 12: the garages: a respray, a crusher and an export garage by hand, a stored car, masks.
    {
        std::vector<uint8_t> garagesBlock(CGarages::kSaveBlockBytes);
        // Fills a garage slot directly. The ground plan is 8 by 8 units, from x to x + 8 and from
        // 10 to 18. The calls below start at 0, 20 and 40, so the three garages lie 12 units apart
        // and do not overlap.
        const auto addGarage = [](int32_t i, GarageKind kind, float x) {
            CGarage& garage = CGarages::garages[i];
            garage.kind = kind;
            garage.x1 = x;
            garage.x2 = x + 8.0f;
            garage.y1 = 10.0f;
            garage.y2 = 18.0f;
            garage.z2 = 4.0f;
            garage.doorTravel = 2.9f;
        };
        addGarage(0, GarageKind::Respray, 0.0f);
        addGarage(1, GarageKind::Crusher, 20.0f);
        addGarage(2, GarageKind::ExportList1, 40.0f);
        // Has to be set by hand, because the slots were filled directly and nothing counted them.
        // It must match the number of addGarage calls.
        CGarages::numGarages = 3;
        CGarages::deliveredMasks[0] = 0x0F0F;
        CGarages::deliveries116 = 2;
        CGarages::carStores[0][0].model = 90;
        // The middle of the first garage, which spans 0 to 8 and 10 to 18.
        CGarages::carStores[0][0].position = CVector(4.0f, 14.0f, 0.5f);
        CGarages::carStores[0][0].forward = CVector(0.0f, 1.0f, 0.0f);
        if (CGarages::Save(garagesBlock.data(), uint32_t(garagesBlock.size()), length))
            add(12, "garages", garagesBlock, length);
        CGarages::Shutdown();
    }
    // 13: the pickups: a regenerating weapon taken and waiting, a shop's, money, a mine and a
    // floating package, two handles in the ring.
    {
        std::vector<uint8_t> pickupsBlock(CPickups::kSaveBlockBytes);
        CPickups::Init();
        // The handles of this pickup and the money are kept because both are needed again below.
        // The rest are only made to be saved.
        const int32_t colt = CPickups::GeneratePickup(CVector(1, 2, 3), 173, PICKUP_REGENERATING, 0);
        CPickups::GeneratePickup(CVector(4, 2, 3), 178, PICKUP_FOR_SALE, 0);
        const int32_t money = CPickups::GeneratePickup(CVector(7, 2, 3), 170, PICKUP_MONEY, 120);
        CPickups::GeneratePickup(CVector(9, 2, 3), 171, PICKUP_MINE_INACTIVE, 0);
        CPickups::GeneratePickup(CVector(11, 2, 3), 172, PICKUP_PACKAGE_FALLING, 0);
        // Puts the pickup by hand into the state it would have after being taken, with a time set
        // for its return. Fields are reached through IndexFromHandle, as a handle is not itself
        // the index.
        CPickups::pickups[CPickups::IndexFromHandle(colt)].removed = 1;
        CPickups::pickups[CPickups::IndexFromHandle(colt)].timer = 40000;
        CPickups::AddToCollectedList(CPickups::IndexFromHandle(colt));
        CPickups::AddToCollectedList(CPickups::IndexFromHandle(money));
        if (CPickups::Save(pickupsBlock.data(), uint32_t(pickupsBlock.size()), length))
            add(13, "pickups", pickupsBlock, length);
        CPickups::Shutdown();
    }
    // 10: the gangs, with scripts' cars, weapons and overrides and a damaged tag.
    {
        test::GangBlockFields gangs;
        gangs.gangs[0] = {134, -1, 0, 0, 2, 3};
        gangs.gangs[4] = {137, 5, 0, 0, 4, 99};
        gangs.gangs[8] = {-7, 0, 0xFF, -1, -1, 13};
        const std::vector<uint8_t> gangBlock = test::WriteGangBlock(gangs);
        add(10, "gangs", gangBlock, uint32_t(gangBlock.size()));
        // Changed after the first block is written, so the two seeds carry the same gangs and
        // differ in the tag alone. A reader that refuses the second one does so because of the
        // tag.
        gangs.tag = {'X', 'Y', 'Z'};
        const std::vector<uint8_t> damaged = test::WriteGangBlock(gangs);
        add(10, "gangs-damaged-tag", damaged, uint32_t(damaged.size()));
    }
    // 8: the switched-off and start-off bits of a graph of 100 nodes.
    CPathGraph::Init();
    // No graph is built; the counts alone are set, which is enough for the switches. The nodes
    // used below, 3 and 97, lie within 0 to 99 and near either end.
    CPathGraph::sNumNodes = CPathGraph::sNumCarNodes = 100;
    CPathGraph::SwitchNodeAndRoad(3, true);
    CPathGraph::MarkNodeAndRoadOffAtStart(97);
    if (CPathGraph::Save(block.data(), uint32_t(block.size()), length))
        add(8, "path-switches", block, length);
    CPathGraph::Shutdown();
    // 9: a point, a contact point with a sprite, a car's blip and a slot reused a few times.
    CRadar::Initialise();
    CRadar::AddPositionBlip(BLIP_COORD, 120.0f, -40.0f, 5.0f, 4, BLIP_DISPLAY_BOTH);
    // The call that adds a blip returns its handle, which is passed on at once to set the sprite.
    // The car's blip below is made in the same way.
    CRadar::SetBlipSprite(CRadar::AddPositionBlip(BLIP_CONTACT_POINT, -300.0f, 250.0f, 0.0f, 1, BLIP_DISPLAY_BOTH),
                          CRadar::RADAR_SPRITE_SAVE);
    // The colour is above the largest signed 32-bit number, so the cast states openly that its
    // bits are to be kept in a signed value.
    CRadar::SetBlipDim(CRadar::AddEntityBlip(BLIP_CAR, 0x101, static_cast<int32_t>(0xFF8000FFu), 2), 1);
    // Each pass removes the blip it has just added, so the loop leaves none behind; its only trace
    // is in the slot it used.
    for (int n = 0; n < 5; ++n)
        CRadar::RemoveBlip(CRadar::AddPositionBlip(BLIP_COORD, 0.0f, 0.0f, 0.0f, 0, BLIP_DISPLAY_BOTH));
    if (CRadar::SaveBlips(block.data(), uint32_t(block.size()), length))
        add(9, "radar-blips", block, length);
    CRadar::Initialise();
    // 14: the script sound objects: none, three with reused slots, and every slot once.
    {
        const auto addSounds = [&add](const char* name, const test::ScriptSoundBlockFields& fields) {
            const std::vector<uint8_t> sounds = test::WriteScriptSoundBlock(fields);
            add(14, name, sounds, uint32_t(sounds.size()));
        };
        addSounds("script-sounds-none", {});
        test::ScriptSoundBlockFields three;
        // The first number packs two things: the slot above the low byte and a smaller value in
        // it. The shift is done before the or, so 1u << 8 | 2 is 258 and 255u << 8 | 1 is 65281,
        // the highest slot of 256.
        three.records = {{1u << 8 | 2, 5, 1.0f, 2.0f, 3.0f, 20},
                         {7u << 8 | 0x7F, 61, -40.0f, 8.0f, 0.5f, 21},
                         {255u << 8 | 1, 102, 100.0f, -100.0f, 10.0f, -5}};
        addSounds("script-sounds-three", three);
        test::ScriptSoundBlockFields all;
        // Uses the slots 0 to 255 once each. The low part is held to seven bits so that it does
        // not pass 0x7F: slot 200 gives 200 * 256 + 72, which is 51272.
        for (uint32_t slot = 0; slot < 256; ++slot)
            all.records.push_back({slot << 8 | (slot & 0x7F), int16_t(slot), float(slot), 0.0f, 0.0f, -5});
        addSounds("script-sounds-every-slot", all);
    }
}

// The cranes' block: one idle crane; one carrying the car of vehicle slot 0 from the building of
// slot 0; eight cranes in every status, one a crusher and one military with part of the list.
void CraneBlockSeeds(Corpus& corpus)
{
    const auto add = [&corpus](const char* name, const std::vector<uint8_t>& block) {
        corpus.Add("cranes_block_fuzz", name, std::string(block.begin(), block.end()));
    };
    test::CraneBlockRecord idle;
    idle.building = 1;
    idle.armAngle = 1.0f;
    add("idle", test::WriteCraneBlock(1, 0, {idle}));
    // Starts as a copy of the idle crane, so building and arm angle are the same and only the
    // fields set below make it a carrying one.
    test::CraneBlockRecord carrying = idle;
    carrying.activity = 1;
    carrying.status = 2;
    carrying.vehicle = 1;
    const float zone[4] = {-5.0f, 5.0f, 5.0f, 15.0f};
    std::copy(std::begin(zone), std::end(zone), carrying.zone);
    carrying.drop[0] = 30.0f;
    carrying.drop[1] = 30.0f;
    carrying.dropDistance = 30.0f;
    carrying.dropHeading = 1.5f;
    carrying.pickupDistance = 10.0f;
    add("carrying", test::WriteCraneBlock(1, 0, {carrying}));
    std::vector<test::CraneBlockRecord> all;
    for (uint8_t status = 0; status < 8; status++) {
        test::CraneBlockRecord crane = carrying;
        // Eight cranes share six statuses, so the last two repeat 0 and 1. The vehicle number runs
        // 0, 1, 2 and starts again, and the type alternates. The crusher and military tests use
        // the loop number, so each is true for just one crane.
        crane.status = status % 6;
        crane.vehicle = status % 3;
        crane.crusher = status == 3;
        crane.military = crane.wasMilitary = status == 4;
        crane.type = status % 2;
        all.push_back(crane);
    }
    // The 8 must match the number of records. 0x15 has bits 0, 2 and 4 set, the part of the list
    // that has been collected.
    add("eight", test::WriteCraneBlock(8, 0x15, all));
}

// The ped types' block as the game writes it: the defaults, then the sample city's types with
// masks changed as in play.
void PedTypeBlockSeeds(Corpus& corpus, const fs::path& sample)
{
    std::vector<uint8_t> block(CPedType::kSaveBlockSize);
    uint32_t length = 0;
    // Shut down before the first save, so the block shows the defaults and not types loaded
    // earlier.
    CPedType::Shutdown();
    if (CPedType::Save(block.data(), uint32_t(block.size()), length))
        corpus.Add("ped_type_block_fuzz", "defaults", block);
    // The order counts: the current folder first, then the file access set up for it, then the
    // types, which are read from the sample city's files.
    os::SetCurrentFolder(sample.string().c_str());
    CFileAccess::Initialise();
    CPedType::Initialise();
    // Sets the lowest 20 bits of the mask for the 17 types from 4 to 20. The types below 4 keep
    // what the file gave them, so the block holds both.
    for (int32_t type = 4; type <= 20; type++)
        CPedType::GetPedTypeToChange(type)->threatMask = 0xFFFFF;
    if (CPedType::Save(block.data(), uint32_t(block.size()), length))
        corpus.Add("ped_type_block_fuzz", "sample-changed", block);
    CPedType::Shutdown();
    // Goes back to the folder main had set, the parent of the sample folder, and sets up file
    // access again. Otherwise the seeds made after this one would run with the sample city as
    // their current folder.
    os::SetCurrentFolder(sample.parent_path().string().c_str());
    CFileAccess::Initialise();
}

// The player record's block as the game writes it: a new game, and a game under way with money,
// collectables, the reward bytes and a saved block.
void PlayerStateBlockSeeds(Corpus& corpus)
{
    std::vector<uint8_t> block(CPlayerState::kSaveBlockSize);
    uint32_t length = 0;
    // Refers to the game's own player record, not a copy, since Save takes no player and reads the
    // global state. That is also why it is cleared again at the end.
    CPlayerState& player = gPlayers[FocusPlayerIndex];
    player.Clear();
    if (CPlayerState::Save(block.data(), uint32_t(block.size()), length))
        corpus.Add("player_state_block_fuzz", "new-game", block);
    // The money and the amount shown differ by 1250, so a reader that mixes up the two fields
    // gives itself away.
    player.money = 48250;
    player.shownMoney = 47000;
    player.gameState = PLAYERSTATE_BUSTED;
    player.gameStateTime = 912000;
    player.carDensity = 14;
    player.roadDensity = 0.85f;
    player.collectablesFound = 12;
    player.collectablesTotal = 100;
    player.fastReload = 1;
    player.keepWeaponsAfterDeath = 1;
    // A pattern in which neighbouring bytes differ. The product is cut to one byte, so 36 gives
    // 252 and 37 gives 3.
    for (int i = 0; i < CPlayerState::kSavedBlockSize; i++)
        player.savedBlock[i] = uint8_t(i * 7);
    if (CPlayerState::Save(block.data(), uint32_t(block.size()), length))
        corpus.Add("player_state_block_fuzz", "under-way", block);
    player.Clear();
}

// The pay phones' and the restart points' blocks as the writers lay them out: phones grabbed,
// ringing and shown with their keys (over the fuzz world's two booths in building slots 1 and 2, named as slot + 1),
// the block without its keys, and restart points in two levels with the override and the level
// preferences.
void PhoneAndRestartBlockSeeds(Corpus& corpus)
{
    test::PayPhoneBlockFields phones;
    phones.phoneCount = 2;
    phones.scriptPhoneCount = 1;
    phones.records = {{10.0f, 0.0f, 0.0f, {}, 0, 2, 5, 1, {"PHONE1", "PHONE2"}},
                      {13.0f, 0.0f, 0.0f, {}, 400000, 3, 8, 1, {"PHONE3"}}};
    corpus.Add("pay_phones_block_fuzz", "two-phones", test::WritePayPhoneBlock(phones));
    // Reuses the phones from above. Apart from the keys, only the state of the first phone
    // changes.
    phones.withKeys = false;
    phones.records[0].state = 4;
    corpus.Add("pay_phones_block_fuzz", "without-keys", test::WritePayPhoneBlock(phones));

    test::RestartBlockFields restart;
    restart.hospitals[0] = {-100.0f, 20.0f, 3.0f, 90.0f};
    restart.hospitals[1] = {100.0f, 20.0f, 3.0f, 180.0f};
    restart.police[0] = {-50.0f, -50.0f, 2.0f, 270.0f};
    // The counts are separate from the points and set by hand, so they must follow when a point is
    // added: two hospitals and one police station here.
    restart.hospitalCount = 2;
    restart.policeCount = 1;
    corpus.Add("restart_block_fuzz", "two-levels", test::WriteRestartBlock(restart));
    // Builds on the fields above, so the second seed still has the three restart points besides
    // the override, the fade setting and the two levels.
    restart.overrideOn = 1;
    restart.overridePoint = {5.0f, 6.0f, 7.0f, 45.0f};
    restart.fadeInAfterDeath = 0;
    restart.hospitalLevel = 2;
    restart.policeLevel = 1;
    corpus.Add("restart_block_fuzz", "override-and-levels", test::WriteRestartBlock(restart));
}

// The car generators' block as the writer lays it out: two generators (one on without end with
// its car in vehicle slot 0, one limited and taken by the player) with the forced countdown
// running, and an empty table.
void CarGeneratorBlockSeeds(Corpus& corpus)
{
    test::CarGeneratorBlockFields fields;
    // Written first, while the fields still have their defaults, which is what makes the table
    // empty.
    corpus.Add("car_generators_block_fuzz", "empty", test::WriteCarGeneratorBlock(fields));
    fields.count = 2;
    fields.activeCount = 2;
    fields.visitIndex = 2;
    fields.forcedCountdown = 12;
    fields.records.resize(2);
    // The values are given by position, so they have to follow the order of the record's members;
    // a member added in the middle would shift all those behind it. The number 90, the two corners
    // and the last value are the same in both records.
    fields.records[0] = {90, {10.0f, 0.0f, -100.0f}, 90.0f, -1, -1, 0, 50, 50, 0, 0, 1000, 0, -1, 0,
                         {-1.0f, -2.0f, -0.5f}, {1.0f, 2.0f, 1.0f}, 2.3f};
    fields.records[1] = {90, {-10.0f, 5.0f, 1.0f}, 180.0f, 3, 4, 7, 0, 100, 5, 9, 70000, -1, 2, 1,
                         {-1.0f, -2.0f, -0.5f}, {1.0f, 2.0f, 1.0f}, 2.3f};
    corpus.Add("car_generators_block_fuzz", "two-generators", test::WriteCarGeneratorBlock(fields));
}

void SaveSlotSeeds(Corpus& corpus)
{
    test::SaveFileFields fields;
    fields.scriptState = {1, 2, 3, 4, 5};
    // Three lengths a reader has to handle: 3 bytes, none, and 70. The last is written with the
    // constructor because the braces {70, 7} would mean a block of two bytes.
    fields.blocks = {{9, 9, 9}, {}, std::vector<uint8_t>(70, 7)};
    corpus.Add("save_slots_fuzz", "three-blocks", test::WriteSaveFile(fields));
}

// Input recordings as the recorder writes them: a walk with the stick held, buttons on and off
// (an odd number of changes, with filler), a change of pad 1, and one ended by an end mark.
void RecordingSeeds(Corpus& corpus)
{
    std::vector<test::RecordedFrame> walk;
    for (uint32_t frame = 0; frame < 24; ++frame) {
        test::RecordedFrame record;
        record.step = 1.65f;
        // Frames are 33 ms apart, from 1000 for the first to 1759 for the last. The step of 1.65
        // fits that spacing when counted in units of 20 ms.
        record.time = 1000 + 33 * frame;
        record.checksum = static_cast<uint16_t>(0x4A31 + frame);
        // A frame lists only what changes, as pairs of an input and its new value. Frames 2, 12,
        // 13 and 20 bring one, three, one and four changes, nine in all; changing this list can
        // make the total even and lose the case described above.
        if (frame == 2)
            record.pad0 = {{1, 0x80}};
        if (frame == 12)
            record.pad0 = {{15, 255}, {16, 255}, {0, 0x40}};
        if (frame == 13)
            record.pad1 = {{6, 255}};
        // Sets the four inputs of pad 0 that were touched before back to 0. The one on pad 1 is
        // left as it is, so the recording ends with it still held.
        if (frame == 20)
            record.pad0 = {{1, 0}, {15, 0}, {16, 0}, {0, 0}};
        walk.push_back(record);
    }
    corpus.Add("input_recording_fuzz", "walk", test::WriteRecording(walk));
    // Keeps the frames 0 to 5 and with them only the change in frame 2. It must come after the
    // walk has been written.
    walk.resize(6);
    walk.push_back(test::RecordedFrame{});
    walk.back().endMark = true;
    // An ordinary frame behind the end mark, so a reader that overlooks the mark finds more to
    // play.
    walk.push_back(walk.front());
    corpus.Add("input_recording_fuzz", "end-mark", test::WriteRecording(walk));
}

// Chase paths: the sample city's police car round its loop, a straight path with filler records
// between its frames, and the same cut just after its last frame.
void ChasePathSeeds(Corpus& corpus, const fs::path& sample)
{
    corpus.AddSample("chase_path_fuzz", sample, "data/paths/chase0.dat");
    const std::vector<test::ChaseFrameRecord> straight = test::StraightChasePath(0.0f, 0.0f, 1.0f, 0.5f, 0.25f);
    corpus.Add("chase_path_fuzz", "straight", test::WriteChaseFile(straight));
    // The number is the length in bytes at which the file is cut. It follows from the size of the
    // records and the number of frames, so it has to be worked out again if either changes.
    corpus.Add("chase_path_fuzz", "least", test::WriteChaseFile(straight, 67172));
}


// Replay files: one block of two frames with a car, a ped and a trace; eight blocks of a frame
// each; a short last block.
void ReplayFileSeeds(Corpus& corpus)
{
    const CVector at(10.0f, 20.0f, 1.0f);
    test::ReplayBufferWriter frames;
    // The calls return the writer and can be chained; the records are stored in the order they are
    // made. The car, the ped and the trace thus belong to the first frame, which EndOfFrame closes
    // before the second starts 20 later.
    frames.PlainFrame(at, 1000).Vehicle(3, 90, at, 1, 2).NewPed(1, 1, 4).Ped(1, at, 4).BulletTrace(2, at, at);
    frames.EndOfFrame().PlainFrame(at, 1020);
    corpus.Add("replay_file_fuzz", "one-block", test::WriteReplayFile({frames.Bytes()}));
    test::ReplayBufferWriter single;
    single.PlainFrame(at, 1000);
    corpus.Add("replay_file_fuzz", "eight-blocks", test::WriteReplayFile(std::vector<std::vector<uint8_t>>(8, single.Bytes())));
    const std::vector<uint8_t> bytes = single.Bytes();
    // Takes the first 200 bytes, so the block of a single frame must be at least that long. It
    // goes last in the file, behind a complete block.
    const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + 200);
    corpus.Add("replay_file_fuzz", "short-last", test::WriteReplayFile({single.Bytes(), cut}));
}
}  // namespace

// Builds the sample city in a scratch folder, points the game's file access at it and runs the
// seed functions in turn. Returns 2 for a wrong call, 1 if the city could not be built or a seed
// failed, and 0 otherwise.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: krv3_fuzzseeds <folder>\n");
        return 2;
    }
    // Must outlive the seed functions, which read the sample city from it and use it for the movie
    // and the settings file.
    test::TempFolder scratch;
    std::string failure;
    if (!sample::BuildSampleFolder(scratch.Path("sample"), &failure)) {
        std::fprintf(stderr, "the sample city could not be built: %s\n", failure.c_str());
        return 1;
    }
    // The current folder is set before file access is initialised, the same order
    // PedTypeBlockSeeds keeps when it changes folders and returns.
    os::SetCurrentFolder(scratch.Path().c_str());
    CFileAccess::Initialise();

    Corpus corpus(argv[1]);
    const fs::path sample = scratch.Path("sample");
    ScriptSeeds(corpus);
    KitSeeds(corpus, sample);
    DataFileSeeds(corpus, sample);
    PathGraphSeeds(corpus, sample);
    FrontendAndAudioSeeds(corpus, sample, scratch);
    ClipSeeds(corpus, sample);
    CutsceneSeeds(corpus, sample);
    TrainNodeSeeds(corpus, sample);
    PathFileSeeds(corpus, sample);
    SaveBlockSeeds(corpus);
    CraneBlockSeeds(corpus);
    PedTypeBlockSeeds(corpus, sample);
    PlayerStateBlockSeeds(corpus);
    PhoneAndRestartBlockSeeds(corpus);
    CarGeneratorBlockSeeds(corpus);
    SaveSlotSeeds(corpus);
    RecordingSeeds(corpus);
    ChasePathSeeds(corpus, sample);
    ReplayFileSeeds(corpus);
    // Tested once, after the last function, so the seeds that could be made are on disk even when
    // the run counts as failed.
    if (corpus.Failed())
        return 1;
    std::printf("%d seeds in %s\n", corpus.Count(), argv[1]);
    return 0;
}
