// A binary build read from memory takes the records that follow each new entity's EntityBegin at once; read
// from a file it goes a record at a time. Both roads must leave the same World: the same record bytes, the
// same instances, pool ids and change marks, the same log lines and the same stop in a cut stream.

#include "engine/host/base/engine_log.h"
#include "engine/world/build_reader.h"
#include "engine/world/component_type.h"
#include "engine/world/entity.h"
#include "engine/world/variable_type.h"
#include "tools/build_writer/xml_build_converter.h"
#include "world/build_test_text.h"
#include "world/world_dump.h"
#include "world/world_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{

BuildRecord Record(uint8_t tag, const std::string& name = "", uint8_t type = 0)
{
    BuildRecord record;
    record.tag = tag;
    record.name = name;
    record.type = type;
    return record;
}

BuildRecord Integer(uint8_t tag, const std::string& name, int32_t value)
{
    BuildRecord record = Record(tag, name, VARIABLE_INTEGER);
    record.value.integer = value;
    return record;
}

BuildRecord Floats(uint8_t tag, const std::string& name, uint8_t type, float x, float y = 0, float z = 0)
{
    BuildRecord record = Record(tag, name, type);
    record.value.floats[0] = x;
    record.value.floats[1] = y;
    record.value.floats[2] = z;
    return record;
}

BuildRecord Text(uint8_t tag, const std::string& name, uint8_t type, const std::string& text)
{
    BuildRecord record = Record(tag, name, type);
    record.value.text = text;
    return record;
}

// A stream of the root and, below it, children whose records the caller gives; ended by the end tag.
std::vector<BuildRecord> Build(const std::vector<std::vector<BuildRecord>>& children)
{
    std::vector<BuildRecord> records = {Record(TAG_ENTITY_BEGIN, "Root"), Record(TAG_PACK, "Scene"),
                                        Record(TAG_PACK, "Hud"), Record(TAG_BEGIN_CHILDREN)};
    for (const std::vector<BuildRecord>& child : children)
    {
        records.insert(records.end(), child.begin(), child.end());
    }
    records.push_back(Record(TAG_END_CHILDREN));
    return records;
}

std::vector<BuildRecord> Child(const std::string& name, uint8_t flags, std::vector<BuildRecord> records)
{
    BuildRecord begin = Record(TAG_ENTITY_BEGIN, name);
    begin.byte = flags;
    records.insert(records.begin(), begin);
    return records;
}

BuildRecord Packs(std::vector<uint8_t> ids)
{
    BuildRecord record = Record(TAG_ENTITY_PACKS);
    record.ids = std::move(ids);
    return record;
}

class BuildRunsTest : public WorldFixture
{
  protected:
    // Reads the stream into a new World as LoadBuild does, from memory or from a file, and says what it
    // left: the reader's counts, the log lines, the dump and the raw bytes of every record and instance.
    // A World of its own for each load, so that pool ids and entity handles start alike.
    std::string Load(const std::vector<uint8_t>& stream, bool from_memory)
    {
        ReopenWorld("");
        Write("Empty.eb5", "<Root/>");
        EXPECT_TRUE(world_->LoadBuild(EnginePath("Empty.eb5").c_str()));
        const size_t log_before = Read("Engine.log").size();
        world_->SetBuildReading(true);
        BuildReader reader(world_);
        FILE* file = nullptr;
        if (from_memory)
        {
            reader.SetMemory(stream.data(), static_cast<uint32_t>(stream.size()));
        }
        else
        {
            folder_.Write("Stream.ebr", std::string(stream.begin(), stream.end()));
            file = std::fopen((folder_ / "Stream.ebr").c_str(), "rb");
            EXPECT_NE(file, nullptr);
            reader.SetFile(file);
        }
        reader.Parse();
        if (file != nullptr)
        {
            std::fclose(file);
        }
        world_->SetBuildReading(false);
        std::ostringstream out;
        out << "records " << reader.GetRecordCount() << " whole " << reader.EndedAtEndTag() << "\n";
        for (const DroppedKind& kind : reader.GetDroppedComponents().Kinds())
        {
            out << "dropped " << kind.name << " " << kind.count << "\n";
        }
        out << "log\n" << Read("Engine.log").substr(log_before);
        out << DumpWorld(*world_, {});
        DumpRecord(*world_->GetRoot(), out);
        for (uint32_t k = 0; k < world_->GetComponentTypeCount(); ++k)
        {
            ComponentType* kind = world_->GetComponentType(k);
            for (uint32_t i = 0; i < kind->GetInstanceCount(); ++i)
            {
                const ComponentHandle handle = k << 16 | i;
                const uint8_t* data = kind->GetInstanceData(handle);
                out << "instance " << k << "." << i << " changed " << kind->IsChanged(handle) << " "
                    << Hex(data, kind->GetStride()) << "\n";
            }
        }
        out << "strings " << world_->GetValuePool().StringsInUse() << " blocks "
            << world_->GetValuePool().BlocksInUse() << "\n";
        return out.str();
    }

    std::string EnginePath(const std::string& name) const
    {
        std::string path = folder_ / name;
        for (char& c : path)
        {
            c = c == '/' ? '\\' : c;
        }
        return path;
    }

    static std::string Hex(const uint8_t* bytes, size_t size)
    {
        static const char DIGITS[] = "0123456789abcdef";
        std::string text;
        for (size_t i = 0; i < size; ++i)
        {
            text += DIGITS[bytes[i] >> 4];
            text += DIGITS[bytes[i] & 15];
        }
        return text;
    }

    static void DumpRecord(const Entity& entity, std::ostream& out)
    {
        out << "record " << Hex(entity.RecordData(), entity.RecordSize()) << "\n";
        for (uint32_t i = 0; i < entity.GetChildCount(); ++i)
        {
            if (const Entity* child = entity.GetChild(i))
            {
                DumpRecord(*child, out);
            }
        }
    }

    void ExpectSameOnBothRoads(const std::vector<BuildRecord>& records)
    {
        const std::vector<uint8_t> stream = EncodeBuild(records, 0);
        const std::string by_memory = Load(stream, true);
        EXPECT_EQ(by_memory, Load(stream, false));
        EXPECT_NE(by_memory.find("whole 1"), std::string::npos) << by_memory;
    }
};

// What most of a build is: things with components, values of every kind of type, attributes and packs.
std::vector<BuildRecord> Thing(int i)
{
    return Child("Thing_" + std::to_string(i), i % 2 ? 7 : 5,
                 {Packs({0, 1, 0}), Record(TAG_ADD_COMPONENT, "Node3D"),
                  Floats(TAG_COMPONENT_VALUE, "position", VARIABLE_VECTOR3, 1.5f * i, 2, -3),
                  Floats(TAG_COMPONENT_VALUE, "scale", VARIABLE_VECTOR3, 1, 1, 1),
                  Record(TAG_ADD_COMPONENT, "Light"), Integer(TAG_COMPONENT_VALUE, "type", 202),
                  Floats(TAG_COMPONENT_VALUE, "radius", VARIABLE_FLOAT, float(i % 7 + 1)),
                  Integer(TAG_COMPONENT_VALUE, "cast_shadows", i % 2), Record(TAG_ADD_COMPONENT, "Label2D"),
                  Text(TAG_COMPONENT_VALUE, "caption", VARIABLE_STRING, "Door " + std::to_string(i)),
                  Integer(TAG_ENTITY_ATTRIBUTE, "counter", i * 7),
                  Text(TAG_ENTITY_ATTRIBUTE, "label", VARIABLE_STRING, "Door & hall"), Packs({1, 2})});
}

} // namespace

TEST_F(BuildRunsTest, ThingsOfATypicalBuildLoadAlikeOnBothRoads)
{
    std::vector<std::vector<BuildRecord>> things;
    for (int i = 0; i < 6; ++i)
    {
        things.push_back(Thing(i));
    }
    // A thing's children and the records of its parent that follow them.
    things.insert(things.begin() + 3, {Record(TAG_BEGIN_CHILDREN)});
    things.insert(things.begin() + 5,
                  {Record(TAG_END_CHILDREN), Record(TAG_SELECT_ENTITY, "Thing_2"),
                   Record(TAG_ADD_COMPONENT, "Node3D"), Integer(TAG_ENTITY_ATTRIBUTE, "late", 1)});
    ExpectSameOnBothRoads(Build(things));
}

// Every value type an attribute can hold from a stream, and the types a run leaves to the record-at-a-time
// road (containers, script code) or drops (no value in the stream), each in an entity of its own.
TEST_F(BuildRunsTest, AttributesOfEveryTypeLoadAlike)
{
    BuildRecord boolean = Integer(TAG_ENTITY_ATTRIBUTE, "flag", 256); // any non-zero number is true
    boolean.type = VARIABLE_BOOLEAN;
    BuildRecord word = Integer(TAG_ENTITY_ATTRIBUTE, "word", -2);
    word.type = VARIABLE_WORD;
    BuildRecord code = Record(TAG_ENTITY_ATTRIBUTE, "code", VARIABLE_SCRIPT_CODE);
    code.value.bytes = {1, 2, 3};
    BuildRecord vector4 = Floats(TAG_ENTITY_ATTRIBUTE, "v4", VARIABLE_VECTOR4, 1, 2, 3);
    vector4.value.floats[3] = 4;
    const std::vector<BuildRecord> attributes = {
        boolean,
        word,
        Floats(TAG_ENTITY_ATTRIBUTE, "f", VARIABLE_FLOAT, 0.5f),
        Floats(TAG_ENTITY_ATTRIBUTE, "v2", VARIABLE_VECTOR2, 1, 2),
        Floats(TAG_ENTITY_ATTRIBUTE, "v3", VARIABLE_VECTOR3, 1, 2, 3),
        vector4,
        Text(TAG_ENTITY_ATTRIBUTE, "s", VARIABLE_STRING, std::string("cut\0here", 8)),
        Text(TAG_ENTITY_ATTRIBUTE, "target", VARIABLE_ENTITY_ID, "Plain"),
        Text(TAG_ENTITY_ATTRIBUTE, "res", VARIABLE_RESOURCE_ID, "door.eim"),
        Text(TAG_ENTITY_ATTRIBUTE, "", VARIABLE_STRING, ""),
        Integer(TAG_ENTITY_ATTRIBUTE, std::string("na\0me", 5), 4),
        Record(TAG_ENTITY_ATTRIBUTE, "nothing", VARIABLE_NONE),
        Record(TAG_ENTITY_ATTRIBUTE, "pack", VARIABLE_PACK),
        code,
        Record(TAG_ENTITY_ATTRIBUTE, "bag", VARIABLE_STRUCT),
        Record(TAG_ENTITY_ATTRIBUTE, "list", VARIABLE_ARRAY_OF_INTEGER),
    };
    std::vector<std::vector<BuildRecord>> entities = {Child("Plain", 7, {})};
    for (size_t i = 0; i < attributes.size(); ++i)
    {
        // Each after an integer, so that a run holds more than the one record.
        entities.push_back(Child("Holder_" + std::to_string(i), 7,
                                 {Integer(TAG_ENTITY_ATTRIBUTE, "before", 1), attributes[i]}));
    }
    entities.push_back(Child("All", 3, attributes));
    ExpectSameOnBothRoads(Build(entities));
}

// Component values that reach nothing: after a kind no one knows, before any component of the entity, of
// another type than their variable, of a name the kind lacks, in a slot past what a code can address.
TEST_F(BuildRunsTest, ComponentValuesThatReachNothingAreDroppedAlike)
{
    std::vector<BuildRecord> many = {Integer(TAG_COMPONENT_VALUE, "type", 1)}; // before any component
    for (int i = 0; i < 18; ++i)
    {
        many.push_back(Record(TAG_ADD_COMPONENT, i % 5 == 4 ? "Nothing" : "Node3D"));
        many.push_back(Floats(TAG_COMPONENT_VALUE, "position", VARIABLE_VECTOR3, float(i)));
        many.push_back(Integer(TAG_COMPONENT_VALUE, "position", 3)); // another type
        many.push_back(Floats(TAG_COMPONENT_VALUE, "nowhere", VARIABLE_FLOAT, 1));
    }
    ExpectSameOnBothRoads(Build({Child("Crowded", 7, many), Child("Empty", 0, {}),
                                 Child("Unknown", 7,
                                       {Record(TAG_ADD_COMPONENT, std::string("Gh\0ost", 6)),
                                        Integer(TAG_COMPONENT_VALUE, "type", 1)})}));
}

// An entity with the most components a record holds, one with one more (refused with a log line), and one
// whose attributes pass the record's 65535 bytes (each refused from there on): the limits are met at the
// same records on both roads.
TEST_F(BuildRunsTest, RecordsAtTheirLimitsLoadAlike)
{
    SetLogLevel(LOG_CHANNEL_ENGINE, 0);
    auto components = [](int count)
    {
        std::vector<BuildRecord> records;
        for (int i = 0; i < count; ++i)
        {
            records.push_back(Record(TAG_ADD_COMPONENT, "Node3D"));
        }
        return records;
    };
    std::vector<BuildRecord> long_names;
    for (int i = 0; i < 300; ++i)
    {
        long_names.push_back(Integer(TAG_ENTITY_ATTRIBUTE, std::string(240, char('a' + i % 26)), i));
    }
    const std::vector<BuildRecord> records =
        Build({Child("Most", 7, components(255)), Child("OneMore", 7, components(256)),
               Child("Full", 7, long_names)});
    ExpectSameOnBothRoads(records);
    const std::string loaded = Load(EncodeBuild(records, 0), true);
    EXPECT_NE(loaded.find("Entity OneMore: no more than 255 components, Node3D not added"),
              std::string::npos);
    EXPECT_NE(loaded.find("Entity Full: record of "), std::string::npos);
}

// A stream cut inside any record of an entity's run, right after its tag or before its last byte, stops
// after its last whole record on both roads.
TEST_F(BuildRunsTest, StreamsCutInsideARunStopAlike)
{
    // The second and third things repeat the first one's records: their runs, and the EntityBegin read right
    // after such a run, are cut where they are taken as the one before.
    const std::vector<BuildRecord> records = Build({Thing(1), Thing(2), Thing(3)});
    const std::vector<uint8_t> stream = EncodeBuild(records, 0);
    const std::vector<size_t> ends = RecordEnds(records);
    // The thing's records follow the root's four; record k + 1 ends at ends[k + 1].
    for (size_t k = 3; k + 2 < ends.size(); ++k)
    {
        for (const size_t size : {ends[k] + 1, ends[k + 1] - 1})
        {
            const std::vector<uint8_t> cut(stream.begin(),
                                           stream.begin() + static_cast<std::ptrdiff_t>(size));
            const std::string by_memory = Load(cut, true);
            ASSERT_EQ(by_memory, Load(cut, false)) << "cut at " << size << " of " << stream.size();
            EXPECT_NE(by_memory.find("whole 0"), std::string::npos);
        }
    }
}

namespace
{

// A thing with one of its records changed (index in the child's records, the EntityBegin being 0).
std::vector<BuildRecord> ChangedThing(int i, size_t index, void (*change)(BuildRecord&))
{
    std::vector<BuildRecord> thing = Thing(i);
    change(thing.at(index));
    return thing;
}

std::vector<BuildRecord> Appended(std::vector<BuildRecord> records, const std::vector<BuildRecord>& more)
{
    records.insert(records.end(), more.begin(), more.end());
    return records;
}

} // namespace

// A thing that follows things of the same records takes their run as theirs was taken; one that differs
// anywhere, in a name, a type, a pack id, a kind, a record more or less, or whose run is followed by records
// that use what it left (the current component, the last attribute), must still load as a record at a time
// does. Each shape stands between plain things, and twice in a row so that it is itself taken again.
TEST_F(BuildRunsTest, ThingsThatDifferFromTheOneBeforeLoadAlike)
{
    const struct
    {
        const char* what;
        std::vector<BuildRecord> (*shape)(int);
    } SHAPES[] = {
        {"the same records", [](int i) { return Thing(i); }},
        {"another variable of a name as long",
         [](int i) { return ChangedThing(i, 3, [](BuildRecord& r) { r.name = "rotation"; }); }},
        {"a name the kind lacks", [](int i)
         { return ChangedThing(i, 4, [](BuildRecord& r) { r.name = "sxale"; }); }},
        {"another type", [](int i)
         { return ChangedThing(i, 3, [](BuildRecord& r) { r.type = VARIABLE_VECTOR2; }); }},
        {"a value without stream bytes", [](int i)
         { return ChangedThing(i, 7, [](BuildRecord& r) { r.type = VARIABLE_NONE; }); }},
        {"a kind no one knows", [](int i)
         { return ChangedThing(i, 5, [](BuildRecord& r) { r.name = "Lamp_"; }); }},
        {"other pack ids", [](int i)
         { return ChangedThing(i, 1, [](BuildRecord& r) { r.ids = {2, 2}; }); }},
        {"a longer text", [](int i)
         { return ChangedThing(i, 12, [](BuildRecord& r) { r.value.text.append(300, 'x'); }); }},
        {"a record less", [](int i)
         {
             std::vector<BuildRecord> thing = Thing(i);
             thing.pop_back();
             return thing;
         }},
        {"a record more", [](int i)
         { return Appended(Thing(i), {Floats(TAG_ENTITY_ATTRIBUTE, "speed", VARIABLE_VECTOR2, 1, float(i))}); }},
        {"numbers of every width",
         [](int i)
         {
             BuildRecord flag = Integer(TAG_ENTITY_ATTRIBUTE, "flag", i % 2 ? 256 : 0);
             flag.type = VARIABLE_BOOLEAN;
             BuildRecord type = Integer(TAG_COMPONENT_VALUE, "type", -2 - i);
             type.type = VARIABLE_WORD;
             BuildRecord v4 = Floats(TAG_ENTITY_ATTRIBUTE, "v4", VARIABLE_VECTOR4, 1, 2, float(i));
             v4.value.floats[3] = 4;
             return Child("Wide_" + std::to_string(i), 7,
                          {Record(TAG_ADD_COMPONENT, "Light"), type, flag, v4,
                           Floats(TAG_ENTITY_ATTRIBUTE, "f", VARIABLE_FLOAT, 0.5f * i),
                           Text(TAG_ENTITY_ATTRIBUTE, "target", VARIABLE_ENTITY_ID, "Thing_0"),
                           Text(TAG_ENTITY_ATTRIBUTE, "cut", VARIABLE_STRING, std::string("a\0b", 3))});
         }},
        {"a value by path after the run", [](int i)
         {
             return Appended(Thing(i), {Floats(TAG_ENTITY_VALUE, "position", VARIABLE_VECTOR3, 9, float(i)),
                                        Floats(TAG_COMPONENT_VALUE, "radius", VARIABLE_FLOAT, 3)});
         }},
        {"an array after the run", [](int i)
         {
             BuildRecord points = Record(TAG_COMPONENT_ARRAY, "points", VARIABLE_ARRAY_OF_VECTOR3);
             points.number = 2;
             points.elements.resize(2);
             points.elements[1].floats[0] = float(i);
             return Appended(Thing(i), {Record(TAG_ADD_COMPONENT, "Region3D"), points});
         }},
        {"members of the last attribute after the run", [](int i)
         {
             return Appended(Thing(i), {Record(TAG_BEGIN_NESTED), Integer(TAG_ENTITY_ATTRIBUTE, "inner", i),
                                        Record(TAG_END_NESTED), Integer(TAG_ENTITY_ATTRIBUTE, "outer", i)});
         }},
        {"its flags after the run", [](int i)
         {
             BuildRecord flags = Record(TAG_ENTITY_FLAGS);
             flags.byte = static_cast<uint8_t>(i % 8);
             return Appended(Thing(i), {flags});
         }},
    };
    for (const auto& shape : SHAPES)
    {
        std::vector<std::vector<BuildRecord>> things = {Thing(0), Thing(1), shape.shape(2), shape.shape(3),
                                                        Thing(4), shape.shape(5), Thing(6)};
        const std::vector<BuildRecord> records = Build(things);
        const std::vector<uint8_t> stream = EncodeBuild(records, 0);
        const std::string by_memory = Load(stream, true);
        EXPECT_EQ(by_memory, Load(stream, false)) << shape.what;
        EXPECT_NE(by_memory.find("whole 1"), std::string::npos) << shape.what;
    }
}

// A kind that gains a variable between two things of the same records: the variables of its instances
// move, and what the first thing's run found must not be taken again for the second.
TEST_F(BuildRunsTest, AKindThatChangesBetweenThingsLoadsAlike)
{
    auto door = [](int i)
    {
        return Child("Door_" + std::to_string(i), 7,
                     {Record(TAG_ADD_COMPONENT, "Door"), Integer(TAG_COMPONENT_VALUE, "open", i),
                      Integer(TAG_COMPONENT_VALUE, "shut", 10 + i), Integer(TAG_ENTITY_ATTRIBUTE, "n", i)});
    };
    std::vector<BuildRecord> records = {Record(TAG_ENTITY_BEGIN, "Root"), Record(TAG_SCRIPT_KIND, "Door"),
                                        Integer(TAG_SCRIPT_KIND_VARIABLE, "pad", 5),
                                        Integer(TAG_SCRIPT_KIND_VARIABLE, "open", 1),
                                        Record(TAG_BEGIN_CHILDREN)};
    for (int i = 0; i < 3; ++i)
    {
        const std::vector<BuildRecord> child = door(i);
        records.insert(records.end(), child.begin(), child.end());
    }
    // Still the current script kind: the variable goes in front of nothing, but the instances grow.
    records.push_back(Integer(TAG_SCRIPT_KIND_VARIABLE, "shut", 2));
    for (int i = 3; i < 6; ++i)
    {
        const std::vector<BuildRecord> child = door(i);
        records.insert(records.end(), child.begin(), child.end());
    }
    records.push_back(Record(TAG_END_CHILDREN));
    ExpectSameOnBothRoads(records);
}

// A new entity's flag byte gives it the flags a later EntityFlags record would: the same own and inherited
// flags, below a parent that is shown or hidden, present or not, active or not.
TEST_F(BuildRunsTest, AnEntitysFlagByteActsAsAFlagsRecordAfterIt)
{
    for (const uint8_t parent : {7, 6, 5, 3})
    {
        for (uint8_t flags = 0; flags < 8; ++flags)
        {
            BuildRecord late_parent = Record(TAG_ENTITY_FLAGS);
            late_parent.byte = parent;
            BuildRecord late = Record(TAG_ENTITY_FLAGS);
            late.byte = flags;
            const std::vector<uint8_t> at_begin =
                EncodeBuild(Build({Child("Parent", parent, {Record(TAG_BEGIN_CHILDREN)}),
                                   Child("Thing", flags, {}),
                                   {Record(TAG_END_CHILDREN)}}),
                            0);
            const std::vector<uint8_t> afterwards =
                EncodeBuild(Build({Child("Parent", 7, {late_parent, Record(TAG_BEGIN_CHILDREN)}),
                                   Child("Thing", 7, {late}),
                                   {Record(TAG_END_CHILDREN)}}),
                            0);
            // The two records more are all that may differ.
            std::string expected = Load(afterwards, true);
            expected = expected.substr(expected.find('\n'));
            std::string loaded = Load(at_begin, true);
            loaded = loaded.substr(loaded.find('\n'));
            EXPECT_EQ(loaded, expected) << "parent " << int(parent) << " flags " << int(flags);
        }
    }
}
