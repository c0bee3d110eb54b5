/*
 * Builds a sound bank in memory as a fixed table of records and one growing string of sample data,
 * then writes both out. SetSample joins the two: it appends through AddData and stores the
 * returned offset in the record. Data is only ever appended, so setting a sample twice leaves its
 * first data in place with that record no longer pointing at it.
 */
#include "support/SfxBankWriter.h"

#include <algorithm>
#include <fstream>

#include "core/BoundedBytes.h"

namespace test {

namespace {

bool WriteBytes(const std::string& path, const std::string& bytes)
{
    // A file that cannot be opened leaves the stream failed; the write then does nothing and the
    // result is false.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    return bool(out);
}

}  // namespace

SfxBankWriter::SfxBankWriter() : mRecords(kSamples) {}

uint32_t SfxBankWriter::AddData(const std::vector<int16_t>& samples)
{
    // Taken before the append, so it is where the new samples begin.
    const uint32_t offset = uint32_t(mData.size());
    CBoundedWriter out(mData);  // appends
    for (int16_t sample : samples)
        out.I16(sample);
    return offset;
}

void SfxBankWriter::SetSample(int id, const std::vector<int16_t>& samples, uint32_t rate, uint32_t loopStart,
                              int32_t loopEnd)
{
    // The index is unchecked: id must be from 0 to 3031.
    SfxRecord& record = mRecords[size_t(id)];
    record.offset = AddData(samples);
    // The size is in bytes, two for each sample: 16 frames give 32.
    record.size = uint32_t(samples.size() * 2);
    record.rate = rate;
    record.loopStart = loopStart;
    record.loopEnd = loopEnd;
}

std::string SfxBankWriter::DirectoryBytes() const
{
    std::string bytes;
    CBoundedWriter out(bytes);
    for (const SfxRecord& record : mRecords) {
        out.U32(record.offset);
        out.U32(record.size);
        out.U32(record.rate);
        out.U32(record.loopStart);
        out.I32(record.loopEnd);
    }
    return bytes;
}

bool SfxBankWriter::Write(const std::string& folder) const
{
    // If the directory cannot be written, the data file is not attempted.
    return WriteBytes(folder + "/AUDIO/SFX.SDT", DirectoryBytes()) && WriteBytes(folder + "/AUDIO/SFX.RAW", mData);
}

SfxBankWriter SfxBankWriter::Filled(uint32_t bank0Frames, uint32_t speechFrames, const std::vector<OwnSample>& own)
{
    SfxBankWriter bank;
    for (int id = 0; id < kSamples; ++id) {
        // With a repeated id in own, the first entry wins.
        const auto given = std::find_if(own.begin(), own.end(), [id](const OwnSample& s) { return s.id == id; });
        const uint32_t frames = id < kFirstSpeech ? bank0Frames : speechFrames;
        // Values run from 1 to 3032, which fits 16 bits and never gives silence. The rate differs
        // for each id too, from 22050 to 25081.
        bank.SetSample(id, given != own.end() ? given->samples : std::vector<int16_t>(frames, int16_t(id + 1)),
                       22050 + uint32_t(id));
    }
    return bank;
}

}  // namespace test
