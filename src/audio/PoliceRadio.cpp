// The police radio of the audio manager: while the player is wanted a dispatcher names the crimes
// and the districts they happened in, describes the player's car now and then, and says where the
// suspect was last seen. Each message is a run of phrase samples of the effects bank, queued in a
// ring and played one after another on the 2D channel 28 between bursts of static. The radio also
// plays the mission recordings spoken over it, on stream 1.
#include <cstring>

#include "audio/AudioManager.h"
#include "audio/MusicManager.h"
#include "audio/SampleManager.h"
#include "core/Debug.h"
#include "peds/PlayerPed.h"
#include "peds/PlayerState.h"
#include "vehicles/Vehicle.h"
#include "world/ZoneSet.h"

namespace {

constexpr int32_t kChannel = kChannel2D;  // the police radio's channel
constexpr uint8_t kTrackStream = 1;
constexpr uint32_t kTuningNoiseSample = 188;
constexpr uint32_t kTuningNoiseCounter = 255;  // of the front-end entity's requests
constexpr int32_t kFirstStaticBurst = 212;
// The longest crime message fills exactly ten places: a burst, two opening phrases, the crime,
// "in", two directions, the district, a burst and the pause. The longest car description also
// comes to ten, so adding a phrase to either means raising this number.
constexpr int32_t kFreeForMessage = 10;  // ring places a message needs
constexpr uint32_t kReportSpacing = 500;  // frames before a crime type is reported again
// Counted in passes of AgeCrimeReports, which stand still while the game is paused.
constexpr uint16_t kReportLife = 1500;    // frames a report waits before it is dropped
constexpr uint32_t kPauseFrames = 30;
constexpr int32_t kSuburbPhrase = 218;

constexpr int32_t kCallIn = 243;           // "all units"
constexpr int32_t kSuspect = 244;
constexpr int32_t kOnFootChatter = 245;
constexpr int32_t kIn = 206;
constexpr int32_t kNorth = 207, kEast = 208, kSouth = 209, kWest = 210, kCentral = 211;
constexpr int32_t kDrivingA = 246, kDrivingAn = 247;

// The 24 districts of the city, in the order of their phrases 219..242. The sample city names the
// first six of them; the others are the districts still to be built.
constexpr const char* kDistrictLabels[24] = {
    "DOWNTWN", "NORTHSD", "SOUTHSD", "WESTSD",  "EASTSD",  "MARKET",  "SALTDCK", "WHARF",
    "CANNERY", "RAILYRD", "GASWRKS", "FERRYPT", "GLASHIL", "TOWERS",  "ARCADE",  "THEATRE",
    "CATHDRL", "CIVIC",   "THORNBY", "ORCHARD", "HILLTOP", "RESERVR", "COLLEGE", "AIRFLD",
};

// A zone label with a phrase of its own. The set-up copies six of these behind the 24 districts,
// and its loop bound must follow the length of the table.
struct FixedZone
{
    const char* label;
    int32_t sample;
};
constexpr FixedZone kFixedZones[] = {
    {"CITYZON", 215}, {"IND_ZON", 216}, {"COM_ZON", 217}, {"SUB_ZON", 218}, {"SUB_ZO2", 218}, {"SUB_ZO3", 218},
};

// A car colour's words: shade, colour and an extra word (kPolicePause for none).
struct ColourPhrases
{
    int32_t shade;
    int32_t colour;
    int32_t extra;
};

struct ColourRange
{
    int first;
    int last;
    ColourPhrases phrases;
};

constexpr int32_t N = kPolicePause;
// The ranges join without a gap from colour 0 to 94. Keep it so: a row that no range covers stays
// zeroed and would name sample 0 instead of a pause.
constexpr ColourRange kColourRanges[] = {
    {0, 0, {N, 248, N}},   {1, 1, {N, 249, N}},   {2, 2, {N, 250, N}},   {3, 3, {N, 251, N}},
    {4, 4, {258, 250, N}}, {5, 5, {N, 252, N}},   {6, 6, {N, 253, N}},   {7, 7, {260, 250, N}},
    {8, 8, {259, 250, 254}}, {9, 9, {259, N, N}}, {10, 11, {258, N, N}}, {12, 12, {258, 251, N}},
    {13, 18, {N, 251, N}}, {19, 19, {259, N, N}}, {20, 22, {258, N, N}}, {23, 28, {N, 255, N}},
    {29, 29, {259, N, N}}, {30, 32, {258, N, N}}, {33, 38, {N, 253, N}}, {39, 39, {259, N, N}},
    {40, 42, {258, N, N}}, {43, 48, {N, 256, N}}, {49, 49, {259, N, N}}, {50, 52, {258, N, N}},
    {53, 58, {N, 250, N}}, {59, 59, {259, N, N}}, {60, 62, {258, N, N}}, {63, 68, {N, 252, N}},
    {69, 69, {259, N, N}}, {70, 72, {258, N, N}}, {73, 78, {N, 257, N}}, {79, 89, {259, N, N}},
    {90, 94, {258, N, N}},
};

// Spreads the ranges over one row per colour, so that a colour number indexes its words directly.
// The table is built as a constant expression, so a range reaching past the last row fails to
// compile.
struct ColourTable
{
    ColourPhrases rows[kCarColourPhraseRows];
    constexpr ColourTable() : rows()
    {
        for (const ColourRange& range : kColourRanges)
            for (int i = range.first; i <= range.last; ++i)
                rows[i] = range.phrases;
    }
};
constexpr ColourTable kColours;

struct ModelPhrase
{
    int32_t sample;
    // Unused places are zero.
    int16_t models[6];
};
constexpr ModelPhrase kModelPhrases[] = {
    {261, {106}},
    {262, {103, 104, 108, 117, 118, 130}},
    {263, {98, 123}},
    {264, {94, 95, 107}},
    {265, {92, 101, 105, 119}},
    {266, {114}},
    {267, {110, 128, 148}},
    {268, {90, 102}},
    {269, {121, 127}},
    {270, {100, 109}},
    {271, {97}},
    {272, {120}},
    {273, {96, 112}},
    {274, {113}},
    {275, {99}},
    {276, {116}},
    {277, {91, 129}},
    {278, {124}},
    {279, {122}},
};

// The phrase of a vehicle model, kPolicePause for an unknown one.
int32_t ModelPhraseOf(int32_t model)
{
    // 90 and 148 are the lowest and highest models in the table. The test also keeps model 0 away
    // from the zero padding, where it would match the first row and be named as 261.
    if (model < 90 || model > 148)
        return kPolicePause;
    for (const ModelPhrase& phrase : kModelPhrases)
        for (int16_t m : phrase.models)
            if (m == model)
                return phrase.sample;
    return kPolicePause;
}

bool IsStaticBurst(int32_t sample)
{
    return sample >= kFirstStaticBurst && sample < kFirstStaticBurst + 3;
}

// The phrase that names a crime type; the four later types speak as the nearest earlier ones.
int32_t CrimePhrase(int32_t type)
{
    // Types 1 to 12 have the phrases 194 to 205, and 206 is already the word "in". Type 13
    // therefore has to be turned into 2, giving 195, before the sum is made.
    switch (type) {
    case 13:
        type = 2;
        break;
    case 14:
        type = 3;
        break;
    case 15:
        type = 6;
        break;
    case 16:
        type = 12;
        break;
    default:
        break;
    }
    return 193 + type;
}

bool SameLabel(const char* a, const char* b)
{
    // All eight bytes count, including those behind a short name, so both labels must be padded
    // with zeros.
    return std::memcmp(a, b, 8) == 0;
}

}  // namespace

// ---- set-up -----------------------------------------------------------------------------------

void CAudioManager::InitialisePoliceRadioZones()
{
    for (PoliceZoneSample& entry : zoneSamples)
        entry = PoliceZoneSample();
    for (int32_t i = 0; i < 24; ++i) {
        // strncpy fills the rest of the field with zeros, which SameLabel relies on for short
        // names such as "WHARF".
        std::strncpy(zoneSamples[i].label, kDistrictLabels[i], sizeof zoneSamples[i].label);
        zoneSamples[i].sample = 219 + i;
    }
    for (int32_t i = 0; i < 6; ++i) {
        std::strncpy(zoneSamples[24 + i].label, kFixedZones[i].label, sizeof zoneSamples[24 + i].label);
        zoneSamples[24 + i].sample = kFixedZones[i].sample;
    }
    for (int32_t i = 30; i < kPoliceZoneSamples; ++i)
        zoneSamples[i].sample = 219;  // dummies: an empty label
    ResetPoliceRadio();
    gSampleManager.SetChannelReverb(kChannel, false);
    // A next time equal to the present frame lets each type be reported at once.
    for (uint32_t& next : crimeNextTimes)
        next = frameCounter;
    policeWait = 0;
    policeStaticOn = 0;
    policeStreamState = 0;
    policeChannelRate = 5500;
    // Only passes with a wanted player and no new crime message count this down, so the first
    // chatter comes after 300 of those.
    policeChatterTimer = 300;
    policeLastSeenPass = 0;
    policeTrack = PoliceRadioTrack();
    policeRandomIndex = 0;
}

void CAudioManager::ResetPoliceRadio()
{
    // The count and both indices must change together: the count alone tells a full ring from an
    // empty one, as the indices are equal in both cases.
    ringCount = ringWriteIndex = ringReadIndex = 0;
    for (int32_t& phrase : phraseRing)
        phrase = kPolicePause;
    for (PoliceCrimeReport& report : crimeReports)
        report = PoliceCrimeReport();
}

// Silences the channel and forgets the waiting phrases and crime reports. The next times of the
// crime types stay, so a type reported shortly before is still held back, and a mission recording
// on the stream plays on.
void CAudioManager::StopPoliceRadio()
{
    if (!initialised)
        return;
    gSampleManager.StopChannel(kChannel);
    ResetPoliceRadio();
}

void CAudioManager::SetPoliceRadioTrack(int32_t track)
{
    // A recording that is playing (state 1) can't be replaced. One that still waits in state 0
    // gives way to the later request.
    if (!initialised || policeTrack.state == 1)
        return;
    policeTrack.track = track;
    policeTrack.state = 0;
}

// ---- phrases ----------------------------------------------------------------------------------

void CAudioManager::PushPolicePhrase(int32_t sample)
{
    // A full ring drops the phrase without a word to the caller, so the message builders check for
    // room first; otherwise a message could lose its closing burst and pause.
    if (ringCount >= kPoliceRingSize)
        return;
    phraseRing[ringWriteIndex] = sample;
    ++ringCount;
    ringWriteIndex = uint8_t((ringWriteIndex + 1) % kPoliceRingSize);
}

// Walks the shared table of random values with an index of the radio's own and starts over at its
// end.
uint32_t CAudioManager::PoliceRandom()
{
    const uint32_t value = randomTable[policeRandomIndex % kAudioRandomValues];
    policeRandomIndex = uint8_t((policeRandomIndex + 1) % kAudioRandomValues);
    return value;
}

int32_t CAudioManager::StaticBurst()
{
    return kFirstStaticBurst + int32_t(PoliceRandom() % 3);
}

int32_t CAudioManager::PoliceWantedLevel() const
{
    const CPlayerPed* ped = GetPlayerPed();
    return ped ? ped->m_Wanted.level : 0;
}

// Goes from the point to a listed radio zone, and from that zone's name to the table entry with
// the same label. The zone can be set even when the result is null, because no label matched, so
// callers must test the result and not the zone.
const PoliceZoneSample* CAudioManager::FindPoliceZone(const CVector& point, const CZone*& zone) const
{
    zone = nullptr;
    const int32_t listed = CZoneSet::FindRadioZone(point);
    if (listed < 0 || listed >= CZoneSet::kNumRadioZones)
        return nullptr;
    zone = CZoneSet::GetZone(CZoneSet::sRadioZones[listed]);
    if (!zone)
        return nullptr;
    for (const PoliceZoneSample& entry : zoneSamples)
        if (SameLabel(entry.label, zone->name))
            return &entry;
    return nullptr;
}

// Says where in the zone the point lies, with two phrases at most, as the room kept for a message
// assumes. The middle half of each axis counts as centre. In a zone from 0 to 400 both ways, the
// point (350, 350) gives north and east, (350, 200) east alone, and (200, 200) central.
void CAudioManager::PushDirections(const CVector& point, const CZone& zone, int32_t district)
{
    // Three zones share the suburb phrase. Two of them are always called north east, wherever in
    // them the point lies; the third is measured like other zones.
    if (district == kSuburbPhrase && (SameLabel(zone.name, "SUB_ZO2\0") || SameLabel(zone.name, "SUB_ZO3\0"))) {
        PushPolicePhrase(kNorth);
        PushPolicePhrase(kEast);
        return;
    }
    const float cx = (zone.min.x + zone.max.x) * 0.5f, cy = (zone.min.y + zone.max.y) * 0.5f;
    const float qx = (zone.max.x - zone.min.x) * 0.25f, qy = (zone.max.y - zone.min.y) * 0.25f;
    bool northOrSouth = false;
    if (point.y > cy + qy) {
        PushPolicePhrase(kNorth);
        northOrSouth = true;
    } else if (point.y < cy - qy) {
        PushPolicePhrase(kSouth);
        northOrSouth = true;
    }
    if (point.x > cx + qx)
        PushPolicePhrase(kEast);
    else if (point.x < cx - qx)
        PushPolicePhrase(kWest);
    else if (!northOrSouth)
        PushPolicePhrase(kCentral);
}

// ---- reports ----------------------------------------------------------------------------------

void CAudioManager::ReportCrime(int32_t crimeType, const CVector& position)
{
    // Only the types the next-time table holds.
    if (!initialised || crimeType < 1 || crimeType >= kPoliceCrimeTypes)
        return;
    // This also holds back updates of a waiting report. A type first noted at frame 1000 is
    // ignored until frame 1500.
    if (CMusicManager::mode == 2 || PoliceWantedLevel() == 0 || frameCounter < crimeNextTimes[crimeType])
        return;
    // A type has one report at most. A later crime of the same type moves it to the new place and
    // makes it young again, but leaves its next time alone.
    for (PoliceCrimeReport& report : crimeReports) {
        if (report.type != crimeType)
            continue;
        report.x = position.x;
        report.y = position.y;
        report.z = position.z;
        report.age = 0;
        return;
    }
    // Slots are filled from the last one down while BuildCrimeMessage reads from the first one up,
    // so of two reports put into an empty table the later is spoken first. With no free slot the
    // crime is dropped and its next time stays, so the next call may try again.
    for (int32_t i = kPoliceCrimeReports - 1; i >= 0; --i) {
        PoliceCrimeReport& report = crimeReports[i];
        if (report.type != 0)
            continue;
        report.type = crimeType;
        report.x = position.x;
        report.y = position.y;
        report.z = position.z;
        report.age = 0;
        crimeNextTimes[crimeType] = frameCounter + kReportSpacing;
        return;
    }
}

// Unlike ReportCrime this doesn't ask for a wanted level, so the message can be queued after the
// level has fallen to zero.
void CAudioManager::ReportSuspectLastSeen(float x, float y, float z)
{
    if (!initialised || CMusicManager::mode == 2 || kPoliceRingSize - ringCount < kFreeForMessage)
        return;
    const CVector point(x, y, z);
    const CZone* zone = nullptr;
    const PoliceZoneSample* entry = FindPoliceZone(point, zone);
    if (!entry)
        return;
    PushPolicePhrase(StaticBurst());
    PushPolicePhrase(kCallIn);
    PushPolicePhrase(kSuspect);
    PushPolicePhrase(kIn);
    PushDirections(point, *zone, entry->sample);
    PushPolicePhrase(entry->sample);
    PushPolicePhrase(StaticBurst());
    PushPolicePhrase(kPolicePause);
    // Lets one burst or pause through at wanted level zero. With nothing queued ahead, that is
    // this message's opening burst; the words follow, and at the closing burst the radio shuts
    // down.
    policeLastSeenPass = 1;
}

// ---- messages ---------------------------------------------------------------------------------

void CAudioManager::AgeCrimeReports()
{
    for (PoliceCrimeReport& report : crimeReports) {
        if (report.type == 0)
            continue;
        // A report survives age 1500 and is cleared on the pass after it, unless a repeated crime
        // has set the age back to zero.
        if (++report.age > kReportLife)
            report = PoliceCrimeReport();
    }
}

// Queues one waiting report at most and returns whether it did. Ageing follows on each call, even
// when the ring has no room or the music mode forbids speech, so reports can't wait forever.
bool CAudioManager::BuildCrimeMessage()
{
    bool built = false;
    if (CMusicManager::mode != 2 && kPoliceRingSize - ringCount >= kFreeForMessage) {
        for (PoliceCrimeReport& report : crimeReports) {
            if (report.type == 0)
                continue;
            const CVector point(report.x, report.y, report.z);
            const CZone* zone = nullptr;
            const PoliceZoneSample* entry = FindPoliceZone(point, zone);
            if (!entry)
                break;  // the report waits
            PushPolicePhrase(StaticBurst());
            PushPolicePhrase(189 + int32_t(PoliceRandom() % 3));
            PushPolicePhrase(192 + int32_t(PoliceRandom() & 1));
            PushPolicePhrase(CrimePhrase(report.type));
            PushPolicePhrase(kIn);
            PushDirections(point, *zone, entry->sample);
            PushPolicePhrase(entry->sample);
            PushPolicePhrase(StaticBurst());
            PushPolicePhrase(kPolicePause);
            // The slot is freed as soon as the words are queued; from here on the message lives in
            // the ring alone.
            report = PoliceCrimeReport();
            built = true;
            break;
        }
    }
    AgeCrimeReports();
    return built;
}

void CAudioManager::BuildChatterMessage()
{
    if (CMusicManager::mode == 2)
        return;
    const int32_t free = kPoliceRingSize - ringCount;
    const CVehicle* vehicle = GetPlayerVehicle();
    if (!vehicle) {
        // The message on foot has five phrases, so five free places are enough.
        if (free <= 4)
            return;
        PushPolicePhrase(StaticBurst());
        PushPolicePhrase(kCallIn);
        PushPolicePhrase(kOnFootChatter);
        PushPolicePhrase(StaticBurst());
        PushPolicePhrase(kPolicePause);
        return;
    }
    if (free < kFreeForMessage)
        return;
    const uint8_t colour = vehicle->m_nPrimaryColour;
    // Colour and model are both checked before the first push, so an unknown car leaves no half
    // message in the ring. The colour test also guards the index into the table below.
    if (colour >= kCarColourPhraseRows) {
        TraceMessage("\n *** UNKNOWN CAR COLOUR %d *** ", colour);
        return;
    }
    const int32_t model = vehicle->modelIndex;
    const int32_t kind = ModelPhraseOf(model);
    if (kind == kPolicePause) {
        TraceMessage("\n *** UNKNOWN CAR MODEL INDEX %d *** ", model);
        return;
    }
    const ColourPhrases& words = kColours.rows[colour];
    PushPolicePhrase(StaticBurst());
    PushPolicePhrase(kCallIn);
    if (PoliceRandom() & 1)
        PushPolicePhrase(kSuspect);
    PushPolicePhrase(words.colour == 255 ? kDrivingAn : kDrivingA);
    // These two models, phrases 279 and 278, are named without colour words.
    if (model != 122 && model != 124) {
        // Empty words are left out rather than queued, since a pause inside the message would
        // cause a gap. Colour 8 gives 259, 250 and 254, colour 9 only 259.
        for (int32_t word : {words.shade, words.colour, words.extra})
            if (word != kPolicePause)
                PushPolicePhrase(word);
    }
    PushPolicePhrase(kind);
    PushPolicePhrase(StaticBurst());
    PushPolicePhrase(kPolicePause);
}

// ---- the channel ------------------------------------------------------------------------------

void CAudioManager::PlayRadioTuningNoise()
{
    if (!initialised)
        return;
    // The request is built in the manager's shared currentRequest, so whatever the caller had
    // there is lost.
    SampleRequest& request = currentRequest;
    request = SampleRequest();
    request.entity = frontEndEntity;
    request.counter = kTuningNoiseCounter;
    request.sampleId = kTuningNoiseSample;
    request.bank = 0;
    request.is2D = 1;
    request.priority = 10;
    request.frequency = gSampleManager.GetSampleRate(kTuningNoiseSample);
    // Gives 15 to 34, drawn anew for each request, so the noise wavers.
    request.volume = uint8_t(PoliceRandom() % 20 + 15);
    request.emittingVolume = request.volume;
    request.loopCount = 1;  // kept until it has played
    request.loopStart = gSampleManager.GetLoopStart(kTuningNoiseSample);
    request.loopEnd = gSampleManager.GetLoopEnd(kTuningNoiseSample);
    request.pan = 63;
    request.reverb = 0;
    QueueRequest();
}

// Queues new messages first and then serves the channel, so a message can start in the pass that
// built it. A pause stops the building, the ageing and the chatter timer together.
void CAudioManager::ServicePoliceRadio()
{
    if (!initialised)
        return;
    const int32_t wanted = PoliceWantedLevel();
    if (!pausedThisFrame) {
        // BuildCrimeMessage must stay on the left: it also ages the reports, which has to happen
        // at wanted level zero too.
        if (!BuildCrimeMessage() && wanted > 0) {
            if (policeChatterTimer > 0)
                --policeChatterTimer;
            if (policeChatterTimer == 0) {
                // The next chatter is 2000 to 2999 counted passes away. The timer is set even if
                // the builder then finds no room or an unknown car, so a failed try isn't repeated
                // at once.
                policeChatterTimer = PoliceRandom() % 1000 + 2000;
                BuildChatterMessage();
            }
        }
    }
    PlayPoliceRadioChannel(wanted);
}

// Takes one step per call: pause handling, then the gap after a message, then a mission recording,
// and only then the next phrase of the ring. Each stage returns early to hold back those after it.
void CAudioManager::PlayPoliceRadioChannel(int32_t wantedLevel)
{
    if (pausedThisFrame) {
        // The phrase cut off here has already left the ring and isn't repeated; after the pause
        // the radio goes on with the next one. The recording is only paused and resumes where it
        // stopped.
        gSampleManager.StopChannel(kChannel);
        if (policeTrack.state == 1)
            gSampleManager.PauseStream(1, kTrackStream);
        return;
    }
    if (pausedLastFrame && policeTrack.state == 1)
        gSampleManager.PauseStream(0, kTrackStream);
    // With nothing left to say the noise must end, even if an opening burst had no closing one.
    if (ringCount == 0)
        policeStaticOn = 0;
    if (policeWait > 0) {
        --policeWait;
        return;
    }

    // A recording spoken over the radio goes before the phrases.
    if (policeTrack.track != kPolicePause) {
        // State 0 waits for the current phrase to end, 1 is playing and 2 is done. The ring stands
        // still meanwhile and keeps its phrases for afterwards.
        if (policeTrack.state == 0) {
            if (!gSampleManager.IsChannelPlaying(kChannel)) {
                gSampleManager.OpenTrackPaused(uint32_t(policeTrack.track), kTrackStream);
                // Volume and pan are set while the track is still paused, so it doesn't begin at
                // an old setting.
                gSampleManager.SetTrackVolumePan(127, 63, 1, kTrackStream);
                gSampleManager.StartOpenedTrack(kTrackStream);
                policeTrack.state = 1;
                policeStreamState = 0;
            }
            return;
        }
        if (policeTrack.state == 1) {
            PlayRadioTuningNoise();
            if (gSampleManager.IsTrackPlaying(kTrackStream)) {
                policeStreamState = 1;
                return;
            }
            // Played and stopped (or never started: the file is missing).
            policeStreamState = 2;
            // Leaving state 1 lets SetPoliceRadioTrack accept a new recording, and clearing the
            // track gives the channel back to the phrases after the pause.
            policeTrack.state = 2;
            policeTrack.track = kPolicePause;
            policeWait = kPauseFrames;
            return;
        }
    }

    // Asked for again on each pass between the opening and the closing burst, as a request plays
    // just once.
    if (policeStaticOn)
        PlayRadioTuningNoise();
    if (gSampleManager.IsChannelPlaying(kChannel) || ringCount == 0)
        return;
    const int32_t phrase = phraseRing[ringReadIndex];
    ringReadIndex = uint8_t((ringReadIndex + 1) % kPoliceRingSize);
    --ringCount;
    // When the player is no longer wanted, the words under way are finished up to the next burst
    // or pause. There the radio stops and drops everything still queued, unless the last-seen pass
    // lets it go on.
    if (wantedLevel == 0 && (IsStaticBurst(phrase) || phrase == kPolicePause)) {
        if (!policeLastSeenPass) {
            StopPoliceRadio();
            policeStaticOn = 0;
            return;
        }
        policeLastSeenPass = 0;
    }
    if (phrase == kPolicePause) {
        policeWait = kPauseFrames;
        return;
    }
    // The phrase is already off the ring, so one that can't be bound is skipped and the next pass
    // tries the one behind it.
    if (!gSampleManager.BindChannel(kChannel, uint32_t(phrase), 0))
        return;
    uint32_t rate = gSampleManager.GetSampleRate(uint32_t(phrase));
    if (IsStaticBurst(phrase)) {
        // A rate from 10025 to 12024 makes the same three bursts sound different each time.
        rate = PoliceRandom() % 2000 + 10025;
        // The opening burst turns the noise on and the closing one turns it off, so each message
        // must queue its bursts in pairs.
        policeStaticOn = uint8_t(!policeStaticOn);
    }
    gSampleManager.SetChannelRate(kChannel, rate);
    gSampleManager.SetChannelVolume2D(kChannel, 100);
    gSampleManager.SetChannelPan(kChannel, 63);
    gSampleManager.SetChannelLoop(kChannel, 0, -1);
    // The phrase plays once and ends by itself; the channel test above waits for that before
    // taking the next.
    gSampleManager.SetChannelRepeats(kChannel, 1);
    gSampleManager.StartChannel(kChannel);
}
