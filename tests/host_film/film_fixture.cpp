#include "host_film/film_fixture.h"

#include "engine/host/base/engine_log.h"
#include "engine/host/services/frame_capture.h"
#include "engine/host/services/input/system_keys.h"
#include "engine/world/entity.h"
#include "platform/window_services.h"
#include "support/engine_log_lines.h"

#define GLFW_EXPOSE_NATIVE_X11
#include <GLFW/glfw3.h>
#include <GLFW/glfw3native.h>

#include <cstdlib>
#include <cstring>

void RecordingWorld::LayoutText(Billboard& block, const EngineString& text, const float* colour, float size,
                                float spacing, float line_width, int32_t origin, int32_t direction,
                                int32_t align, ResourceHandle font)
{
    World::LayoutText(block, text, colour, size, spacing, line_width, origin, direction, align, font);
    LaidOutText record;
    record.text = text.CStr();
    record.film_seconds = clock != nullptr ? static_cast<double>(clock->now_ms - film_start_ms) * 0.001 : 0.0;
    record.size = size;
    record.line_width = line_width;
    record.origin = origin;
    record.direction = direction;
    record.align = align;
    record.font = font;
    laid_out.push_back(record);
}

void FilmFixture::SetUp()
{
    if (!window_.ok())
    {
        GTEST_SKIP() << "needs an X display: " << window_.error();
    }
    ResetLogs();
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    const std::string copy = "cp -r '" + std::string(VELMOTH_CORE_DATA) + "' DataPC && mkdir -p DataPC/films";
    ASSERT_EQ(std::system(copy.c_str()), 0) << copy;
    OpenWorld(nullptr);
}

void FilmFixture::OpenWorld(void* window)
{
    delete world_;
    world_ = new RecordingWorld(window, 320, 240, 2, folder_.Path().c_str(), "DataPC", 1, "packs/Loading.eim",
                                std::unique_ptr<WorldClock>(new FakeClock()));
    Core().LoadCoreResources(true);
    Core().Render();
    Entity* root = world_->GetRoot();
    root->SetFlag(1, false);
    root->SetFlag(1, true);
}

void FilmFixture::TearDown()
{
    for (int key : {65, 36, 9})
    {
        ApplySystemKeyEvent(key, false);
    }
    delete world_;
    world_ = nullptr;
    if (window_.ok())
    {
        ResetLogs();
    }
}

film_writer::Bytes FilmFixture::Film(int width, int height, int frames, int fps, bool vorbis)
{
    film_writer::FilmSpec spec;
    spec.width = width;
    spec.height = height;
    spec.frames = frames;
    spec.fps_numerator = fps;
    spec.vorbis_track = vorbis;
    return film_writer::MakeFilm(spec);
}

film_writer::Bytes FilmFixture::FilmWithAWait()
{
    film_writer::Bytes film = Film(128, 128, 50, 25, false);
    const std::vector<film_writer::PageSpan> pages = film_writer::ListPages(film);
    for (size_t k = 10; k < pages.size(); ++k)
    {
        film_writer::ShiftPageGranule(film, pages[k], 100);
    }
    return film;
}

std::string FilmFixture::WriteFilm(const std::string& name, const film_writer::Bytes& film)
{
    const std::string path = folder_ / ("DataPC/films/" + name);
    EXPECT_TRUE(film_writer::WriteFile(path, film)) << path;
    return path;
}

EntityHandle FilmFixture::AddFilmEntity(const std::string& film, const std::string& sample,
                                        const std::string& subtitles)
{
    Entity* entity = world_->GetRoot()->AddChild("Intro");
    EXPECT_NE(entity->AddComponent("Film"), COMPONENT_NONE);
    const EntityHandle handle = entity->GetHandle();
    const EngineString names[3] = {film.c_str(), sample.c_str(), subtitles.c_str()};
    world_->SetVariable(handle, "film", &names[0]);
    world_->SetVariable(handle, "sample", &names[1]);
    world_->SetVariable(handle, "subtitles", &names[2]);
    return handle;
}

int32_t FilmFixture::FilmStatus(EntityHandle entity)
{
    return OtherComponent(*world_->GetEntity(entity), KIND_INDEX_FILM).Get<int32_t>("status");
}

ResourceHandle FilmFixture::AddToneSample(const std::string& name, float seconds)
{
    const film_writer::Bytes tone = film_writer::MakeToneSample(seconds, 440.0f);
    const ResourceHandle sample = Core().RegisterResource(name.c_str(), RESOURCE_ESA, 14, true);
    std::vector<char> data(tone.begin(), tone.end());
    data.push_back('\0');
    EXPECT_TRUE(loadResource(sample, data.data(), static_cast<int>(data.size())));
    return sample;
}

ResourceHandle FilmFixture::MovieMaterial()
{
    return createOverlayMaterial("_TORV_Movie_", "core\\NoResource.dds", true);
}

bool FilmFixture::Play(const std::string& path, ResourceHandle material, EntityHandle entity)
{
    FilmPlayer player;
    player.SetCore(&Core());
    player.SetClock(&film_clock_);
    world_->clock = &film_clock_;
    world_->film_start_ms = film_clock_.now_ms + film_clock_.step_ms;
    return player.Play(path.c_str(), material, entity);
}

std::vector<std::string> FilmFixture::LogLines() const
{
    return EngineLogLines(folder_ / "Engine.log");
}

bool FilmFixture::Logged(const std::string& line) const
{
    return EngineLogHas(folder_ / "Engine.log", line);
}

double FilmFixture::FinishedLength() const
{
    double length = -1.0;
    for (const std::string& line : LogLines())
    {
        std::sscanf(line.c_str(), "Film: Finished (Length: %lfs)", &length);
    }
    return length;
}

bool FilmFixture::FramePixel(int x, int y, uint8_t* rgb)
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    if (!ReadFramePixels(Core().GetActiveCamera(), 320, 240, &width, &height, &pixels) ||
        x >= width || y >= height)
    {
        return false;
    }
    // Rows from the bottom.
    const uint8_t* pixel = &pixels[(static_cast<size_t>(height - 1 - y) * width + x) * 4];
    std::memcpy(rgb, pixel, 3);
    return true;
}

void FilmFixture::PressKey(int x11_key, bool down)
{
    ApplySystemKeyEvent(x11_key, down);
}

void FilmFixture::ReopenOnWindowWithoutDevices()
{
    // The input library opens a connection of its own to the display; one that reaches no server makes
    // every device fail, while GLFW keeps the connection it has.
    const std::string display = std::getenv("DISPLAY") != nullptr ? std::getenv("DISPLAY") : "";
    setenv("DISPLAY", ":65535", 1);
    OpenWorld(window_.window());
    setenv("DISPLAY", display.c_str(), 1);
    ASSERT_EQ(Core().GetKeyboardDevice(), nullptr);
    ASSERT_EQ(Core().GetMouseDevice(), nullptr);
}

namespace
{

// A press or release sent to the window as the X server delivers one; key and button events are laid out
// alike up to the key code or button. Each event is stamped 100 ms after the one before: the window library
// takes a key press stamped no later than the key's last one for a duplicate, and a release followed by a
// press at the same time for a repeat.
void SendInputEvent(GLFWwindow* window, int type, unsigned code)
{
    static Time time = 1000;
    time += 100;
    Display* display = glfwGetX11Display();
    XEvent event = {};
    event.xkey.type = type;
    event.xkey.display = display;
    event.xkey.window = glfwGetX11Window(window);
    event.xkey.time = time;
    event.xkey.same_screen = True;
    if (type == KeyPress || type == KeyRelease)
        event.xkey.keycode = code;
    else
        event.xbutton.button = code;
    XSendEvent(display, event.xkey.window, False, NoEventMask, &event);
    // Once the server has handled the request, the event it sent back is in the connection's queue.
    XSync(display, False);
}

} // namespace

void FilmFixture::SendWindowKey(int x11_key, bool down)
{
    SendInputEvent(window_.window(), down ? KeyPress : KeyRelease, static_cast<unsigned>(x11_key));
}

void FilmFixture::SendWindowButton(int x11_button, bool down)
{
    SendInputEvent(window_.window(), down ? ButtonPress : ButtonRelease, static_cast<unsigned>(x11_button));
}
