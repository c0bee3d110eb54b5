// The police radio over the zones of a scene file: the zones' names (any 8 bytes) and boxes (any
// numbers) name the districts of its crime and last-seen messages and give their directions. The
// input is read as a scene file; then crimes of every type are reported at each zone's corners,
// middle and quarter lines and at the points of its first bytes, the suspect is reported seen
// there, the player's car (colour and model from the input) draws the chatter, and the radio's
// service and channel run over the ring. The audio starts once, on the null sound backend.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "FuzzFolder.h"
#include "FuzzWorld.h"
#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/SampleManager.h"
#include "loading/DataFileLoader.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "support/SfxBankWriter.h"
#include "vehicles/Car.h"
#include "world/ZoneSet.h"

namespace {

void StartAudioOnce()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    ::setenv("KRV3_SOUND_BACKEND", "null", 1);
    fuzz::GameFolder& folder = fuzz::GameFolder::Get();
    test::SfxBankWriter::Filled().Write(folder.Path(""));
    folder.Enter();
    CGameAudio::Initialise();
}

void RunRadio(int frames)
{
    for (int i = 0; i < frames; ++i) {
        ++gAudioManager.frameCounter;
        gAudioManager.ServicePoliceRadio();
        if (gSampleManager.channel2D)
            gSampleManager.StopChannel(kChannel2D);  // each phrase ends at once
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    StartAudioOnce();
    fuzz::GameFolder::Get().Write("DATA/MAPS/FUZZ.IPL", data, size);
    fuzz::LoaderWorld world(fuzz::Stores::World);
    CDataFileLoader::LoadSceneFile("DATA\\MAPS\\FUZZ.IPL");
    CZoneSet::BuildTree();
    gAudioManager.InitialisePoliceRadioZones();

    auto* player = new CPlayerPed();
    gPlayers[FocusPlayerIndex].ped = player;
    player->m_Wanted.level = 3;
    int32_t type = 0;
    for (int32_t z = 0; z < CZoneSet::sZoneCount; ++z) {
        const CZone& zone = CZoneSet::sZones[z];
        const CVector mid = (zone.min + zone.max) * 0.5f;
        const CVector quarter = (zone.max - zone.min) * 0.25f;
        const CVector points[] = {zone.min, zone.max, mid, mid + quarter, mid - quarter};
        for (const CVector& point : points) {
            gAudioManager.frameCounter += 500;  // every type may be reported again
            CGameAudio::ReportCrime(type % 18 - 1, point);  // -1..16: the ends outside the types
            ++type;
            RunRadio(2);
        }
        CGameAudio::ReportSuspectLastSeen(mid.x, mid.y, mid.z);
        RunRadio(12);
    }
    float numbers[6] = {};
    std::memcpy(numbers, data, std::min(size, sizeof numbers));
    CGameAudio::ReportCrime(int32_t(size % 17), CVector(numbers[0], numbers[1], numbers[2]));
    CGameAudio::ReportSuspectLastSeen(numbers[3], numbers[4], numbers[5]);
    RunRadio(12);

    // The chatter about the player's car.
    auto* car = new CCar(90, VEHICLE_CREATION_MISSION);
    car->modelIndex = int16_t(size > 6 ? 80 + data[6] % 80 : 90);
    car->m_nPrimaryColour = size > 7 ? data[7] : 0;
    player->m_bInVehicle = 1;
    player->Watch(player->m_pVehicle, static_cast<CVehicle*>(car));
    gAudioManager.policeChatterTimer = 1;
    RunRadio(12);
    player->m_Wanted.level = 0;  // the message ends at its next burst
    RunRadio(12);

    gAudioManager.StopPoliceRadio();
    gPlayers[FocusPlayerIndex].Clear();
    delete car;
    delete player;
    return 0;
}
