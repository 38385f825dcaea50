// setup_artwork OUTPUT_FOLDER
// Draws the demo game's launcher artwork: the main picture, the pictures above and below the buttons, and the
// Play, Setup, Website and Close buttons with their hover images. The menu window takes the size of these
// images: the main picture on the left, the right column (top picture, four buttons, bottom picture) beside
// it, both kArtHeight high.

#include "tools/setup_artwork/canvas.h"

#include <cstdio>
#include <string>

namespace
{

const int kMainWidth = 480;
const int kArtHeight = 360;
const int kColumnWidth = 200;
const int kTopHeight = 120;
const int kButtonHeight = 48;
// 360 - 120 - 4 * 48 leaves 48, which makes the column end level with the main picture. Taller
// buttons or a taller top picture shrink this, and it must stay above 0.
const int kBottomHeight = kArtHeight - kTopHeight - 4 * kButtonHeight;

const Colour kNight = {18, 22, 48, 255};
const Colour kDusk = {92, 64, 120, 255};
const Colour kGlow = {236, 150, 96, 255};
const Colour kMoon = {246, 238, 206, 255};
const Colour kFarHills = {44, 40, 86, 255};
const Colour kNearHills = {22, 24, 44, 255};
const Colour kPanel = {26, 28, 52, 255};
const Colour kGold = {232, 196, 112, 255};
const Colour kPale = {210, 206, 226, 255};

Canvas MainPicture()
{
    Canvas c(kMainWidth, kArtHeight, kNight);
    // Both gradients are kDusk where they meet, at rows 239 and 240, so no seam shows. They are
    // opaque and cover the whole canvas, so everything else has to be drawn after them.
    c.VerticalGradient(0, kArtHeight * 2 / 3, kNight, kDusk);
    c.VerticalGradient(kArtHeight * 2 / 3, kArtHeight, kDusk, kGlow);
    // Stars in a fixed scatter, so every run draws the same picture.
    unsigned seed = 12345;
    for (int i = 0; i < 70; ++i)
    {
        // Unsigned overflow wraps by definition, so the sequence is repeatable. The shift below
        // drops the low bits, which repeat after short cycles in a generator of this kind.
        seed = seed * 1103515245u + 12345u;
        const float x = float((seed >> 8) % kMainWidth);
        seed = seed * 1103515245u + 12345u;
        const float y = float((seed >> 8) % (kArtHeight / 2));
        // Centres fall on pixel corners, so a star of radius 0.8 tints four pixels at about 0.59
        // each, while one of 1.4 fills those four and tints their neighbours.
        c.FillCircle(x, y, (i % 5 == 0) ? 1.4f : 0.8f, kMoon);
    }
    // The cutting circle sits 14 right of and 8 above the moon's centre, so the crescent opens to
    // the upper right, and the sky and stars there stay as drawn.
    c.FillCrescent(370, 86, 34, 384, 78, 30, kMoon);
    // The far ridge goes first so that the near one can cover its lower part.
    c.FillHills(270, 26, 0.15f, kFarHills);
    c.FillHills(312, 18, 0.55f, kNearHills);
    c.CentredText(kMainWidth / 2.0f, 150, 7.0f, "FENNROW", kGold);
    c.CentredText(kMainWidth / 2.0f, 196, 2.0f, "A VELMOTH ADVENTURE", kPale);
    return c;
}

Canvas TopPicture()
{
    Canvas c(kColumnWidth, kTopHeight, kPanel);
    c.VerticalGradient(0, kTopHeight, kNight, kPanel);
    c.FillCircle(kColumnWidth / 2.0f, 50, 26, kGold);
    // The smaller disc leaves a gold ring 5 pixels wide around the letter.
    c.FillCircle(kColumnWidth / 2.0f, 50, 21, kPanel);
    c.CentredText(kColumnWidth / 2.0f, 50, 3.0f, "F", kGold);
    c.CentredText(kColumnWidth / 2.0f, 98, 2.0f, "DEMO", kPale);
    return c;
}

Canvas BottomPicture()
{
    Canvas c(kColumnWidth, kBottomHeight, kPanel);
    c.VerticalGradient(0, kBottomHeight, kPanel, kNight);
    c.CentredText(kColumnWidth / 2.0f, kBottomHeight / 2.0f, 1.0f, "ORRELBY", kPale);
    return c;
}

Canvas Button(const std::string& label, bool hover)
{
    Canvas c(kColumnWidth, kButtonHeight, kPanel);
    const Colour face = hover ? Mix(kPanel, kGold, 0.85f) : Mix(kPanel, kDusk, 0.6f);
    const Colour ink = hover ? kNight : kPale;
    // The darker outline. It reaches 2 pixels further on each side and its radius is 2 larger, so
    // both shapes share their corner centres and the border keeps an even width round the bends.
    c.FillRoundedRect(16, 5, kColumnWidth - 16, kButtonHeight - 5, 10, Mix(face, kNight, 0.5f));
    c.FillRoundedRect(18, 7, kColumnWidth - 18, kButtonHeight - 7, 8, face);
    c.CentredText(kColumnWidth / 2.0f, kButtonHeight / 2.0f, 3.0f, label, ink);
    return c;
}

bool Save(const Canvas& canvas, const std::string& folder, const char* name)
{
    const std::string path = folder + "/" + name;
    if (!canvas.SavePng(path))
    {
        std::fprintf(stderr, "setup_artwork: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: setup_artwork OUTPUT_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The chain stops at the first failure: later pictures are neither drawn nor written, while
    // those already saved stay in the folder.
    bool ok = Save(MainPicture(), folder, "StartupMain.png") &&
              Save(TopPicture(), folder, "StartupRightTop.png") &&
              Save(BottomPicture(), folder, "StartupRightBottom.png");
    const struct
    {
        const char* label;
        const char* name;
    } buttons[] = {{"PLAY", "Play"}, {"SETUP", "Setup"}, {"WEBSITE", "Website"}, {"CLOSE", "Close"}};
    for (const auto& button : buttons)
    {
        // Gives names such as StartupPlayOff.png. The temporary string lives until Save returns,
        // so passing its c_str() is valid.
        ok = ok && Save(Button(button.label, false), folder,
                        (std::string("Startup") + button.name + "Off.png").c_str());
        ok = ok && Save(Button(button.label, true), folder,
                        (std::string("Startup") + button.name + "On.png").c_str());
    }
    return ok ? 0 : 1;
}
