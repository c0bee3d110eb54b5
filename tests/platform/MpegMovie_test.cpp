/*
 * Checks the reading of MPEG program streams and the playing of movies made from them. The reader
 * tests send bytes, either from an encoded movie or written out by hand, through Demux and compare
 * the joined payloads with what went in. The player tests open a movie in a Harness, whose clock
 * moves only when the test moves it and whose sinks record what they are given. A test calls Run
 * and then Step, which advances the clock and calls Service once, so the times of pictures and of
 * the end can be checked to the millisecond. The last test uses the real audio device and real
 * time instead.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/os/MpegMovie.h"
#include "platform/os/movie/ProgramStream.h"
#include "support/MpegFixture.h"
#include "support/TempFolder.h"

namespace {

using os::movie::ProgramStreamReader;
using os::movie::StreamPacket;

// Hands out at most one chunk per Read, which lets a test place the reader's refills wherever it
// likes.
class MemorySource final : public os::movie::ByteSource
{
public:
    explicit MemorySource(std::string bytes, size_t chunk = 1 << 20) : mBytes(std::move(bytes)), mChunk(chunk) {}
    size_t Read(uint8_t* buffer, size_t count) override
    {
        // mPos never passes the size, so the subtraction cannot wrap, and at the end of the data n
        // is 0. Ten bytes in chunks of 7 come out as 7, 3 and then 0.
        const size_t n = std::min({count, mChunk, mBytes.size() - mPos});
        // A copy into a buffer of exactly the bytes left, so a read past the data shows under ASan.
        std::vector<uint8_t> exact(mBytes.begin() + long(mPos), mBytes.begin() + long(mPos + n));
        std::copy(exact.begin(), exact.end(), buffer);
        mPos += n;
        return n;
    }

private:
    std::string mBytes;
    size_t mChunk;
    size_t mPos = 0;
};

// Payloads are joined per kind of stream, so a result can be compared with the original stream
// however it was cut into packets.
struct Demuxed
{
    std::string video;
    std::string audio;
    int videoPackets = 0;
    int audioPackets = 0;
    bool cut = false;
    bool programStream = false;
    // -1 is no possible count, so it cannot be mistaken for the reader's answer.
    int announcedAudio = -1;
};

// Reads until Next gives no more packets, and only then asks the reader for its verdicts, which
// depend on how the data ended.
Demuxed Demux(std::string bytes, size_t chunk = 1 << 20)
{
    MemorySource source(std::move(bytes), chunk);
    ProgramStreamReader reader(source);
    Demuxed out;
    StreamPacket packet;
    while (reader.Next(packet)) {
        // Copied at once, since the packet only points at its data and the same packet object is
        // filled again by the next call.
        const std::string payload(reinterpret_cast<const char*>(packet.data), packet.size);
        if (os::movie::IsVideoStream(packet.streamId)) {
            out.video += payload;
            ++out.videoPackets;
        } else {
            // Everything that is not video lands here, so a private or padding packet the reader
            // wrongly handed out would spoil the audio comparison.
            out.audio += payload;
            ++out.audioPackets;
        }
    }
    out.cut = reader.WasCut();
    out.programStream = reader.IsProgramStream();
    out.announcedAudio = reader.AnnouncedAudioStreams();
    return out;
}

// A failed write is recorded, but the path is still returned, so callers check that the movie
// opened. The optional streams receive the video and audio as they were before being packed
// together.
std::string MakeMovie(const test::TempFolder& folder, const char* name, const test::MpegFixtureShape& shape,
                      test::MpegFixtureStreams* streams = nullptr)
{
    const std::string path = folder.Path(name);
    std::string error;
    EXPECT_TRUE(test::WriteMpegMovie(path, shape, &error, streams)) << error;
    return path;
}

// ---- recording sinks ----------------------------------------------------------------------------

struct ShownFrame
{
    uint32_t number;
    int width;
    int height;
    // The R, G, B and A bytes of the pixel in the middle of the picture.
    uint8_t centre[4];
    // The harness clock when the picture was shown, not the movie's own time.
    uint64_t time;
};

class FrameRecorder final : public os::MovieFrameSink
{
public:
    // Keeps only the centre pixel of each picture, after checking every other pixel against it,
    // because frame.rgba is not relied on after the call.
    void ShowFrame(const os::MovieFrame& frame) override
    {
        ShownFrame shown{frame.number, frame.width, frame.height, {}, *clock};
        // The byte offset of the centre pixel: for 64 x 48 it is (24 * 64 + 32) * 4 = 6272.
        const size_t centre = (size_t(frame.height / 2) * size_t(frame.width) + size_t(frame.width / 2)) * 4;
        std::copy(frame.rgba + centre, frame.rgba + centre + 4, shown.centre);
        // Every pixel of a flat picture is the same colour.
        for (size_t i = 0; i < size_t(frame.width) * size_t(frame.height) * 4; ++i) {
            // i % 4 picks the same channel of the centre pixel; the margin of 6 allows for lossy
            // coding.
            if (std::abs(int(frame.rgba[i]) - int(shown.centre[i % 4])) > 6)
                flat = false;
        }
        frames.push_back(shown);
    }
    // Has to be set before the first picture arrives, as ShowFrame reads through it.
    const uint32_t* clock = nullptr;
    std::vector<ShownFrame> frames;
    // Once false it stays false, so one check at the end of a test covers every picture shown.
    bool flat = true;
};

class AudioRecorder final : public os::MovieAudioSink
{
public:
    bool Open(int sampleRate, int channels) override
    {
        ++opens;
        rate = sampleRate;
        this->channels = channels;
        // Only the first Open can succeed, so a player that opened its sink twice would be refused
        // the second time.
        return opens == 1 && openResult;
    }
    void Queue(const int16_t* data, size_t frames) override
    {
        // A frame here is one sample for each channel, so 1152 stereo frames add 2304 values.
        samples.insert(samples.end(), data, data + frames * size_t(channels));
    }
    void SetPaused(bool paused) override { pausedHistory.push_back(paused); }
    void Close() override { ++closes; }

    // The length of all sound queued so far, rounded down: 1152 frames at 44100 Hz give 26 ms. A
    // rate of 0 means Open was never called, and testing it avoids a division by zero.
    uint64_t QueuedMs() const { return rate ? samples.size() / size_t(channels) * 1000 / size_t(rate) : 0; }

    // Read when Open is called, so a test may still change it after the movie is made, as long as
    // the sink has not been opened.
    bool openResult = true;
    int opens = 0;
    int closes = 0;
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;
    // Every change in order; the last entry is the state the sink is in now.
    std::vector<bool> pausedHistory;
};

// A movie with a clock the test moves and sinks that record.
struct Harness
{
    // The movie stays null when Open refuses the file, so a test has to check it before calling
    // Step. The callbacks hold this object's address, so a Harness must stay where it was made.
    explicit Harness(const std::string& path)
    {
        frames.clock = &now;
        os::MpegMovieSetup setup;
        setup.clock = [this] { return now; };
        setup.frames = &frames;
        setup.audio = &audio;
        setup.onEnd = [this] { ++ends; };
        movie = os::MpegMovie::Open(path.c_str(), std::move(setup));
    }
    // However large the step, there is only one Service, so a big step plays the part of a late
    // one.
    void Step(uint32_t ms)
    {
        now += ms;
        movie->Service();
    }

    // Starts away from 0, so a player that took the clock's value for the time since Run would be
    // found out.
    uint32_t now = 1000;
    FrameRecorder frames;
    AudioRecorder audio;
    int ends = 0;
    // Declared last and so destroyed first, while the sinks and the clock it refers to still
    // exist.
    std::unique_ptr<os::MpegMovie> movie;
};

// The grey level for a luma value, with 16 to 235 stretched to 0 to 255 in whole numbers: 60 gives
// 44 * 255 / 219 = 51, and 200 gives 214.
uint8_t Expected(uint8_t y)
{
    return static_cast<uint8_t>(std::clamp((int(y) - 16) * 255 / 219, 0, 255));
}

}  // namespace

// ---- the program-stream reader --------------------------------------------------------------------

TEST(MovieProgramStream, GivesBackTheStreamsTheMovieWasMadeOf)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.audio = true;
    test::MpegFixtureStreams streams;
    const std::string path = MakeMovie(folder, "av.mpg", shape, &streams);
    ASSERT_FALSE(streams.video.empty());
    ASSERT_FALSE(streams.audio.empty());
    // Read in small pieces too, so packets straddle the reader's refills.
    for (size_t chunk : {size_t(1) << 20, size_t(1000), size_t(7)}) {
        // Seven bytes are fewer than the 12 of an MPEG-1 pack header, so with the smallest chunk
        // even the headers arrive in parts.
        const Demuxed out = Demux(folder.ReadFile("av.mpg"), chunk);
        EXPECT_TRUE(out.programStream);
        EXPECT_FALSE(out.cut);
        EXPECT_EQ(out.video, streams.video) << chunk;
        EXPECT_EQ(out.audio, streams.audio) << chunk;
        EXPECT_GT(out.videoPackets, 0);
        EXPECT_GT(out.audioPackets, 0);
        EXPECT_EQ(out.announcedAudio, 1);
    }
    // The same movie without sound; streams is filled again, so the comparison below is with the
    // new video.
    shape.audio = false;
    MakeMovie(folder, "v.mpg", shape, &streams);
    const Demuxed out = Demux(folder.ReadFile("v.mpg"));
    EXPECT_EQ(out.video, streams.video);
    EXPECT_EQ(out.audioPackets, 0);
    EXPECT_EQ(out.announcedAudio, 0);
}

namespace {

// A plain string literal would be cut at its first zero byte when turned into a std::string; this
// keeps the zeros, and takes values above 127 without a cast at each use.
std::string Bytes(std::initializer_list<int> values)
{
    std::string out;
    for (int v : values)
        out.push_back(static_cast<char>(v));
    return out;
}

// The byte after the four-byte start code tells the two kinds of pack apart: its top bits are 0010
// in MPEG-1 and 01 in MPEG-2.
const std::string kMpeg1Pack = Bytes({0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0x1A, 0xE7});
const std::string kMpeg2Pack =
    Bytes({0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0, 0x03, 0xF8, 0xF9, 0xFF});  // 1 stuffing byte

}  // namespace

TEST(MovieProgramStream, ReadsPacketHeadersOfBothKinds)
{
    struct Case
    {
        const char* what;
        std::string bytes;
        std::string video;
        std::string audio;
        // True when the data stops inside a pack or a packet, and false when it stops between
        // packets or at the program end code.
        bool cut;
    };
    const std::string padding = Bytes({0, 0, 1, 0xBE, 0, 3, 0xFF, 0xFF, 0xFF});
    const std::string systemHeader = Bytes({0, 0, 1, 0xBB, 0, 2, 0x80, 0x01});
    // The two bytes after a packet's start code give its length, counting everything that follows
    // them. In the first case 17 stands for 14 header bytes and the 3 of "abc". A case that
    // changes a header has to change this number too, or the packet would run into the next one.
    const Case cases[] = {
        {"MPEG-1 stuffing, buffer size and both time stamps",
         kMpeg1Pack + Bytes({0, 0, 1, 0xE0, 0, 17, 0xFF, 0xFF, 0x60, 0x2E, 0x31, 0, 1, 0, 1, 0x11, 0, 1, 0, 1}) + "abc",
         "abc", "", false},
        {"MPEG-1 presentation time stamp only", kMpeg1Pack + Bytes({0, 0, 1, 0xC0, 0, 7, 0x21, 0, 1, 0, 1}) + "xy", "",
         "xy", false},
        {"MPEG-1 without time stamps", kMpeg1Pack + Bytes({0, 0, 1, 0xE0, 0, 4, 0x0F}) + "abc", "abc", "", false},
        {"MPEG-2 packet header", kMpeg2Pack + Bytes({0, 0, 1, 0xE0, 0, 11, 0x81, 0x80, 5, 0x21, 0, 1, 0, 1}) + "abc",
         "abc", "", false},
        {"padding, the system header and other streams are stepped over",
         kMpeg1Pack + systemHeader + padding + Bytes({0, 0, 1, 0xBD, 0, 2, 'n', 'o'}) +
             Bytes({0, 0, 1, 0xC0, 0, 3, 0x0F, 'o', 'k'}),
         "", "ok", false},
        {"the program end code ends the stream",
         kMpeg1Pack + Bytes({0, 0, 1, 0xE0, 0, 2, 0x0F, 'a', 0, 0, 1, 0xB9, 0, 0, 1, 0xE0, 0, 2, 0x0F, 'b'}), "a", "",
         false},
        {"a packet longer than the data is handed out to the cut and ends the stream",
         kMpeg1Pack + Bytes({0, 0, 1, 0xE0, 0x10, 0, 0x0F}) + "abc", "abc", "", true},
        {"a packet header cut short gives nothing", kMpeg1Pack + Bytes({0, 0, 1, 0xE0, 0, 40, 0xFF, 0xFF}), "", "",
         true},
        {"a damaged packet header loses that packet only",
         kMpeg1Pack + Bytes({0, 0, 1, 0xE0, 0, 3, 0x99, 'x', 'y'}) + Bytes({0, 0, 1, 0xE0, 0, 2, 0x0F, 'z'}), "z", "",
         false},
        {"bytes between packets are stepped over",
         kMpeg1Pack + "junk" + Bytes({0, 0, 1, 0xB3}) + Bytes({0, 0, 1, 0xE0, 0, 2, 0x0F, 'z'}), "z", "", false},
        {"zero bytes before the first pack are allowed",
         Bytes({0, 0, 0}) + kMpeg1Pack + Bytes({0, 0, 1, 0xE0, 0, 2, 0x0F, 'z'}), "z", "", false},
        {"a pack header cut short ends the stream",
         kMpeg1Pack + Bytes({0, 0, 1, 0xE0, 0, 2, 0x0F, 'z', 0, 0, 1, 0xBA, 0x21}), "z", "", true},
    };
    for (const Case& c : cases) {
        // With chunks of one byte there is a refill between any two bytes, so every field of every
        // header is split once.
        for (size_t chunk : {size_t(1) << 20, size_t(1)}) {
            const Demuxed out = Demux(c.bytes, chunk);
            EXPECT_TRUE(out.programStream) << c.what;
            EXPECT_EQ(out.video, c.video) << c.what;
            EXPECT_EQ(out.audio, c.audio) << c.what;
            EXPECT_EQ(out.cut, c.cut) << c.what;
        }
    }
}

TEST(MovieProgramStream, RefusesDataThatIsNoProgramStream)
{
    // A program stream has to begin with a pack. The fourth case holds a valid packet and a valid
    // pack, but in the wrong order, and must be refused as firmly as plain text.
    const std::string cases[] = {
        "",
        "hello, this is a text file and no movie at all",
        Bytes({0, 0, 1, 0xB3, 0x04, 0, 0x30, 0x13}) + "an elementary video stream",
        Bytes({0, 0, 1, 0xE0, 0, 2, 0x0F, 'z'}) + kMpeg1Pack,
        Bytes({0xFF, 0xFB, 0x90, 0x64}) + "an audio stream",
    };
    for (const std::string& bytes : cases) {
        const Demuxed out = Demux(bytes);
        EXPECT_FALSE(out.programStream);
        EXPECT_TRUE(out.video.empty());
        EXPECT_TRUE(out.audio.empty());
    }
}

TEST(MovieProgramStream, EveryCutOfARealMovieReadsSafely)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.audio = true;
    test::MpegFixtureStreams streams;
    MakeMovie(folder, "av.mpg", shape, &streams);
    const std::string whole = folder.ReadFile("av.mpg");
    // Makes sure that the part read at every single length lies wholly inside the movie.
    ASSERT_GT(whole.size(), 3000u);
    // Every length up to 3000, then strides of 997: 3000, 3997, 4994 and so on. The full length is
    // left to the earlier test.
    for (size_t length = 0; length < whole.size(); length += length < 3000 ? 1 : 997) {
        const Demuxed out = Demux(whole.substr(0, length), 4096);
        // What comes out is a beginning of each stream, never more than the data held.
        EXPECT_EQ(streams.video.compare(0, out.video.size(), out.video), 0) << length;
        // The comparison is 0 only if the output equals the first bytes of the stream; output
        // longer than the stream fails as well.
        EXPECT_EQ(streams.audio.compare(0, out.audio.size(), out.audio), 0) << length;
        EXPECT_LE(out.video.size() + out.audio.size(), length);
    }
}

// ---- the player -------------------------------------------------------------------------------------

TEST(MoviePlayer, ShowsEveryPictureAtTheStreamRateAndEndsOnce)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;  // 12 grey pictures at 25 a second
    Harness h(MakeMovie(folder, "grey.mpg", shape));
    ASSERT_NE(h.movie, nullptr);
    EXPECT_EQ(h.movie->Width(), 64);
    EXPECT_EQ(h.movie->Height(), 48);
    EXPECT_EQ(h.movie->FramePeriodMicroseconds(), 40000u);
    EXPECT_EQ(h.movie->State(), os::MpegMovieState::Stopped);
    EXPECT_FALSE(h.movie->HasAudio());

    // Nothing plays before Run.
    h.Step(500);
    EXPECT_TRUE(h.frames.frames.empty());

    // The clock stands at 1500 now, and the movie's time counts from here, not from when the file
    // was opened.
    EXPECT_TRUE(h.movie->Run());
    EXPECT_EQ(h.movie->State(), os::MpegMovieState::Running);
    h.Step(0);
    // 56 steps of 10 ms make 560 ms, which is 80 ms more than the 12 pictures last, so a second
    // call of onEnd would be noticed.
    for (int step = 0; step < 12 * 4 + 8; ++step)
        h.Step(10);

    ASSERT_EQ(h.frames.frames.size(), 12u);
    for (uint32_t n = 0; n < 12; ++n) {
        const ShownFrame& f = h.frames.frames[n];
        EXPECT_EQ(f.number, n);
        EXPECT_EQ(f.width, 64);
        EXPECT_EQ(f.height, 48);
        // Picture n is due n periods after the start, and the 10 ms steps land on each exactly.
        EXPECT_EQ(f.time, 1500u + 40u * n) << n;
        // The pictures differ in brightness, so the grey level shows that picture n really is the
        // nth one and not a repeat.
        const uint8_t grey = Expected(test::PictureColour(int(n)).y);
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(f.centre[c], grey, 4) << "picture " << n << " channel " << c;
        EXPECT_EQ(f.centre[3], 255);
    }
    EXPECT_TRUE(h.frames.flat);
    EXPECT_EQ(h.ends, 1);
    EXPECT_TRUE(h.movie->HasEnded());
    EXPECT_EQ(h.movie->FramesDecoded(), 12u);
}

TEST(MoviePlayer, GivesOutTheLastPicturesOfAStreamWithoutItsEndCode)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    test::MpegFixtureStreams streams;
    MakeMovie(folder, "grey.mpg", shape, &streams);
    // The video stream again, without its sequence end code, in packets of our own.
    std::string video = streams.video;
    // Checks that the four bytes about to be dropped are the end code and not picture data.
    ASSERT_EQ(video.substr(video.size() - 4), Bytes({0, 0, 1, 0xB7}));
    video.resize(video.size() - 4);
    std::string movie;
    for (size_t at = 0; at < video.size(); at += 300) {
        const std::string payload = video.substr(at, 300);
        // The length counts the 0x0F byte as well as the payload: 300 bytes give 301, written as
        // the bytes 1 and 45.
        movie +=
            kMpeg1Pack + Bytes({0, 0, 1, 0xE0, int((payload.size() + 1) >> 8), int((payload.size() + 1) & 0xFF), 0x0F});
        movie += payload;
    }
    folder.WriteFile("noend.mpg", movie);
    Harness h(folder.Path("noend.mpg"));
    ASSERT_NE(h.movie, nullptr);
    h.movie->Run();
    h.Step(0);
    // Steps of one picture period, so none is skipped. The limit of 60 makes a movie that never
    // ends fail the test instead of hanging it.
    for (int step = 0; step < 60 && h.ends == 0; ++step)
        h.Step(40);
    ASSERT_EQ(h.frames.frames.size(), 12u);
    // With no end code, only the end of the data can tell the decoder to give up the last picture
    // it holds.
    EXPECT_EQ(h.frames.frames.back().number, 11u);
    EXPECT_NEAR(h.frames.frames.back().centre[0], Expected(test::PictureColour(11).y), 4);
    EXPECT_EQ(h.ends, 1);
}

// A movie whose sequences change the picture size: every picture is shown at the size of the
// sequence it belongs to, the last one of a sequence too (it comes out as the next sequence's
// header is read).
TEST(MoviePlayer, EachPictureIsShownAtTheSizeOfItsOwnSequence)
{
    struct Sequence
    {
        int width;
        int height;
        int frames;
        // Each sequence has its own brightness, so a picture can be matched to its sequence by
        // colour as well as by size.
        uint8_t y;
    } sequences[] = {{64, 48, 6, 60}, {96, 64, 5, 200}, {32, 32, 4, 120}};
    std::vector<test::MpegFixtureShape> shapes;
    for (const Sequence& sequence : sequences) {
        test::MpegFixtureShape shape;
        shape.width = sequence.width;
        shape.height = sequence.height;
        shape.frames = sequence.frames;
        shape.oneColour = true;
        shape.colour.y = sequence.y;
        shapes.push_back(shape);
    }
    test::TempFolder folder;
    std::string error;
    ASSERT_TRUE(test::WriteMpegMovieOfSequences(folder.Path("sizes.mpg"), shapes, &error)) << error;
    Harness h(folder.Path("sizes.mpg"));
    ASSERT_NE(h.movie, nullptr);
    h.movie->Run();
    h.Step(0);
    for (int step = 0; step < 200 && h.ends == 0; ++step)
        h.Step(10);
    EXPECT_EQ(h.ends, 1);

    // One entry for each picture, pointing at its sequence: 0 to 5 belong to the first, 6 to 10 to
    // the second and 11 to 14 to the third.
    std::vector<const Sequence*> expected;
    for (const Sequence& sequence : sequences)
        expected.insert(expected.end(), size_t(sequence.frames), &sequence);
    ASSERT_EQ(h.frames.frames.size(), expected.size());
    for (size_t n = 0; n < expected.size(); ++n) {
        const ShownFrame& f = h.frames.frames[n];
        EXPECT_EQ(f.width, expected[n]->width) << n;
        EXPECT_EQ(f.height, expected[n]->height) << n;
        EXPECT_NEAR(f.centre[0], Expected(expected[n]->y), 4) << n;
    }
    EXPECT_TRUE(h.frames.flat);
}

// A sequence wider than any screen the movie is shown on (1920 x 1088 at most) is played as
// damage: its pictures are not shown, and the sequences around it play as they are.
TEST(MoviePlayer, ASequenceLargerThanTheLargestPictureIsNotShown)
{
    std::vector<test::MpegFixtureShape> shapes;
    // The two middle sequences are each 16 pixels, one macroblock, over the limit in one direction
    // only, so width and height are tested apart.
    for (const auto& [width, height, frames] : {std::tuple{64, 48, 3}, std::tuple{1936, 32, 2}, std::tuple{32, 1104, 2},
                                                std::tuple{64, 48, 2}}) {
        test::MpegFixtureShape shape;
        shape.width = width;
        shape.height = height;
        shape.frames = frames;
        shape.oneColour = true;
        shapes.push_back(shape);
    }
    test::TempFolder folder;
    std::string error;
    ASSERT_TRUE(test::WriteMpegMovieOfSequences(folder.Path("wide.mpg"), shapes, &error)) << error;
    Harness h(folder.Path("wide.mpg"));
    ASSERT_NE(h.movie, nullptr);
    h.movie->Run();
    h.Step(0);
    for (int step = 0; step < 200 && h.ends == 0; ++step)
        h.Step(10);
    EXPECT_EQ(h.ends, 1);
    // The 3 pictures before and the 2 after the oversized sequences.
    ASSERT_EQ(h.frames.frames.size(), 5u);
    for (const ShownFrame& f : h.frames.frames) {
        EXPECT_EQ(f.width, 64);
        EXPECT_EQ(f.height, 48);
    }
}

// A damaged movie ends with the headers of a sequence of another size and no picture of it. The
// decoder then offers the last picture again from memory the new sequence gave back: it is not
// shown again, and the picture due in the same late service as the end keeps its own size.
TEST(MoviePlayer, AFinalSequenceWithoutPicturesShowsNothingOfItsOwn)
{
    test::MpegFixtureShape first;
    first.frames = 6;
    test::TempFolder folder;
    std::string error;
    // The second shape adds the headers of a 160 x 96 sequence but no picture.
    ASSERT_TRUE(test::WriteMpegMovieOfSequences(folder.Path("cut.mpg"), {first, test::HeadersOnlyShape(160, 96)},
                                                &error))
        << error;
    Harness h(folder.Path("cut.mpg"));
    ASSERT_NE(h.movie, nullptr);
    h.movie->Run();
    h.Step(0);
    // Picture 4 is due at 160 ms and picture 5 at 200 ms, so one picture is still to come.
    h.Step(170);  // pictures up to 4
    ASSERT_EQ(h.frames.frames.back().number, 4u);
    h.Step(400);  // picture 5 and the end of the data at once
    EXPECT_EQ(h.ends, 1);
    // The last picture offered a second time must not be counted either.
    EXPECT_EQ(h.movie->FramesDecoded(), 6u);
    ASSERT_EQ(h.frames.frames.back().number, 5u);
    for (const ShownFrame& f : h.frames.frames) {
        EXPECT_EQ(f.width, 64) << f.number;
        EXPECT_EQ(f.height, 48) << f.number;
    }
    EXPECT_NEAR(h.frames.frames.back().centre[0], Expected(test::PictureColour(5).y), 4);
}

TEST(MoviePlayer, TheEndComesWhenTheLastPictureHasHadItsTime)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.frames = 5;
    Harness h(MakeMovie(folder, "five.mpg", shape));
    ASSERT_NE(h.movie, nullptr);
    h.movie->Run();
    h.Step(0);
    h.Step(199);  // picture 4 is due at 160 ms, and its time runs to 200 ms
    EXPECT_EQ(h.frames.frames.back().number, 4u);
    EXPECT_EQ(h.ends, 0);
    // Exactly 200 ms, five periods of 40 ms: the end belongs to this millisecond and not to the
    // one after.
    h.Step(1);
    EXPECT_EQ(h.ends, 1);
    h.Step(1000);
    EXPECT_EQ(h.ends, 1);
    // Only pictures 0 and 4, because each of the two services showed the one picture due at that
    // moment.
    EXPECT_EQ(h.frames.frames.size(), 2u);
}

TEST(MoviePlayer, FollowsTheFrameRateOfTheStream)
{
    struct Case
    {
        int rate;
        // Whole microseconds, rounded down: 1000000 / 30 gives 33333.
        uint32_t periodUs;
    };
    for (const Case c : {Case{25, 40000}, Case{30, 33333}, Case{24, 41666}, Case{50, 20000}}) {
        test::TempFolder folder;
        test::MpegFixtureShape shape;
        shape.frameRate = c.rate;
        shape.frames = 10;
        Harness h(MakeMovie(folder, "rate.mpg", shape));
        ASSERT_NE(h.movie, nullptr);
        EXPECT_EQ(h.movie->FramePeriodMicroseconds(), c.periodUs) << c.rate;
        h.movie->Run();
        // The first service comes at 1 ms and not at 0, so picture 0 is shown one millisecond
        // late; the margin below allows for it.
        for (int ms = 0; ms < 2000 && h.ends == 0; ++ms)
            h.Step(1);
        ASSERT_EQ(h.frames.frames.size(), 10u) << c.rate;
        for (uint32_t n = 0; n < 10; ++n) {
            // Shown at the first whole millisecond at or after n periods.
            const uint64_t due = (uint64_t(n) * c.periodUs + 999) / 1000;
            // At 30 pictures a second, picture 1 is due at 33.333 ms, which rounds up to 34.
            EXPECT_NEAR(double(h.frames.frames[n].time - 1000), double(due), 1.0) << c.rate << " picture " << n;
        }
        // The end comes after ten full periods, not when the tenth picture appears.
        EXPECT_NEAR(double(h.now - 1000), 10.0 * c.periodUs / 1000.0, 1.5) << c.rate;
    }
}

TEST(MoviePlayer, ALateServiceShowsOnlyThePictureNowDue)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    Harness h(MakeMovie(folder, "grey.mpg", shape));
    ASSERT_NE(h.movie, nullptr);
    h.movie->Run();
    h.Step(210);  // pictures 0..5 are due; only 5 is worth showing
    ASSERT_EQ(h.frames.frames.size(), 1u);
    EXPECT_EQ(h.frames.frames[0].number, 5u);
    // The five skipped pictures were decoded all the same, since later pictures are built on
    // earlier ones.
    EXPECT_EQ(h.movie->FramesDecoded(), 6u);
    h.Step(10000);  // far past the end: the last picture still comes out, then the end
    ASSERT_EQ(h.frames.frames.size(), 2u);
    EXPECT_EQ(h.frames.frames[1].number, 11u);
    EXPECT_EQ(h.ends, 1);
}

TEST(MoviePlayer, PauseAndStopHoldTheMovieAndRunGoesOn)
{
    // Stop and Pause go through the same steps, because Stop also keeps the place in the movie and
    // does not rewind it; only the reported state differs.
    for (const bool stop : {false, true}) {
        test::TempFolder folder;
        test::MpegFixtureShape shape;
        Harness h(MakeMovie(folder, "grey.mpg", shape));
        ASSERT_NE(h.movie, nullptr);
        h.movie->Run();
        h.Step(0);
        h.Step(85);  // picture 1 was never due at a service
        EXPECT_EQ(h.frames.frames.back().number, 2u);
        EXPECT_EQ(h.frames.frames.size(), 2u);
        // Only the clock moves here, without a Service, so Pause or Stop has to read the clock
        // itself to arrive at 95 ms.
        h.now += 10;  // time up to the pause still counts
        EXPECT_TRUE(stop ? h.movie->Stop() : h.movie->Pause());
        EXPECT_EQ(h.movie->State(), stop ? os::MpegMovieState::Stopped : os::MpegMovieState::Paused);
        EXPECT_EQ(h.movie->Time(), 95u);
        // A whole minute passes while the movie is held, and none of it may count once Run is
        // called again.
        h.Step(60000);
        EXPECT_EQ(h.frames.frames.size(), 2u);
        EXPECT_EQ(h.ends, 0);
        EXPECT_EQ(h.movie->Time(), 95u);

        EXPECT_TRUE(h.movie->Run());
        h.Step(24);  // 119 ms: picture 2 still
        EXPECT_EQ(h.frames.frames.size(), 2u);
        h.Step(1);  // 120 ms: picture 3
        EXPECT_EQ(h.frames.frames.back().number, 3u);
        h.Step(1000);
        EXPECT_EQ(h.ends, 1);
    }
}

TEST(MoviePlayer, PlaysItsSoundInStepWithThePicture)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.audio = true;
    shape.audioMs = 1000;
    // 25 pictures of 40 ms last exactly as long as the sound asked for.
    shape.frames = 25;
    Harness h(MakeMovie(folder, "av.mpg", shape));
    ASSERT_NE(h.movie, nullptr);
    h.Step(100);
    EXPECT_TRUE(h.audio.samples.empty());  // nothing sounds before Run

    h.movie->Run();
    h.Step(0);
    EXPECT_TRUE(h.movie->HasAudio());
    EXPECT_EQ(h.audio.opens, 1);
    EXPECT_EQ(h.audio.rate, 44100);
    EXPECT_EQ(h.audio.channels, 2);
    ASSERT_FALSE(h.audio.pausedHistory.empty());
    EXPECT_FALSE(h.audio.pausedHistory.back());
    uint64_t lastQueued = 0;
    while (h.ends == 0 && h.now < 5000) {
        h.Step(10);
        const uint64_t queued = h.audio.QueuedMs();
        const uint64_t time = h.movie->Time();
        // The sound is queued ahead of the picture, never behind it, and never far ahead.
        if (time < 900) {
            // Sound has to be queued early, or it would run dry between two services, but not so
            // early that much of it waits unheard. Near the end there is little left to queue, so
            // the check stops at 900 ms.
            EXPECT_GE(queued, time + 100) << time;
            EXPECT_LE(queued, time + 600) << time;
        }
        EXPECT_GE(queued, lastQueued);
        lastQueued = queued;
    }
    EXPECT_EQ(h.ends, 1);
    EXPECT_EQ(h.frames.frames.size(), 25u);
    // The tone lasts its second (the encoder adds at most a few frames of 1152 samples); the end
    // waits for it.
    EXPECT_GE(h.audio.QueuedMs(), 990u);
    EXPECT_LE(h.audio.QueuedMs(), 1100u);
    // The encoder may pad the sound beyond the last picture, and the end must not cut that off.
    EXPECT_GE(h.movie->Time(), h.audio.QueuedMs());

    // It is the 440 Hz tone: count the rising zero crossings of the left channel in its middle.
    int crossings = 0;
    // The middle half second, counted in frames: 11025 up to 33075. At 440 Hz it holds 220 rising
    // crossings.
    const size_t first = 44100 / 4, last = 44100 * 3 / 4;
    for (size_t i = first; i < last; ++i) {
        // Left and right samples alternate, so 2 * i is the left one of frame i and 2 * i + 2 the
        // left one of the next.
        if (h.audio.samples[2 * i] < 0 && h.audio.samples[2 * i + 2] >= 0)
            ++crossings;
    }
    EXPECT_NEAR(crossings, 220, 3);

    // The sink stays open after the end of the movie and is closed when the movie is destroyed.
    h.movie.reset();
    EXPECT_EQ(h.audio.closes, 1);
}

TEST(MoviePlayer, PauseSilencesTheSound)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.audio = true;
    Harness h(MakeMovie(folder, "av.mpg", shape));
    ASSERT_NE(h.movie, nullptr);
    h.movie->Run();
    h.Step(100);
    // No Service follows any of these calls, so the sink has to be told within Pause, Run and Stop
    // themselves.
    h.movie->Pause();
    EXPECT_TRUE(h.audio.pausedHistory.back());
    h.movie->Run();
    EXPECT_FALSE(h.audio.pausedHistory.back());
    h.movie->Stop();
    EXPECT_TRUE(h.audio.pausedHistory.back());
}

TEST(MoviePlayer, PlaysWithoutSoundWhenTheOutputWillNotOpen)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.audio = true;
    shape.audioMs = 2000;  // longer than the 12 pictures
    const std::string path = MakeMovie(folder, "av.mpg", shape);
    // Both rounds hand a sink to the movie; in the false round its Open fails.
    for (const bool withSink : {true, false}) {
        std::unique_ptr<Harness> h = std::make_unique<Harness>(path);
        if (!withSink) {
            // Set after the file was opened, which is early enough because the player opens its
            // sink only later.
            h->audio.openResult = false;
        }
        ASSERT_NE(h->movie, nullptr);
        h->movie->Run();
        while (h->ends == 0 && h->now < 10000)
            h->Step(10);
        EXPECT_EQ(h->frames.frames.size(), 12u);
        // The sound's length decides the end whether or not it could be heard.
        EXPECT_GE(h->movie->Time(), 2000u);
        // The 100 ms allow for the encoder's padding and the 10 ms step.
        EXPECT_LE(h->movie->Time(), 2100u);
        EXPECT_EQ(h->audio.closes, 0);
        h->movie.reset();
        // A sink that never opened must not be closed.
        EXPECT_EQ(h->audio.closes, withSink ? 1 : 0);
    }
}

TEST(MoviePlayer, RefusesFilesItCannotPlay)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    test::MpegFixtureStreams streams;
    MakeMovie(folder, "good.mpg", shape, &streams);
    const std::string good = folder.ReadFile("good.mpg");
    ASSERT_GT(good.size(), 200u);
    std::string noise;
    // A fixed start value gives the same noise on every run, so a failure can be repeated.
    uint32_t state = 12345;
    for (int i = 0; i < 100000; ++i) {
        state = state * 214013 + 2531011;
        // The low bits of such a generator repeat after a short cycle, so a higher byte is taken.
        noise.push_back(static_cast<char>(state >> 16));
    }
    std::string noisyPacks = good.substr(0, 12);  // a pack header, then noise
    noisyPacks += noise;
    struct Case
    {
        const char* name;
        std::string bytes;
    };
    // The cases reach different depths: no packs at all, a pack followed by rubbish, bare video
    // without packs, and a good beginning that stops after 40 bytes.
    const Case cases[] = {
        {"empty.mpg", ""},
        {"text.mpg", "this is not a movie\n"},
        {"noise.mpg", noise},
        {"noisypack.mpg", noisyPacks},
        {"elementary.mpg", streams.video},
        {"header.mpg", good.substr(0, 40)},
    };
    for (const Case& c : cases) {
        folder.WriteFile(c.name, c.bytes);
        Harness h(folder.Path(c.name));
        EXPECT_EQ(h.movie, nullptr) << c.name;
        // A refusal may come after the sink was opened, and in that case it has to be closed
        // again.
        EXPECT_EQ(h.audio.opens, h.audio.closes) << c.name;
    }
    Harness missing(folder.Path("missing.mpg"));
    EXPECT_EQ(missing.movie, nullptr);
}

TEST(MoviePlayer, AMovieCutShortEndsAtTheCut)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.audio = true;
    shape.frames = 25;
    shape.audioMs = 1000;
    MakeMovie(folder, "av.mpg", shape);
    const std::string whole = folder.ReadFile("av.mpg");
    // Carried from one length to the next, so the percentages have to stay in rising order.
    uint32_t lastShown = 0;
    for (const size_t percent : {20, 50, 80, 99}) {
        folder.WriteFile("cut.mpg", whole.substr(0, whole.size() * percent / 100));
        Harness h(folder.Path("cut.mpg"));
        ASSERT_NE(h.movie, nullptr) << percent;
        h.movie->Run();
        while (h.ends == 0 && h.now < 20000)
            h.Step(10);
        EXPECT_EQ(h.ends, 1) << percent;
        EXPECT_LE(h.frames.frames.size(), 25u);
        // A longer piece of the file plays at least as far.
        const uint32_t shown = h.frames.frames.empty() ? 0 : h.frames.frames.back().number + 1;
        EXPECT_GE(shown, lastShown) << percent;
        lastShown = shown;
    }
    // Without this, a player that showed nothing of any piece would pass the comparisons above.
    EXPECT_GT(lastShown, 12u);
}

TEST(MoviePlayer, DamagedBytesNeverKeepTheMovieFromEnding)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.audio = true;
    MakeMovie(folder, "av.mpg", shape);
    const std::string whole = folder.ReadFile("av.mpg");
    uint32_t state = 7;
    auto next = [&state] {
        state = state * 214013 + 2531011;
        return state >> 8;
    };
    int played = 0;
    for (int round = 0; round < 40; ++round) {
        std::string damaged = whole;
        // Round 0 changes one byte and round 19 changes twenty, then the count starts again. The
        // seed is fixed, so each round does the same damage on every run.
        for (int i = 0; i <= round % 20; ++i)
            damaged[next() % damaged.size()] = static_cast<char>(next());
        folder.WriteFile("damaged.mpg", damaged);
        Harness h(folder.Path("damaged.mpg"));
        if (!h.movie)
            continue;  // the damage hit what Open needs
        h.movie->Run();
        // The clock limit turns a movie that never ends into a failed check instead of an endless
        // loop.
        while (h.ends == 0 && h.now < 60000)
            h.Step(10);
        EXPECT_EQ(h.ends, 1) << round;
        ++played;
    }
    // Damage may keep Open from accepting a file, but at least half of the 40 have to play, or the
    // test would prove little.
    EXPECT_GE(played, 20);
}

TEST(MoviePlayer, OpensThePathTheGameGives)
{
    test::TempFolder folder;
    folder.MakeFolder("Movies");
    test::MpegFixtureShape shape;
    shape.frames = 2;
    // On disk the path is written with other capitals than the one asked for below, which also
    // uses a backslash, so the player has to match it regardless of case and separator.
    MakeMovie(folder, "Movies/logo.MPG", shape);
    const std::string old = std::filesystem::current_path().string();
    // The path is relative, so the working directory has to be the temporary folder while the file
    // is opened. It belongs to the whole process and is put back before the result is checked.
    std::filesystem::current_path(folder.Path());
    Harness h("movies\\Logo.mpg");
    std::filesystem::current_path(old);
    EXPECT_NE(h.movie, nullptr);
}

// ---- the audio device -------------------------------------------------------------------------------

TEST(MovieAudioBackend, PlaysAMovieThroughTheAudioDevice)
{
    test::TempFolder folder;
    test::MpegFixtureShape shape;
    shape.audio = true;
    shape.frames = 5;
    shape.audioMs = 300;
    const std::string path = MakeMovie(folder, "av.mpg", shape);
    std::unique_ptr<os::MovieAudioSink> device = os::CreateDeviceAudioSink();
    // Opened once by itself, so a machine without a working device fails here and not somewhere in
    // playback. The movie opens the same sink again, which therefore has to work after a Close.
    ASSERT_TRUE(device->Open(44100, 2));
    device->Close();

    const auto start = std::chrono::steady_clock::now();
    os::MpegMovieSetup setup;
    setup.clock = [start] {
        return uint32_t(
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count());
    };
    // No picture sink is given: the pictures are decoded and counted without being shown anywhere.
    setup.audio = device.get();
    int ends = 0;
    setup.onEnd = [&ends] { ++ends; };
    // Declared after the sink, so it is destroyed first and never holds a pointer to a device that
    // is gone.
    std::unique_ptr<os::MpegMovie> movie = os::MpegMovie::Open(path.c_str(), std::move(setup));
    ASSERT_NE(movie, nullptr);
    movie->Run();
    // The limit of five seconds keeps a device that never plays from hanging the test.
    while (ends == 0 && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
        movie->Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(ends, 1);
    EXPECT_TRUE(movie->HasAudio());
    // Five pictures last only 200 ms, so reaching 300 shows that the end waited for the sound.
    EXPECT_GE(movie->Time(), 300u);
    EXPECT_EQ(movie->FramesDecoded(), 5u);
}
