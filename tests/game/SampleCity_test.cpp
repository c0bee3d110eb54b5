// The game's own sample folder loaded the way a player's start loads it: the core set-up, then the
// level load through CGame. Everything the builder wrote must arrive where the game keeps it, and
// nothing it names may be missing or refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <strings.h>
#include <string>
#include <thread>
#include <vector>

#include "anim/ClipGroupTable.h"
#include "anim/ClipInstance.h"
#include "anim/ClipStore.h"
#include "anim/ClumpClipData.h"
#include "anim/ClumpClips.h"
#include "camera/Camera.h"
#include "core/Clock.h"
#include "core/Pools.h"
#include "frontend/FrontendMenu.h"
#include "frontend/Hud.h"
#include "frontend/Radar.h"
#include "frontend/TextTable.h"
#include "gameplay/Garages.h"
#include "gameplay/PayPhones.h"
#include "gameplay/ProjectileInfo.h"
#include "gameplay/WeaponInfo.h"
#include "game/Game.h"
#include "game/GameFrame.h"
#include "loading/2dEffect.h"
#include "loading/AtomicModelInfo.h"
#include "loading/CdStream.h"
#include "loading/HierarchyModelInfo.h"
#include "loading/ModelInfoStore.h"
#include "loading/ModelStreamer.h"
#include "loading/TexDictionaryStore.h"
#include "loading/VehicleModelInfo.h"
#include "loading/WellKnownModels.h"
#include "platform/kit/Clump.h"
#include "platform/kit/Frame.h"
#include "platform/kit/Raster.h"
#include "platform/kit/Texture.h"
#include "platform/os/Os.h"
#include "render/Coronas.h"
#include "render/KitHelpers.h"
#include "render/EffectId.h"
#include "render/Particle.h"
#include "render/ParticleEmitter.h"
#include "render/ParticleMgr.h"
#include "render/Shadows.h"
#include "render/TimeCycle.h"
#include "render/WaterLevels.h"
#include "render/Weather.h"
#include "peds/FightMove.h"
#include "peds/Ped.h"
#include "peds/PedStats.h"
#include "peds/PedType.h"
#include "vehicles/HandlingTable.h"
#include "sampledata/CityPlan.h"
#include "sampledata/Handling.h"
#include "sampledata/PedTypes.h"
#include "sampledata/SampleData.h"
#include "shell/EnginePlugins.h"
#include "support/GameFixture.h"
#include "support/HandlingFileWriter.h"
#include "support/TraceCapture.h"
#include "vehicles/PathGraph.h"
#include "vehicles/VehicleKind.h"
#include "world/Building.h"
#include "world/ColModel.h"
#include "world/CollisionPrimitives.h"
#include "world/CullZoneSet.h"
#include "world/DormantObject.h"
#include "world/LiftBridge.h"
#include "world/Object.h"
#include "world/PtrNode.h"
#include "world/SurfaceAdhesion.h"
#include "world/Treadable.h"
#include "world/World.h"
#include "world/ZoneSet.h"

namespace {

using sample::City;

class SampleCityTest : public test::GameFixture
{
protected:
    void SetUp() override
    {
        // The kit starts with the game's plug-ins, as the game's engine start attaches them.
        mAttachPlugins = AttachEnginePlugins;
        GameFixture::SetUp();
        std::string error;
        ASSERT_TRUE(sample::BuildSampleFolder(mFolder.Path("game"), &error)) << error;
        CFrontendMenu::Reset();
        // As the program starts: the game folder, the disc reader and the version stamp.
        ASSERT_TRUE(CGame::InitialiseBeforeEngine());
        ASSERT_TRUE(CGame::InitialiseRenderSide());
        ASSERT_TRUE(CGame::InitialiseCore());
        for (const test::StagedTrace& trace : TakeTraces())
            coreTraces.push_back(trace.text);
        ASSERT_TRUE(StartGame());
        for (const test::StagedTrace& trace : TakeTraces())
            loadTraces.push_back(trace.text);
    }

    void TearDown() override
    {
        CTextTable::Unload();
        GameFixture::TearDown();
    }

    static CAtomicModelInfo* Atomic(int32_t id)
    {
        CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        if (!model || (model->kind != MODEL_KIND_ATOMIC && model->kind != MODEL_KIND_TIMED))
            return nullptr;
        return static_cast<CAtomicModelInfo*>(model);
    }

    static std::string DictionaryOf(int32_t id)
    {
        const CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        const char* name = model ? CTexDictionaryStore::GetSlotName(model->texDictionary) : nullptr;
        return name ? name : "";
    }

    std::vector<std::string> coreTraces;
    std::vector<std::string> loadTraces;
};

// Traces by which the loaders report something they could not find, read or place.
bool ReportsTrouble(const std::string& trace)
{
    for (const char* word : {"can't", "Can't", "fail", "Fail", "FAIL", "more than once", "too big", "Unknown", "skipped",
                             "without", "not in memory", "outside", "needs increasing", "ends inside"})
        if (trace.find(word) != std::string::npos)
            return true;
    return false;
}

TEST_F(SampleCityTest, TheLevelListsReadEveryFileInTheirOrderWithoutTrouble)
{
    std::vector<std::string> files;
    // The first level load rebuilds the texture archive from the city's archive. Its directory,
    // read first, then holds every dictionary that the city's directory names again after it.
    int32_t dictionariesSeenTwice = 0;
    for (const std::string& trace : loadTraces) {
        if (trace.rfind("Txd ", 0) == 0 && trace.find(" appears more than once in MODELS\\KRV3.DIR") != std::string::npos) {
            ++dictionariesSeenTwice;
            continue;
        }
        EXPECT_FALSE(ReportsTrouble(trace)) << trace;
        if (trace.rfind("Loading ", 0) == 0 || trace.rfind("Creating ", 0) == 0)
            files.push_back(trace);
    }
    const std::vector<std::string> expected = {
        "Loading texture dictionary file MODELS\\GENERIC.TXD",
        "Loading object types from DATA\\MAPS\\STREET.IDE...",
        "Loading object types from DATA\\DEFAULT.IDE...",
        "Loading object types from DATA\\TRANSPORT.IDE...",
        "Loading object types from DATA\\CUTSCENE.IDE...",
        "Loading object types from DATA\\WEAPONS.IDE...",
        "Loading object types from DATA\\MAPS\\BRIDGE.IDE...",
        "Loading object types from DATA\\MAPS\\GARAGES.IDE...",
        "Loading model file MODELS\\GENERIC\\KIOSK.DFF",
        "Loading model file MODELS\\GENERIC\\WHEELS.DFF",
        "Loading model file MODELS\\GENERIC\\CITYCLOCK.DFF",
        "Loading collision file MODELS\\COLL\\TRANSPORT.COL",
        "Loading collision file MODELS\\COLL\\STREET.COL",
        "Loading collision file MODELS\\COLL\\VEHICLES.COL",
        "Loading collision file MODELS\\COLL\\BRIDGE.COL",
        "Loading collision file MODELS\\COLL\\GARAGES.COL",
        "Loading object types from DATA\\MAPS\\CITY\\CITY.IDE...",
        "Loading collision file MODELS\\COLL\\CITY.COL",
        "Creating zones from DATA\\MAP.ZON...",
        "Creating objects from DATA\\MAPS\\CITY\\CITY.IPL...",
        "Creating objects from DATA\\MAPS\\CITY\\STREET.IPL...",
        "Creating objects from DATA\\MAPS\\BRIDGE.IPL...",
        "Loading weapon data...\n",
        "Loading model file models/generic/arrow.dff",
        "Loading model file models/generic/zonecylb.dff",
        "Creating player: 0\n",
    };
    EXPECT_EQ(files, expected);

    ASSERT_EQ(CdStream::GetImageCount(), 2);
    EXPECT_STREQ(CdStream::GetImageName(1), "MODELS\\TXD.IMG");
    int32_t rebuiltDictionaries = 0;
    for (int32_t slot = 0; slot < CModelStreamer::kNumDictionaryIds; ++slot) {
        int32_t position = 0, size = 0;
        if (CModelStreamer::GetImagePosition(CModelStreamer::kFirstDictionaryId + slot, position, size) &&
            (position >> 24) == 1)
            ++rebuiltDictionaries;
    }
    EXPECT_GT(rebuiltDictionaries, 0);
    EXPECT_EQ(dictionariesSeenTwice, rebuiltDictionaries);

    // The loose dictionaries: the generic textures merged in, the effect sprites and a splash.
    kit::TexDictionary* generic = CTexDictionaryStore::GetDictionary(CTexDictionaryStore::FindSlot("generic"));
    for (const char* name : {"kioskwall", "awning", "clockpost", "clockface", "tyre"})
        EXPECT_NE(kit::TexDictionaryFindTexture(generic, name), nullptr) << name;
    kit::TexDictionary* particle = CTexDictionaryStore::GetDictionary(CTexDictionaryStore::FindSlot("particle"));
    for (const char* name : {"coronastar", "corona", "streek", "shad_exp", "lamp_shad_64", "pointlight"})
        EXPECT_NE(kit::TexDictionaryFindTexture(particle, name), nullptr) << name;
    kit::TexDictionary* splash = CTexDictionaryStore::GetDictionary(CTexDictionaryStore::FindSlot("splash"));
    ASSERT_NE(splash, nullptr);
    ASSERT_EQ(splash->textures.size(), 1u);
    EXPECT_EQ(std::strncmp(splash->textures[0]->name, "mainsc", 6), 0) << splash->textures[0]->name;
}

TEST_F(SampleCityTest, EveryModelIsDeclaredWithItsKindNameAndDictionary)
{
    const sample::CityPlan& city = City();
    ASSERT_FALSE(city.buildings.empty());
    int timedFound = 0;
    for (const sample::Building& building : city.buildings) {
        const sample::Block& block = city.blocks[size_t(building.block)];
        CAtomicModelInfo* near = Atomic(building.modelId);
        CAtomicModelInfo* far = Atomic(building.farModelId);
        ASSERT_NE(near, nullptr) << building.name;
        ASSERT_NE(far, nullptr) << building.farName;
        EXPECT_STREQ(near->name, building.name.c_str());
        EXPECT_EQ(DictionaryOf(building.modelId), block.dictionary);
        EXPECT_EQ(DictionaryOf(building.farModelId), "lodcity");
        // The far model is a big building tied to its near model and that model's distance.
        EXPECT_EQ(near->flags & CAtomicModelInfo::kBigBuilding, 0) << building.name;
        EXPECT_NE(far->flags & CAtomicModelInfo::kBigBuilding, 0) << building.farName;
        EXPECT_EQ(far->relatedModel, near) << building.farName;
        EXPECT_FLOAT_EQ(far->drawDistances[2], sample::kBuildingDistance);
        if (building.timed) {
            ++timedFound;
            const CModelInfo* day = CModelInfoStore::GetModelInfo(building.timedDayId);
            const CModelInfo* night = CModelInfoStore::GetModelInfo(building.timedNightId);
            ASSERT_TRUE(day && night && day->kind == MODEL_KIND_TIMED && night->kind == MODEL_KIND_TIMED);
            const auto& dayModel = static_cast<const CTimedModelInfo&>(*day);
            const auto& nightModel = static_cast<const CTimedModelInfo&>(*night);
            EXPECT_EQ(dayModel.otherTimeModel, building.timedNightId);
            EXPECT_EQ(nightModel.otherTimeModel, building.timedDayId);
            EXPECT_EQ(nightModel.hourOn, 20);
            EXPECT_EQ(nightModel.hourOff, 6);
            EXPECT_NE(nightModel.flags & CAtomicModelInfo::kNoLighting, 0);
        }
    }
    EXPECT_EQ(timedFound, sample::kTimedPairs);

    // The street furniture, known to the game's code by name.
    const std::pair<eWellKnownModel, int32_t> known[] = {
        {WKM_LAMPPOST1, sample::kLampPostId}, {WKM_TRAFFICLIGHT1, sample::kTrafficLightId},
        {WKM_VEG_TREE1, sample::kFirstTreeId}, {WKM_BIN1, sample::kFirstPropId}};
    for (const auto& [model, id] : known)
        EXPECT_EQ(CWellKnownModels::Get(model), id) << CWellKnownModels::names[model];
    CAtomicModelInfo* lamp = Atomic(sample::kLampPostId);
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->numAtomics, 2);
    EXPECT_FLOAT_EQ(lamp->drawDistances[0], 60.0f);
    EXPECT_FLOAT_EQ(lamp->drawDistances[1], 150.0f);
    ASSERT_EQ(lamp->num2dEffects, 1);
    const C2dEffect* light = lamp->Get2dEffect(0);
    ASSERT_NE(light, nullptr);
    EXPECT_NE(light->light.corona, nullptr);
    EXPECT_NE(light->light.shadow, nullptr);
    for (size_t kind = 0; kind < sample::TreeNames().size(); ++kind) {
        CAtomicModelInfo* tree = Atomic(sample::kFirstTreeId + int32_t(kind));
        ASSERT_NE(tree, nullptr);
        EXPECT_NE(tree->flags & CAtomicModelInfo::kDrawLast, 0) << tree->name;
    }

    // The people and the cars.
    const struct
    {
        int32_t id;
        const char* name;
        const char* clipGroup;
    } peds[] = {{sample::kPlayerPedId, "player", "player"},
                {sample::kCopPedId, "cop", "man"},
                {sample::kCivilianMaleId, "civmale", "man"},
                {sample::kCivilianFemaleId, "civfemale", "woman"}};
    for (const auto& ped : peds) {
        const CModelInfo* model = CModelInfoStore::GetModelInfo(ped.id);
        ASSERT_TRUE(model && model->kind == MODEL_KIND_PED) << ped.name;
        EXPECT_STREQ(model->name, ped.name);
        EXPECT_STREQ(CClipStore::GetGroupName(static_cast<const CPedModelInfo*>(model)->clipGroup), ped.clipGroup);
    }
    for (int32_t id : {sample::kSaloonId, sample::kTaxiId, sample::kPoliceCarId}) {
        const CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        ASSERT_TRUE(model && model->kind == MODEL_KIND_VEHICLE) << id;
        const auto& car = static_cast<const CVehicleModelInfo&>(*model);
        EXPECT_EQ(car.vehicleKind, 0);
        EXPECT_EQ(car.wheelModelId, sample::kWheelId);
        EXPECT_FLOAT_EQ(car.wheelScale, 0.7f);
    }
    EXPECT_STREQ(static_cast<const CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(sample::kTaxiId))->gameName,
                 "Town Taxi");
    EXPECT_EQ(static_cast<const CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(sample::kTaxiId))->vehicleClass, 6);
    EXPECT_EQ(static_cast<const CVehicleModelInfo*>(CModelInfoStore::GetModelInfo(sample::kPoliceCarId))->componentRules,
              0x1FF0u);
}

TEST_F(SampleCityTest, CollisionModelsArriveWithTheirModelsAndLevels)
{
    for (const sample::Building& building : City().buildings) {
        const CModelInfo* model = CModelInfoStore::GetModelInfo(building.modelId);
        ASSERT_NE(model, nullptr);
        const CColModel* col = model->colModel;
        ASSERT_NE(col, nullptr) << building.name;
        EXPECT_EQ(model->ownsColModel, 1);
        EXPECT_EQ(col->level, 1) << building.name;
        ASSERT_EQ(col->numBoxes, 1);
        EXPECT_FLOAT_EQ(col->boxes[0].max.z, building.height);
        EXPECT_NEAR(col->boxes[0].max.x - col->boxes[0].min.x, building.x1 - building.x0, 1e-4f);
        // Far models are only seen from afar: nothing to run into.
        EXPECT_EQ(CModelInfoStore::GetModelInfo(building.farModelId)->colModel, nullptr);
    }
    const CColModel* road = CModelInfoStore::GetModelInfo(sample::kRoadStraightId)->colModel;
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(road->numTriangles, 2);
    EXPECT_EQ(road->level, 1);
    const CColModel* lamp = CModelInfoStore::GetModelInfo(sample::kLampPostId)->colModel;
    ASSERT_NE(lamp, nullptr);
    EXPECT_EQ(lamp->level, 0);
    EXPECT_EQ(lamp->numSpheres, 1);
    for (int32_t id : {sample::kSaloonId, sample::kTaxiId, sample::kPoliceCarId}) {
        const CColModel* car = CModelInfoStore::GetModelInfo(id)->colModel;
        ASSERT_NE(car, nullptr) << id;
        EXPECT_EQ(car->level, 0);
        EXPECT_EQ(car->numLines, 4);
        EXPECT_EQ(car->numBoxes, 1);
    }
    // Peds and the clock keep the game's own shared models, which no file may overwrite.
    for (int32_t id : {sample::kPlayerPedId, sample::kCivilianMaleId, sample::kClockId}) {
        const CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        ASSERT_NE(model->colModel, nullptr);
        EXPECT_EQ(model->ownsColModel, 0) << id;
    }
}

TEST_F(SampleCityTest, LooseModelFilesGiveTheirModelsTheirLooks)
{
    CAtomicModelInfo* kiosk = Atomic(sample::kKioskId);
    ASSERT_NE(kiosk, nullptr);
    EXPECT_NE(kiosk->atomics[0], nullptr);
    CAtomicModelInfo* wheel = Atomic(sample::kWheelId);
    ASSERT_NE(wheel, nullptr);
    EXPECT_NE(wheel->atomics[0], nullptr);
    EXPECT_NE(wheel->atomics[1], nullptr);
    const CModelInfo* clock = CModelInfoStore::GetModelInfo(sample::kClockId);
    ASSERT_TRUE(clock && clock->kind == MODEL_KIND_HIERARCHY);
    const kit::Clump* clump = static_cast<const CHierarchyModelInfo*>(clock)->clump;
    ASSERT_NE(clump, nullptr);
    EXPECT_EQ(kit::ClumpCountAtomics(clump), 2);
    // The market stall is built, before the first scene file, of the kiosk read above.
    const CModelInfo* stall = CModelInfoStore::GetModelInfo(sample::kMarketStallId);
    ASSERT_TRUE(stall && stall->kind == MODEL_KIND_COMPOSITE);
    const kit::Clump* built = static_cast<const CHierarchyModelInfo*>(stall)->clump;
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(kit::ClumpCountAtomics(built), 1);
    // The kiosk gives off steam and the phone booth draws peds to it.
    ASSERT_EQ(kiosk->num2dEffects, 1);
    EXPECT_EQ(kiosk->Get2dEffect(0)->type, EFFECT_PARTICLE);
    const CModelInfo* booth = CModelInfoStore::GetModelInfo(sample::kFirstPropId + 5);
    ASSERT_EQ(booth->num2dEffects, 1);
    EXPECT_EQ(booth->Get2dEffect(0)->type, EFFECT_ATTRACTOR);
    EXPECT_EQ(booth->Get2dEffect(0)->attractor.probability, 40);
}

TEST_F(SampleCityTest, EveryArchiveEntryStreamsIn)
{
    std::vector<int32_t> ids;
    for (int32_t id = 0; id < CModelInfoStore::kNumModels; ++id)
        if (CModelStreamer::HasImagePosition(id))
            ids.push_back(id);
    const sample::CityPlan& city = City();
    // The buildings with their far models and lit windows, the road pieces, the furniture, the
    // people, the cars, the bridge's three pieces, the cutscene's talking head, the weapons'
    // thirteen boxes, the story's garage doors and the four transports (train, helicopter, two
    // aircraft).
    const size_t expected = city.buildings.size() * 2 + 2 * sample::kTimedPairs + 6 + 2 + sample::StreetProps().size() +
                            sample::TreeNames().size() + 5 + 3 + 3 + 1 + 13 + sample::GarageDoors().size() + 4;
    EXPECT_EQ(ids.size(), expected);
    for (int32_t id : ids)
        CModelStreamer::QueueModelLoad(id, 0x01);
    TakeTraces();
    CModelStreamer::FlushModelRequests(false);
    for (const test::StagedTrace& trace : TakeTraces())
        EXPECT_FALSE(ReportsTrouble(trace.text)) << trace.text;
    for (int32_t id : ids)
        EXPECT_TRUE(CModelStreamer::IsLoaded(id)) << CModelInfoStore::GetModelInfo(id)->name;
    for (const sample::Building& building : city.buildings) {
        EXPECT_NE(Atomic(building.modelId)->atomics[0], nullptr) << building.name;
        EXPECT_NE(Atomic(building.farModelId)->atomics[0], nullptr) << building.farName;
    }
    EXPECT_NE(Atomic(sample::kLampPostId)->atomics[1], nullptr);
    // The ped models carry the bones the game looks for: their hit spheres are built from them,
    // and the townsfolk's far look joined their near one.
    int32_t nearAtomics = 0;
    for (int32_t id : {sample::kPlayerPedId, sample::kCopPedId, sample::kCivilianMaleId, sample::kCivilianFemaleId}) {
        const auto* ped = static_cast<const CPedModelInfo*>(CModelInfoStore::GetModelInfo(id));
        ASSERT_NE(ped->clump, nullptr);
        ASSERT_NE(ped->hitColModel, nullptr);
        EXPECT_EQ(ped->hitColModel->numSpheres, 8);
        // The head sphere lies on the head frame (0.7 above the hips), the torso's below it.
        EXPECT_NEAR(ped->hitColModel->spheres[0].centre.z, 0.75f, 1e-4f) << id;
        if (id == sample::kCopPedId)
            nearAtomics = kit::ClumpCountAtomics(ped->clump);
        if (id == sample::kCivilianMaleId) {
            EXPECT_EQ(kit::ClumpCountAtomics(ped->clump), nearAtomics + 2);
        }
    }
    for (int32_t id : {sample::kSaloonId, sample::kTaxiId, sample::kPoliceCarId, sample::kCutsceneHeadId})
        EXPECT_NE(static_cast<const CHierarchyModelInfo*>(CModelInfoStore::GetModelInfo(id))->clump, nullptr) << id;
    for (const sample::Block& block : city.blocks) {
        if (block.buildingCount == 0)
            continue;
        const int32_t slot = CTexDictionaryStore::FindSlot(block.dictionary.c_str());
        ASSERT_GE(slot, 0) << block.dictionary;
        EXPECT_NE(CTexDictionaryStore::GetDictionary(slot), nullptr) << block.dictionary;
    }
}

// The story's garage doors are known by their names, and a garage over one would open it by the
// height of its collision box.
TEST_F(SampleCityTest, TheStoryGarageDoorsAreKnownByTheirNames)
{
    const std::vector<sample::GarageDoor>& doors = sample::GarageDoors();
    ASSERT_EQ(doors.size(), 4u);
    for (size_t i = 0; i < doors.size(); ++i) {
        const int32_t id = CWellKnownModels::Get(static_cast<eWellKnownModel>(WKM_DOOR5_GARAGE + i));
        EXPECT_EQ(id, doors[i].id) << doors[i].name;
        EXPECT_TRUE(CGarages::IsGarageDoorModel(id)) << doors[i].name;
        EXPECT_NEAR(CGarages::GetDoorModelHeight(id), doors[i].height - 0.1f, 1e-4f) << doors[i].name;
    }
}

TEST_F(SampleCityTest, TheSceneFilesPlaceEveryEntityOfThePlanInLevelOne)
{
    const sample::CityPlan& city = City();
    std::vector<const sample::Placement*> placements;
    for (const sample::Placement& placement : city.map)
        placements.push_back(&placement);
    for (const sample::Placement& placement : city.furniture)
        placements.push_back(&placement);
    // Road pieces carry paths and become treadables; the street props have object data and wait
    // as dormant objects, but for the phone booths; everything else is a building. Each pool hands
    // out its slots from 1 in the order of the files.
    int32_t buildingSlot = 0, roadSlot = 0, dummySlot = 0, farModels = 0;
    for (const sample::Placement* placement : placements) {
        const bool road = placement->modelId == sample::kRoadStraightId ||
                          placement->modelId == sample::kRoadJunctionId || placement->modelId == sample::kPavementSlabId;
        const bool prop = placement->modelId >= sample::kFirstPropId &&
                          placement->modelId < sample::kFirstPropId + int32_t(sample::StreetProps().size()) &&
                          placement->name != "phonebooth1";
        const CEntity* entity = road   ? static_cast<const CEntity*>(CPools::GetTreadablePool()->GetSlot(++roadSlot))
                                : prop ? static_cast<const CEntity*>(CPools::GetDummyPool()->GetSlot(++dummySlot))
                                       : static_cast<const CEntity*>(CPools::GetBuildingPool()->GetSlot(++buildingSlot));
        ASSERT_EQ(entity->modelIndex, placement->modelId) << placement->name;
        EXPECT_EQ(entity->level, 1) << placement->name;
        EXPECT_NEAR(entity->matrix.position.x, placement->x, 1e-3f) << placement->name;
        EXPECT_NEAR(entity->matrix.position.y, placement->y, 1e-3f) << placement->name;
        // A quarter turn counter-clockwise takes the model's x axis to the world's y.
        const CVector right = entity->matrix.right;
        const float turnedX[4] = {1.0f, 0.0f, -1.0f, 0.0f}, turnedY[4] = {0.0f, 1.0f, 0.0f, -1.0f};
        EXPECT_NEAR(right.x, turnedX[placement->quarterTurns % 4], 1e-4f) << placement->name;
        EXPECT_NEAR(right.y, turnedY[placement->quarterTurns % 4], 1e-4f) << placement->name;
        // The far models and the shore, seen from farther than 300 units, are big buildings.
        const bool far = (placement->modelId >= sample::kFirstFarBuildingId && placement->modelId < sample::kFirstTimedId) ||
                         placement->modelId == sample::kShoreNorthSouthId || placement->modelId == sample::kShoreEastWestId;
        EXPECT_EQ(bool(entity->flags.isBigBuilding), far) << placement->name;
        farModels += far ? 1 : 0;
    }
    // After the city's buildings, the lifting bridge's three pieces, which the bridge found.
    const CBuilding* const pieces[3] = {CLiftBridge::liftSection, CLiftBridge::counterweight, CLiftBridge::subLift};
    const int32_t pieceModels[3] = {sample::kBridgeLiftId, sample::kBridgeWeightId, sample::kBridgeSubLiftId};
    for (int k = 0; k < 3; ++k) {
        ASSERT_NE(pieces[k], nullptr) << k;
        EXPECT_EQ(pieces[k]->modelIndex, pieceModels[k]);
        EXPECT_EQ(CPools::GetBuildingPool()->GetIndex(pieces[k]), buildingSlot + 1 + k);
    }
    EXPECT_EQ(CPools::GetBuildingPool()->GetNoOfUsedSpaces(), buildingSlot + 3);
    EXPECT_EQ(CPools::GetTreadablePool()->GetNoOfUsedSpaces(), roadSlot);
    EXPECT_EQ(CPools::GetDummyPool()->GetNoOfUsedSpaces(), dummySlot);
    EXPECT_GT(dummySlot, 0);
    int32_t bigBuildings = 0;
    for (const CPtrNode* node = CWorld::sBigBuildingLists[1].first; node; node = node->next)
        ++bigBuildings;
    EXPECT_EQ(bigBuildings, farModels);
    EXPECT_EQ(farModels, int32_t(city.buildings.size()) + 4);
}

// The level load finds the phone booths among the map's buildings: every booth of the plan is a
// free pay phone where it stands.
TEST_F(SampleCityTest, EveryPhoneBoothOfThePlanIsAFreePayPhone)
{
    std::vector<const sample::Placement*> booths;
    for (const sample::Placement& placement : City().furniture)
        if (placement.name == "phonebooth1")
            booths.push_back(&placement);
    ASSERT_GE(booths.size(), 3u);
    ASSERT_EQ(CPayPhones::numPhones, int32_t(booths.size()));
    EXPECT_EQ(CPayPhones::numScriptPhones, 0);
    for (const sample::Placement* booth : booths) {
        const int32_t phone = CPayPhones::FindNearestFreePhone(CVector(booth->x, booth->y, 0.0f));
        ASSERT_GE(phone, 0) << booth->x << " " << booth->y;
        EXPECT_NEAR(CPayPhones::phones[phone].position.x, booth->x, 1e-3f);
        EXPECT_NEAR(CPayPhones::phones[phone].position.y, booth->y, 1e-3f);
        EXPECT_EQ(CPayPhones::phones[phone].building->modelIndex, booth->modelId);
    }
}

// The road pieces' paths make one road graph along the middles of the roads (a node at each
// junction and each straight, 50 units apart) and one footpath graph round the pavements' corners
// and across the junctions, each a single connected part.
TEST_F(SampleCityTest, TheRoadAndFootpathGraphsJoinEveryPieceOfTheCity)
{
    int32_t junctions = 0, straights = 0, slabs = 0;
    for (const sample::Placement& placement : City().map) {
        junctions += placement.modelId == sample::kRoadJunctionId;
        straights += placement.modelId == sample::kRoadStraightId;
        slabs += placement.modelId == sample::kPavementSlabId;
    }
    EXPECT_EQ(CPathGraph::sNumCarNodes, junctions + straights);
    EXPECT_EQ(CPathGraph::sNumPedNodes, 4 * (junctions + slabs));
    EXPECT_EQ(CPathGraph::sNumGroups[GRAPH_CAR], 1);
    EXPECT_EQ(CPathGraph::sNumGroups[GRAPH_PED], 1);
    for (const char* trace : {"GraphType:0. FloodFill groups:1\n", "GraphType:1. FloodFill groups:1\n"})
        EXPECT_NE(std::find(loadTraces.begin(), loadTraces.end(), trace), loadTraces.end()) << trace;
    for (const std::string& trace : loadTraces)
        EXPECT_EQ(trace.find("ILLEGAL BLOCK"), std::string::npos) << trace;
    // Every straight joins the junctions at both its ends; two straights meet at each inner
    // junction from each of its sides. Nothing is a dead end.
    int32_t carLinks = 0;
    for (int32_t n = 0; n < CPathGraph::sNumCarNodes; n++) {
        const CPathNode& node = CPathGraph::sNodes[n];
        carLinks += node.linkCount;
        EXPECT_FALSE(node.flags & CPathNode::kDeadEnd) << n;
        for (int32_t l = node.firstLink; l < node.firstLink + node.linkCount; l++) {
            EXPECT_EQ(CPathGraph::sLinkLengths[l], 50) << n;
            const CRoadLink& record = CPathGraph::sRoadLinks[CPathGraph::sLinkRoadLinks[l]];
            EXPECT_EQ(record.lanesA, 1);
            EXPECT_EQ(record.lanesB, 1);
        }
    }
    EXPECT_EQ(carLinks, 4 * straights);
    EXPECT_EQ(CPathGraph::sNumRoadLinks, 2 * straights);

    // From the south-west corner to the north-east one: 14 blocks of 100 along the roads.
    const float corner = sample::RoadLine(0), opposite = sample::RoadLine(7);
    const int32_t from = CPathGraph::FindNearestNode(corner, corner, 0, GRAPH_CAR, 1.0f, false, false);
    const int32_t to = CPathGraph::FindNearestNode(opposite, opposite, 0, GRAPH_CAR, 1.0f, false, false);
    ASSERT_GE(from, 0);
    ASSERT_GE(to, 0);
    CPathNode* route[8];
    int16_t count = 0;
    float length = 0;
    CPathGraph::FindRoute(GRAPH_CAR, 0, 0, 0, from, 0, 0, 0, route, &count, 8, nullptr, &length, 1.0f, to);
    EXPECT_EQ(count, 8);
    EXPECT_EQ(length, 1400.0f);
    // On foot from a pavement corner to the junction's corner across the road: one crossing.
    const int32_t kerb = CPathGraph::FindNearestNode(corner + 7, corner + 7, sample::kKerbHeight, GRAPH_PED, 1.0f,
                                                     false, false);
    const int32_t across = CPathGraph::FindNearestNode(corner + 5, corner - 5, 0, GRAPH_PED, 1.0f, false, false);
    ASSERT_GE(kerb, CPathGraph::sNumCarNodes);
    ASSERT_GE(across, CPathGraph::sNumCarNodes);
    CPathGraph::FindRoute(GRAPH_PED, 0, 0, 0, kerb, 0, 0, 0, route, &count, 8, nullptr, &length, 1.0f, across);
    ASSERT_EQ(count, 2);
    EXPECT_TRUE(CPathGraph::TestLinkBit0(route[0], route[1]));
    EXPECT_EQ(route[1], &CPathGraph::sNodes[across]);
}

TEST_F(SampleCityTest, ZonesNameTheDistrictsAndCullZonesHideWhatTheTowersCover)
{
    // The island's level and districts.
    EXPECT_EQ(CZoneSet::sMapZoneCount, 2);
    EXPECT_EQ(CZoneSet::LevelAt(CVector(0, 0, 0)), 1);
    EXPECT_EQ(CZoneSet::LevelOfPoint(CVector(200, 200, 0)), 1);
    EXPECT_EQ(CZoneSet::sZoneCount, 8);
    const struct
    {
        CVector point;
        const char* zone;
    } places[] = {{CVector(0, 0, 10), "DOWNTWN"},   {CVector(0, 300, 10), "NORTHSD"},
                  {CVector(0, -300, 10), "SOUTHSD"}, {CVector(-300, 0, 10), "WESTSD"},
                  {CVector(300, 0, 10), "EASTSD"},   {CVector(-100, 100, 2), "MARKET"}};
    for (const auto& place : places)
        EXPECT_STREQ(CZoneSet::FindInnermostZone(place.point)->name, place.zone);
    EXPECT_STREQ(CZoneSet::FindInnermostDensityZone(CVector(0, 0, 10))->name, "DOWNTWN");

    // One cull zone over the downtown streets; every slot it names holds what it means to hide:
    // near buildings of the outer ring (each with its far model beside it) and outer roads.
    ASSERT_EQ(CCullZoneSet::sNumCullZones, 1);
    EXPECT_EQ(CCullZoneSet::FindZoneAt(0.0f, 160.0f, 2.0f), 0);
    EXPECT_EQ(CCullZoneSet::FindZoneAt(0.0f, 0.0f, 40.0f), -1);
    const CCullZone& zone = CCullZoneSet::sCullZones[0];
    std::vector<int32_t> buildings;
    for (int32_t i = 0; i < zone.numBuildings; ++i) {
        const uint16_t entry = CCullZoneSet::sIndices[zone.firstEntry + i];
        if (entry >= CCullZoneSet::kFirstGroup)
            for (int32_t k = 0; k < 3; ++k)
                buildings.push_back(CCullZoneSet::sIndices[entry - CCullZoneSet::kFirstGroup + k]);
        else
            buildings.push_back(entry);
    }
    ASSERT_FALSE(buildings.empty());
    for (int32_t slot : buildings) {
        const CBuilding* building = CPools::GetBuildingPool()->GetSlot(slot);
        ASSERT_GE(building->modelIndex, sample::kFirstBuildingId);
        ASSERT_LT(building->modelIndex, sample::kFirstFarBuildingId);
        const sample::Building& planned = City().buildings[size_t(building->modelIndex - sample::kFirstBuildingId)];
        const sample::Block& block = City().blocks[size_t(planned.block)];
        EXPECT_TRUE(block.column == 0 || block.row == 0 || block.column == 6 || block.row == 6) << planned.name;
        const int16_t partner = CCullZoneSet::sBuildingPartners[slot];
        ASSERT_GE(partner, 0);
        EXPECT_EQ(CPools::GetBuildingPool()->GetSlot(partner)->modelIndex, planned.farModelId);
    }
    EXPECT_GT(zone.numHiddenRoads, 0);
    for (int32_t i = 0; i < zone.numHiddenRoads; ++i) {
        const int32_t slot = CCullZoneSet::sIndices[zone.firstEntry + zone.numBuildings + i];
        EXPECT_EQ(CPools::GetTreadablePool()->GetSlot(slot)->modelIndex, sample::kRoadStraightId);
    }
    // The market stall keeps the rain off, and only there.
    for (const sample::Placement& placement : City().furniture)
        if (placement.modelId == sample::kMarketStallId) {
            EXPECT_EQ(CCullZoneSet::AttributesAt(placement.x + 1.5f, placement.y, placement.z + 1.0f, nullptr) &
                          CCullZoneSet::kRainBlocked,
                      CCullZoneSet::kRainBlocked);
            EXPECT_EQ(CCullZoneSet::AttributesAt(placement.x + 10.0f, placement.y, placement.z + 1.0f, nullptr), 0);
        }
}

TEST_F(SampleCityTest, TheTimeCycleGivesEveryWeatherADayBrighterThanItsNight)
{
    for (const std::string& trace : coreTraces)
        EXPECT_FALSE(ReportsTrouble(trace)) << trace;
    EXPECT_NE(std::find(coreTraces.begin(), coreTraces.end(), "CTimeCycle ready"), coreTraces.end());
    struct Sky
    {
        int sky, light;
        float farClip;
    };
    const auto at = [](int hour, int16_t weather) {
        CClock::SetGameClock(static_cast<uint8_t>(hour), 0);
        CWeather::oldWeatherType = CWeather::newWeatherType = weather;
        CWeather::interpolation = 0.0f;
        CTimeCycle::Update();
        return Sky{CTimeCycle::skyTopRed + CTimeCycle::skyTopGreen + CTimeCycle::skyTopBlue,
                   static_cast<int>(255 * (CTimeCycle::directionalRed + CTimeCycle::ambientRed)), CTimeCycle::farClip};
    };
    for (int16_t weather = WEATHER_SUNNY; weather <= WEATHER_FOGGY; ++weather) {
        SCOPED_TRACE(weather);
        const Sky noon = at(12, weather);
        const Sky midnight = at(0, weather);
        EXPECT_GT(noon.sky, midnight.sky + 100);
        EXPECT_GT(noon.light, midnight.light);
        EXPECT_GT(noon.farClip, 200.0f);
        EXPECT_GT(midnight.farClip, 200.0f);
    }
    // Fog closes the view in; a clear noon sees farthest.
    EXPECT_LT(at(12, WEATHER_FOGGY).farClip, at(12, WEATHER_SUNNY).farClip);
    CWeather::Init();
    CClock::Initialise(1000);
}

// Every particle type of the folder's table is read with its textures, each type's frames inside
// its set, and each placed market stall steams through an emitter object of its model's effect.
TEST_F(SampleCityTest, TheParticleTypesArriveWithTheirTexturesAndTheStallsSteam)
{
    const std::vector<int> untextured = {14, 20};
    for (int type = 0; type < CParticleMgr::kNumTypes; ++type) {
        SCOPED_TRACE(type);
        const CParticleTypeInfo& info = gParticleMgr.types[type];
        EXPECT_EQ(info.id, type);
        EXPECT_NE(info.name[0], '\0');
        if (std::find(untextured.begin(), untextured.end(), type) != untextured.end()) {
            EXPECT_EQ(info.frames, nullptr);
            continue;
        }
        ASSERT_NE(info.frames, nullptr);
        for (int frame = 0; frame < info.frameCount; ++frame)
            EXPECT_NE(info.frames[frame], nullptr) << frame;
        EXPECT_GE(info.firstFrame, 0);
        EXPECT_LT(info.firstFrame, info.frameCount);
        EXPECT_LT(int(info.lastFrame), info.frameCount);
        EXPECT_GT(info.lifeSpan, 0);
    }
    EXPECT_NE(CParticle::pointLightRaster, nullptr);

    std::vector<CVector> stalls;
    for (int32_t slot = 0; slot < CPools::GetBuildingPool()->GetSize(); ++slot) {
        const CBuilding* building = CPools::GetBuildingPool()->GetSlot(slot);
        if (building && building->modelIndex == sample::kMarketStallId)
            stalls.push_back(building->matrix * CVector(2.3f, 0.0f, 2.7f));
    }
    ASSERT_FALSE(stalls.empty());
    size_t steaming = 0;
    for (const CParticleEmitter* list : {CParticleEmitter::activeList, CParticleEmitter::farList}) {
        for (const CParticleEmitter* object = list; object; object = object->next) {
            EXPECT_EQ(object->kind, 4);
            EXPECT_EQ(object->endTime, 0u);
            const CVector& at = object->matrix.GetPosition();
            EXPECT_TRUE(std::any_of(stalls.begin(), stalls.end(),
                                    [&](const CVector& p) { return (p - at).Magnitude() < 1e-3f; }));
            ++steaming;
        }
    }
    EXPECT_EQ(steaming, stalls.size());
}

TEST_F(SampleCityTest, TheSurfaceTableGivesEveryPairOfGroupsItsGrip)
{
    // A surface type of each group: polished, paved, asphalt, gravel, spongy.
    constexpr uint8_t kSurfaceOfGroup[] = {17, 4, 0, 2, 19};
    const auto grip = [&](int a, int b) {
        CCollisionPoint point;
        point.surfaceA = kSurfaceOfGroup[a];
        point.surfaceB = kSurfaceOfGroup[b];
        return CSurfaceAdhesion::AdhesionAt(point);
    };
    for (int a = 0; a < CSurfaceAdhesion::kNumGroups; ++a) {
        for (int b = 0; b < CSurfaceAdhesion::kNumGroups; ++b) {
            EXPECT_EQ(grip(a, b), grip(b, a)) << a << ", " << b;
            const bool leftOut = (a == 0 && b == 4) || (a == 4 && b == 0);  // spongy and polished
            if (!leftOut) {
                EXPECT_GT(grip(a, b), 0.0f) << a << ", " << b;
            }
        }
    }
    EXPECT_FLOAT_EQ(grip(2, 2), 1.0f);
    EXPECT_EQ(grip(4, 0), 0.0f);
    EXPECT_GT(grip(2, 2), grip(3, 3));  // asphalt grips better than gravel
}

TEST_F(SampleCityTest, ThePedModelsFindTheirTypesAndPersonalities)
{
    const struct
    {
        int32_t id;
        int32_t type;
        const char* personality;
    } peds[] = {{sample::kPlayerPedId, 0, "PLAYER"},
                {sample::kCopPedId, 6, "COP"},
                {sample::kCivilianMaleId, 4, "TOWNMALE"},
                {sample::kCivilianFemaleId, 5, "TOWNFEMALE"}};
    const test::PedStatsFile& stats = sample::SamplePedStats();
    for (const auto& ped : peds) {
        const CModelInfo* model = CModelInfoStore::GetModelInfo(ped.id);
        ASSERT_TRUE(model && model->kind == MODEL_KIND_PED) << ped.personality;
        const auto& pedModel = static_cast<const CPedModelInfo&>(*model);
        EXPECT_EQ(pedModel.pedType, ped.type) << ped.personality;
        ASSERT_GE(pedModel.statistics, 0) << ped.personality;
        ASSERT_LT(pedModel.statistics, CPedStats::kNumPedStats) << ped.personality;
        const CPedStats& record = *CPedStats::GetPedStats(pedModel.statistics);
        const test::PedStatsEntry& line = stats.records[size_t(pedModel.statistics)];
        EXPECT_STREQ(record.name, ped.personality);
        EXPECT_EQ(line.name, ped.personality);
        EXPECT_FLOAT_EQ(record.headingChangeRate, line.headingChangeRate) << ped.personality;
        EXPECT_EQ(int(record.fear), line.fear) << ped.personality;
        EXPECT_EQ(int(record.temper), line.temper) << ped.personality;
        EXPECT_FLOAT_EQ(record.defendStrength, line.defendStrength) << ped.personality;
        EXPECT_EQ(int(record.behaviourBits), line.behaviourBits) << ped.personality;
    }
    for (size_t i = 0; i < stats.records.size(); i++)
        EXPECT_EQ(CPedStats::FindByName(stats.records[i].name.c_str()), int32_t(i)) << stats.records[i].name;

    // The level load read the ped type file: each type has the masks of its lists.
    const auto flagsOf = [](const std::vector<std::string>& names) {
        uint32_t mask = 0;
        for (const std::string& name : names)
            mask |= CPedType::FindPedFlag(name.c_str());
        return mask;
    };
    std::vector<bool> read(CPedType::kNumPedTypes);
    for (const test::PedTypeEntry& entry : sample::SamplePedTypes().types) {
        const int32_t type = CPedType::FindPedType(entry.name.c_str());
        ASSERT_LT(type, CPedType::kNumPedTypes) << entry.name;
        read[size_t(type)] = true;
        const CPedType& record = CPedType::GetPedType(type);
        EXPECT_EQ(record.flag, CPedType::FindPedFlag(entry.name.c_str())) << entry.name;
        EXPECT_EQ(record.threatMask, flagsOf(*entry.threats)) << entry.name;
        EXPECT_EQ(record.avoidMask, flagsOf(*entry.avoids)) << entry.name;
        EXPECT_FLOAT_EQ(record.scaledNumbers[2], entry.numbers[2] * 0.02f) << entry.name;
        EXPECT_FLOAT_EQ(record.numbers[1], entry.numbers[4]) << entry.name;
    }
    // Every type the file can name has its line, and none of its lines names something else.
    for (int32_t type = 0; type < CPedType::kNumPedTypes; type++)
        EXPECT_EQ(read[size_t(type)], type != 19 && type != 22) << type;
    test::TraceCapture traces;
    CPedType::LoadPedData();
    EXPECT_EQ(traces.Errors(), std::vector<std::string>{});
    // A policeman made now takes his type's threats.
    CPed* cop = new CPed(PEDTYPE_COP);
    EXPECT_EQ(cop->m_nThreatMask, flagsOf(*sample::SamplePedTypes().types[6].threats));
    EXPECT_NE(cop->m_nThreatMask & CPedType::FindPedFlag("CRIMINAL"), 0u);
    delete cop;
}

TEST_F(SampleCityTest, EveryStreetPropButThePhoneBoothHasObjectDataAndBecomesAnObjectOfIt)
{
    for (size_t i = 0; i < sample::StreetProps().size(); ++i) {
        const int32_t id = sample::kFirstPropId + int32_t(i);
        const CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        ASSERT_NE(model, nullptr) << id;
        const bool booth = std::string(model->name) == "phonebooth1";
        EXPECT_EQ(model->objectDataIndex == -1, booth) << model->name;
    }
    for (const std::string& trace : loadTraces)
        EXPECT_EQ(trace.find("CObjectData"), std::string::npos) << trace;

    // A dormant prop woken: the object data's values, at rest on the pavement it was placed on.
    CDormantObject* dormant = nullptr;
    CPools::CDummyPool* dummies = CPools::GetDummyPool();
    for (int32_t i = 0; i < dummies->GetSize() && !dormant; i++) {
        CDummy* dummy = dummies->GetSlot(i);
        if (dummy && CModelInfoStore::GetModelInfo(dummy->modelIndex)->GetName() == std::string("trafficcone"))
            dormant = static_cast<CDormantObject*>(dummy);
    }
    ASSERT_NE(dormant, nullptr);
    CWorld::RemoveEntity(dormant);
    CObject* cone = new CObject(*dormant);
    delete dormant;
    CWorld::AddEntity(cone);
    EXPECT_FLOAT_EQ(cone->mass, 5.0f);
    EXPECT_EQ(cone->damageEffect, 70);
    EXPECT_EQ(cone->collisionKind, 1);
    EXPECT_TRUE(cone->flags.isStatic);
    EXPECT_NE(cone->entityBelow, nullptr);
}

TEST_F(SampleCityTest, TheSeaSurroundsTheIslandAndTheWaterHasItsTexture)
{
    EXPECT_NE(std::find(loadTraces.begin(), loadTraces.end(), "Done Initing waterlevels"), loadTraces.end());
    EXPECT_NE(CWaterLevels::GetWaterTexture(), nullptr);
    float level = -1.0f;
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {300.0f, -300.0f}, {-380.0f, 100.0f}})
        EXPECT_FALSE(CWaterLevels::GetLevelNoWaves(x, y, 0.0f, &level)) << x << ", " << y << " is on the island";
    for (const auto& [x, y] : {std::pair{500.0f, 0.0f}, {0.0f, -600.0f}, {-2040.0f, 2040.0f}, {1500.0f, 1500.0f}}) {
        ASSERT_TRUE(CWaterLevels::GetLevelNoWaves(x, y, 0.0f, &level)) << x << ", " << y << " is at sea";
        EXPECT_EQ(level, 0.0f);
    }
    EXPECT_EQ(CWaterLevels::DistanceToWater(0.0f, 0.0f), 75.0f);
    EXPECT_LT(CWaterLevels::DistanceToWater(420.0f, 0.0f), 20.0f);
}

TEST_F(SampleCityTest, TheFightMovesNameClipsThePedClipsHold)
{
    // The city's rows name the clips of the built-in rows, in the same order, and every name is
    // found; its own quick jab chains after 9 frames where the built-in one waits for 10.
    for (const std::string& trace : loadTraces)
        EXPECT_EQ(trace.find("fistfite.dat"), std::string::npos) << trace;
    for (int32_t row = 1; row < FIGHTMOVE_COUNT; row++)
        EXPECT_EQ(gFightMoves[row].m_nClipId, GetBuiltInFightMove(row).m_nClipId) << row;
    EXPECT_NEAR(gFightMoves[FIGHTMOVE_PUNCHJAB].m_fChainTime, 9.0f / 30.0f, 1e-6f);
    EXPECT_EQ(gFightMoves[FIGHTMOVE_GROUNDKICK].m_nStrikeHeight, HITLEVEL_GROUND);
}

TEST_F(SampleCityTest, ThePedClipsBindEveryGroupToTheCopsSkeletonAndCarryThePedsAlong)
{
    // The level load read the clip file: one bank of every clip the groups name.
    ASSERT_EQ(CClipStore::bankCount, 1);
    EXPECT_STREQ(CClipStore::banks[0].name, "ped");
    EXPECT_EQ(CClipStore::clipCount, 208);

    // With the reference skeleton (the cop) in memory, every template of every group is bound.
    CModelStreamer::QueueModelLoad(sample::kCopPedId, 0x01);
    CModelStreamer::FlushModelRequests(false);
    ASSERT_TRUE(CModelStreamer::IsLoaded(sample::kCopPedId));
    CClipStore::Init();
    TakeTraces();
    CClipStore::LoadClipGroups();
    for (const test::StagedTrace& trace : TakeTraces())
        ADD_FAILURE() << trace.text;
    for (int32_t g = 0; g < CClipStore::kNumClipGroups; g++) {
        for (int32_t id = 0; id < kClipGroupTable[g].clipCount; id++) {
            const CClipInstance* made = CClipStore::GetGroupTemplate(g, id);
            ASSERT_TRUE(made && made->clip) << g << " " << id;
            // Every track finds its bone; a clip played on its own moves all thirteen.
            int32_t bound = 0;
            for (int32_t b = 0; b < made->boneCount; b++)
                bound += made->boneStates[b].track != nullptr;
            EXPECT_EQ(bound, made->clip->trackCount) << made->clip->name;
            if (!(made->flags & CClipInstance::kPartial)) {
                EXPECT_EQ(bound, 13) << made->clip->name;
            }
        }
    }

    // A second of the townsfolk's walk carries the root 1.4 forward, the player's strafe to the
    // left as far to the side; the legs swing on the way.
    const struct
    {
        int32_t group;
        float x, y;
    } walks[] = {{0, 0.0f, 1.4f}, {20, -1.4f, 0.0f}};
    CModelInfo* cop = CModelInfoStore::GetModelInfo(sample::kCopPedId);
    for (const auto& walk : walks) {
        auto* clump = static_cast<kit::Clump*>(cop->CreateInstance());
        ASSERT_TRUE(InitClumpClipData(clump));
        CVector step;
        GetClumpClipData(clump)->rootDisplacement = &step;
        ASSERT_NE(BlendInClip(clump, walk.group, 0, 4.0f), nullptr);
        const kit::Matrix& leg = *kit::FrameGetMatrix(GetClumpBoneByName(clump, "Supperlegl")->frame);
        CVector moved;
        float swing = 0.0f;
        for (int frame = 0; frame < 31; frame++) {
            InterpolateClumpBones(clump, 1.0f / 30.0f);
            moved += step;
            swing = std::max(swing, std::fabs(leg.at.y));
        }
        EXPECT_NEAR(moved.x, walk.x, 0.01f) << walk.group;
        EXPECT_NEAR(moved.y, walk.y, 0.01f) << walk.group;
        EXPECT_GT(swing, 0.3f) << walk.group;
        kit::ClumpDestroy(clump);
    }
}

// The street lamps' lights say they shine at night: at noon a lamp post near the camera shows no
// corona, at midnight it does.
TEST_F(SampleCityTest, TheStreetLampsLightAtNightOnly)
{
    CBuilding* lamp = nullptr;
    auto* buildings = CPools::GetBuildingPool();
    for (int32_t slot = 0; slot < buildings->GetSize() && !lamp; ++slot) {
        CBuilding* building = buildings->GetSlot(slot);
        if (building && building->modelIndex == sample::kLampPostId)
            lamp = building;
    }
    ASSERT_NE(lamp, nullptr);
    TheCamera.matrix.position = lamp->matrix.position + CVector(0.0f, -10.0f, 2.0f);
    const auto lampCorona = [lamp] {
        for (const CRegisteredCorona& corona : CCoronas::coronas)
            if (corona.id == EffectIdOf(lamp, 0) && corona.targetIntensity > 0 && corona.red > 0)
                return true;
        return false;
    };
    for (const auto& [hour, lit] : {std::pair{12, false}, {15, false}, {0, true}, {21, true}}) {
        SCOPED_TRACE(hour);
        CCoronas::Init();
        CClock::SetGameClock(static_cast<uint8_t>(hour), 0);
        lamp->ProcessLightEffects();
        EXPECT_EQ(lampCorona(), lit);
    }
    CCoronas::Init();
    CClock::Initialise(1000);
}

// Every vehicle model of the city names a handling identifier that the city's handling file
// fills, and its vehicles take that record, read with the city's values.
TEST_F(SampleCityTest, EveryVehicleModelFindsItsHandlingLine)
{
    for (const std::string& trace : coreTraces)
        EXPECT_EQ(trace.find("HANDLING.CFG"), std::string::npos) << trace;
    const std::vector<test::HandlingColumns>& lines = sample::SampleHandling();
    int32_t vehicles = 0;
    for (int32_t id = 0; id < CModelInfoStore::kNumModels; id++) {
        const CModelInfo* model = CModelInfoStore::GetModelInfo(id);
        if (!model || model->kind != MODEL_KIND_VEHICLE)
            continue;
        vehicles++;
        const int32_t handling = static_cast<const CVehicleModelInfo*>(model)->handlingId;
        ASSERT_LT(handling, CHandlingTable::kNumHandlingEntries) << "model " << id;
        const auto line = std::find_if(lines.begin(), lines.end(), [&](const test::HandlingColumns& c) {
            return c.identifier == CHandlingTable::kIdentifiers[handling];
        });
        ASSERT_NE(line, lines.end()) << "model " << id << " names " << CHandlingTable::kIdentifiers[handling];
        const CHandlingEntry* record = CHandlingTable::GetEntryForModel(id);
        EXPECT_EQ(record, CHandlingTable::GetEntry(handling)) << "model " << id;
        EXPECT_FLOAT_EQ(record->m_fMass, line->mass) << line->identifier;
        EXPECT_EQ(record->m_transmission.m_nNumberOfGears, line->numberOfGears) << line->identifier;
        // A top speed that a car of the city drives at: 0.6 to 1.2 units a fiftieth of a second
        // (the trains and aircraft keep their own speeds).
        if (static_cast<const CVehicleModelInfo*>(model)->vehicleKind == VEHICLE_KIND_CAR) {
            EXPECT_GT(record->m_transmission.m_fTopSpeed, 0.6f) << line->identifier;
            EXPECT_LT(record->m_transmission.m_fTopSpeed, 1.2f) << line->identifier;
        }
        EXPECT_GT(record->m_fBuoyancyConstant, 0.0f) << line->identifier;
    }
    EXPECT_EQ(vehicles, 7) << "three cars, the trains' carriage, the police helicopter and two aircraft";
    const CTransmission& police = CHandlingTable::GetEntry(CHandlingTable::FindHandlingIndex("POLICE"))->m_transmission;
    const CTransmission& taxi = CHandlingTable::GetEntry(CHandlingTable::FindHandlingIndex("TAXI"))->m_transmission;
    EXPECT_GT(police.m_fTopSpeed, taxi.m_fTopSpeed) << "the police outrun the cabs";
}

// The weapon table arrives with the city's values: each attack clip is the standard ped clip of
// its name, the held weapons are the city's boxes and the thrown ones the projectiles' models.
TEST_F(SampleCityTest, TheWeaponTableNamesTheCitysClipsAndModels)
{
    const struct
    {
        int32_t type;
        int32_t fireType;
        const char* clip;
        const char* secondClip;  // null: none
        int32_t model;
    } weapons[] = {
        {WEAPONTYPE_UNARMED, WEAPON_FIRE_MELEE, "punchR", nullptr, -1},
        {WEAPONTYPE_BASEBALLBAT, WEAPON_FIRE_MELEE, "WEAPON_bat_h", "WEAPON_bat_v", 260},
        {WEAPONTYPE_COLT45, WEAPON_FIRE_INSTANT_HIT, "WEAPON_hgun_body", nullptr, 261},
        {WEAPONTYPE_SHOTGUN, WEAPON_FIRE_INSTANT_HIT, "WEAPON_pump", nullptr, 263},
        {WEAPONTYPE_SNIPERRIFLE, WEAPON_FIRE_INSTANT_HIT, "WEAPON_sniper", nullptr, 266},
        {WEAPONTYPE_ROCKETLAUNCHER, WEAPON_FIRE_PROJECTILE, "WEAPON_AK_body", nullptr, 267},
        {WEAPONTYPE_FLAMETHROWER, WEAPON_FIRE_AREA_EFFECT, "WEAPON_AK_body", nullptr, 268},
        {WEAPONTYPE_MOLOTOV, WEAPON_FIRE_PROJECTILE, "WEAPON_throw", "WEAPON_throwu", CProjectile::kMolotovModel},
        {WEAPONTYPE_GRENADE, WEAPON_FIRE_PROJECTILE, "WEAPON_throw", "WEAPON_throwu", CProjectile::kGrenadeModel},
        {WEAPONTYPE_DETONATOR, WEAPON_FIRE_INSTANT_HIT, "bomber", nullptr, 269},
    };
    const auto idOf = [](const char* name) {
        const CClipGroupRow& row = kClipGroupTable[0];
        for (int32_t id = 0; id < row.clipCount; id++)
            if (strcasecmp(row.clips[id].clipName, name) == 0)
                return id;
        return -1;
    };
    for (const auto& weapon : weapons) {
        SCOPED_TRACE(weapon.type);
        const CWeaponInfo* info = CWeaponInfo::GetWeaponInfo(weapon.type);
        EXPECT_EQ(info->fireType, weapon.fireType);
        EXPECT_EQ(info->clipId, idOf(weapon.clip));
        EXPECT_EQ(info->secondClipId, weapon.secondClip ? idOf(weapon.secondClip) : CWeaponInfo::kNoSecondClip);
        EXPECT_EQ(info->modelId, weapon.model);
        EXPECT_GT(info->clipTimes[0], 0.0f);
        if (weapon.model >= 0) {
            const CModelInfo* model = CModelInfoStore::GetModelInfo(weapon.model);
            ASSERT_NE(model, nullptr);
            EXPECT_TRUE(CModelStreamer::HasImagePosition(weapon.model));
        }
    }
    const CWeaponInfo* flames = CWeaponInfo::GetWeaponInfo(WEAPONTYPE_FLAMETHROWER);
    EXPECT_GT(flames->speed, 0.0f);
    EXPECT_GT(flames->lifeSpan, 0.0f);
    EXPECT_EQ(flames->flags & (CWeaponInfo::kFlagShotSlowsDown | CWeaponInfo::kFlagShotGrows),
              CWeaponInfo::kFlagShotSlowsDown | CWeaponInfo::kFlagShotGrows);
    EXPECT_TRUE(CModelStreamer::HasImagePosition(CProjectile::kRocketModel));
}

TEST_F(SampleCityTest, TheShadowsFindEveryTextureTheyRead)
{
    for (kit::Texture* texture :
         {CShadows::carTexture, CShadows::pedTexture, CShadows::heliTexture, CShadows::explosionTexture,
          CShadows::headlightTexture, CShadows::outline1Texture, CShadows::outline2Texture, CShadows::outline3Texture,
          CShadows::bloodPoolTexture, CShadows::reflectionTexture, CShadows::goalTexture, CShadows::walkDontTexture,
          CShadows::windowCrackTexture, CShadows::poleTexture}) {
        ASSERT_NE(texture, nullptr);
        EXPECT_NE(texture->raster, nullptr) << texture->name;
    }
}

// What the game shows where the camera stands: the models of the buildings round it, in memory
// once the level has loaded, and, as the camera moves to another block, those
// there after a few frames.
TEST_F(SampleCityTest, TheMapAroundTheCameraIsInMemoryAfterTheLoadAndFollowsTheCamera)
{
    // The buildings, own and overlapping, of a sector.
    const auto listedNodes = [](int32_t x, int32_t y) {
        std::vector<const CPtrNode*> nodes;
        for (int32_t list : {SECTOR_LIST_BUILDINGS, SECTOR_LIST_BUILDINGS_OVERLAP}) {
            for (const CPtrNode* node = CWorld::GetSector(x, y)->lists[list].first; node; node = node->next)
                nodes.push_back(node);
        }
        return nodes;
    };
    // The models the streamer asks for round a point: those in the point's sector and the four
    // next to it (the clock says 12:00, so the night windows are not among them).
    const auto nearModels = [&listedNodes](const CVector& point) {
        std::vector<int32_t> ids;
        const int32_t cx = CWorld::GetSectorIndexUnclamped(point.x);
        const int32_t cy = CWorld::GetSectorIndexUnclamped(point.y);
        for (int32_t y = cy - 1; y <= cy + 1; y++) {
            for (int32_t x = cx - 1; x <= cx + 1; x++) {
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) > 1)
                    continue;
                for (const CPtrNode* node : listedNodes(x, y)) {
                    const CEntity* entity = node->entity;
                    // What the towers hide is not asked for, nor are the buildings that show only
                    // from certain places.
                    if (entity->flags.isHideableBuilding || entity->flags.streamingExempt ||
                        entity->flags.hiddenByCullZone)
                        continue;
                    const CModelInfo* model = entity->GetModelInfo();
                    if (model && model->kind == MODEL_KIND_TIMED &&
                        !CClock::GetIsTimeInRange(uint8_t(static_cast<const CTimedModelInfo*>(model)->hourOn),
                                                  uint8_t(static_cast<const CTimedModelInfo*>(model)->hourOff)))
                        continue;
                    ids.push_back(entity->modelIndex);
                }
            }
        }
        return ids;
    };

    const CVector start = TheCamera.GetPosition();
    const std::vector<int32_t> atStart = nearModels(start);
    ASSERT_GT(atStart.size(), 4u);
    for (int32_t id : atStart)
        EXPECT_TRUE(CModelStreamer::IsLoaded(id)) << CModelInfoStore::GetModelInfo(id)->name;
    EXPECT_TRUE(std::find(loadTraces.begin(), loadTraces.end(), "End load scene\n") != loadTraces.end());

    // The built block with the most buildings shown there that are not in memory yet.
    CVector corner;
    std::vector<int32_t> notInMemory;
    for (const sample::Block& block : City().blocks) {
        const CVector middle(block.x, block.y, 10.0f);
        std::vector<int32_t> missing;
        for (int32_t id : nearModels(middle)) {
            if (!CModelStreamer::IsLoaded(id))
                missing.push_back(id);
        }
        if (missing.size() > notInMemory.size()) {
            corner = middle;
            notInMemory = missing;
        }
    }
    ASSERT_GT(notInMemory.size(), 4u);
    const auto arrived = [&] {
        for (int32_t id : nearModels(corner)) {
            if (!CModelStreamer::IsLoaded(id))
                return false;
        }
        return true;
    };
    TheCamera.matrix.GetPosition() = corner;
    for (int frame = 0; frame < 200; frame++) {
        os::AdvanceNullTime(33);
        RunGameFrame(false);
        TheCamera.matrix.GetPosition() = corner;
        if (arrived())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    int32_t broughtIn = 0;
    for (int32_t id : nearModels(corner)) {
        EXPECT_TRUE(CModelStreamer::IsLoaded(id)) << CModelInfoStore::GetModelInfo(id)->name;
        broughtIn += std::find(notInMemory.begin(), notInMemory.end(), id) != notInMemory.end();
    }
    EXPECT_EQ(broughtIn, int32_t(notInMemory.size()));
    EXPECT_EQ(CModelStreamer::currentSectorX, CWorld::GetSectorIndexUnclamped(corner.x));
    EXPECT_EQ(CModelStreamer::currentSectorY, CWorld::GetSectorIndexUnclamped(corner.y));
}

}  // namespace

namespace {

// The HUD's pictures are all in the city's "MODELS/HUD.TXD", the radar's sprites among them, and
// the 64 map tiles in its archive: those over the island fine, those of the open sea coarse.
TEST_F(SampleCityTest, TheHudAndTheRadarFindEveryPictureAndTheMapTilesStreamIn)
{
    for (int i = 0; i < CHud::kNumSprites; ++i) {
        const bool empty = i == 13 || i == 14 || i == 17 || i == 18;
        EXPECT_EQ(CHud::sprites[i].texture == nullptr, empty) << "HUD sprite " << i;
    }
    EXPECT_NE(CHud::siteSniperTexture, nullptr);
    EXPECT_NE(CHud::siteRocketTexture, nullptr);
    for (int i = 0; i < CRadar::kNumSprites; ++i)
        EXPECT_NE(CRadar::sprites[i].texture, nullptr) << CRadar::kSpriteNames[i];
    for (int tile = 0; tile < CRadar::kNumTiles; ++tile)
        ASSERT_GE(CRadar::tileSlots[tile], 0) << tile;

    const struct
    {
        CVector at;
        int tile;
        int size;
    } cases[] = {{CVector(10.0f, 10.0f, 0.0f), 28, 128}, {CVector(-10.0f, -10.0f, 0.0f), 35, 128},
                 {CVector(-1900.0f, 1900.0f, 0.0f), 0, 8}, {CVector(1900.0f, -1900.0f, 0.0f), 63, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tile);
        CRadar::RequestMapTiles(c.at);
        CModelStreamer::FlushModelRequests();
        kit::Texture* texture = GetFirstTexture(CTexDictionaryStore::GetDictionary(CRadar::tileSlots[c.tile]));
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(texture->raster, nullptr);
        EXPECT_EQ(texture->raster->width, c.size);
    }
}

}  // namespace
