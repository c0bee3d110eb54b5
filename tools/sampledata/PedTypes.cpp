// The ped types and personalities of the city's people. The townsfolk fear gunfire, blasts, the
// dead and the street crews, and step aside for one another and for anyone in uniform; the police
// watch the crews and the criminals; each of the nine crews feuds with the next one round and
// with the police; the player types fear and avoid nothing. Every type the file can name has its
// line (types 19 and 22 have no name), and the personalities include those the ped models name:
// PLAYER, COP, TOWNMALE and TOWNFEMALE.
#include "sampledata/PedTypes.h"

#include <string>

#include "sampledata/SampleData.h"

namespace sample {

namespace {

using Names = std::vector<std::string>;

test::PedTypeFile MakePedTypes()
{
    test::PedTypeFile file;
    file.fieldSeparator = "\t";
    file.listIndent = "\t";
    file.commentBeforeEachType = true;
    for (const char* player : {"PLAYER1", "PLAYER2", "PLAYER3", "PLAYER4"})
        file.types.push_back({player, {1.0f, 1.0f, 1.0f, 0.0f, 0.0f}, Names{}, Names{}});
    file.types.insert(file.types.end(),
                      {
                          {"CIVMALE",
                           {1.5f, 2.5f, 4.0f, 1.0f, 3.0f},
                           Names{"GUN", "EXPLOSION", "DEADPEDS", "CRIMINAL", "GANG4"},
                           Names{"CIVMALE", "CIVFEMALE", "COP", "EMERGENCY", "FIREMAN"}},
                          {"CIVFEMALE",
                           {1.2f, 2.0f, 4.5f, 1.0f, 2.5f},
                           Names{"GUN", "EXPLOSION", "DEADPEDS", "CRIMINAL", "GANG1", "GANG4", "FAST_CAR"},
                           Names{"CIVMALE", "CIVFEMALE", "COP", "PROSTITUTE"}},
                          {"COP",
                           {2.0f, 3.5f, 5.0f, 2.0f, 6.0f},
                           Names{"CRIMINAL", "GUN", "EXPLOSION", "GANG1", "GANG2", "GANG3"},
                           Names{"CIVMALE", "CIVFEMALE", "EMERGENCY", "FIREMAN"}},
                      });
    for (int gang = 1; gang <= 9; gang++) {
        const std::string own = "GANG" + std::to_string(gang);
        const std::string rival = "GANG" + std::to_string(gang % 9 + 1);
        file.types.push_back({own, {1.8f, 3.0f, 4.2f, float(gang), 4.0f}, Names{rival, "COP", "COP_CAR", "GUN"}, Names{own}});
    }
    file.types.insert(file.types.end(),
                      {
                          {"EMERGENCY", {1.6f, 2.8f, 4.8f, 1.5f, 5.0f}, Names{"GUN", "EXPLOSION"},
                           Names{"CIVMALE", "CIVFEMALE", "COP"}},
                          {"FIREMAN", {1.6f, 2.6f, 4.6f, 1.5f, 5.5f}, Names{"EXPLOSION"},
                           Names{"CIVMALE", "CIVFEMALE", "COP", "EMERGENCY"}},
                          {"CRIMINAL", {1.7f, 3.2f, 5.2f, 2.5f, 3.5f}, Names{"COP", "COP_CAR", "GUN", "FAST_CAR"},
                           Names{"GANG1", "GANG2"}},
                          {"PROSTITUTE", {1.1f, 2.2f, 3.8f, 0.5f, 2.0f}, Names{"GUN", "DEADPEDS", "CRIMINAL"},
                           Names{"COP"}},
                          {"SPECIAL", {1.0f, 2.0f, 3.0f, 0.0f, 1.0f}, Names{"GUN"}, Names{}},
                      });
    return file;
}

test::PedStatsFile MakePedStats()
{
    test::PedStatsFile file;
    // name, first number, heading change rate, fear, temper, third byte, attractiveness, attack,
    // defend, behaviour bits (0x04 objective distances, 0x10 evades, 0x20 felled by a blow, 0x40
    // fist-fight attacks, 0x80 reacts to aim).
    file.records = {
        {"PLAYER", 24.0f, 18.0f, 20, 50, 50, 60, 1.2f, 1.0f, 0x00},
        {"COP", 22.0f, 16.0f, 30, 60, 40, 45, 1.1f, 1.25f, 0x84},
        {"TOWNMALE", 20.0f, 15.0f, 55, 45, 50, 50, 1.0f, 1.0f, 0x10},
        {"TOWNFEMALE", 18.0f, 14.0f, 65, 35, 55, 65, 0.8f, 0.9f, 0x90},
        {"SHOPKEEPER", 19.0f, 12.0f, 60, 40, 45, 40, 0.9f, 1.0f, 0x90},
        {"STREETKID", 21.0f, 20.0f, 40, 58, 35, 45, 0.8f, 0.8f, 0x30},
        {"HARDCASE", 23.0f, 15.0f, 15, 70, 30, 35, 1.5f, 1.4f, 0x40},
        {"CREWBOSS", 22.0f, 14.0f, 10, 75, 25, 55, 1.4f, 1.5f, 0x44},
        {"CREWHAND", 21.0f, 16.0f, 25, 62, 35, 40, 1.2f, 1.1f, 0x40},
        {"MEDIC", 20.0f, 16.0f, 45, 30, 60, 50, 0.7f, 1.0f, 0x84},
        {"FIREFIGHTER", 22.0f, 15.0f, 35, 40, 55, 50, 1.1f, 1.3f, 0x84},
        {"NIGHTOWL", 18.0f, 13.0f, 50, 55, 40, 70, 0.9f, 0.9f, 0x10},
        {"ELDER", 15.0f, 9.0f, 75, 30, 65, 40, 0.5f, 0.6f, 0xB0},
    };
    return file;
}

void WritePedTypes(SampleFolder& folder)
{
    folder.Write("DATA/PED.DAT", test::WritePedTypeFile(SamplePedTypes()));
    folder.Write("DATA/PEDSTATS.DAT", test::WritePedStatsFile(SamplePedStats()));
}

const SampleFamily gPedTypes("ped types", 100, WritePedTypes);

}  // namespace

const test::PedTypeFile& SamplePedTypes()
{
    static const test::PedTypeFile file = MakePedTypes();
    return file;
}

const test::PedStatsFile& SamplePedStats()
{
    static const test::PedStatsFile file = MakePedStats();
    return file;
}

}  // namespace sample
