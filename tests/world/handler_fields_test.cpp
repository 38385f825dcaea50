// The shared frame's field accessors: a handler names a field by a constant text, and each text finds its own
// field however many texts the handler uses and wherever they lie.

#include "engine/host/base/engine_log.h"
#include "engine/world/handlers/handler_kind.h"
#include "world/world_fixture.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{

const char* const FIELD_NAMES[] = {"level", "offset", "@state", "enabled"};

// Reads and writes its fields through whatever name texts the test hands it.
class FieldsKind : public KindHandler
{
  public:
    explicit FieldsKind(World& world) : KindHandler(world, "Fields", 0x0125)
    {
        const float level = 2.5f;
        const float offset[3] = {1.0f, -2.0f, 3.5f};
        const int32_t state = 7;
        const uint8_t enabled = 1;
        AddVariable(FIELD_NAMES[0], VARIABLE_FLOAT, &level, false);
        AddVariable(FIELD_NAMES[1], VARIABLE_VECTOR3, offset, false);
        AddVariable(FIELD_NAMES[2], VARIABLE_INTEGER, &state, true);
        AddVariable(FIELD_NAMES[3], VARIABLE_BOOLEAN, &enabled, false);
    }

    // The values read through copies of the four names in texts of their own, each written back plus one.
    std::string ReadAndBump(uint8_t* data, const std::vector<std::unique_ptr<char[]>>& names, size_t first)
    {
        const char* level = names[first].get();
        const char* offset = names[first + 1].get();
        const char* state = names[first + 2].get();
        const char* enabled = names[first + 3].get();
        float vector[3] = {};
        ReadFloats(data, offset, vector, 3);
        const std::string seen = std::to_string(ReadFloat(data, level)) + " " + std::to_string(vector[0]) +
                                 "," + std::to_string(vector[1]) + "," + std::to_string(vector[2]) + " " +
                                 std::to_string(ReadInt(data, state)) + " " +
                                 std::to_string(ReadBool(data, enabled));
        WriteFloat(data, level, ReadFloat(data, level) + 1.0f);
        const float bumped[3] = {vector[0] + 1.0f, vector[1] + 1.0f, vector[2] + 1.0f};
        WriteFloats(data, offset, bumped, 3);
        WriteInt(data, state, ReadInt(data, state) + 1);
        WriteBool(data, enabled, !ReadBool(data, enabled));
        return seen;
    }

    using KindHandler::ReadFloat;
    using KindHandler::ReadFloats;
    using KindHandler::ReadInt;
    using KindHandler::WriteFloats;
    using KindHandler::WriteInt;

  protected:
    void Apply(int, int, ComponentHandle, Entity&, uint8_t*) override {}
};

class HandlerFieldsTest : public WorldFixture
{
  protected:
    void SetUp() override
    {
        WorldFixture::SetUp();
        if (world_ == nullptr)
        {
            return;
        }
        kind_ = new FieldsKind(*world_);
        world_->RegisterComponentKind(std::unique_ptr<ComponentType>(kind_), 51);
        const ComponentHandle handle = world_->GetRoot()->AddChild("Owner")->AddComponent("Fields");
        data_ = kind_->GetInstanceData(handle);
        ASSERT_NE(data_, nullptr);
    }

    // count copies of each of the four names, every copy a text of its own.
    static std::vector<std::unique_ptr<char[]>> NameCopies(size_t count)
    {
        std::vector<std::unique_ptr<char[]>> names;
        for (size_t i = 0; i < count; ++i)
        {
            for (const char* name : FIELD_NAMES)
            {
                names.emplace_back(new char[std::strlen(name) + 1]);
                std::strcpy(names.back().get(), name);
            }
        }
        return names;
    }

    FieldsKind* kind_ = nullptr;
    uint8_t* data_ = nullptr;
};

} // namespace

// More name texts than the kind has fields (three times the table a handler keeps): every text, the first
// and the last, finds its field, and what one wrote the next reads.
TEST_F(HandlerFieldsTest, EveryNameTextFindsItsFieldHoweverManyTheHandlerUses)
{
    const size_t copies = 3 * 2 * MAX_KIND_VARIABLES / 4;
    const std::vector<std::unique_ptr<char[]>> names = NameCopies(copies);
    for (size_t copy = 0; copy < copies; ++copy)
    {
        const float n = static_cast<float>(copy);
        const std::string expected = std::to_string(2.5f + n) + " " + std::to_string(1.0f + n) + "," +
                                     std::to_string(-2.0f + n) + "," + std::to_string(3.5f + n) + " " +
                                     std::to_string(7 + static_cast<int>(copy)) + " " +
                                     std::to_string(copy % 2 == 0 ? 1 : 0);
        ASSERT_EQ(kind_->ReadAndBump(data_, names, copy * 4), expected) << "copy " << copy;
    }
    // The first texts, looked up again after the table filled, still find their fields.
    EXPECT_EQ(kind_->ReadInt(data_, names[2].get()), 7 + static_cast<int>(copies));
    EXPECT_FLOAT_EQ(kind_->ReadFloat(data_, names[0].get()), 2.5f + static_cast<float>(copies));
}

TEST_F(HandlerFieldsTest, AnUndeclaredNameReadsNeutralValuesWritesNothingAndIsLogged)
{
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    const std::vector<uint8_t> before(data_, data_ + kind_->GetStride());
    float vector[3] = {9.0f, 9.0f, 9.0f};
    kind_->ReadFloats(data_, "missing", vector, 3);
    EXPECT_EQ(vector[0], 0.0f);
    EXPECT_EQ(vector[2], 0.0f);
    EXPECT_EQ(kind_->ReadInt(data_, "missing"), 0);
    EXPECT_EQ(kind_->ReadFloat(data_, "missing"), 0.0f);
    const float values[3] = {5.0f, 5.0f, 5.0f};
    kind_->WriteFloats(data_, "missing", values, 3);
    kind_->WriteInt(data_, "missing", 5);
    EXPECT_EQ(std::vector<uint8_t>(data_, data_ + kind_->GetStride()), before);

    bool logged = false;
    for (const auto& line : GetLogRing(LOG_CHANNEL_ENGINE).lines)
    {
        logged = logged || std::string(line).find("Kind Fields has no variable missing") != std::string::npos;
    }
    EXPECT_TRUE(logged);
    // The declared fields are still found after the failed look-ups.
    EXPECT_EQ(kind_->ReadInt(data_, "@state"), 7);
}
