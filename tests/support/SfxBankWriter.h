// The sound-effects bank: the directory "AUDIO\SFX.SDT" (3032 records of 20 little-endian bytes:
// data offset, size, rate, loop start, loop end) and the data "AUDIO\SFX.RAW" (signed 16-bit mono
// PCM, the samples one after another).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace test {

struct SfxRecord
{
    uint32_t offset = 0;
    uint32_t size = 0;
    uint32_t rate = 22050;
    uint32_t loopStart = 0;
    int32_t loopEnd = -1;
};

class SfxBankWriter
{
public:
    static constexpr int kSamples = 3032;
    static constexpr int kFirstSpeech = 459;

    SfxBankWriter();

    // Appends the samples to the data; returns their byte offset.
    uint32_t AddData(const std::vector<int16_t>& samples);
    // Appends the samples and points sample `id` at them.
    void SetSample(int id, const std::vector<int16_t>& samples, uint32_t rate = 22050, uint32_t loopStart = 0,
                   int32_t loopEnd = -1);
    // A record of the caller's choosing (for records that point outside the data).
    void SetRecord(int id, const SfxRecord& record) { mRecords[size_t(id)] = record; }
    const SfxRecord& Record(int id) const { return mRecords[size_t(id)]; }

    std::string DirectoryBytes() const;
    const std::string& DataBytes() const { return mData; }
    // Writes AUDIO/SFX.SDT and AUDIO/SFX.RAW below the folder (AUDIO must exist).
    bool Write(const std::string& folder) const;

    // A sample's own data for Filled.
    struct OwnSample
    {
        int id;
        std::vector<int16_t> samples;
    };

    // A bank in which every sample has data of its own: sample i of `bank0Frames` frames whose
    // values are i + 1 for the main bank, speech samples of `speechFrames` frames after them;
    // the samples listed in `own` have the data given there instead.
    static SfxBankWriter Filled(uint32_t bank0Frames = 16, uint32_t speechFrames = 8,
                                const std::vector<OwnSample>& own = {});

private:
    std::vector<SfxRecord> mRecords;
    std::string mData;
};

}  // namespace test
