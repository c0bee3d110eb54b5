// The movie player: plays an MPEG program stream (the start-up movies) from a file.
//
// The player reads, decodes and times the movie; it draws and sounds nothing itself. Each picture
// due goes to a frame sink as RGBA, and the movie's sound (when it has an MPEG audio stream) goes to
// an audio sink, both given by the caller. Time comes from a clock the caller gives too, so the
// player runs the same against the system's clock or a test's. Nothing happens between calls:
// the owner calls Service often (every pass of its message loop), and each call shows the
// picture that is due, keeps the sound fed a little ahead of the picture and, once the last
// picture and the last sound have had their time, reports the end once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace os {

// One decoded picture: width x height pixels of 4 bytes (R, G, B, 255), top row first.
struct MovieFrame
{
    int width = 0;
    int height = 0;
    const uint8_t* rgba = nullptr;  // valid during the ShowFrame call only
    uint32_t number = 0;            // the picture's place in display order, from 0
};

// Where the pictures go (the game window, or a test).
class MovieFrameSink
{
public:
    virtual ~MovieFrameSink() = default;
    virtual void ShowFrame(const MovieFrame& frame) = 0;
};

// Where the sound goes (SDL's audio device, or a test). Samples are signed 16-bit, the channels
// interleaved. The sink starts paused.
class MovieAudioSink
{
public:
    virtual ~MovieAudioSink() = default;
    // Opens the output for the stream's format. False when there is no output: the movie then
    // plays without sound.
    virtual bool Open(int sampleRate, int channels) = 0;
    // Appends `frames` sample frames (frames x channels samples) to what is to be played.
    virtual void Queue(const int16_t* samples, size_t frames) = 0;
    virtual void SetPaused(bool paused) = 0;
    virtual void Close() = 0;
};

// The output through the system's audio device.
std::unique_ptr<MovieAudioSink> CreateDeviceAudioSink();

enum class MpegMovieState : uint8_t
{
    Stopped,
    Paused,
    Running,
};

struct MpegMovieSetup
{
    std::function<uint32_t()> clock;   // milliseconds, wrapping at 2^32; empty: os::GetMillisecondTime
    MovieFrameSink* frames = nullptr;  // may be null; must outlive the movie
    MovieAudioSink* audio = nullptr;   // may be null (no sound); must outlive the movie
    std::function<void()> onEnd;       // called once from Service when the movie has played to its end
};

class MpegMovie
{
public:
    // Opens the file (the os file layer resolves the path) and reads on until the video stream's
    // first sequence header. Null when the file is missing, is no program stream or carries no
    // MPEG video the decoder can read. The movie starts stopped, at its first picture.
    static std::unique_ptr<MpegMovie> Open(const char* path, MpegMovieSetup setup);
    ~MpegMovie();
    MpegMovie(const MpegMovie&) = delete;
    MpegMovie& operator=(const MpegMovie&) = delete;

    // ---- control ------------------------------------------------------------------------------

    // Each returns true; the movie's time moves only while it runs. Stop holds the movie where it
    // is, like Pause, and Run goes on from there.
    bool Run();
    bool Pause();
    bool Stop();
    MpegMovieState State() const;
    // Whether the end was reached (the end callback has been called). The state stays as it was.
    bool HasEnded() const;

    // Shows the picture due at the clock's time, feeds the sound, and reports the end.
    void Service();

    // ---- what the stream holds ----------------------------------------------------------------

    int Width() const;
    int Height() const;
    // The time between two pictures, in microseconds.
    uint32_t FramePeriodMicroseconds() const;
    // Whether sound was found and decoded so far.
    bool HasAudio() const;
    // Pictures decoded so far and pictures handed to the frame sink.
    uint32_t FramesDecoded() const;
    uint32_t FramesShown() const;
    // The movie's own time in milliseconds (how long it has run).
    uint64_t Time() const;

private:
    struct Player;
    explicit MpegMovie(std::unique_ptr<Player> player);
    std::unique_ptr<Player> mPlayer;
};

}  // namespace os
