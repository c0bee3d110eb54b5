// The os stand-in's movie player: plays a movie file (an MPEG program stream, through MpegMovie)
// and reports its events through a window message. Its pictures go to the frame sink set here,
// its sound to the audio device (with the SDL backend; the null backend plays movies silently).
// Playing movies move on whenever the message queue is looked at. The null backend can also be
// told to open movies that play nothing and end when a test says.
#pragma once

#include <cstdint>

namespace os {

struct Window;
struct Movie;  // opaque
class MovieFrameSink;

enum class MovieState : uint8_t
{
    Stopped,
    Paused,
    Running,
};

enum : int32_t
{
    EC_COMPLETE = 0x01,  // the movie played to its end
};

// Initialise and release the component system the player runs on; nested.
bool CoInitialize();
void CoUninitialize();
int CoInitializeDepth();

// Opens a movie file; null when it cannot be played.
Movie* OpenMovie(const char* path);
// Releases the movie and its interfaces.
void ReleaseMovie(Movie* movie);
bool RunMovie(Movie* movie);
bool PauseMovie(Movie* movie);
bool StopMovie(Movie* movie);
// The movie's state, waiting at most timeoutMs for a change in progress to finish.
MovieState GetMovieState(Movie* movie, int timeoutMs);
// The window the movie draws into, with the style of its video window.
void SetMovieOwner(Movie* movie, Window* owner, uint32_t style);
// Events are announced by posting `message` to the window.
void SetMovieNotifyWindow(Movie* movie, Window* window, uint32_t message);
// Fits the video to the owner's client area.
void FitMovieToClient(Movie* movie);
// Takes the next queued event without waiting; false when none is queued.
bool GetMovieEvent(Movie* movie, int32_t& code, int64_t& parameter1, int64_t& parameter2);
// Where the pictures of movies opened from now on go (null: nowhere). The sink must outlive them.
void SetMovieFrameSink(MovieFrameSink* sink);

// ---- the null backend (tests) -----------------------------------------------------------------

// Lets the null backend open every movie (a movie that shows nothing).
void SetNullMoviesOpen(bool open);
// Ends a running null movie: queues EC_COMPLETE and posts the notify message.
void EndNullMovie(Movie* movie);
// The path of the last movie asked for, opened or not.
const char* LastMoviePath();

}  // namespace os
