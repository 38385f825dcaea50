// The launcher's two windows built in this process (not shown): their texts, tool tips, images and sizes.

#include "launcher/image_file.h"
#include "launcher/named_button_image.h"
#include "launcher/settings_save_report.h"
#include "launcher/setup_application.h"
#include "launcher/setup_options.h"
#include "launcher/setup_startup.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <vector>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/imagtga.h>
#include <wx/init.h>
#include <wx/statbox.h>
#include <wx/tooltip.h>

using namespace Setup;

namespace
{

// One wx application serves the whole suite, since the toolkit is started once and not per test.
// The tests build windows on the stack and read their controls without running an event loop. What
// they share is the application's text table, which SetUp puts back to the defaults before each
// test.
class LauncherWindows : public testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        // Without a display the toolkit is not started; started_ stays false and SetUp then skips
        // each test instead of failing it.
        if (std::getenv("DISPLAY") == nullptr)
        {
            return;
        }
        // The instance has to be set before wxEntryStart, which would otherwise not use this
        // object. wxEntryCleanup deletes it, so no code here does.
        application_ = new SetupApplication;
        wxApp::SetInstance(application_);
        // wxEntryStart takes writable arguments ended by a null pointer, so the name is an array
        // and not a literal.
        static char name[] = "launcher_window_tests";
        static char* argv[] = {name, nullptr};
        int argc = 1;
        started_ = wxEntryStart(argc, argv);
        // wxImage starts without a PNG handler, and WriteImage needs one to save its files.
        // wxImage owns the handler from here on.
        wxImage::AddHandler(new wxPNGHandler);
    }
    static void TearDownTestSuite()
    {
        // Cleanup may only follow a start that succeeded.
        if (started_)
        {
            wxEntryCleanup();
        }
    }
    void SetUp() override
    {
        // The skip returns from SetUp, so the line below it never uses application_ while that is
        // null.
        if (!started_)
        {
            GTEST_SKIP() << "needs a display";
        }
        // Texts set by an earlier test would otherwise show up in this one, and the result would
        // depend on the order of the tests.
        AssignDefaultTexts(application_->Texts());
    }

    static void SetText(SetupText text, const char* value)
    {
        // Values are UTF-8 bytes, so letters beyond ASCII are written as escapes, such as \xC3\xB6
        // for "ö".
        application_->Texts()[text] = wxString::FromUTF8(value);
    }

    // The same image for the four buttons, and the same hover image.
    static void SetButtonArtwork(const char* image, const char* hover)
    {
        for (SetupText text : {TEXT_STARTUP_PLAY_OFF, TEXT_STARTUP_SETUP_OFF, TEXT_STARTUP_WEBSITE_OFF,
                               TEXT_STARTUP_CLOSE_OFF})
        {
            SetText(text, image);
        }
        for (SetupText text :
             {TEXT_STARTUP_PLAY_ON, TEXT_STARTUP_SETUP_ON, TEXT_STARTUP_WEBSITE_ON, TEXT_STARTUP_CLOSE_ON})
        {
            SetText(text, hover);
        }
    }

    static SetupApplication* application_;
    static bool started_;
};

SetupApplication* LauncherWindows::application_ = nullptr;
bool LauncherWindows::started_ = false;

// The controls of a window below it, of one class, in creation order.
template <typename T> std::vector<T*> Controls(wxWindow* window)
{
    std::vector<T*> found;
    for (wxWindow* child : window->GetChildren())
    {
        // The cast also accepts derived classes: asking for wxButton would return a wxBitmapButton
        // too. The window still owns what is found, so the pointers last only as long as it does.
        if (T* control = dynamic_cast<T*>(child))
        {
            found.push_back(control);
        }
        // Going down right after each child gives depth-first order: a control comes before those
        // inside it, and those before its next sibling. The tests index the result by this order.
        for (T* below : Controls<T>(child))
        {
            found.push_back(below);
        }
    }
    return found;
}

std::string Utf8(const wxString& text)
{
    return text.utf8_string();
}

std::string TipOf(wxWindow* window)
{
    // A window without a tip gives an empty text here, so no null check is needed.
    return Utf8(window->GetToolTipText());
}

// Writes a PNG in one flat colour, for which Colours gives 1; a button that shows a drawn name
// gives more than 2, so the two can be told apart. A failed save marks the test as failed but
// returns only from this function.
void WriteImage(const std::string& path, int width, int height)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 200, 100, 50);
    ASSERT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
}

} // namespace

TEST_F(LauncherWindows, OptionsShowTheApplicationTextsWithTipsOnTheLabels)
{
    WorkingFolder folder;
    // The texts are set before the dialog is built, because it takes them over while it is
    // constructed. The ones not set here, such as the shader label and "Cancel", check that the
    // defaults stay.
    SetText(TEXT_SETUP_TITLE, "Einrichtung");
    SetText(TEXT_GRAPHICS_LABEL, "Grafik:");
    SetText(TEXT_RESOLUTION_LABEL, "Aufl\xC3\xB6sung:");
    SetText(TEXT_RESOLUTION_TIP, "tip 16");
    SetText(TEXT_SHADER_TIP, "tip 18");
    SetText(TEXT_ANTIALIASING_TIP, "tip 20");
    SetText(TEXT_FULLSCREEN_LABEL, "Vollbild");
    SetText(TEXT_FULLSCREEN_TIP, "tip 22");
    SetText(TEXT_VSYNC_TIP, "tip 24");
    SetText(TEXT_AUTODETECT, "Automatisch");
    // The literal is split because a hex escape takes in every hex digit that follows: unsplit,
    // the "c" of "cksetzen" would become part of \xBC.
    SetText(TEXT_RESET, "Zur\xC3\xBC"
                        "cksetzen");

    SetupOptions options(nullptr, wxID_ANY, "Setup", wxDefaultPosition, wxSize(-1, -1),
                         wxDEFAULT_DIALOG_STYLE);
    EXPECT_EQ(Utf8(options.GetTitle()), "Einrichtung");

    const std::vector<wxStaticText*> labels = Controls<wxStaticText>(&options);
    // Three and not four: the graphics label is the title of a static box, checked at the end. The
    // size is asserted before the list is indexed.
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(Utf8(labels[0]->GetLabel()), "Aufl\xC3\xB6sung:");
    EXPECT_EQ(TipOf(labels[0]), "tip 16");
    EXPECT_EQ(Utf8(labels[1]->GetLabel()), "Shader Level:");
    EXPECT_EQ(TipOf(labels[1]), "tip 18");
    EXPECT_EQ(TipOf(labels[2]), "tip 20");

    const std::vector<wxChoice*> choices = Controls<wxChoice>(&options);
    ASSERT_EQ(choices.size(), 3u);
    for (wxChoice* choice : choices)
    {
        EXPECT_EQ(choice->GetToolTip(), nullptr);
    }
    // Position 0 is the automatic choice and the 19 sizes follow it. These positions are what
    // GraphicsChoice stores, so 12 has to stay 1680x1050; inserting a size would change the
    // meaning of the later numbers.
    ASSERT_EQ(choices[0]->GetCount(), 20u);
    EXPECT_EQ(Utf8(choices[0]->GetString(0)), "Automatisch");
    EXPECT_EQ(Utf8(choices[0]->GetString(12)), "1680x1050");
    EXPECT_EQ(Utf8(choices[0]->GetString(19)), "2800x2100");
    ASSERT_EQ(choices[1]->GetCount(), 2u);
    EXPECT_EQ(Utf8(choices[1]->GetString(1)), "2");
    ASSERT_EQ(choices[2]->GetCount(), 5u);
    EXPECT_EQ(Utf8(choices[2]->GetString(4)), "8");

    const std::vector<wxCheckBox*> checks = Controls<wxCheckBox>(&options);
    ASSERT_EQ(checks.size(), 2u);
    EXPECT_EQ(Utf8(checks[0]->GetLabel()), "Vollbild");
    EXPECT_EQ(TipOf(checks[0]), "tip 22");
    EXPECT_EQ(Utf8(checks[1]->GetLabel()), "VSync");
    EXPECT_EQ(TipOf(checks[1]), "tip 24");

    std::vector<std::string> buttons;
    for (wxButton* button : Controls<wxButton>(&options))
    {
        buttons.push_back(Utf8(button->GetLabel()));
    }
    // Creation order is checked along with the labels, so swapping two buttons fails here.
    EXPECT_EQ(buttons, (std::vector<std::string>{"OK",
                                                 "Zur\xC3\xBC"
                                                 "cksetzen",
                                                 "Cancel"}));

    std::vector<wxStaticBox*> boxes = Controls<wxStaticBox>(&options);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Utf8(boxes[0]->GetLabel()), "Grafik:");
}

TEST_F(LauncherWindows, OptionsOpenWithTheStoredValuesAndResetPutsTheRecommendedOnes)
{
    // The dialog reads Engine.config from the working folder as it is built, so each case needs a
    // folder with known content: first no file at all, then the stored one.
    WorkingFolder folder;
    {
        SetupOptions fresh(nullptr, wxID_ANY, "Setup", wxDefaultPosition, wxSize(-1, -1),
                           wxDEFAULT_DIALOG_STYLE);
        EXPECT_EQ(fresh.GetChoice(), kInitialGraphics);
    }
    const std::string stored = "\xEF\xBB\xBF<EngineConfig version=\"1.0\"><Graphics ResolutionX=\"1920\" "
                               "ResolutionY=\"1200\" AntialiasingLevel=\"0\" Fullscreen=\"false\" "
                               "VSync=\"maybe\"/></EngineConfig>";
    folder.Write("Engine.config", stored);
    SetupOptions options(nullptr, wxID_ANY, "Setup", wxDefaultPosition, wxSize(-1, -1),
                         wxDEFAULT_DIALOG_STYLE);
    // 1920x1200 is position 14 and antialiasing 0 is position 0. ShaderLevel is missing and gives
    // position 1; "maybe" is no truth value and VSync comes out as true.
    EXPECT_EQ(options.GetChoice(), (GraphicsChoice{14, 1, 0, false, true}));

    // The handler is called directly, as no event loop runs here to deliver a click.
    wxCommandEvent click(wxEVT_BUTTON, ID_OPTIONS_RESET);
    options.OnReset(click);
    EXPECT_EQ(options.GetChoice(), kResetGraphics);
    EXPECT_EQ(TempFolder::Read("Engine.config"), stored) << "Reset writes nothing";
}

TEST_F(LauncherWindows, MenuTakesTheSizeOfTheArtworkThatSetupConfigNames)
{
    WorkingFolder folder;
    WriteImage("art/main.png", 250, 140);
    WriteImage("art/top.png", 90, 20);
    WriteImage("art/bottom.png", 90, 10);
    WriteImage("art/button.png", 90, 25);
    WriteImage("art/hover.png", 90, 25);
    SetText(TEXT_STARTUP_MAIN, "art/main.png");
    SetText(TEXT_STARTUP_RIGHT_TOP, "art/top.png");
    SetText(TEXT_STARTUP_RIGHT_BOTTOM,
            "ART\\BOTTOM.PNG"); // "\" and letter case as the game's own files write them
    // Play, Setup, Website and Close share one image, so their rows are equally high and the sum
    // below stays simple.
    SetButtonArtwork("art/button.png", "art/hover.png");
    SetText(TEXT_SETUP_TITLE, "Demo Setup");

    SetupStartup menu(nullptr, wxID_ANY, "Startup", wxDefaultPosition, wxDefaultSize,
                      wxBORDER_NONE | wxCLIP_CHILDREN);
    EXPECT_EQ(Utf8(menu.GetTitle()), "Demo Setup");
    // Right column: 20 + 4 x 25 + 10 = 130 high, beside the 140-high main picture.
    EXPECT_EQ(menu.GetClientSize(), wxSize(250 + 90, 140));

    const std::vector<wxBitmapButton*> pictures = Controls<wxBitmapButton>(&menu);
    // Seven pictures in creation order: 0 the main picture, 1 the right top, 2 to 5 Play, Setup,
    // Website and Close, 6 the right bottom. The tests below rely on the same positions.
    ASSERT_EQ(pictures.size(), 7u);
    EXPECT_EQ(pictures[0]->GetBitmapLabel().GetSize(), wxSize(250, 140));
    EXPECT_EQ(pictures[6]->GetBitmapLabel().GetSize(), wxSize(90, 10));
    const int ids[] = {ID_STARTUP_PLAY, ID_STARTUP_SETUP, ID_STARTUP_WEBSITE, ID_STARTUP_CLOSE};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(pictures[2 + i]->GetId(), ids[i]);
        // The current bitmap is the one shown under the pointer, so this checks that the hover
        // image was loaded as well.
        EXPECT_TRUE(pictures[2 + i]->GetBitmapCurrent().IsOk());
    }
}

// How many colours an image holds: a drawn name needs at least its box and its letters.
size_t Colours(const wxBitmap& bitmap)
{
    // The bitmap must be valid; the callers assert IsOk before they count.
    const wxImage image = bitmap.ConvertToImage();
    std::set<unsigned long> colours;
    for (int y = 0; y < image.GetHeight(); ++y)
    {
        for (int x = 0; x < image.GetWidth(); ++x)
        {
            // Packs the three channels into one number so that equal colours fall together in the
            // set: 200, 100, 50 becomes 0xC86432.
            colours.insert(static_cast<unsigned long>(image.GetRed(x, y)) << 16 | image.GetGreen(x, y) << 8 |
                           image.GetBlue(x, y));
        }
    }
    return colours.size();
}

// Without any artwork the pictures stay empty, but the four buttons show their names, so that the borderless
// menu can still be played from and closed.
TEST_F(LauncherWindows, MenuWithoutArtworkIsStillBuiltWithNamedButtons)
{
    WorkingFolder folder;
    // The main picture's file exists but holds no image, which has to end like the files that are
    // absent: an empty picture and no failure.
    folder.Write("Setup/English/StartupMain.png", "not a picture");
    SetupStartup menu(nullptr, wxID_ANY, "Startup", wxDefaultPosition, wxDefaultSize,
                      wxBORDER_NONE | wxCLIP_CHILDREN);
    const std::vector<wxBitmapButton*> pictures = Controls<wxBitmapButton>(&menu);
    ASSERT_EQ(pictures.size(), 7u);
    for (int picture : {0, 1, 6})
    {
        EXPECT_FALSE(pictures[picture]->GetBitmapLabel().IsOk());
    }
    const char* names[] = {"Play", "Setup", "Website", "Close"};
    const SetupText images[] = {TEXT_STARTUP_PLAY_OFF, TEXT_STARTUP_SETUP_OFF, TEXT_STARTUP_WEBSITE_OFF,
                                TEXT_STARTUP_CLOSE_OFF};
    for (int i = 0; i < 4; ++i)
    {
        wxBitmapButton* button = pictures[2 + i];
        EXPECT_EQ(Utf8(ButtonName(images[i])), names[i]);
        ASSERT_TRUE(button->GetBitmapLabel().IsOk()) << names[i];
        // With no artwork to give a size, the button takes the size its name needs.
        EXPECT_EQ(button->GetBitmapLabel().GetSize(), ButtonNameSize(names[i])) << names[i];
        // A plain filled box would pass the size check too; only a further colour shows that
        // something is drawn on it.
        EXPECT_GT(Colours(button->GetBitmapLabel()), 2u) << names[i];
        EXPECT_TRUE(button->GetBitmapCurrent().IsOk()) << names[i];
        EXPECT_TRUE(button->IsShown());
        // The menu has no border to close it by, so a button of no height would leave the player
        // stuck.
        EXPECT_GT(button->GetSize().GetHeight(), 0);
    }
}

// A Setup.config cut inside the Close image's entry names a file that is not there: Close shows its name in
// the place and size of its artwork, and the menu keeps the artwork's size.
TEST_F(LauncherWindows, ButtonWhoseImageCannotBeReadShowsItsNameInItsPlace)
{
    WorkingFolder folder;
    // The height of 140 is chosen to be less than the right column's 150. If Close lost its row,
    // the column would be 5 x 25 = 125 and the menu only 140 high, so the size check would notice.
    WriteImage("art/main.png", 250, 140);
    WriteImage("art/button.png", 90, 25);
    WriteImage("art/hover.png", 90, 25);
    SetText(TEXT_STARTUP_MAIN, "art/main.png");
    SetText(TEXT_STARTUP_RIGHT_TOP, "art/button.png");
    SetText(TEXT_STARTUP_RIGHT_BOTTOM, "art/button.png");
    SetButtonArtwork("art/button.png", "art/hover.png");
    // Has to come after SetButtonArtwork, which would overwrite it. The hover image keeps its
    // valid name.
    SetText(TEXT_STARTUP_CLOSE_OFF, "\"art/butt");

    SetupStartup menu(nullptr, wxID_ANY, "Startup", wxDefaultPosition, wxDefaultSize,
                      wxBORDER_NONE | wxCLIP_CHILDREN);
    // Right column: six rows of 25, beside the 140-high main picture.
    EXPECT_EQ(menu.GetClientSize(), wxSize(250 + 90, 150));
    const std::vector<wxBitmapButton*> pictures = Controls<wxBitmapButton>(&menu);
    ASSERT_EQ(pictures.size(), 7u);
    wxBitmapButton* close = pictures[5];
    EXPECT_EQ(close->GetId(), ID_STARTUP_CLOSE);
    ASSERT_TRUE(close->GetBitmapLabel().IsOk());
    EXPECT_EQ(close->GetBitmapLabel().GetSize(), wxSize(90, 25));
    EXPECT_GT(Colours(close->GetBitmapLabel()), 2u);
    // Close is the fifth row, below the top picture and three buttons of 25 each, and starts where
    // the 250-wide main picture ends.
    EXPECT_EQ(close->GetPosition(), wxPoint(250, 4 * 25));
    EXPECT_EQ(close->GetSize(), wxSize(90, 25));
}

TEST_F(LauncherWindows, ArtworkWhoseHeaderNamesAHugeSizeIsNotDecoded)
{
    // Handlers are shared by the whole process, so one is added only if none is there. Without it
    // the toolkit would refuse the files for want of a handler, and the test would show nothing
    // about their size.
    if (wxImage::FindHandler(wxBITMAP_TYPE_TGA) == nullptr)
    {
        wxImage::AddHandler(new wxTGAHandler);
    }
    WorkingFolder folder;
    // Run-length TGA headers: 6144 x 33024 texels with almost no data, and 2 x 1 texels with their data.
    const std::string huge("\0\0\x0a\0\0\0\0\0\0\0\0\0\x00\x18\x00\x81\x10\x20\x81\x01\x02\x03", 22);
    // The length is passed because the data holds zero bytes; without it the string would end at
    // the first one and be empty.
    const std::string small("\0\0\x0a\0\0\0\0\0\0\0\0\0\x02\x00\x01\x00\x18\x20\x81\x01\x02\x03", 22);
    // An image type that only the toolkit's handler takes, of 65288 x 8703 texels.
    const std::string unknownType("\0\0\xff\xff\xff\xff\xff\xff\xff\x02\0\0\x08\xff\xff\x21\x20\x02\0\x02\0",
                                  21);
    folder.Write("Setup/Huge.tga", huge);
    folder.Write("Setup/Unknown.tga", unknownType);
    folder.Write("Setup/Small.tga", small);
    // Decoding this one would take about 600 MB at three bytes per texel, so it must be turned
    // down by its header alone.
    EXPECT_FALSE(LoadArtwork("setup\\huge.TGA").IsOk());
    EXPECT_FALSE(LoadArtwork("setup\\unknown.TGA").IsOk());
    // The small image is named with the same "\" and changed letter case. That it loads shows that
    // the other two were found and refused for their content, not for their names.
    const wxBitmap bitmap = LoadArtwork("setup\\small.TGA");
    ASSERT_TRUE(bitmap.IsOk());
    EXPECT_EQ(bitmap.GetWidth(), 2);
    EXPECT_EQ(bitmap.GetHeight(), 1);
}

// OK's write: a file that cannot be written is told to the player (on standard error when dialogs are off);
// a written one says nothing.
TEST_F(LauncherWindows, SettingsThatCannotBeWrittenAreToldToThePlayer)
{
    WorkingFolder folder;
    SetText(TEXT_SETUP_TITLE, "Demo Setup");
    // With dialogs on, the report would open a message box and wait for a player who is not there.
    setenv("VELMOTH_NO_DIALOGS", "1", 1);

    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveEngineConfigOrReport(nullptr, kResetGraphics), XML_NO_ERROR);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    // A folder of that name takes the file's place.
    std::filesystem::remove("Engine.config");
    // The first save left a file of this name, which has to go before the folder can be made. A
    // folder cannot be opened for writing even by root, so the failure does not depend on who runs
    // the test.
    std::filesystem::create_directory("Engine.config");
    testing::internal::CaptureStderr();
    EXPECT_EQ(SaveEngineConfigOrReport(nullptr, kResetGraphics), XML_ERROR_CANNOT_OPEN_FOR_WRITE);
    EXPECT_EQ(
        testing::internal::GetCapturedStderr(),
        "Demo Setup: The settings were not saved: Engine.config cannot be written (Error: unable to open "
        "file for writing).\n");
    // The environment belongs to the whole process and would reach later tests. The checks above
    // are EXPECT and not ASSERT, so this line is reached even when one of them fails.
    unsetenv("VELMOTH_NO_DIALOGS");
}
