// ScriptMachine::ShellReadVariable copies a variable into the caller's buffer and never past its end.

#include "script_fixture.h"

#include <memory>

namespace
{

TEST_F(ScriptFixture, ShellReadVariableCopiesIntoTheCallersBufferAndCutsLongTexts)
{
    host_.AddEntity("Game");
    host_.SetString("Game.title", std::string(100, 'x'));
    host_.SetString("Game.name", "Door");
    host_.SetInt("Game.score", 7);
    host_.SetBool("Game.open", true);
    struct Case
    {
        const char* name;
        int32_t type;
        size_t size;
        bool read;
        std::string text;
    };
    // A text needs one byte for its terminator: 16 bytes take 15 of the 100 characters, 101 take
    // them all, and 1 takes just the terminator, which still counts as read. An integer is not
    // cut, so 3 bytes are refused where 4 are enough.
    const Case cases[] = {
        {"title", VALUE_STRING, 16, true, std::string(15, 'x')},
        {"title", VALUE_STRING, 101, true, std::string(100, 'x')},
        {"name", VALUE_STRING, 5, true, "Door"},
        {"name", VALUE_STRING, 1, true, ""},
        {"name", VALUE_STRING, 0, false, ""},
        {"score", VALUE_INT, 4, true, ""},
        {"score", VALUE_INT, 3, false, ""},
        {"open", VALUE_BOOLEAN, 1, true, ""},
        {"missing", VALUE_STRING, 16, false, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(c.name) + " into " + std::to_string(c.size) + " bytes");
        // Exactly the size the caller has, so that a write past it is caught.
        std::unique_ptr<char[]> out(new char[c.size > 0 ? c.size : 1]());
        // For a refused read only this result is checked; the buffer is compared after successful
        // reads alone.
        EXPECT_EQ(machine_->ShellReadVariable("Game", c.name, out.get(), c.type, c.size), c.read);
        if (c.read && c.type == VALUE_STRING)
        {
            EXPECT_EQ(std::string(out.get()), c.text);
        }
        if (c.read && c.type == VALUE_INT)
        {
            int32_t value = 0;
            // The integer arrives as raw bytes in a char array, so it is copied out instead of
            // being read through a cast pointer.
            std::memcpy(&value, out.get(), 4);
            EXPECT_EQ(value, 7);
        }
        if (c.read && c.type == VALUE_BOOLEAN)
        {
            EXPECT_EQ(out[0], 1);
        }
    }
}

} // namespace
