/*
 * Opens the sound device, indexes the effects archive, and plays both short samples on channels
 * and long tracks on stream slots. Initialise builds everything in dependency order (driver,
 * providers, bank directory, audio root, provider, bank 0, user MP3s), and Terminate takes it down
 * again, also after a half-finished start. A sound effect goes from the archive into bank memory
 * or the speech ring, is bound to a channel by BindChannel, then gets its volume, position and
 * rate before StartChannel. Tracks are opened by number from the root folder found at start, with
 * one track number diverted to a playlist built from the user's MP3 folder. The 0..127 master and
 * fade volumes are shared by channels and streams and multiplied into each volume handed to the
 * sound layer.
 */
#include "audio/SampleManager.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "audio/EaxListener.h"
#include "audio/MusicManager.h"
#include "core/BoundedBytes.h"
#include "core/Debug.h"
#include "core/FileAccess.h"
#include "core/Timer.h"
#include "platform/os/Os.h"
#include "platform/sound/Sound.h"

CSampleManager gSampleManager;

// Tracks 15..92 are the cutscene tracks and 95..195 the mission speech; 9 (the user's playlist)
// repeats the name of 0.
const char* const kStreamedFileNames[kStreamedFileCount] = {
    "AUDIO\\HEAD.WAV",     "AUDIO\\CLASS.WAV",    "AUDIO\\KJAH.WAV",     "AUDIO\\RISE.WAV",
    "AUDIO\\LIPS.WAV",     "AUDIO\\GAME.WAV",     "AUDIO\\MSX.WAV",      "AUDIO\\FLASH.WAV",
    "AUDIO\\CHAT.WAV",     "AUDIO\\HEAD.WAV",     "AUDIO\\POLICE.WAV",   "AUDIO\\CITY.WAV",
    "AUDIO\\WATER.WAV",    "AUDIO\\COMOPEN.WAV",  "AUDIO\\SUBOPEN.WAV",  "AUDIO\\JB.MP3",
    "AUDIO\\BET.MP3",      "AUDIO\\A3_RACE.MP3",  "AUDIO\\A4_LOAN.MP3",  "AUDIO\\A5_TRUCK.MP3",
    "AUDIO\\A6_CAFE.MP3",  "AUDIO\\A1_ROOF.MP3",  "AUDIO\\A2_BRIBE.MP3", "AUDIO\\A3_TRAIN.MP3",
    "AUDIO\\A4_FERRY.MP3", "AUDIO\\B1_STAKE.MP3", "AUDIO\\B2_GHOST.MP3", "AUDIO\\B3_SPAN.MP3",
    "AUDIO\\B4_VAULT.MP3", "AUDIO\\B5_TIPS.MP3",  "AUDIO\\B6_CRANE.MP3", "AUDIO\\B1_SMOKE.MP3",
    "AUDIO\\B2_RELAY.MP3", "AUDIO\\B3_DRIFT.MP3", "AUDIO\\B4_HEIST.MP3", "AUDIO\\C1_ALIBI.MP3",
    "AUDIO\\C2_BAIT.MP3",  "AUDIO\\C3_CHASE.MP3", "AUDIO\\C4_DEBT.MP3",  "AUDIO\\C5_EDGE.MP3",
    "AUDIO\\C6_FLARE.MP3", "AUDIO\\C1_GRAIN.MP3", "AUDIO\\C2_HOOK.MP3",  "AUDIO\\C3_INK.MP3",
    "AUDIO\\C4_JOLT.MP3",  "AUDIO\\D1_KILN.WAV",  "AUDIO\\D2_LURE.WAV",  "AUDIO\\D3_MINT.WAV",
    "AUDIO\\D4_NEON.WAV",  "AUDIO\\D5_ORBIT.WAV", "AUDIO\\D6_PIER.MP3",  "AUDIO\\D1_QUAY.MP3",
    "AUDIO\\D2_RUST.MP3",  "AUDIO\\D3_SILO.MP3",  "AUDIO\\D4_TIDE.MP3",  "AUDIO\\E1_URN.MP3",
    "AUDIO\\E2_VEIL.MP3",  "AUDIO\\E3_WHARF.MP3", "AUDIO\\E4_YARD.MP3",  "AUDIO\\E5_ZINC.MP3",
    "AUDIO\\E6_AMBER.MP3", "AUDIO\\E1_BLAZE.MP3", "AUDIO\\E2_COIL.MP3",  "AUDIO\\E3_DUSK.MP3",
    "AUDIO\\E4_EMBER.MP3", "AUDIO\\F1_FROST.MP3", "AUDIO\\F2_GLINT.MP3", "AUDIO\\D4_KRV.MP3",
    "AUDIO\\D4_KRV2.MP3",  "AUDIO\\F5_HAZE.MP3",  "AUDIO\\F6_IVORY.WAV", "AUDIO\\F1_JADE.WAV",
    "AUDIO\\F2_KNOT.WAV",  "AUDIO\\F3_LATCH.WAV", "AUDIO\\F4_MOSS.MP3",  "AUDIO\\NOVA_PH1.MP3",
    "AUDIO\\NOVA_PH2.MP3", "AUDIO\\NOVA_PH3.MP3", "AUDIO\\NOVA_PH4.MP3", "AUDIO\\NOVA_PH5.MP3",
    "AUDIO\\OAK_PH1.MP3",  "AUDIO\\OAK_PH2.MP3",  "AUDIO\\OAK_PH3.MP3",  "AUDIO\\OAK_PH4.MP3",
    "AUDIO\\RIDGE_P1.MP3", "AUDIO\\RIDGE_P2.MP3", "AUDIO\\RIDGE_P3.MP3", "AUDIO\\RIDGE_P4.MP3",
    "AUDIO\\RIDGE_P5.MP3", "AUDIO\\WISP_PH1.MP3", "AUDIO\\WISP_PH2.MP3", "AUDIO\\WISP_PH3.MP3",
    "AUDIO\\WISP_PH4.MP3", "AUDIO\\MISCOM.WAV",   "AUDIO\\END.MP3",      "AUDIO\\bk1_1.WAV",
    "AUDIO\\bk1_2.WAV",    "AUDIO\\bk1_3.WAV",    "AUDIO\\bk1_4.WAV",    "AUDIO\\bk1_5.WAV",
    "AUDIO\\bk1_6.WAV",    "AUDIO\\bk1_7.WAV",    "AUDIO\\bk1_8.WAV",    "AUDIO\\dk2_1.WAV",
    "AUDIO\\dk2_2.WAV",    "AUDIO\\dk2_3.WAV",    "AUDIO\\dk2_4.WAV",    "AUDIO\\dk2_5.WAV",
    "AUDIO\\dk2_6.WAV",    "AUDIO\\dk2_7.WAV",    "AUDIO\\dk2_8.WAV",    "AUDIO\\fr3_1.WAV",
    "AUDIO\\fr3_2.WAV",    "AUDIO\\fr3_3.WAV",    "AUDIO\\fr3_4.WAV",    "AUDIO\\fr3_5.WAV",
    "AUDIO\\fr3_6.WAV",    "AUDIO\\fr3_7.WAV",    "AUDIO\\fr3_8.WAV",    "AUDIO\\hm1_1.WAV",
    "AUDIO\\hm1_2.WAV",    "AUDIO\\hm1_3.WAV",    "AUDIO\\hm1_4.WAV",    "AUDIO\\hm1_5.WAV",
    "AUDIO\\hm1_6.WAV",    "AUDIO\\hm1_7.WAV",    "AUDIO\\hm1_8.WAV",    "AUDIO\\jl2_1.WAV",
    "AUDIO\\jl2_2.WAV",    "AUDIO\\jl2_3.WAV",    "AUDIO\\jl2_4.WAV",    "AUDIO\\jl2_5.WAV",
    "AUDIO\\jl2_6.WAV",    "AUDIO\\jl2_7.WAV",    "AUDIO\\jl2_8.WAV",    "AUDIO\\mn3_1.WAV",
    "AUDIO\\mn3_2.WAV",    "AUDIO\\mn3_3.WAV",    "AUDIO\\mn3_4.WAV",    "AUDIO\\mn3_5.WAV",
    "AUDIO\\mn3_6.WAV",    "AUDIO\\mn3_7.WAV",    "AUDIO\\mn3_8.WAV",    "AUDIO\\pr1_1.WAV",
    "AUDIO\\pr1_2.WAV",    "AUDIO\\pr1_3.WAV",    "AUDIO\\pr1_4.WAV",    "AUDIO\\pr1_5.WAV",
    "AUDIO\\pr1_6.WAV",    "AUDIO\\pr1_7.WAV",    "AUDIO\\pr1_8.WAV",    "AUDIO\\st2_1.WAV",
    "AUDIO\\st2_2.WAV",    "AUDIO\\st2_3.WAV",    "AUDIO\\st2_4.WAV",    "AUDIO\\st2_5.WAV",
    "AUDIO\\st2_6.WAV",    "AUDIO\\st2_7.WAV",    "AUDIO\\st2_8.WAV",    "AUDIO\\tw3_1.WAV",
    "AUDIO\\tw3_2.WAV",    "AUDIO\\tw3_3.WAV",    "AUDIO\\tw3_4.WAV",    "AUDIO\\tw3_5.WAV",
    "AUDIO\\tw3_6.WAV",    "AUDIO\\tw3_7.WAV",    "AUDIO\\tw3_8.WAV",    "AUDIO\\vx1_1.WAV",
    "AUDIO\\vx1_2.WAV",    "AUDIO\\vx1_3.WAV",    "AUDIO\\vx1_4.WAV",    "AUDIO\\vx1_5.WAV",
    "AUDIO\\vx1_6.WAV",    "AUDIO\\vx1_7.WAV",    "AUDIO\\vx1_8.WAV",    "AUDIO\\wy2_1.WAV",
    "AUDIO\\wy2_2.WAV",    "AUDIO\\wy2_3.WAV",    "AUDIO\\wy2_4.WAV",    "AUDIO\\wy2_5.WAV",
    "AUDIO\\wy2_6.WAV",    "AUDIO\\wy2_7.WAV",    "AUDIO\\wy2_8.WAV",    "AUDIO\\zb3_1.WAV",
    "AUDIO\\zb3_2.WAV",    "AUDIO\\door_1.WAV",   "AUDIO\\door_2.WAV",   "AUDIO\\door_3.WAV",
    "AUDIO\\door_4.WAV",   "AUDIO\\door_5.WAV",   "AUDIO\\door_6.WAV",   "AUDIO\\zb3_3.WAV",
    "AUDIO\\zb3_4.WAV",    "AUDIO\\zb3_5.WAV",    "AUDIO\\zb3_6.WAV",    "AUDIO\\zb3_7.WAV",
};

namespace {

constexpr int kDriverRate = 32000;
constexpr uint32_t kCommentBlockSize = kCommentSlots * kCommentSlotSize;  // 553,000 bytes
// Five 32-bit fields per sample, read one by one in LoadBankDirectory.
constexpr uint32_t kRecordSize = 20;
constexpr size_t kMP3NameField = 260;
constexpr size_t kMP3TargetField = 520;
// Compared with CMusicManager::mode to hold back bank and speech loading and to lower effects.
constexpr uint8_t kCutsceneMode = 2;

// Multiplies three factors of 0..127 and scales the product back. The shift divides by 16384,
// slightly more than 127 * 127, so full volume comes out a little low: 127 * 127 * 127 = 2048383,
// shifted to 125. A zero in any factor gives silence.
uint32_t Volume(uint32_t master, uint32_t volume, uint32_t fade)
{
    return (master * volume * fade) >> 14;
}

// The room level of a probe distance: below 5 none, above 40 full, linear between.
float RoomLevel(float distance)
{
    // The two cut-offs meet the slope without a jump: 5 gives 0 and 40 gives 1. Halfway, 22.5
    // gives 17.5 / 35 = 0.5.
    if (distance < 5.0f)
        return 0.0f;
    if (distance > 40.0f)
        return 1.0f;
    return (distance - 5.0f) / 35.0f;
}

// Copies the game's reverb record field by field into the sound layer's own type, so neither type
// depends on the other's layout. A field added to both must be added here too, or it keeps its
// default.
snd::ListenerReverb ToListenerReverb(const EaxListenerRecord& r)
{
    snd::ListenerReverb out;
    out.environment = r.environment;
    out.environmentSize = r.environmentSize;
    out.environmentDiffusion = r.environmentDiffusion;
    out.room = r.room;
    out.roomHf = r.roomHF;
    out.roomLf = r.roomLF;
    out.decayTime = r.decayTime;
    out.decayHfRatio = r.decayHFRatio;
    out.decayLfRatio = r.decayLFRatio;
    out.reflections = r.reflections;
    out.reflectionsDelay = r.reflectionsDelay;
    out.reflectionsPan[0] = r.reflectionsPan.x;
    out.reflectionsPan[1] = r.reflectionsPan.y;
    out.reflectionsPan[2] = r.reflectionsPan.z;
    out.reverb = r.reverb;
    out.reverbDelay = r.reverbDelay;
    out.reverbPan[0] = r.reverbPan.x;
    out.reverbPan[1] = r.reverbPan.y;
    out.reverbPan[2] = r.reverbPan.z;
    out.echoTime = r.echoTime;
    out.echoDepth = r.echoDepth;
    out.modulationTime = r.modulationTime;
    out.modulationDepth = r.modulationDepth;
    out.airAbsorptionHf = r.airAbsorptionHF;
    out.hfReference = r.hfReference;
    out.lfReference = r.lfReference;
    out.roomRolloffFactor = r.roomRolloffFactor;
    out.flags = r.flags;
    return out;
}

// Folds just the letters A to Z, whatever the locale. Text shorter than the ending fails first,
// which keeps the index below from going under zero.
bool EndsWithIgnoringCase(const std::string& text, const char* ending)
{
    const size_t length = std::strlen(ending);
    if (text.size() < length)
        return false;
    for (size_t i = 0; i < length; ++i) {
        char a = text[text.size() - length + i];
        char b = ending[i];
        if (a >= 'A' && a <= 'Z')
            a = char(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z')
            b = char(b - 'A' + 'a');
        if (a != b)
            return false;
    }
    return true;
}

// A null report is accepted, so the MP3 scan still runs when its report file can't be created.
void Report(os::File* report, const std::string& text)
{
    if (report)
        CFileAccess::Write(report, text.data(), static_cast<uint32_t>(text.size()));
}

void DebugLastError()
{
    DebugOutput("%s\n", snd::LastError());
}

}  // namespace

// Touches no device: the constructor puts the fields in their resting state and Initialise does
// the real work.
CSampleManager::CSampleManager()
{
    ResetState();
}

// Frees memory alone; streams, channels, the raw file and the driver are given back by Terminate.
// After Terminate these pointers are null, so nothing is freed twice.
CSampleManager::~CSampleManager()
{
    FreeUserMP3s();
    delete[] bankMemory[0];
    delete[] commentBlock;
}

// Overwrites channel and stream pointers without releasing what they point to, so it must run only
// while none are open, as in the constructor and at the start of Initialise. It leaves the driver,
// the bank memory, the speech block and the MP3 list alone.
void CSampleManager::ResetState()
{
    for (SfxSampleEntry& entry : bankDirectory)
        entry = SfxSampleEntry();
    std::fill(std::begin(sampleRefused), std::end(sampleRefused), false);
    effectsMasterVolume = musicMasterVolume = effectsFadeVolume = musicFadeVolume = 127;
    currentProvider = -1;
    rememberedProvider = -1;
    channelCount = 0;
    roomSupport = eax3Mode = fast2DMode = false;
    channelEffectsLevel = 0.0f;
    lastRoomLevel = 0.0f;
    std::fill(std::begin(channels), std::end(channels), nullptr);
    channel2D = nullptr;
    std::fill(std::begin(bankLoaded), std::end(bankLoaded), false);
    std::fill(std::begin(bankUsable), std::end(bankUsable), false);
    // Empty ring slots need a marker, because 0 is itself a sample number.
    for (uint32_t& sample : commentSample)
        sample = kNoSample;
    std::fill(std::begin(commentAddress), std::end(commentAddress), nullptr);
    std::fill(std::begin(commentSize), std::end(commentSize), 0u);
    commentIndex = 0;
    // ApplyChannelVolume skips channels at 0, so a volume change does nothing to a channel that
    // has not been given a volume yet.
    std::fill(std::begin(channelVolumes), std::end(channelVolumes), uint8_t(0));
    std::fill(std::begin(streams), std::end(streams), nullptr);
    audioFilesFound = false;
    audioRoot[0] = '\0';
    playingMP3Playlist = false;
}

// ---- lifetime ---------------------------------------------------------------------------------

bool CSampleManager::Initialise()
{
    // A second call while running reports success and changes nothing. After this test, each
    // failing step goes through Terminate, so a failed start leaves no device, file or memory held
    // and can be tried again.
    if (initialised)
        return true;
    ResetState();
    snd::Startup();
    snd::SetPreference(snd::Preference::MixerVoices, 32);
    driver = snd::OpenDigitalDriver(kDriverRate, 16, 2);
    if (!driver) {
        DebugLastError();
        Terminate();
        return false;
    }
    // Needs the open driver; the list it makes is searched further down for the default provider.
    ListProviders();
    if (!LoadBankDirectory()) {
        Terminate();
        return false;
    }
    // The nothrow form turns a failed allocation into a null pointer, tested below with the speech
    // block. The minimum of 1 keeps the request above zero when bank 0 is empty.
    bankMemory[0] = new (std::nothrow) uint8_t[std::max<uint32_t>(bankSize[0], 1)];
    commentBlock = new (std::nothrow) uint8_t[kCommentBlockSize];
    if (!bankMemory[0] || !commentBlock) {
        Terminate();
        return false;
    }
    // Cuts the one speech block into equal slots, each starting a whole slot size after the one
    // before.
    for (int32_t slot = 0; slot < kCommentSlots; ++slot)
        commentAddress[slot] = commentBlock + slot * kCommentSlotSize;
    // Opens every track once through the driver, so it has to come after OpenDigitalDriver.
    if (!FindAudioRoot()) {
        Terminate();
        return false;
    }
    for (int32_t slot = 0; slot < kStreamSlots; ++slot) {
        streamVolumes[slot] = 100;
        streamPans[slot] = 63;
    }
    // The flat channel belongs to the driver and not to a provider, so it is made once here and
    // outlives provider changes.
    channel2D = snd::Allocate2DSample(driver);
    snd::InitSample(channel2D);
    snd::SetSampleType(channel2D, 16, 1);

    // Set before the last check; if no default provider turns up, Terminate clears it again.
    initialised = true;
    int32_t standard = -1;
    for (int32_t i = 0; i < providerCount; ++i)
        if (std::strcmp(providers[i].name, snd::kDefaultProviderName) == 0)
            standard = i;
    if (standard < 0) {
        Terminate();
        return false;
    }
    // The results of these two calls don't decide the outcome. Without a provider channelCount
    // stays 0, and without the bank IsBankLoaded(0) answers false, yet Initialise still succeeds
    // and streams can play.
    OpenProvider(standard);
    LoadBank(0);
    FindUserMP3s();
    // Works on the list that FindUserMP3s has just filled, so the two must stay in this order.
    ChooseMP3Start();
    playingMP3Playlist = false;
    return true;
}

// Works from the inside out: streams and samples go before the provider and the driver they were
// made from. Handles that were never opened are null and skipped, which lets Initialise call this
// from any failing step.
void CSampleManager::Terminate()
{
    for (uint8_t slot = 0; slot < kStreamSlots; ++slot)
        CloseStreamSlot(slot);
    if (channel2D) {
        snd::Release2DSample(channel2D);
        channel2D = nullptr;
    }
    // Looks up the open provider through currentProvider and providerCount, so both may be reset
    // only after this call.
    CloseProvider();
    currentProvider = -1;
    FreeUserMP3s();
    delete[] bankMemory[0];
    bankMemory[0] = nullptr;
    delete[] commentBlock;
    commentBlock = nullptr;
    // These pointed into the speech block just freed.
    std::fill(std::begin(commentAddress), std::end(commentAddress), nullptr);
    std::fill(std::begin(bankLoaded), std::end(bankLoaded), false);
    if (rawFile) {
        CFileAccess::CloseFile(rawFile);
        rawFile = nullptr;
    }
    if (driver) {
        snd::CloseDigitalDriver(driver);
        driver = nullptr;
    }
    snd::Shutdown();
    providerCount = 0;
    audioFilesFound = false;
    initialised = false;
}

// ---- the bank directory and the audio files ---------------------------------------------------

bool CSampleManager::LoadBankDirectory()
{
    // Reads the sample table, works out where each bank lies in the raw file, and marks samples
    // that fall outside their bank. The raw file stays open on success, since LoadBank and
    // LoadComment read from it later.
    os::File* directory = CFileAccess::OpenFile("AUDIO\\SFX.SDT", "rb");
    rawFile = CFileAccess::OpenFile("AUDIO\\SFX.RAW", "rb");
    if (!directory || !rawFile) {
        CFileAccess::CloseFile(directory);
        CFileAccess::CloseFile(rawFile);
        rawFile = nullptr;
        return false;
    }
    const int64_t rawSize = CFileAccess::GetFileSize(rawFile);
    // A size that is unknown, empty or too large for 32 bits becomes 0, so a bank with data then
    // fails the end test below.
    rawFileSize = rawSize > 0 && rawSize <= int64_t(UINT32_MAX) ? uint32_t(rawSize) : 0;

    std::vector<uint8_t> bytes(size_t(kSfxSampleCount) * kRecordSize);
    const uint32_t got = CFileAccess::Read(directory, bytes.data(), uint32_t(bytes.size()));
    CFileAccess::CloseFile(directory);
    // Whole records count and a cut-off last one is dropped: 50 bytes read give 2 records. Entries
    // past the last record keep the zeros from ResetState.
    const int32_t records = int32_t(got / kRecordSize);
    if (records < kSfxSampleCount)
        TraceMessage("AUDIO\\SFX.SDT holds %d of %d samples\n", records, kSfxSampleCount);
    CBoundedReader reader(bytes.data(), size_t(records) * kRecordSize);
    // The order of these reads is the record's layout in the file. The loop end is the one signed
    // field, which leaves room for a negative value such as the -1 GetLoopEnd returns for unknown
    // samples.
    for (int32_t i = 0; i < records; ++i) {
        SfxSampleEntry& entry = bankDirectory[i];
        entry.offset = reader.U32();
        entry.size = reader.U32();
        entry.rate = reader.U32();
        entry.loopStart = reader.U32();
        entry.loopEnd = reader.I32();
    }

    // A bank runs from its first sample's data to the next bank's, the last one to the file's end.
    for (int32_t bank = 0; bank < kSfxBankCount; ++bank) {
        const uint32_t start = bankDirectory[bankFirstSample[bank]].offset;
        const uint32_t end = bank + 1 < kSfxBankCount ? bankDirectory[bankFirstSample[bank + 1]].offset : rawFileSize;
        bankOffset[bank] = start;
        // The test comes before the subtraction, because the offsets are unsigned and an end
        // before the start would wrap to a huge size. With first offsets 0 and 1000 and a file of
        // 5000 bytes, bank 0 has 1000 bytes and bank 1 has 4000.
        bankUsable[bank] = end >= start && end <= rawFileSize;
        bankSize[bank] = bankUsable[bank] ? end - start : 0;
        if (!bankUsable[bank])
            TraceMessage("AUDIO\\SFX.SDT bank %d ends before it starts or past the data\n", bank);
    }
    for (int32_t i = 0; i < kSfxSampleCount; ++i) {
        // With two banks, the first sample number of bank 1 is the whole dividing line.
        const int32_t bank = i < bankFirstSample[1] ? 0 : 1;
        const SfxSampleEntry& entry = bankDirectory[i];
        // Added in 64 bits so that a large offset can't wrap into range: 0xFFFFFFF0 plus 0x20 is
        // 0x100000010 here but would be 0x10 in 32 bits.
        const uint64_t end = uint64_t(entry.offset) + entry.size;
        // Refused samples are turned away by LoadComment and BindChannel, so a bad table entry
        // costs that one sample and not the whole directory.
        sampleRefused[i] = !bankUsable[bank] || entry.offset < bankOffset[bank] ||
                           end > uint64_t(bankOffset[bank]) + bankSize[bank];
        if (sampleRefused[i])
            TraceMessage("AUDIO\\SFX.SDT sample %d lies outside its bank\n", i);
    }
    // Bank 0 is required. If bank 1 alone is unusable its samples are refused and loading goes on.
    if (!bankUsable[0]) {
        CFileAccess::CloseFile(rawFile);
        rawFile = nullptr;
        return false;
    }
    return true;
}

// Tries each character from '.' to 'Z' as the root and takes the first under which every track
// opens. The opened tracks also supply the lengths for GetTrackLength. Lengths noted for a root
// that then fails are overwritten by the root that succeeds.
bool CSampleManager::FindAudioRoot()
{
    // The root is a character and two backslashes: "." finds the game folder.
    for (char c = '.'; c <= 'Z'; ++c) {
        const char root[4] = {c, '\\', '\\', '\0'};
        // A cheap test of one file, so the long run through all tracks happens just where the
        // folder exists.
        os::File* probe = CFileAccess::OpenFile((std::string(root) + "AUDIO\\HEAD.WAV").c_str(), "rb");
        if (!probe)
            continue;
        CFileAccess::CloseFile(probe);
        bool all = true;
        for (int32_t track = 0; track < kStreamedFileCount && all; ++track) {
            snd::Stream* stream = snd::OpenStream(driver, (std::string(root) + kStreamedFileNames[track]).c_str());
            if (!stream) {
                all = false;
                break;
            }
            streamLengths[track] = snd::GetStreamLength(stream);
            snd::CloseStream(stream);
        }
        if (all) {
            // Copies the terminator as well, so audioRoot can be used as a string. The flag set
            // next opens the stream methods, which do nothing without it.
            std::memcpy(audioRoot, root, sizeof root);
            audioFilesFound = true;
            return true;
        }
    }
    return false;
}

// ---- providers --------------------------------------------------------------------------------

void CSampleManager::ListProviders()
{
    // Fills a fixed table with handle and name pairs and blanks the entries beyond the count.
    snd::Provider* handles[kMaxProviders] = {};
    const int32_t count = snd::ListProviders(driver, handles, kMaxProviders);
    for (int32_t i = 0; i < kMaxProviders; ++i) {
        providers[i] = SampleProviderEntry();
        if (i < count) {
            providers[i].handle = handles[i];
            std::snprintf(providers[i].name, sizeof providers[i].name, "%s", snd::ProviderName(handles[i]));
        }
    }
    // Sorts whole entries, so each handle moves with its name. A provider's index is therefore its
    // place in byte order of names, not the order the driver listed it, and it holds until the
    // next listing.
    std::sort(providers, providers + count, [](const SampleProviderEntry& a, const SampleProviderEntry& b) {
        return std::strcmp(a.name, b.name) < 0;
    });
    providerCount = count;
}

// Switches to the provider at index, or to none for -1, which answers false like a failure. An
// index out of range is refused before anything closes, so the current provider stays. Asking for
// the one already open is a success without work.
bool CSampleManager::OpenProvider(int32_t index)
{
    if (index >= 0 && index == currentProvider)
        return true;
    if (index < -1 || index >= providerCount)
        return false;
    // Must run before currentProvider changes, since it closes whichever provider that index
    // names.
    CloseProvider();
    currentProvider = index;
    if (index == -1)
        return false;
    snd::Provider* provider = providers[index].handle;
    snd::SetProviderMaxSamples(provider, kMaxSampleChannels);
    if (!snd::OpenProvider(provider)) {
        // Cleared first so that CloseProvider below resets the flags but doesn't close a provider
        // that never opened.
        currentProvider = -1;
        DebugLastError();
        CloseProvider();
        return false;
    }
    // The reverb path is chosen by the provider's name alone. Other providers count as supporting
    // rooms when they report a room type other than -1.
    eax3Mode = std::strcmp(providers[index].name, snd::kReverbProviderName) == 0;
    roomSupport = eax3Mode || snd::GetRoomType(provider) != -1;
    if (!eax3Mode && roomSupport) {
        snd::SetRoomType(provider, 8);
        fast2DMode = std::strcmp(providers[index].name, snd::kDefaultProviderName) == 0;
    }
    if (eax3Mode) {
        DebugOutput("DOING SPECIAL EAX 3 STUFF!\n");
        snd::SetListenerReverb(provider, ToListenerReverb(kEaxLargeRoom));
    }
    channelCount = std::min(snd::GetProviderMaxSamples(provider), kMaxSampleChannels);
    // Hands the stored speaker setting to the new provider; it relies on currentProvider already
    // being set.
    SetSpeakerType(speakerSetting);
    for (int32_t c = 0; c < channelCount; ++c) {
        // Stops at the first channel that can't be allocated and lowers the count to match, so
        // every channel below channelCount has a sample. If the fourth fails, channelCount is 3.
        channels[c] = snd::Allocate3DSample(provider);
        if (!channels[c]) {
            channelCount = c;
            break;
        }
        // Channels start dry until SetChannelReverb turns the effect on.
        snd::SetSampleEffectsLevel(channels[c], 0.0f);
    }
    return true;
}

// Releases the samples before the provider that owns them, and nulls each pointer so
// IsValidChannel refuses the channel from then on. It leaves currentProvider as it is, so callers
// must change that themselves. With no provider open it just resets the flags.
void CSampleManager::CloseProvider()
{
    if (currentProvider >= 0 && currentProvider < providerCount) {
        for (snd::Sample*& channel : channels) {
            if (channel)
                snd::Release3DSample(channel);
            channel = nullptr;
        }
        snd::CloseProvider(providers[currentProvider].handle);
    }
    channelCount = 0;
    lastRoomLevel = 0.0f;
    fast2DMode = false;
    eax3Mode = false;
    roomSupport = false;
    channelEffectsLevel = 0.0f;
}

// Tries the wanted provider and falls back to the one that was open before. The return value is
// the index really in use, which may be -1 if the old one doesn't reopen either, so callers should
// read it and not assume their request took effect.
int32_t CSampleManager::SelectProvider(int32_t index)
{
    if (index >= providerCount)
        return currentProvider;
    const int32_t previous = currentProvider;
    if (!OpenProvider(index) && previous >= 0 && previous < providerCount)
        OpenProvider(previous);
    return currentProvider;
}

// Returns null outside the list. The text lives in the provider table and changes when the
// providers are listed again.
const char* CSampleManager::GetProviderName(int32_t index) const
{
    if (index < 0 || index >= providerCount)
        return nullptr;
    return providers[index].name;
}

// Accepts 0 to 2 and turns anything else into 0; the sound layer gets 3 for a setting of 2. The
// setting is kept even with no provider open, and OpenProvider applies it later.
void CSampleManager::SetSpeakerType(int32_t setting)
{
    speakerSetting = setting >= 0 && setting <= 2 ? setting : 0;
    if (currentProvider >= 0 && currentProvider < providerCount)
        snd::SetSpeakerType(providers[currentProvider].handle, speakerSetting == 2 ? 3 : speakerSetting);
}

// Gives up the device but remembers the provider for ReacquireSoundDevice. The flat channel and
// the stream slots are not touched.
void CSampleManager::ReleaseSoundDevice()
{
    if (!driver)
        return;
    rememberedProvider = currentProvider;
    CloseProvider();
    // Without this, OpenProvider would take the remembered index for one still open and return at
    // once with no channels.
    currentProvider = -1;
    snd::ReleaseDigitalDriver(driver);
}

// The driver must be back before a provider can be opened on it. Clearing the remembered index
// afterwards keeps a later call from switching back to an old choice.
void CSampleManager::ReacquireSoundDevice()
{
    if (!driver)
        return;
    snd::ReacquireDigitalDriver(driver);
    if (rememberedProvider >= 0)
        OpenProvider(rememberedProvider);
    rememberedProvider = -1;
}

// ---- volumes ----------------------------------------------------------------------------------

void CSampleManager::ApplyChannelVolume(int32_t channel)
{
    // Does not check the channel number, so callers must pass one below channelCount or the flat
    // channel. A stored volume of 0 stays 0 under any master volume, and a channel that isn't
    // playing is left alone.
    snd::Sample* sample = channel == kChannel2D ? channel2D : channels[channel];
    if (!sample || channelVolumes[channel] == 0 || snd::GetSampleStatus(sample) != snd::SampleStatus::Playing)
        return;
    snd::SetSampleVolume(sample, int(Volume(effectsMasterVolume, channelVolumes[channel], effectsFadeVolume)));
}

void CSampleManager::ApplyChannelVolumes()
{
    for (int32_t channel = 0; channel < channelCount; ++channel)
        ApplyChannelVolume(channel);
    ApplyChannelVolume(kChannel2D);
}

// Heard at once on playing channels, because their own volumes are stored and multiplied again.
void CSampleManager::SetEffectsMasterVolume(uint8_t volume)
{
    effectsMasterVolume = volume;
    ApplyChannelVolumes();
}

// Stored and no more: a running track picks it up at its next SetTrackVolumePan. The music fade
// works the same way.
void CSampleManager::SetMusicMasterVolume(uint8_t volume)
{
    musicMasterVolume = volume;
}

void CSampleManager::SetEffectsFadeVolume(uint8_t volume)
{
    effectsFadeVolume = volume;
    ApplyChannelVolumes();
}

void CSampleManager::SetMusicFadeVolume(uint8_t volume)
{
    musicFadeVolume = volume;
}

// ---- the bank and the speech ring -------------------------------------------------------------

bool CSampleManager::LoadBank(int32_t bank)
{
    // Reads a whole bank from the raw file into its memory. It refuses while a disc error pauses
    // the game, and refuses banks other than 0 during a cutscene.
    if (bank < 0 || bank >= kSfxBankCount || CTimer::discErrorPause)
        return false;
    if (bank != 0 && CMusicManager::initialised && CMusicManager::mode == kCutsceneMode)
        return false;
    // Only bank 0 is held whole; the speech of bank 1 is read sample by sample.
    if (!bankUsable[bank] || !bankMemory[bank] || !rawFile)
        return false;
    // Seek reports failure with a non-zero result.
    if (CFileAccess::Seek(rawFile, int32_t(bankOffset[bank]), 0))
        return false;
    if (CFileAccess::Read(rawFile, bankMemory[bank], bankSize[bank]) != bankSize[bank])
        return false;
    // Reached only after the full size has been read, so a short read never marks the bank as
    // loaded.
    bankLoaded[bank] = true;
    return true;
}

// Drops the flag and keeps the memory, so BindChannel refuses the bank's samples until LoadBank
// reads them again.
void CSampleManager::UnloadBank(int32_t bank)
{
    if (bank >= 0 && bank < kSfxBankCount)
        bankLoaded[bank] = false;
}

bool CSampleManager::IsBankLoaded(int32_t bank) const
{
    return bank >= 0 && bank < kSfxBankCount && bankLoaded[bank];
}

// Reads one speech sample into the next slot of the ring, replacing the oldest. BindChannel can
// find it there until enough later samples push it out. It refuses during cutscenes, and while
// track 94, AUDIO\END.MP3, is current in mode 0.
bool CSampleManager::LoadComment(uint32_t sample)
{
    if (CTimer::discErrorPause)
        return false;
    if (CMusicManager::mode == kCutsceneMode)
        return false;
    if (CMusicManager::mode == 0 && CMusicManager::currentTrack == 94)
        return false;
    // Accepts samples of bank 1 alone, since those of bank 0 are already held whole in memory.
    if (sample < uint32_t(bankFirstSample[1]) || sample >= uint32_t(kSfxSampleCount) || sampleRefused[sample] ||
        !commentBlock || !rawFile)
        return false;
    const SfxSampleEntry& entry = bankDirectory[sample];
    // A longer sample would run over into the next slot, or past the block from the last one. It
    // is refused before the slot is touched, so the old speech there survives.
    if (entry.size > kCommentSlotSize) {
        TraceMessage("speech sample %u of %u bytes does not fit its slot of %u\n", sample, entry.size,
                     kCommentSlotSize);
        return false;
    }
    // The slot holds nothing until the read has filled it.
    commentSample[commentIndex] = kNoSample;
    uint8_t* slot = commentBlock + commentIndex * kCommentSlotSize;
    if (CFileAccess::Seek(rawFile, int32_t(entry.offset), 0) ||
        CFileAccess::Read(rawFile, slot, entry.size) != entry.size)
        return false;
    // The number is stored after the data has arrived, so a lookup can't match a half-filled slot.
    // After a failed read the index doesn't move, and the next call uses the same slot.
    commentSample[commentIndex] = sample;
    commentAddress[commentIndex] = slot;
    commentSize[commentIndex] = entry.size;
    commentIndex = commentIndex + 1 < kCommentSlots ? commentIndex + 1 : 0;
    return true;
}

bool CSampleManager::IsRecentComment(uint32_t sample) const
{
    // Walks back from the slot written last, covering just the newest kPresentComments entries.
    // Adding kCommentSlots keeps the remainder from going negative: at index 0, one step back is
    // slot kCommentSlots - 1.
    for (int32_t back = 1; back <= kPresentComments; ++back)
        if (commentSample[(commentIndex - back + kCommentSlots) % kCommentSlots] == sample)
            return true;
    return false;
}

// Checks the number's range alone; a refused sample still passes and needs its own test, as in
// BindChannel.
bool CSampleManager::IsBankSample(uint32_t sample) const
{
    return sample < uint32_t(kSfxSampleCount);
}

uint32_t CSampleManager::GetSampleRate(uint32_t sample) const
{
    return IsBankSample(sample) ? bankDirectory[sample].rate : 0;
}

uint32_t CSampleManager::GetLoopStart(uint32_t sample) const
{
    return IsBankSample(sample) ? bankDirectory[sample].loopStart : 0;
}

// Unknown samples give -1 here, not the 0 used by the other getters.
int32_t CSampleManager::GetLoopEnd(uint32_t sample) const
{
    return IsBankSample(sample) ? bankDirectory[sample].loopEnd : -1;
}

// Turns bytes into 16-bit mono samples: 1000 bytes are 500 samples.
uint32_t CSampleManager::GetSampleLength(uint32_t sample) const
{
    return IsBankSample(sample) ? bankDirectory[sample].size / 2 : 0;
}

// ---- channels ---------------------------------------------------------------------------------

bool CSampleManager::IsValidChannel(int32_t channel) const
{
    // The flat channel has its own pointer outside the channels array, so it is tested before the
    // index is used.
    if (channel == kChannel2D)
        return channel2D != nullptr;
    return channel >= 0 && channel < kMaxSampleChannels && channels[channel] != nullptr;
}

// Points a channel at a sample's data and returns false if that data isn't in memory. The bank
// argument matters for samples below bank 1; speech is looked up in the ring, so LoadComment must
// have fetched it recently.
bool CSampleManager::BindChannel(int32_t channel, uint32_t sample, uint8_t bank)
{
    if (!IsValidChannel(channel) || !IsBankSample(sample) || sampleRefused[sample])
        return false;
    const SfxSampleEntry& entry = bankDirectory[sample];
    const uint8_t* address = nullptr;
    if (sample < uint32_t(bankFirstSample[1])) {
        if (bank >= kSfxBankCount || !bankLoaded[bank] || !bankMemory[bank])
            return false;
        // Only data inside the bank the caller named is ever handed to the sound system.
        if (entry.offset < bankOffset[bank] ||
            uint64_t(entry.offset) + entry.size > uint64_t(bankOffset[bank]) + bankSize[bank])
            return false;
        // Turns a position in the file into one in memory: with the bank at 1000 and the sample at
        // 1500, the data starts 500 bytes into the bank.
        address = bankMemory[bank] + (entry.offset - bankOffset[bank]);
    } else {
        // Searches from the newest slot backwards and stops at the first match, so a sample loaded
        // twice gives its latest copy.
        for (int32_t back = 1; back <= kPresentComments && !address; ++back) {
            const int32_t slot = (commentIndex - back + kCommentSlots) % kCommentSlots;
            if (commentSample[slot] == sample)
                address = commentAddress[slot];
        }
        if (!address)
            return false;
    }
    // The flat channel got its format in Initialise and takes just address and size here; its rate
    // has to come from SetChannelRate. The other channels receive rate and format with the data.
    if (channel == kChannel2D) {
        snd::SetSampleAddress(channel2D, address, entry.size);
        return true;
    }
    if (!snd::SetSampleInfo(channels[channel], address, entry.size, int(entry.rate), 16, 1)) {
        DebugLastError();
        return false;
    }
    return true;
}

// Shared by the two public setters, which check the channel first; the sample must not be null.
void CSampleManager::SetChannelVolume(int32_t channel, snd::Sample* sample, uint32_t volume)
{
    // Clamped to 127, then quartered in most cutscenes: 127 becomes 31, and with master and fade
    // at 127 the sound layer gets 30.
    uint32_t v = std::min<uint32_t>(volume, 127);
    // Effects are quieter in a cutscene, except in the two cutscenes that want them loud.
    if (CMusicManager::mode == kCutsceneMode && CMusicManager::currentTrack != 15 && CMusicManager::currentTrack != 42)
        v >>= 2;
    // Keeps the volume after the cutscene cut but before master and fade, so ApplyChannelVolumes
    // can multiply again without applying those two twice.
    channelVolumes[channel] = uint8_t(v);
    snd::SetSampleVolume(sample, int(Volume(effectsMasterVolume, v, effectsFadeVolume)));
}

// Ignores the flat channel, just as SetChannelVolume2D ignores all the others, so a call for the
// wrong kind has no effect.
void CSampleManager::SetChannelVolume3D(int32_t channel, uint32_t volume)
{
    if (channel != kChannel2D && IsValidChannel(channel))
        SetChannelVolume(channel, channels[channel], volume);
}

void CSampleManager::SetChannelVolume2D(int32_t channel, uint32_t volume)
{
    if (channel == kChannel2D && channel2D)
        SetChannelVolume(channel, channel2D, volume);
}

// Pan exists for the flat channel alone; the others are placed by SetChannelPosition.
void CSampleManager::SetChannelPan(int32_t channel, uint32_t pan)
{
    if (channel == kChannel2D && channel2D)
        snd::SetSamplePan(channel2D, int(std::min<uint32_t>(pan, 127)));
}

// The x axis is mirrored on its way to the sound layer, so callers pass unmirrored coordinates.
void CSampleManager::SetChannelPosition(int32_t channel, float x, float y, float z)
{
    if (channel != kChannel2D && IsValidChannel(channel))
        snd::SetSamplePosition(channels[channel], -x, y, z);
}

// Takes the maximum before the minimum; both are floats, so swapped arguments would compile
// unnoticed.
void CSampleManager::SetChannelRange(int32_t channel, float maximum, float minimum)
{
    if (channel != kChannel2D && IsValidChannel(channel))
        snd::SetSampleDistances(channels[channel], maximum, minimum);
}

void CSampleManager::SetChannelRate(int32_t channel, uint32_t hz)
{
    if (IsValidChannel(channel))
        snd::SetSamplePlaybackRate(channel == kChannel2D ? channel2D : channels[channel], int(hz));
}

void CSampleManager::SetChannelLoop(int32_t channel, uint32_t start, int32_t end)
{
    if (IsValidChannel(channel))
        snd::SetSampleLoopBlock(channel == kChannel2D ? channel2D : channels[channel], int(start), end);
}

void CSampleManager::SetChannelRepeats(int32_t channel, uint32_t count)
{
    if (IsValidChannel(channel))
        snd::SetSampleLoopCount(channel == kChannel2D ? channel2D : channels[channel], int(count));
}

// Copies the level last worked out by SetListenerReverb. A later change of that level reaches the
// channel at its next call here, not by itself.
void CSampleManager::SetChannelReverb(int32_t channel, bool on)
{
    if (channel == kChannel2D || !IsValidChannel(channel) || !roomSupport)
        return;
    snd::SetSampleEffectsLevel(channels[channel], on ? channelEffectsLevel : 0.0f);
}

bool CSampleManager::IsChannelPlaying(int32_t channel)
{
    if (!IsValidChannel(channel))
        return false;
    return snd::GetSampleStatus(channel == kChannel2D ? channel2D : channels[channel]) == snd::SampleStatus::Playing;
}

// Plays whatever was bound last, so BindChannel and the settings come first.
void CSampleManager::StartChannel(int32_t channel)
{
    if (IsValidChannel(channel))
        snd::StartSample(channel == kChannel2D ? channel2D : channels[channel]);
}

void CSampleManager::StopChannel(int32_t channel)
{
    // The playing test also covers validity, so the pointer used here can't be null.
    if (IsChannelPlaying(channel))
        snd::StopSample(channel == kChannel2D ? channel2D : channels[channel]);
}

// Estimates the size of the space around the listener from five probe distances and sets the
// reverb to suit. It works on every 16th frame and returns false on the rest; true means it ran,
// even if the level stayed the same.
bool CSampleManager::SetListenerReverb()
{
    if (!roomSupport || gAudioManager.frameCounter % 16 != 0)
        return false;
    const float* d = gAudioManager.probeDistances;
    // The first four probes are added in pairs, each sum giving one extent; the fifth counts
    // alone.
    const float a = RoomLevel(d[0] + d[1]);
    const float b = RoomLevel(d[2] + d[3]);
    const float h = RoomLevel(d[4]);
    float level;
    // A zero means that extent is very short. If h is zero, or both a and b are, the level is 0.3;
    // if just one of a and b is zero it is 0.5. Otherwise it is the average: sums of 22.5 and 40
    // with a fifth probe of 22.5 give (0.5 + 1 + 0.5) / 3, about 0.67.
    if (a == 0.0f)
        level = (b == 0.0f || h == 0.0f) ? 0.3f : 0.5f;
    else if (b == 0.0f)
        level = h == 0.0f ? 0.3f : 0.5f;
    else
        level = h == 0.0f ? 0.3f : (a + b + h) / 3.0f;
    level = std::min(level, 1.0f);
    // Outside reverb mode the level stays at 0.3 or more, which caps the effects level below at
    // 0.7 * 0.7 = 0.49, or 0.28 in fast 2D mode.
    level = std::max(level, eax3Mode ? 0.0f : 0.3f);
    // Unchanged distances give exactly the same level, so the comparison saves resending the
    // reverb.
    if (level != lastRoomLevel) {
        if (!eax3Mode) {
            channelEffectsLevel = (1.0f - level) * (fast2DMode ? 0.4f : 0.7f);
        } else {
            EaxListenerRecord record;
            // A blend that fails or doesn't validate is not sent, so the listener keeps its
            // earlier reverb. The provider index is valid here because roomSupport is cleared
            // whenever a provider closes.
            if (InterpolateEaxListener(kEaxSmallRoom, kEaxLargeRoom, level, record, false) &&
                IsValidEaxListener(record))
                snd::SetListenerReverb(providers[currentProvider].handle, ToListenerReverb(record));
            // In reverb mode channels keep at least half their effects level: level 1 gives 0.5,
            // where the other branch would give 0.
            channelEffectsLevel = 1.0f - 0.5f * level;
        }
    }
    lastRoomLevel = level;
    return true;
}

// ---- streams ----------------------------------------------------------------------------------

void CSampleManager::CloseStreamSlot(uint8_t slot)
{
    // Empties a slot and does nothing if it is already empty. Nulling the pointer is what tells
    // the other stream methods that the slot is free.
    if (slot >= kStreamSlots || !streams[slot])
        return;
    snd::PauseStream(streams[slot], true);
    snd::CloseStream(streams[slot]);
    streams[slot] = nullptr;
}

// Opens a track without starting it, so that StartOpenedTrack can begin it later without the cost
// of opening the file. The slot's former stream is closed first; if opening fails the slot stays
// empty and later calls on it do nothing.
void CSampleManager::OpenTrackPaused(uint32_t track, uint8_t slot)
{
    if (!audioFilesFound || slot >= kStreamSlots || track >= uint32_t(kStreamedFileCount))
        return;
    CloseStreamSlot(slot);
    streams[slot] = snd::OpenStream(driver, (std::string(audioRoot) + kStreamedFileNames[track]).c_str());
    if (!streams[slot]) {
        DebugLastError();
        return;
    }
    snd::SetStreamLoopCount(streams[slot], 1);
    snd::ServiceStream(streams[slot]);
}

// Any non-zero value pauses and 0 resumes.
void CSampleManager::PauseStream(uint8_t pause, uint8_t slot)
{
    if (audioFilesFound && slot < kStreamSlots && streams[slot])
        snd::PauseStream(streams[slot], pause != 0);
}

void CSampleManager::StartOpenedTrack(uint8_t slot)
{
    if (audioFilesFound && slot < kStreamSlots && streams[slot])
        snd::StartStream(streams[slot]);
}

// Opens a track and plays it from the given position. The slot is emptied before anything is
// opened, so after a failure it is silent rather than still playing the old track.
bool CSampleManager::PlayTrack(uint32_t track, uint32_t position, uint8_t slot)
{
    if (!audioFilesFound || slot >= kStreamSlots || track >= uint32_t(kStreamedFileCount))
        return false;
    CloseStreamSlot(slot);
    // The user's station has no file of its own to play here; PlayMP3Playlist picks one, and comes
    // back with track 0 if none opens.
    if (track == uint32_t(kUserMP3Station))
        return PlayMP3Playlist(position, slot);
    snd::Stream* stream = snd::OpenStream(driver, (std::string(audioRoot) + kStreamedFileNames[track]).c_str());
    if (!stream) {
        DebugLastError();
        return false;
    }
    snd::SetStreamLoopCount(stream, 1);
    // The position is set before the stream is let go, so the start of the file isn't heard first.
    snd::SetStreamPosition(stream, position);
    snd::PauseStream(stream, false);
    streams[slot] = stream;
    return true;
}

void CSampleManager::StopTrack(uint8_t slot)
{
    if (!audioFilesFound || slot >= kStreamSlots)
        return;
    CloseStreamSlot(slot);
    // Ends the playlist run, so the next request for the user's station goes by position. While
    // the flag is set, PlayMP3Playlist takes each request as a move to the next file.
    if (slot == 0)
        playingMP3Playlist = false;
}

uint32_t CSampleManager::GetTrackPosition(uint8_t slot)
{
    if (!audioFilesFound || slot >= kStreamSlots || !streams[slot])
        return 0;
    uint32_t position = snd::GetStreamPosition(streams[slot]);
    // Makes the playlist look like one long track by adding the lengths of the files before the
    // current one. With files of 60000 and 90000, 10000 into the second reads as 70000, which
    // PlayMP3Playlist can turn back into file and offset.
    if (slot == 0 && playingMP3Playlist) {
        const UserMP3Entry* entry = mp3Current < mp3Count ? GetUserMP3(uint32_t(mp3Current)) : nullptr;
        position += entry ? entry->start : 0;
    }
    return position;
}

// The volume is clamped to 127 and stored with the pan even if the slot is empty; an open stream
// hears the change at once. The flag chooses whether the effects or the music volumes scale it, so
// speech can follow the effects setting.
void CSampleManager::SetTrackVolumePan(uint32_t volume, uint8_t pan, uint8_t useEffectsVolumes, uint8_t slot)
{
    if (!audioFilesFound || slot >= kStreamSlots)
        return;
    const uint32_t v = std::min<uint32_t>(volume, 127);
    streamVolumes[slot] = uint8_t(v);
    streamPans[slot] = pan;
    if (!streams[slot])
        return;
    const uint32_t heard = useEffectsVolumes ? Volume(effectsMasterVolume, v, effectsFadeVolume)
                                             : Volume(musicMasterVolume, v, musicFadeVolume);
    snd::SetStreamVolume(streams[slot], int(heard));
    snd::SetStreamPan(streams[slot], pan);
}

uint32_t CSampleManager::GetTrackLength(uint32_t track) const
{
    if (!audioFilesFound || track >= uint32_t(kStreamedFileCount))
        return 0;
    // Measured once by FindAudioRoot, so no file is opened here.
    return streamLengths[track];
}

bool CSampleManager::IsTrackPlaying(uint8_t slot)
{
    if (!audioFilesFound || slot >= kStreamSlots || !streams[slot])
        return false;
    return snd::GetStreamStatus(streams[slot]) == snd::StreamStatus::Playing;
}

// ---- the user's MP3 folder --------------------------------------------------------------------

void CSampleManager::FindUserMP3s()
{
    // Clears the old list first, so a repeated scan doesn't add files twice. Each file the sound
    // layer can open becomes an entry, in folder order, and a report notes why the others were
    // left out.
    FreeUserMP3s();
    const std::string current = CFileAccess::GetProcessFolder();
    if (current.empty())
        return;
    // Kept as a member because entries store bare names and OpenMP3Entry needs the folder to
    // rebuild the path.
    mp3Folder = current + "\\MP3\\";
    DebugOutput("Finding MP3s...\n");
    std::vector<std::string> names;
    // Listed before the report is opened, so a report created by this call is not among the names.
    CFileAccess::ListFolder((current + "/MP3").c_str(), names);
    os::File* report = CFileAccess::OpenFile("MP3\\MP3Report.txt", "w");
    Report(report, "MP3 Report File\n\n");
    // Points at the link to be filled next, at first the list head itself, so the first entry
    // needs no special case.
    UserMP3Entry** tail = &mp3List;
    for (const std::string& name : names) {
        const std::string path = mp3Folder + name;
        if (!path.empty())
            Report(report, "\"" + path + "\"");
        // There is no shell-link service here: ".lnk" files are passed over; the system's own
        // links are the folder's shortcuts.
        if (EndsWithIgnoringCase(name, ".lnk")) {
            Report(report, " - couldn't resolve shortcut\n");
            continue;
        }
        std::string target;
        const bool shortcut = CFileAccess::IsSymbolicLink(path.c_str());
        if (shortcut) {
            if (!CFileAccess::ResolveLink(path.c_str(), target)) {
                Report(report, " - couldn't resolve shortcut\n");
                continue;
            }
            Report(report, std::string(mp3List ? " - is a shortcut to \"" : " - shortcut to \"") + target + "\"");
        }
        // Names and targets longer than their fields are passed over wherever they stand.
        const std::string& opened = shortcut ? target : path;
        // The name and target tests refuse a length equal to the limit, leaving room for the
        // terminator: a target of 519 characters fits and one of 520 doesn't. A plain path may be
        // exactly 260 long, as it isn't stored in the entry.
        if ((!shortcut && path.size() > kMP3NameField) || name.size() >= kMP3NameField ||
            (shortcut && target.size() >= kMP3TargetField)) {
            char line[kMP3TargetField + 64];
            // The line buffer cuts off an overlong path instead of overflowing.
            std::snprintf(line, sizeof line, " - Filename and path too long - %s - IGNORED)\n", opened.c_str());
            Report(report, line);
            continue;
        }
        // Opened here just to prove the file can be played and to learn its length.
        snd::Stream* stream = snd::OpenStream(driver, opened.c_str());
        if (!stream) {
            Report(report, " - not an MP3 or supported MP3 type\n");
            DebugOutput(" - NOT A VALID MP3\n");
            continue;
        }
        UserMP3Entry* entry = new UserMP3Entry();
        std::snprintf(entry->name, sizeof entry->name, "%s", name.c_str());
        entry->length = snd::GetStreamLength(stream);
        snd::CloseStream(stream);
        if (shortcut) {
            // Owned by the entry and freed in FreeUserMP3s. OpenMP3Entry tells shortcuts from
            // plain files by whether this pointer is set.
            entry->shortcutTarget = new char[kMP3TargetField];
            std::snprintf(entry->shortcutTarget, kMP3TargetField, "%s", target.c_str());
        }
        *tail = entry;
        // Moves on after the entry is linked, so the next file is appended behind it.
        tail = &entry->next;
        ++mp3Count;
        Report(report, " - OK\n");
    }
    char total[64];
    std::snprintf(total, sizeof total, "\nTOTAL SUPPORTED MP3s: %d\n", mp3Count);
    Report(report, total);
    CFileAccess::CloseFile(report);
}

// Deletes the list and resets the count, total and current index, so nothing refers to an entry
// that is gone. An empty list is fine.
void CSampleManager::FreeUserMP3s()
{
    int32_t freed = 0;
    while (mp3List) {
        // Read before the entry is deleted, since the link goes with it.
        UserMP3Entry* next = mp3List->next;
        delete[] mp3List->shortcutTarget;
        delete mp3List;
        mp3List = next;
        ++freed;
    }
    if (freed != mp3Count)
        DebugOutput("Not all MP3 entries were deleted\n");
    mp3Count = 0;
    mp3TotalLength = 0;
    mp3Current = 0;
    mp3Offset = 0;
}

// An index past the end gives the first entry instead of null; null comes back when the list is
// empty.
UserMP3Entry* CSampleManager::GetUserMP3(uint32_t index) const
{
    if (index >= uint32_t(mp3Count))
        return mp3List;
    UserMP3Entry* entry = mp3List;
    for (uint32_t i = 0; i < index && entry; ++i)
        entry = entry->next;
    return entry;
}

// Lays the files end to end on one time line and picks a file and offset from the clock. Lengths
// of 1000 and 2000 give starts of 0 and 1000 and a total of 3000. With no files it leaves early,
// which also keeps the remainders below from dividing by zero.
void CSampleManager::ChooseMP3Start()
{
    mp3Offset = 0;
    if (mp3Count == 0)
        return;
    uint32_t start = 0;
    for (UserMP3Entry* entry = mp3List; entry; entry = entry->next) {
        entry->start = start;
        start += entry->length;
    }
    mp3TotalLength = start;
    const uint32_t* random = gAudioManager.randomTable;
    os::LocalTime now;
    uint32_t offsetSeed;
    if (os::GetLocalTime(now)) {
        // At 10 minutes and 7 seconds with 3 files, 70 % 3 picks index 1.
        mp3Current = int32_t(uint32_t(now.minute) * now.second % uint32_t(mp3Count));
        uint32_t power = now.second;
        // Seven multiplications on top of the first factor: 7 seconds give 5764801, which in a
        // file of length 180000 is offset 4801.
        for (int i = 1; i < 8; ++i)
            power *= now.second;  // seconds to the 8th, wrapping
        // At second 0 the power would always be 0, so a random table value stands in.
        offsetSeed = now.second == 0 ? random[0] : power;
    } else {
        mp3Current = int32_t(random[1] % uint32_t(mp3Count));
        offsetSeed = random[0];
    }
    const uint32_t length = GetUserMP3(uint32_t(mp3Current))->length;
    // A file of no length starts at its start.
    mp3Offset = length > 0 ? offsetSeed % length : 0;
}

// A shortcut's target is used as a full path, a plain name is joined to the folder. The slot must
// already be empty, as PlayTrack sees to, because its pointer is overwritten; on failure it isn't
// touched.
bool CSampleManager::OpenMP3Entry(UserMP3Entry* entry, uint32_t offset, uint8_t slot)
{
    const std::string path = entry->shortcutTarget ? std::string(entry->shortcutTarget) : mp3Folder + entry->name;
    snd::Stream* stream = snd::OpenStream(driver, path.c_str());
    if (!stream)
        return false;
    snd::SetStreamLoopCount(stream, 1);
    snd::SetStreamPosition(stream, offset);
    snd::PauseStream(stream, false);
    streams[slot] = stream;
    return true;
}

// Starts a playlist file in two ways. If the playlist isn't running, position is looked up on the
// time line of all files; if it is, position is ignored and the next file plays. PlayTrack has
// emptied the slot before calling this.
bool CSampleManager::PlayMP3Playlist(uint32_t position, uint8_t slot)
{
    if (mp3Count > 0) {
        int32_t first = 0;
        uint32_t offset = 0;
        if (!playingMP3Playlist) {
            // A position past the end starts from the beginning. One equal to the total matches no
            // file below and leaves the first file at offset 0.
            if (position > mp3TotalLength)
                position = 0;
            int32_t index = 0;
            for (UserMP3Entry* entry = mp3List; entry; entry = entry->next, ++index) {
                // With starts 0 and 1000, position 1500 gives the second file at offset 500. A
                // file of no length can never match.
                if (position >= entry->start && position < entry->start + entry->length) {
                    first = index;
                    offset = position - entry->start;
                    break;
                }
            }
        } else {
            first = (mp3Current + 1) % mp3Count;  // the last file ended: the next one
        }
        // Tries each file once, wrapping round the list, so a file removed since the scan is
        // skipped. The offset was worked out for the first choice, so any replacement starts at
        // its beginning.
        for (int32_t tried = 0; tried < mp3Count; ++tried) {
            const int32_t index = (first + tried) % mp3Count;
            if (OpenMP3Entry(GetUserMP3(uint32_t(index)), tried == 0 ? offset : 0, slot)) {
                mp3Current = index;
                playingMP3Playlist = true;
                return true;
            }
        }
    }
    // With no playable file the flag goes off and track 0 plays instead. That call doesn't come
    // back here, since 0 is not the user's station.
    playingMP3Playlist = false;
    return PlayTrack(0, 0, slot);
}
