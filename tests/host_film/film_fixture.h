#pragma once

// A World on a hidden window's GL context in a scratch folder that holds the core packs (the movie shader,
// the placeholder texture), with the core resources loaded, and films made by the project's film writer.
// The World records every subtitle the film player lays out with the film time of the layout.

#include "engine/host/services/core_render.h"
#include "engine/host/services/film/film_player.h"
#include "engine/world/entity.h"
#include "engine/world/handlers/other_component.h"
#include "engine/world/world.h"
#include "host_film/step_film_clock.h"
#include "support/gl_test_window.h"
#include "support/working_folder.h"
#include "tools/film_maker/film_writer.h"
#include "world/fake_clock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct LaidOutText
{
    std::string text;
    double film_seconds;
    float size;
    float line_width;
    int32_t origin, direction, align;
    ResourceHandle font;
};

class RecordingWorld : public World
{
  public:
    using World::World;
    void LayoutText(Billboard& block, const EngineString& text, const float* colour, float size,
                    float spacing, float line_width, int32_t origin, int32_t direction, int32_t align,
                    ResourceHandle font) override;

    const StepFilmClock* clock = nullptr;
    uint64_t film_start_ms = 0;
    std::vector<LaidOutText> laid_out;
};

class FilmFixture : public ::testing::Test
{
  protected:
    void SetUp() override;
    void OpenWorld(void* window);
    void TearDown() override;

    CoreRender& Core() { return *world_->GetCore(); }

    // Writes the film below the scratch folder and gives its path.
    std::string WriteFilm(const std::string& name, const film_writer::Bytes& film);
    static film_writer::Bytes Film(int width, int height, int frames, int fps = 25, bool vorbis = true);
    // Two seconds of 128 x 128 film (50 frames at 25 a second) whose frames from its tenth page on come 4 s
    // later: a stretch short enough to be trusted, which the player waits out.
    static film_writer::Bytes FilmWithAWait();

    // An entity with a scene node and a Film component of the film name (and sample, subtitles).
    EntityHandle AddFilmEntity(const std::string& film, const std::string& sample = "",
                               const std::string& subtitles = "");
    // One Film value in place, by variable name, as the handler keeps its hidden ones (no changed bit).
    template <class T> void SetFilmField(EntityHandle entity, const char* name, T value);
    int32_t FilmStatus(EntityHandle entity);

    // A loaded Ogg Vorbis sample of PackType 14.
    ResourceHandle AddToneSample(const std::string& name, float seconds);

    ResourceHandle MovieMaterial();
    // Plays through a new player on the test's clock.
    bool Play(const std::string& path, ResourceHandle material, EntityHandle entity);

    std::vector<std::string> LogLines() const;
    bool Logged(const std::string& line) const;
    // The length the "Film: Finished" line gives, -1 without one.
    double FinishedLength() const;
    // The red, green and blue of the last rendered frame at the view's centre.
    bool FramePixel(int x, int y, uint8_t* rgb);

    void PressKey(int x11_key, bool down);

    // The World made again on the test's window, as the engine makes it, with the input library's devices
    // failing to start: keys and buttons then come from the window's own events.
    void ReopenOnWindowWithoutDevices();
    // A key press or release (X key code) or a button press or release (X button number) sent to the window
    // as the X server delivers them, already queued for the window's next event poll.
    void SendWindowKey(int x11_key, bool down = true);
    void SendWindowButton(int x11_button, bool down = true);

    GlTestWindow window_{320, 240};
    WorkingFolder folder_;
    RecordingWorld* world_ = nullptr;
    StepFilmClock film_clock_;
};

template <class T> void FilmFixture::SetFilmField(EntityHandle entity, const char* name, T value)
{
    ComponentType* kind = world_->GetComponentType(KIND_INDEX_FILM);
    ComponentHandle film = COMPONENT_NONE;
    ASSERT_NE(world_->GetEntity(entity)->FindComponent(KIND_INDEX_FILM, &film), nullptr);
    const VariableDescriptor* variable = kind->GetVariable(kind->FindVariable(name));
    ASSERT_NE(variable, nullptr) << name;
    std::memcpy(kind->GetInstanceData(film) + variable->offset, &value, sizeof value);
}
