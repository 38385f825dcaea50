/*
 * Saves each dialog choice with SaveEngineConfig and reads it back with ReadGraphicsSettings, so
 * that writer and reader must agree on one file.
 */
#include "engine/host/main/start_settings.h"
#include "launcher/engine_config.h"
#include "support/working_folder.h"

#include <gtest/gtest.h>

using namespace Setup;

// Each value the dialog can write, as the engine reads it at its next start.
TEST(EngineReadback, EngineReadsWhatTheDialogWrites)
{
    WorkingFolder folder;
    const struct
    {
        // Holds list positions where read holds values: {12, 1, 1} comes back as 1680x1050, shader
        // level 2 and antialiasing 2.
        GraphicsChoice written;
        GraphicsSettings read;
    } cases[] = {
        {kResetGraphics, {-1, -1, 2, 4, true, false}},
        {{1, 0, 0, false, true}, {800, 600, 0, 0, false, true}},
        {{12, 1, 1, true, true}, {1680, 1050, 2, 2, true, true}},
        {{19, 0, 3, false, false}, {2800, 2100, 0, 6, false, false}},
        {{14, 1, 4, true, false}, {1920, 1200, 2, 8, true, false}},
    };
    for (const auto& c : cases)
    {
        // A failed save ends the test, as the reader would otherwise see the file left by the case
        // before.
        ASSERT_EQ(SaveEngineConfig(c.written), XML_NO_ERROR);
        const GraphicsSettings read = ReadGraphicsSettings(EngineString(kEngineConfigFile));
        EXPECT_EQ(read.width, c.read.width);
        EXPECT_EQ(read.height, c.read.height);
        EXPECT_EQ(read.shader_level, c.read.shader_level);
        EXPECT_EQ(read.antialiasing_level, c.read.antialiasing_level);
        EXPECT_EQ(read.fullscreen, c.read.fullscreen);
        EXPECT_EQ(read.vsync, c.read.vsync);
    }
}
