#include <gtest/gtest.h>

#include <string>

#include "audio/AudioManager.h"
#include "audio/GameAudio.h"
#include "audio/SampleManager.h"
#include "platform/os/Files.h"
#include "sampledata/SampleData.h"
#include "support/TempFolder.h"

namespace {

TEST(SampleCityAudio, AudioStartsOnTheSampleCitysSoundFiles)
{
    test::TempFolder folder;
    std::string error;
    ASSERT_TRUE(sample::BuildSampleFolder(folder.Path(), &error)) << error;
    os::SetCurrentFolder(folder.Path().c_str());
    CGameAudio::Initialise();
    ASSERT_TRUE(gAudioManager.IsInitialised());
    EXPECT_TRUE(gSampleManager.IsBankLoaded(0));
    EXPECT_EQ(CGameAudio::GetProviderCount(), 2);
    for (int sample = 0; sample < kSfxSampleCount; ++sample)
        ASSERT_FALSE(gSampleManager.sampleRefused[sample]) << sample;
    EXPECT_TRUE(gSampleManager.BindChannel(0, 100, 0));
    EXPECT_TRUE(gSampleManager.LoadComment(1000));
    EXPECT_TRUE(gSampleManager.BindChannel(1, 1000, 1));
    EXPECT_EQ(gSampleManager.GetTrackLength(0), 6000u);  // a station's tune
    EXPECT_GT(gSampleManager.GetTrackLength(15), 2900u);  // a cutscene track in MP3
    EXPECT_EQ(gSampleManager.GetTrackLength(195), 600u);  // mission speech
    for (int track = 0; track < kStreamedFileCount; ++track)
        EXPECT_GT(gSampleManager.GetTrackLength(uint32_t(track)), 0u) << track;
    // The police radio's own samples: the dispatcher's phrases in the narrow voice, the bursts of
    // static and the tuning noise.
    for (uint32_t phrase = 189; phrase <= 279; ++phrase) {
        const bool hiss = phrase >= 212 && phrase <= 214;
        EXPECT_EQ(gSampleManager.GetSampleRate(phrase), hiss ? 22050u : 16000u) << phrase;
        EXPECT_GT(gSampleManager.GetSampleLength(phrase), hiss ? 3000u : 4000u) << phrase;
    }
    EXPECT_EQ(gSampleManager.GetSampleLength(188), 22050u * 400 / 1000);
    // Every district the police radio can find (a zone of type 0) has its phrase: its name is
    // one of the radio's district labels.
    const std::string city = folder.ReadFile("DATA/MAPS/CITY/CITY.IPL");
    const size_t zones = city.find("\nzone\n");
    ASSERT_NE(zones, std::string::npos);
    int districts = 0;
    for (size_t at = city.find('\n', zones + 1) + 1; at < city.size() && city.compare(at, 3, "end") != 0;
         at = city.find('\n', at) + 1) {
        const std::string line = city.substr(at, city.find('\n', at) - at);
        const std::string name = line.substr(0, line.find(','));
        if (line.find(", 0,") == std::string::npos)
            continue;  // not a district of the radio
        ++districts;
        bool found = false;
        for (int i = 0; i < 24; ++i)
            found = found || name == gAudioManager.zoneSamples[i].label;
        EXPECT_TRUE(found) << name;
    }
    EXPECT_EQ(districts, 5);
    CGameAudio::Terminate();
}

}  // namespace
