#pragma once

// Plays one Ogg Theora film full screen and blocks until it ends or the player skips it. The Film handler
// makes a player for one call, gives it the core object and calls Play with the film's path, the movie
// material and the film entity. The player decodes the frames into its own texture, shows each one fitted
// into the window with the entity's subtitles, starts the Film component's sound track with the first shown
// frame, presents every frame with its own buffer swap and watches Space, Enter, Escape and the left and
// right mouse buttons for a skip. Neither the main loop nor the World runs meanwhile: between frames the
// player sleeps, handling the window's events and testing for a skip as it goes. The press that skips a film
// ends there: the game sees nothing of it.

#include "engine/host/base/engine_string.h"
#include "engine/host/services/film/film_clock.h"
#include "engine/host/services/world_services.h"
#include "engine/render/api/render_api.h"

#include <cstdint>
#include <vector>

class CoreRender;
class FilmStream;

class FilmPlayer
{
  public:
    // The frame texture's name.
    static constexpr const char* TEXTURE_NAME = "*TORV5Film*";

    FilmPlayer() = default;
    FilmPlayer(const FilmPlayer&) = delete;
    FilmPlayer& operator=(const FilmPlayer&) = delete;

    void SetCore(CoreRender* core) { core_ = core; }
    // The clock the film is paced by; the monotonic clock unless one is given. Observed, not owned.
    void SetClock(FilmClock* clock) { clock_ = clock != nullptr ? clock : &monotonic_; }

    // path is the film's file ("\" or "/"); entity may be 0 (no Film component is then read). False for an
    // empty path, a material 0, a film that does not open and bad Theora headers; true when the film ran to
    // its end, was skipped, was damaged on the way or had a refused size.
    bool Play(const EngineString& path, ResourceHandle material, EntityHandle entity);

    // Film seconds: the time since the film's first reading of the clock, plus the stretches of film that
    // confirmed jumps in the frame times passed over.
    double Clock();

  private:
    // What one playback keeps between frames.
    struct Run
    {
        EngineString file_name;
        ResourceHandle material = 0;
        EntityHandle entity = 0;
        bool has_film = false; // the entity has a Film component
        ResourceHandle texture = 0;
        int width = 0; // the frame texture's picture: the luma plane's size
        int height = 0;
        bool bound = false; // the texture is on the material's "albedoMap"
        uint32_t channel = 0xFFFFFFFFu;
        bool sound_started = false;
        std::vector<uint8_t> buffer;
        bool previous[5] = {}; // Space, Enter, Escape, left and right button at the last skip test
        bool done = false;
        bool damage_logged = false;
    };

    bool PlayStream(FilmStream& stream, Run& run);
    // Shows the last decoded frame; sets run.done when the film ends here (refused size, skip).
    void ShowFrame(FilmStream& stream, Run& run);
    // The frame texture and the buffer for frames of width x height luma pixels; false for a refused size.
    bool MakeTexture(const FilmStream& stream, int width, int height, Run& run);
    void StartSoundTrack(Run& run);
    void DrawSubtitle(const Run& run, double clock);
    // Sleeps until the frame is due, servicing the window and testing for a skip meanwhile; returns early
    // when the film is skipped.
    void WaitForFrame(double frame_time, Run& run);
    // The World's window, or the one whose context is current (a host that drew into a window of its own);
    // null without either.
    void* Window() const;
    void SwapBuffers();
    // Handles the window's pending events: the window keeps answering while the film plays, and the window's
    // key and button events, where they stand in for missing input devices, come in only this way.
    void ServiceWindow();
    void TakeSkipStates(bool* states) const;
    void TestSkip(Run& run);
    void End(Run& run);

    // The film entity's Film values, read at each use as the World holds them; false without one.
    bool ReadFilm(const Run& run, FilmSettings& film) const;

    CoreRender* core_ = nullptr;
    MonotonicFilmClock monotonic_;
    FilmClock* clock_ = &monotonic_;
    bool clock_started_ = false;
    uint64_t clock_start_ms_ = 0;
    double jumped_ = 0.0; // film seconds passed over
    double last_clock_ = 0.0;
};
