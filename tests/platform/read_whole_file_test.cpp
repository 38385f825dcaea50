#include "platform/read_whole_file.h"

#include "platform/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The bytes as they are, NULs and line ends too, then a NUL and as many zero bytes as asked for; null for
// what has nothing to read, whatever the tail.
TEST(ReadWholeFile, GivesTheBytesThenANulAndTheZeroedTail)
{
    TempFolder folder;
    const std::string bytes("a\r\nb\0c", 6);
    folder.Write("data.bin", bytes);
    folder.Write("empty.bin", "");
    folder.MakeFolder("folder");
    for (const size_t tail : {size_t{0}, size_t{1}, size_t{32}})
    {
        size_t size = 99;
        const std::unique_ptr<char[]> data =
            tail == 0 ? platform::ReadWholeFile((folder / "data.bin").c_str(), &size)
                      : platform::ReadWholeFile((folder / "data.bin").c_str(), &size, tail);
        ASSERT_NE(data, nullptr) << tail;
        EXPECT_EQ(size, bytes.size());
        EXPECT_EQ(std::string(data.get(), size), bytes);
        for (size_t i = 0; i <= tail; ++i)
        {
            EXPECT_EQ(data[size + i], '\0') << "byte " << i << " past the file's, tail " << tail;
        }
        for (const char* none : {"empty.bin", "folder", "missing.bin"})
        {
            size_t untouched = 7;
            EXPECT_EQ(platform::ReadWholeFile((folder / none).c_str(), &untouched, tail), nullptr) << none;
            EXPECT_EQ(untouched, 7u) << none;
        }
    }
}

} // namespace
