// The movie player over the program-stream reader and the two decoders.
//
// Picture n of the stream is due n frame periods after the movie started, on the movie's own time
// (which moves only while it runs). The reader hands packets out in file order, so the video
// packets that come while the player looks ahead for sound are kept until the picture decoder
// asks for them.
#include "platform/os/MpegMovie.h"

#include <algorithm>
#include <deque>
#include <vector>

#include "platform/os/Files.h"
#include "platform/os/Os.h"
#include "platform/os/movie/AudioDecoder.h"
#include "platform/os/movie/ProgramStream.h"
#include "platform/os/movie/VideoDecoder.h"

namespace os {

namespace {

using movie::AudioDecoder;
using movie::ProgramStreamReader;
using movie::StreamPacket;
using movie::VideoDecoder;

constexpr uint64_t kTicksPerMillisecond = 27000;  // the video decoder's frame period runs at 27 MHz
constexpr uint64_t kPtsPerMillisecond = 90;
constexpr uint64_t kAudioLeadMs = 250;                  // how far the sound is kept queued ahead of the picture
constexpr size_t kMaxHeldVideoBytes = 8 * 1024 * 1024;  // video held back while looking for sound
constexpr uint64_t kMaxOpenBytes = 4 * 1024 * 1024;     // how far Open reads for the first sequence header
constexpr uint64_t kMaxAudioOffsetMs = 2000;            // a larger start difference is damage, not intent

class FileSource final : public movie::ByteSource
{
public:
    explicit FileSource(File* file) : mFile(file) {}
    ~FileSource() override { CloseFile(mFile); }
    size_t Read(uint8_t* buffer, size_t count) override { return ReadFile(mFile, buffer, count); }

private:
    File* mFile;
};

}  // namespace

struct MpegMovie::Player
{
    explicit Player(File* file, MpegMovieSetup&& setup) : source(file), reader(source), setup(std::move(setup)) {}
    ~Player()
    {
        if (audioOpen)
            setup.audio->Close();
    }
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    uint32_t Now() const { return setup.clock ? setup.clock() : GetMillisecondTime(); }

    // ---- reading ------------------------------------------------------------------------------

    // Reads the next packet and sends it where it belongs. False at the end of the stream.
    bool ReadPacket()
    {
        StreamPacket packet;
        if (readerDone || (opening && reader.BytesRead() > kMaxOpenBytes) || !reader.Next(packet)) {
            readerDone = true;
            return false;
        }
        if (movie::IsVideoStream(packet.streamId)) {
            if (videoStream == 0)
                videoStream = packet.streamId;
            if (packet.streamId == videoStream) {
                if (packet.hasPts && !videoPtsKnown) {
                    videoPtsKnown = true;
                    videoPts = packet.pts;
                }
                heldVideoBytes += packet.size;
                heldVideo.emplace_back(packet.data, packet.data + packet.size);
            }
        } else {
            if (audioStream == 0)
                audioStream = packet.streamId;
            if (packet.streamId == audioStream)
                TakeAudio(packet);
        }
        return true;
    }

    void TakeAudio(const StreamPacket& packet)
    {
        if (!audio.IsValid())
            return;
        if (packet.hasPts && !audioPtsKnown) {
            audioPtsKnown = true;
            audioPts = packet.pts;
        }
        pcm.clear();
        audio.Decode(packet.data, packet.size, pcm);
        if (!audio.IsValid() || pcm.empty())
            return;
        const size_t channels = size_t(audio.Channels());
        if (!audioStarted) {
            audioStarted = true;
            audioOpen = setup.audio && setup.audio->Open(audio.SampleRate(), audio.Channels());
            if (audioOpen)
                setup.audio->SetPaused(state != MpegMovieState::Running);
            StartAudioInStep(channels);
        }
        size_t skip = std::min(pcm.size() / channels, audioFramesToDrop);
        audioFramesToDrop -= skip;
        Queue(pcm.data() + skip * channels, pcm.size() / channels - skip);
    }

    // The sound's first time stamp against the picture's says when the sound begins: later
    // sound starts after silence, earlier sound loses its start.
    void StartAudioInStep(size_t channels)
    {
        if (!videoPtsKnown || !audioPtsKnown)
            return;
        const uint64_t rate = uint64_t(audio.SampleRate());
        if (audioPts >= videoPts) {
            const uint64_t ms = (audioPts - videoPts) / kPtsPerMillisecond;
            if (ms > kMaxAudioOffsetMs)
                return;
            std::vector<int16_t> silence(size_t(ms * rate / 1000) * channels, 0);
            Queue(silence.data(), silence.size() / channels);
        } else {
            const uint64_t ms = (videoPts - audioPts) / kPtsPerMillisecond;
            if (ms <= kMaxAudioOffsetMs)
                audioFramesToDrop = size_t(ms * rate / 1000);
        }
    }

    void Queue(const int16_t* samples, size_t frames)
    {
        if (frames == 0)
            return;
        audioFrames += frames;
        if (audioOpen)
            setup.audio->Queue(samples, frames);
    }

    // ---- pictures -----------------------------------------------------------------------------

    // Decodes on to the next sequence header or picture; NeedData when the stream holds no more.
    VideoDecoder::Event DecodeVideo()
    {
        for (;;) {
            const VideoDecoder::Event event = video.Decode();
            if (event != VideoDecoder::Event::NeedData)
                return event;
            if (videoFinished)
                return event;
            while (heldVideo.empty() && ReadPacket()) {
            }
            if (heldVideo.empty()) {
                // The end of the data: the sequence end code lets out the pictures still held.
                video.FeedEnd();
                videoFinished = true;
                continue;
            }
            video.Feed(heldVideo.front().data(), heldVideo.front().size());
            heldVideoBytes -= heldVideo.front().size();
            heldVideo.pop_front();
        }
    }

    bool DecodePicture()
    {
        for (;;) {
            const VideoDecoder::Event event = DecodeVideo();
            if (event == VideoDecoder::Event::Picture)
                return true;
            if (event == VideoDecoder::Event::NeedData)
                return false;
            if (video.FramePeriod() > 0)
                framePeriod = video.FramePeriod();
        }
    }

    bool Due(uint64_t frameIndex) const { return frameIndex * framePeriod <= time * kTicksPerMillisecond; }

    void ShowDuePictures()
    {
        bool fresh = false;
        while (!picturesDone && Due(framesDecoded)) {
            if (!DecodePicture()) {
                picturesDone = true;
                break;
            }
            ++framesDecoded;
            fresh = true;
        }
        if (fresh && setup.frames) {
            MovieFrame frame;
            // The picture's own size: a sequence header read since may have told another.
            frame.width = video.PictureWidth();
            frame.height = video.PictureHeight();
            frame.rgba = video.Rgba().data();
            frame.number = framesDecoded - 1;
            setup.frames->ShowFrame(frame);
        }
        if (fresh)
            ++framesShown;
    }

    // ---- sound --------------------------------------------------------------------------------

    uint64_t AudioEndMs() const
    {
        const int rate = audio.SampleRate();
        return rate > 0 ? audioFrames * 1000 / uint64_t(rate) : 0;
    }

    // Reads on until the sound queued reaches a little past the movie's time (or, before any sound
    // came, until some comes, unless the stream said it has none).
    void FeedAudio()
    {
        if (!audio.IsValid() || (!audioStarted && reader.AnnouncedAudioStreams() == 0))
            return;
        while (heldVideoBytes < kMaxHeldVideoBytes && AudioEndMs() < time + kAudioLeadMs && ReadPacket()) {
        }
    }

    // ---- the clock ----------------------------------------------------------------------------

    void Service()
    {
        if (state != MpegMovieState::Running || ended)
            return;
        const uint32_t now = Now();
        time += uint32_t(now - lastClock);
        lastClock = now;
        ShowDuePictures();
        FeedAudio();
        // The last picture is done only when the reader has run dry, so all the sound is queued too.
        const bool picturesOver = picturesDone && Due(framesDecoded);
        if (picturesOver && AudioEndMs() <= time) {
            ended = true;
            if (setup.onEnd)
                setup.onEnd();
        }
    }

    void SetState(MpegMovieState next)
    {
        if (next == MpegMovieState::Running && state != MpegMovieState::Running)
            lastClock = Now();
        if (next != MpegMovieState::Running && state == MpegMovieState::Running) {
            const uint32_t now = Now();  // the time up to now still counts
            time += uint32_t(now - lastClock);
        }
        state = next;
        if (audioOpen)
            setup.audio->SetPaused(state != MpegMovieState::Running);
    }

    FileSource source;
    ProgramStreamReader reader;
    MpegMovieSetup setup;
    VideoDecoder video;
    AudioDecoder audio;

    uint8_t videoStream = 0;
    uint8_t audioStream = 0;
    std::deque<std::vector<uint8_t>> heldVideo;
    size_t heldVideoBytes = 0;
    bool videoFinished = false;  // the sequence end code has been fed
    bool picturesDone = false;   // the decoder has given out its last picture
    bool readerDone = false;
    bool opening = true;  // Open is looking for the first sequence header
    uint32_t framePeriod = 0;
    uint32_t framesDecoded = 0;
    uint32_t framesShown = 0;

    std::vector<int16_t> pcm;
    bool audioStarted = false;
    bool audioOpen = false;
    uint64_t audioFrames = 0;  // sample frames queued, silence included
    size_t audioFramesToDrop = 0;
    bool videoPtsKnown = false;
    bool audioPtsKnown = false;
    uint64_t videoPts = 0;
    uint64_t audioPts = 0;

    MpegMovieState state = MpegMovieState::Stopped;
    bool ended = false;
    uint64_t time = 0;
    uint32_t lastClock = 0;
};

std::unique_ptr<MpegMovie> MpegMovie::Open(const char* path, MpegMovieSetup setup)
{
    if (!path)
        return nullptr;
    File* file = OpenFile(path, "rb");
    if (!file)
        return nullptr;
    auto player = std::make_unique<Player>(file, std::move(setup));
    if (!player->video.IsValid())
        return nullptr;
    // The first sequence header gives the picture size and rate; without it there is no movie.
    while (player->framePeriod == 0) {
        if (player->DecodeVideo() != VideoDecoder::Event::Sequence)
            return nullptr;  // a picture before any sequence header, or the end of the data
        player->framePeriod = player->video.FramePeriod();
    }
    player->opening = false;
    return std::unique_ptr<MpegMovie>(new MpegMovie(std::move(player)));
}

MpegMovie::MpegMovie(std::unique_ptr<Player> player) : mPlayer(std::move(player))
{}

MpegMovie::~MpegMovie() = default;

bool MpegMovie::Run()
{
    mPlayer->SetState(MpegMovieState::Running);
    return true;
}

bool MpegMovie::Pause()
{
    mPlayer->SetState(MpegMovieState::Paused);
    return true;
}

bool MpegMovie::Stop()
{
    mPlayer->SetState(MpegMovieState::Stopped);
    return true;
}

MpegMovieState MpegMovie::State() const
{
    return mPlayer->state;
}

bool MpegMovie::HasEnded() const
{
    return mPlayer->ended;
}

void MpegMovie::Service()
{
    mPlayer->Service();
}

int MpegMovie::Width() const
{
    return mPlayer->video.Width();
}

int MpegMovie::Height() const
{
    return mPlayer->video.Height();
}

uint32_t MpegMovie::FramePeriodMicroseconds() const
{
    return static_cast<uint32_t>(mPlayer->framePeriod / 27);
}

bool MpegMovie::HasAudio() const
{
    return mPlayer->audioStarted && mPlayer->audio.IsValid();
}

uint32_t MpegMovie::FramesDecoded() const
{
    return mPlayer->framesDecoded;
}

uint32_t MpegMovie::FramesShown() const
{
    return mPlayer->framesShown;
}

uint64_t MpegMovie::Time() const
{
    return mPlayer->time;
}

}  // namespace os
