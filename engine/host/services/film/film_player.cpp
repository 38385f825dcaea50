/*
 * Plays a film to its end or to a skip, blocking the caller meanwhile. Play finds the source, in a
 * pack or loose, and PlayStream alternates between decoding, reading and showing, with Clock
 * deciding when a frame is due. What belongs to one playing travels in a Run: the texture, its
 * buffer, the sound channel and the last skip states. The first picture creates the texture, binds
 * it to the material and starts the sound; End undoes all three. Entity settings are read afresh
 * at each use, so changes during the film count.
 */
#include "engine/host/services/film/film_player.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/base/name_id.h"
#include "engine/host/base/path_helpers.h"
#include "engine/host/services/core_render.h"
#include "engine/host/services/film/film_frame.h"
#include "engine/host/services/film/film_stream.h"
#include "engine/host/services/film/film_subtitles.h"
#include "engine/host/services/input/keyboard_input.h"
#include "engine/host/services/input/mouse_input.h"
#include "engine/host/services/packs/streamed_entry.h"
#include "engine/render/renderer/billboard.h"

#include <GLFW/glfw3.h>

#include <cmath>

namespace
{

const int PACK_TYPE_FILM = 17;
const int PACK_TYPE_SAMPLE = 14;
const int TEXTURE_FORMAT_LUMINANCE8 = 1900;
const int TEXTURE_FORMAT_BGRA8 = 1906;

// The skip keys (scan codes) and buttons, in the order of the stored previous states.
const uint32_t SKIP_KEYS[3] = {57, 28, 1}; // Space, Enter, Escape
const int SKIP_BUTTONS[2] = {0, 1};        // left, right

// The longest sleep between two skip tests while a frame is waited for. The input library's devices bring
// no window event that could end a longer sleep at a press.
const uint32_t WAIT_SLICE_MS = 10;

const int32_t ORIGIN_BOTTOM_CENTER = 237;
const int32_t DIRECTION_RIGHT = 241;
const int32_t ALIGN_CENTER = 246;

} // namespace

// Film time in seconds, counted from the first call on this player, plus the stretches passed
// over. Started at 5000 ms, with 1.5 s jumped, a reading of 7500 gives 2.5 + 1.5 = 4.0. The result
// is kept for the subtitles and the closing log line.
double FilmPlayer::Clock()
{
    const uint64_t now = clock_->NowMs();
    if (!clock_started_)
    {
        clock_started_ = true;
        clock_start_ms_ = now;
    }
    last_clock_ = static_cast<double>(now - clock_start_ms_) * 0.001 + jumped_;
    return last_clock_;
}

// False without a core, a world or an entity; callers then go on without settings, which means no
// sound, no subtitles and a film that can be skipped.
bool FilmPlayer::ReadFilm(const Run& run, FilmSettings& film) const
{
    const WorldServices* world = core_ != nullptr ? core_->GetWorld() : nullptr;
    return world != nullptr && run.entity != 0 && world->GetEntityFilm(run.entity, film);
}

// False means that nothing was played: a missing argument, a source that does not open or bad
// headers. A film refused for its size still returns true.
bool FilmPlayer::Play(const EngineString& path, ResourceHandle material, EntityHandle entity)
{
    if (path.IsEmpty() || material == 0 || core_ == nullptr)
    {
        return false;
    }
    Run run;
    run.file_name = GetFileName(path);
    run.material = material;
    run.entity = entity;
    FilmSettings film;
    run.has_film = ReadFilm(run, film);

    FileFilmSource source;
    const ResourceHandle packed =
        run.has_film ? findResourceByPackType(PACK_TYPE_FILM, HashName(film.film)) : 0;
    const char* pack_file = packed != 0 ? StreamedEntryPackPath(packed) : "";
    // A film resource that no pack brought (no pack file named) is a loose film: it plays from the path.
    const bool opened = pack_file[0] != '\0' ? source.Open(pack_file, StreamedEntryOffset(packed))
                                             : source.Open(path.CStr(), 0);
    if (!opened)
    {
        return false;
    }
    // Taken before the first frame, so that a key still held from before the film does not count
    // as a press.
    TakeSkipStates(run.previous);
    FilmStream stream(source);
    return PlayStream(stream, run);
}

// One decoded frame at most is pending, marked by ready, and the stream is read further only while
// none is. A pending frame is shown once its time has come, otherwise waited for and shown on the
// next pass.
bool FilmPlayer::PlayStream(FilmStream& stream, Run& run)
{
    const FilmStream::Headers headers = stream.ReadHeaders();
    if (headers == FilmStream::HEADERS_BAD)
    {
        return false;
    }
    if (headers == FilmStream::HEADERS_TOO_LARGE)
    {
        EngineLog(0, "Film: %s Wrong Size %dx%d", run.file_name.CStr(), static_cast<int>(stream.Info().width),
                  static_cast<int>(stream.Info().height));
        End(run);
        return true;
    }
    bool ready = false;
    bool started = false;
    double frame_time = 0.0;
    double clock = Clock();
    while (!run.done)
    {
        if (stream.HasVideo() && !ready)
        {
            ready = stream.DecodeFrame(clock, &frame_time) == FilmStream::FRAME_READY;
            // A stretch of the film that is not there is passed over, not waited out.
            jumped_ += stream.TakeTimeJump();
            if (stream.Damaged() && !run.damage_logged)
            {
                // The film plays on past it; the line tells whoever wonders at the broken picture.
                EngineLog(0, "Film: %s plays on past damage (%s)", run.file_name.CStr(), stream.Problem());
                run.damage_logged = true;
            }
        }
        // At the end of the stream a frame already decoded is still shown; the loop ends only when
        // no further one comes.
        if (!ready && stream.AtEnd())
        {
            break;
        }
        if (!ready)
        {
            stream.ReadAndQueue();
        }
        clock = Clock();
        if (started && ready && frame_time <= clock)
        {
            ShowFrame(stream, run);
            ready = false;
        }
        if (stream.HasVideo() && started && !run.done && ready)
        {
            // A due frame was shown and cleared above, so a frame still ready here lies ahead and
            // the difference is positive.
            stream.Pace(frame_time - clock);
            WaitForFrame(frame_time, run);
        }
        // Set last, so the first decoded frame is shown on the following pass at the earliest.
        if (ready || !stream.HasVideo() || stream.AtEnd())
        {
            started = true;
        }
    }
    End(run);
    return true;
}

// A picture that cannot be fetched is dropped and the film goes on; a texture that cannot be made
// ends it.
void FilmPlayer::ShowFrame(FilmStream& stream, Run& run)
{
    yuv_buffer picture;
    if (!stream.GetPicture(&picture))
    {
        return;
    }
    if (run.texture == 0 && !MakeTexture(stream, picture.y_width, picture.y_height, run))
    {
        run.done = true;
        return;
    }
    const int width = run.width;
    const int height = run.height;
    if (getSupportedLevel() >= SHADER_PATH_LEVEL)
    {
        CopyFilmPlanes(picture, width, height, run.buffer.data());
        // One byte per texel over W x 2H: 512x256 uploads 262144 bytes, half of the buffer.
        updateTextureData(run.texture, run.buffer.data(), width * height * 2);
    }
    else
    {
        ConvertFilmToBgra(picture, width, height, run.buffer.data());
        updateTextureData(run.texture, run.buffer.data(), width * height * 4);
    }
    // Bound only after the first upload, so the material never shows an unfilled texture, and the
    // sound starts with the first picture.
    if (!run.bound)
    {
        setMaterialSampler(run.material, "albedoMap", run.texture);
        run.bound = true;
        StartSoundTrack(run);
    }
    // Queued for every picture, since Render clears the overlays. The inset of one texel keeps
    // filtering at the bottom edge off the chroma rows that follow the luma plane.
    core_->ShowImageFitted(run.material, 1.0f);
    DrawSubtitle(run, last_clock_);
    core_->Render();
    SwapBuffers();
    ServiceWindow();
    TestSkip(run);
}

void FilmPlayer::WaitForFrame(double frame_time, Run& run)
{
    for (double clock = Clock(); !run.done && clock < frame_time; clock = Clock())
    {
        // Rounded up, as a remainder of 0.4 ms would otherwise become a sleep of 0 and a busy
        // loop. A wait of 33.4 ms is slept as 10, 10, 10 and 4 if each sleep is exact.
        const double due_ms = std::ceil((frame_time - clock) * 1000.0);
        clock_->SleepMs(due_ms < WAIT_SLICE_MS ? static_cast<uint32_t>(due_ms) : WAIT_SLICE_MS);
        ServiceWindow();
        TestSkip(run);
    }
}

// The size test uses the picture's luma plane, while the log lines give the size from the stream's
// header.
bool FilmPlayer::MakeTexture(const FilmStream& stream, int width, int height, Run& run)
{
    const theora_info& info = stream.Info();
    if (!IsFilmFrameSide(width) || !IsFilmFrameSide(height))
    {
        EngineLog(0, "Film: %s Wrong Size %dx%d", run.file_name.CStr(), static_cast<int>(info.width),
                  static_cast<int>(info.height));
        return false;
    }
    EngineLog(0, "Film: %s Started (%dx%d-%d.%dfps)", run.file_name.CStr(), static_cast<int>(info.width),
              static_cast<int>(info.height), static_cast<int>(info.fps_numerator),
              static_cast<int>(info.fps_denominator));
    if (getSupportedLevel() >= SHADER_PATH_LEVEL)
    {
        run.texture = createTexture(TEXTURE_NAME, width, height * 2, TEXTURE_FORMAT_LUMINANCE8);
    }
    else
    {
        run.texture = createTexture(TEXTURE_NAME, width, height, TEXTURE_FORMAT_BGRA8);
    }
    if (run.texture == 0)
    {
        return false;
    }
    // FitImage takes v_max from the image height, so only the luma rows are spanned: for H = 512
    // in planes, 511 / 1024.
    setResourceParami(run.texture, TEXTURE_PARAM_IMAGE_HEIGHT, height);
    run.width = width;
    run.height = height;
    // Four bytes per texel suffice for both layouts. The zeros matter because the copies may leave
    // rows and columns untouched, which are uploaded all the same.
    run.buffer.assign(static_cast<size_t>(width) * height * 4, 0);
    return true;
}

// Runs once per film, so the gain is fixed at the start: 0.8 * 0.5 * 0.5 plays at 0.2. Without
// settings, a sound system or a sample the film stays silent.
void FilmPlayer::StartSoundTrack(Run& run)
{
    FilmSettings film;
    CoreSound* sound = core_->GetSound();
    if (!ReadFilm(run, film) || sound == nullptr)
    {
        return;
    }
    const ResourceHandle sample = findResourceByPackType(PACK_TYPE_SAMPLE, HashName(film.sample));
    if (sample == 0)
    {
        return;
    }
    const float gain = film.volume * sound->GetMasterGain() * sound->GetGroupGain(film.group);
    run.channel = sound->PlaySoundP(sample, gain);
    run.sound_started = run.channel != CoreSound::NO_CHANNEL;
}

void FilmPlayer::DrawSubtitle(const Run& run, double clock)
{
    FilmSettings film;
    if (!ReadFilm(run, film))
    {
        return;
    }
    const uint32_t first = HashName(film.subtitles);
    // A hash of 0 stands for a film without subtitles.
    if (first == 0)
    {
        return;
    }
    EngineString line;
    const int frame = static_cast<int>(clock * SUBTITLE_FRAMES_PER_SECOND);
    if (!FindSubtitle(core_->GetTexts(), first, frame, &line))
    {
        return;
    }
    // Not null here, since ReadFilm succeeded only through this world.
    WorldServices* world = core_->GetWorld();
    const ResourceHandle font = film.font;
    const float size = film.font_size;
    Billboard block;
    block.material = getResourceParami(font, EFO_PARAM_MATERIAL);
    block.node = world->GetEntityNode(run.entity);
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    world->LayoutText(block, line, white, size, 1.0f, core_->GetDesignWidth() - 50.0f, ORIGIN_BOTTOM_CENTER,
                      DIRECTION_RIGHT, ALIGN_CENTER, font);
    // With a design height of 768, size 32 and no offset, y is 726.
    drawTextBlock(core_->GetDesignWidth() * 0.5f, core_->GetDesignHeight() - size - 10.0f + film.subs_offset,
                  &block);
}

// May still be null; SwapBuffers and ServiceWindow then do nothing and the film runs without a
// window.
void* FilmPlayer::Window() const
{
    void* window = core_->GetWindow();
    return window != nullptr ? window : glfwGetCurrentContext();
}

void FilmPlayer::SwapBuffers()
{
    if (void* window = Window())
    {
        glfwSwapBuffers(static_cast<GLFWwindow*>(window));
    }
}

void FilmPlayer::ServiceWindow()
{
    if (Window() != nullptr)
    {
        glfwPollEvents();
    }
}

// Keys fill entries 0 to 2 and buttons 3 and 4, the layout that TestSkip relies on. A missing
// device reads as not pressed.
void FilmPlayer::TakeSkipStates(bool* states) const
{
    const KeyboardInput* keyboard = core_->GetKeyboard();
    const MouseInput* mouse = core_->GetMouse();
    for (int i = 0; i < 3; ++i)
    {
        states[i] = keyboard != nullptr && keyboard->IsKeyDown(SKIP_KEYS[i]);
    }
    for (int i = 0; i < 2; ++i)
    {
        states[3 + i] = mouse != nullptr && mouse->IsButtonDown(SKIP_BUTTONS[i]);
    }
}

void FilmPlayer::TestSkip(Run& run)
{
    FilmSettings film;
    if (ReadFilm(run, film) && !film.allow_skip)
    {
        return;
    }
    bool now[5];
    bool pressed[5];
    TakeSkipStates(now);
    for (int i = 0; i < 5; ++i)
    {
        // Only a change from up to down counts: Enter held since the start must be released and
        // pressed again to skip.
        pressed[i] = now[i] && !run.previous[i];
        run.done = run.done || pressed[i];
        run.previous[i] = now[i];
    }
    KeyboardInput* keyboard = core_->GetKeyboard();
    MouseInput* mouse = core_->GetMouse();
    if (keyboard != nullptr)
    {
        keyboard->Update();
    }
    if (mouse != nullptr)
    {
        mouse->Update();
    }
    // The press that skipped the film ends with it: the game, which goes on after the film, sees neither
    // that press nor its release (one Escape would otherwise also open the game's menu).
    for (int i = 0; i < 3; ++i)
    {
        if (pressed[i] && keyboard != nullptr)
        {
            keyboard->SpendPress(SKIP_KEYS[i]);
        }
    }
    for (int i = 0; i < 2; ++i)
    {
        if (pressed[3 + i] && mouse != nullptr)
        {
            mouse->SpendPress(SKIP_BUTTONS[i]);
        }
    }
}

// Called once per run, even when no texture was made. The material is pointed at the placeholder
// before unused resources are released, so that it no longer refers to the film's texture.
void FilmPlayer::End(Run& run)
{
    run.buffer.clear();
    run.buffer.shrink_to_fit();
    if (run.texture != 0)
    {
        removeResource(run.texture);
    }
    if (run.bound)
    {
        setMaterialSampler(run.material, "albedoMap", core_->GetCoreResource(CORE_NO_RESOURCE_TEXTURE));
        // Nested under bound because the sound starts only after the binding.
        if (run.sound_started && core_->GetSound() != nullptr)
        {
            core_->GetSound()->StopSource(run.channel);
        }
    }
    releaseUnusedResources();
    // The length is film time, including stretches passed over, not the time spent watching.
    EngineLog(0, "Film: Finished (Length: %.2fs)", last_clock_);
}
