/*
 * Drives the resource list mostly through the render API's free functions, and through
 * coreResourceManager() for what needs the manager itself, such as registering types and cloning.
 * Handles are slot numbers in one list, with 0 for "none", so many checks rest on the order in
 * which a test adds its resources. Removing a resource only lowers its user count; the slot is
 * freed by a later releaseUnusedResources. messages() hands over the collected log texts and
 * empties them, so a bare call discards what the setup logged before the step under test.
 */
#include "engine/host/base/name_id.h"
#include "engine/render/api/render_api.h"
#include "engine/render/resource/data_resource.h"
#include "engine/render/resource/geometry_resource.h"
#include "engine/render/resource/material_resource.h"
#include "engine/render/resource/resource_manager.h"
#include "engine/render/resource/texture_resource.h"
#include "render_api/render_core_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// A resource type whose objects can be cloned, for the manager's clone path.
class CloneableResource : public Resource
{
  public:
    static constexpr int TYPE = 50;
    CloneableResource(const char* name, int flags) : Resource(TYPE, name, flags) {}
    static Resource* create(const char* name, int flags) { return new CloneableResource(name, flags); }
    // Carries over only name and flags. The copy's final name and its pack ids therefore have to
    // come from the manager's cloneResource, which is what the clone tests look at.
    Resource* clone() override { return new CloneableResource(name.c_str(), flags); }
};

class ResourceManagerTest : public RenderCoreTest
{
  protected:
    // The result is null when the handle's object is not a material, and callers here use it
    // unchecked, so pass only handles added as RESOURCE_MATERIAL.
    MaterialResource* material(ResourceHandle h)
    {
        return resourceAs<MaterialResource>(coreResourceManager()->resolve(h));
    }
};

} // namespace

TEST_F(ResourceManagerTest, AddingTheSameTypeAndNameCountsAUserReference)
{
    const ResourceHandle first = addResource(RESOURCE_TEXTURE, "images\\a.dds", 0);
    ASSERT_NE(first, 0);
    // Reading the messages also clears them, so the empty check after the second add sees that add
    // alone.
    EXPECT_EQ(messages(), std::vector<std::string>{"Adding Texture resource 'images\\a.dds'"});
    EXPECT_EQ(addResource(RESOURCE_TEXTURE, "images\\a.dds", 0), first);
    EXPECT_TRUE(messages().empty());
    // Type and name together identify a resource: the same name under another type gets a slot of
    // its own.
    const ResourceHandle other = addResource(RESOURCE_MATERIAL, "images\\a.dds", 0);
    EXPECT_NE(other, first);
    // The user count is 2: two removes reach 0, and further removes stay there.
    EXPECT_EQ(removeResource(first), 1);
    EXPECT_EQ(removeResource(first), 0);
    EXPECT_EQ(removeResource(first), 0);
    // A count of 0 does not delete anything by itself; the handle still answers until a sweep
    // runs.
    EXPECT_EQ(getResourceType(first), RESOURCE_TEXTURE);
}

TEST_F(ResourceManagerTest, RefusedNames)
{
    EXPECT_EQ(addResource(RESOURCE_SHADER, "a:b", 0), 0);
    EXPECT_EQ(addResource(RESOURCE_SHADER, "", 0), 0);
    EXPECT_EQ(addResource(RESOURCE_SHADER, nullptr, 0), 0);
    // One message for each of the three refusals, so a null name is refused in the same way as an
    // empty one.
    EXPECT_EQ(messages(), std::vector<std::string>(3, "Invalid name for added resource of type 6"));
    // A loader naming a code section may use ':'.
    const int section = coreResourceManager()->addResource(RESOURCE_CODE, "shaders\\x.esh:VS", 0, false);
    EXPECT_NE(section, 0);
    EXPECT_STREQ(getResourceName(section), "shaders\\x.esh:VS");
    // An unregistered type gives 0 without a message.
    messages();
    EXPECT_EQ(addResource(77, "name", 0), 0);
    EXPECT_TRUE(messages().empty());
}

// A type registered to make nothing refuses a resource with one debug message, as a refused name does.
TEST_F(ResourceManagerTest, ATypeWithoutAFactoryRefusesTheResourceWithAMessage)
{
    // The last argument is the factory; with null there, the type is known but nothing can be made
    // for it.
    coreResourceManager()->registerType(62, "Factoryless", nullptr, nullptr, nullptr);
    EXPECT_EQ(addResource(62, "name", 0), 0);
    EXPECT_EQ(messagesOfLevel(4), std::vector<std::string>{"No factory for added resource of type 62"});
    // The direct call must log the same text. The level-4 read above already took the first
    // message, so exactly one is left to find.
    EXPECT_EQ(coreResourceManager()->addResource(62, "name", 0, false), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"No factory for added resource of type 62"});
    // The refusal must leave no half-made entry behind in the list.
    EXPECT_EQ(findResource(62, "name"), 0);
}

// A manager beside the running core's, with shared objects of its own (a device-less manager keeps the
// numbers it is given): its geometry and textures take those, when made, unloaded and cloned, never the
// running core's (0 here).
TEST_F(ResourceManagerTest, GeometryAndTexturesTakeTheSharedObjectsOfTheirOwnManager)
{
    ResourceManager other;
    other.registerType(RESOURCE_GEOMETRY, "Geometry", GeometryResource::initModule,
                       GeometryResource::releaseModule, GeometryResource::create);
    other.registerType(RESOURCE_TEXTURE, "Texture", TextureResource::initModule,
                       TextureResource::releaseModule, TextureResource::create);
    SharedResourceObjects& shared = other.sharedObjects();
    // Set before any resource is added, because a resource takes these numbers when it is made.
    shared.geometryVertexBuffer = 71;
    shared.geometryIndexBuffer = 72;
    shared.defaultCubeTexture = 73;

    GeometryResource* geometry =
        resourceAs<GeometryResource>(other.resolve(other.addResource(RESOURCE_GEOMETRY, "g", 0, false)));
    TextureResource* texture =
        resourceAs<TextureResource>(other.resolve(other.addResource(RESOURCE_TEXTURE, "t", 0, false)));
    ASSERT_NE(geometry, nullptr);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(geometry->vertexBuffer, 71u);
    EXPECT_EQ(geometry->indexBuffer, 72u);
    EXPECT_EQ(texture->textureObject, 73u);
    EXPECT_EQ(texture->defaultCubeTexture(), 73u);
    other.unload(*geometry);
    other.unload(*texture);
    // Unloading puts the shared objects back in place; a 0 here would mean they were taken from
    // the running core.
    EXPECT_EQ(geometry->vertexBuffer, 71u);
    EXPECT_EQ(geometry->indexBuffer, 72u);
    EXPECT_EQ(texture->textureObject, 73u);
    EXPECT_EQ(coreResourceManager()->sharedObjects().defaultCubeTexture, 0u);
}

TEST_F(ResourceManagerTest, SweepDeletesUnusedResourcesAndRepeatsWhileAnythingWent)
{
    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    const ResourceHandle mat = addResource(RESOURCE_MATERIAL, "m", 0);
    // No material data is loaded, so the sampler is put in by hand with an empty reference;
    // setMaterialSampler then finds it by its name and binds the texture.
    material(mat)->samplers.push_back(MaterialSampler{"albedoMap", ResourceRef()});
    setMaterialSampler(mat, "albedoMap", texture);
    // Drops the only user reference, which leaves the sampler's reference as the one thing keeping
    // the texture.
    removeResource(texture);
    messages();

    releaseUnusedResources();
    EXPECT_TRUE(isNodeValid(1));
    EXPECT_STREQ(getResourceName(texture), "t"); // held by the material's sampler
    EXPECT_TRUE(messages().empty());

    // The material goes first; releasing it drops the texture's last reference in the same call.
    removeResource(mat);
    // The texture sits in the lower slot, so the first pass meets it while the material still
    // holds it and deletes only 'm'. That deletion calls for another pass, which deletes 't'. With
    // a single pass 't' would stay until the next call.
    releaseUnusedResources();
    EXPECT_EQ(messages(), (std::vector<std::string>{"Removed resource 'm'", "Removed resource 't'"}));
    EXPECT_EQ(getNextResource(0), 0);
}

TEST_F(ResourceManagerTest, FreedSlotsAreReusedAndStaleHandlesShowAnotherName)
{
    const ResourceHandle a = addResource(RESOURCE_GEOMETRY, "a", 0);
    const ResourceHandle b = addResource(RESOURCE_GEOMETRY, "b", 0);
    // Read while "a" is alive, since a freed slot reports hash 0.
    const unsigned int hashA = getResourceNameHash(a);
    removeResource(a);
    releaseUnusedResources();
    EXPECT_EQ(getResourceNameHash(a), 0u);
    const ResourceHandle c = addResource(RESOURCE_ANIMATION, "c", 0);
    // A handle carries nothing but its slot, so the old handle of "a" now reaches "c". Whoever
    // keeps a handle across a sweep can tell the change by comparing the name hash.
    EXPECT_EQ(c, a);
    EXPECT_NE(getResourceNameHash(c), hashA);
    // "c" filled the only gap, so the next resource goes to the end of the list, right after "b".
    EXPECT_EQ(addResource(RESOURCE_GEOMETRY, "d", 0), b + 1);
}

TEST_F(ResourceManagerTest, ReusedSlotsGoLowestFirstAndLookUpsGiveTheFirstInListOrder)
{
    const ResourceHandle first = addResource(RESOURCE_GEOMETRY, "x1", 0);
    addResource(RESOURCE_GEOMETRY, "x2", 0);
    const ResourceHandle third = addResource(RESOURCE_GEOMETRY, "x3", 0);
    const ResourceHandle upper = addResource(RESOURCE_GEOMETRY, "ABC", 0);
    removeResource(third);
    removeResource(first);
    releaseUnusedResources();

    // Freed later but lower, the first slot is taken first; "abc" and "ABC" share their hash.
    const ResourceHandle animation = addResource(RESOURCE_ANIMATION, "abc", 0);
    const ResourceHandle lower = addResource(RESOURCE_GEOMETRY, "abc", 0);
    EXPECT_EQ(animation, first);
    EXPECT_EQ(lower, third);
    // Both gaps are filled by now, so this one is appended behind "ABC".
    EXPECT_EQ(addResource(RESOURCE_GEOMETRY, "new", 0), upper + 1);

    // The list now starts with animation "abc", "x2", geometry "abc", geometry "ABC". The look-up
    // passes over the animation because of its type and stops at the third slot, although "ABC"
    // was added earlier: position decides, not age.
    EXPECT_EQ(findResourceByHash(RESOURCE_GEOMETRY, HashName("ABC")), lower);
    EXPECT_EQ(findResourceByHash(RESOURCE_ANIMATION, HashName("ABC")), animation);
    // A look-up by name compares the exact text after the hash, so the case difference that the
    // hash hides still separates the two.
    EXPECT_EQ(findResource(RESOURCE_GEOMETRY, "ABC"), upper);
    EXPECT_EQ(addResource(RESOURCE_GEOMETRY, "ABC", 0), upper);
    // Names of swept resources must be gone from the look-ups even though their slots are in use
    // again.
    EXPECT_EQ(findResource(RESOURCE_GEOMETRY, "x1"), 0);
    EXPECT_EQ(findResourceByHash(RESOURCE_GEOMETRY, HashName("x3")), 0);

    // A clone is found by its final name only.
    coreResourceManager()->registerType(CloneableResource::TYPE, "Cloneable", nullptr, nullptr,
                                        CloneableResource::create);
    const ResourceHandle source = addResource(CloneableResource::TYPE, "src", 0);
    const int copy = coreResourceManager()->cloneResource(source, "");
    // clone() makes the copy under the source's name "src", so this finds it only if it is filed
    // after it has been renamed.
    EXPECT_EQ(findResource(CloneableResource::TYPE, getResourceName(copy)), copy);
    EXPECT_EQ(findResourceByHash(CloneableResource::TYPE, HashName("src")), source);
}

TEST_F(ResourceManagerTest, NameHashIsTheEngineNameHash)
{
    // Picked from the edges of the hash's case folding: letters in both cases, '@' with and
    // without a pure number, bytes above 127 (negative where char is signed) and the ASCII
    // characters just after 'z'.
    const char* names[] = {"a",
                           "Y",
                           "y",
                           "Z",
                           "z",
                           "shaders\\overlay2.esh",
                           "@1234",
                           "@12x",
                           "\xC3\xA9t\xC3\xA9",
                           "~{|}",
                           "Models\\Room_01.emo"};
    for (const char* name : names)
    {
        const ResourceHandle h = addResource(RESOURCE_TEXTURE, name, 0);
        ASSERT_NE(h, 0) << name;
        EXPECT_EQ(getResourceNameHash(h), HashName(name)) << name;
    }
    // Folding joins 'Y' and 'y' but leaves 'Z' and 'z' apart. Names hashed elsewhere depend on
    // this, so the manager has to reproduce it exactly.
    EXPECT_EQ(getResourceNameHash(findResource(RESOURCE_TEXTURE, "Y")),
              getResourceNameHash(findResource(RESOURCE_TEXTURE, "y")));
    EXPECT_NE(getResourceNameHash(findResource(RESOURCE_TEXTURE, "Z")),
              getResourceNameHash(findResource(RESOURCE_TEXTURE, "z")));
    // '@' followed by digits only hashes to the number itself.
    EXPECT_EQ(getResourceNameHash(findResource(RESOURCE_TEXTURE, "@1234")), 1234u);
    // Holders find by the hash they stored; the first of two names with one hash answers.
    EXPECT_EQ(findResourceByHash(RESOURCE_TEXTURE, HashName("y")), findResource(RESOURCE_TEXTURE, "Y"));
    // The hash is filed, but for a texture; the type still has to match.
    EXPECT_EQ(findResourceByHash(RESOURCE_MATERIAL, HashName("y")), 0);
}

TEST_F(ResourceManagerTest, FindAndWalkByTypeAndPackType)
{
    const ResourceHandle a = addResource(RESOURCE_TEXTURE, "same", 0);
    const ResourceHandle b = addResource(RESOURCE_MATERIAL, "same", 0);
    const ResourceHandle c = addResource(RESOURCE_MATERIAL, "other", 0);
    setResourcePackType(b, 17);
    setResourcePackType(c, 17);
    EXPECT_EQ(findResource(RESOURCE_MATERIAL, "same"), b);
    // Unlike the hash, a look-up by name respects case.
    EXPECT_EQ(findResource(RESOURCE_MATERIAL, "SAME"), 0);
    EXPECT_EQ(findResource(RESOURCE_MATERIAL, nullptr), 0);
    EXPECT_EQ(findResourceByPackType(17, HashName("same")), b);
    EXPECT_EQ(findResourceByPackType(10, HashName("same")), 0);
    // Passing 0 starts the walk and getting 0 back ends it; in between, each call takes the handle
    // returned last.
    EXPECT_EQ(getNextResource(0), a);
    EXPECT_EQ(getNextResource(a), b);
    EXPECT_EQ(getNextResource(c), 0);
    // The walk by pack type skips "same" the texture, whose pack type is still 0.
    EXPECT_EQ(getNextResourceOfPackType(17, 0), b);
    EXPECT_EQ(getNextResourceOfPackType(17, b), c);
    EXPECT_EQ(getNextResourceOfPackType(17, c), 0);
    EXPECT_EQ(getResourcePackType(a), 0);
}

TEST_F(ResourceManagerTest, CloneNamesAndRefusals)
{
    coreResourceManager()->registerType(CloneableResource::TYPE, "Cloneable", nullptr, nullptr,
                                        CloneableResource::create);
    const ResourceHandle source = addResource(CloneableResource::TYPE, "src", 0);
    addResourcePack(source, 3);
    addResourcePack(source, 7);
    // Stands for references held to the source. They belong to the source alone, so the copy has
    // to start at 0.
    coreResourceManager()->resolve(source)->internalRefs = 5;

    const int copy = coreResourceManager()->cloneResource(source, "");
    ASSERT_NE(copy, 0);
    // An empty name asks for a generated one, source name, '|' and the new handle: a copy in slot
    // 2 is called "src|2".
    EXPECT_EQ(std::string(getResourceName(copy)), "src|" + std::to_string(copy));
    EXPECT_EQ(getResourceNameHash(copy), HashName(getResourceName(copy)));
    EXPECT_EQ(getResourcePackCount(copy), 2);
    EXPECT_EQ(getResourcePack(copy, 1), 7);
    EXPECT_EQ(coreResourceManager()->resolve(copy)->internalRefs, 0);

    const int named = coreResourceManager()->cloneResource(source, "copy");
    EXPECT_STREQ(getResourceName(named), "copy");
    messages();
    // A name in use by any type refuses the clone.
    addResource(RESOURCE_TEXTURE, "taken", 0);
    messages();
    EXPECT_EQ(coreResourceManager()->cloneResource(source, "taken"), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Name 'taken' used for cloneResource already exists"});
    // A class without cloning refuses it too.
    const ResourceHandle texture = findResource(RESOURCE_TEXTURE, "taken");
    // "new" is not in use, so this refusal comes from the texture class and not from the name
    // check.
    EXPECT_EQ(coreResourceManager()->cloneResource(texture, "new"), 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Resource cloning not implemented for type 7"});
}

TEST_F(ResourceManagerTest, AddNonExistingRefusesAnyNameInUse)
{
    addResource(RESOURCE_MATERIAL, "busy", 0);
    // "busy" belongs to a material, yet an object of another type is refused. addResource would
    // have accepted it, as it compares the type too.
    EXPECT_EQ(coreResourceManager()->addNonExistingResource(new CloneableResource("busy", 0), true), 0);
    const int h = coreResourceManager()->addNonExistingResource(new CloneableResource("free", 0), true);
    ASSERT_NE(h, 0);
    EXPECT_EQ(removeResource(h), 0);
}

TEST_F(ResourceManagerTest, PackIdList)
{
    const ResourceHandle h = addResource(RESOURCE_ESA, "samples\\s.ogg", 0);
    EXPECT_EQ(getResourcePackCount(h), 0);
    // A position past the end gives RESOURCE_PACK_NONE.
    EXPECT_EQ(getResourcePack(h, 0), RESOURCE_PACK_NONE);
    addResourcePack(h, 4);
    addResourcePack(h, 9);
    addResourcePack(h, 4);
    addResourcePack(h, 253);
    // Four calls but three ids: the second 4 is already listed and is not added again.
    EXPECT_EQ(getResourcePackCount(h), 3);
    EXPECT_TRUE(isResourceInPack(h, 9));
    EXPECT_FALSE(isResourceInPack(h, 5));
    // Returns the position in the list 4, 9, 253, not the id.
    EXPECT_EQ(findResourcePack(h, 253), 2);
    EXPECT_EQ(findResourcePack(h, 5), RESOURCE_PACK_NONE);

    // Closes the gap left by pack 4: ids above it drop by one, so 9 becomes 8 and 253 becomes 252,
    // while 4 itself stays.
    renumberResourcePacks(h, 4);
    EXPECT_EQ(getResourcePack(h, 0), 4);
    EXPECT_EQ(getResourcePack(h, 1), 8);
    EXPECT_EQ(getResourcePack(h, 2), 252);
    removeResourcePackAt(h, 0);
    // Past the end of the list, so nothing is removed and two ids remain.
    removeResourcePackAt(h, 5);
    EXPECT_EQ(getResourcePackCount(h), 2);
    EXPECT_EQ(getResourcePack(h, 0), 8);

    // At most 254 ids; 255 ends the stored list and is never an id.
    const ResourceHandle full = addResource(RESOURCE_ESA, "full", 0);
    for (int id = 0; id < 300; ++id)
        addResourcePack(full, id);
    // Ids 0 to 253 fill the list; 254 and everything after it are turned away.
    EXPECT_EQ(getResourcePackCount(full), 254);
    EXPECT_FALSE(isResourceInPack(full, 254));
}

TEST_F(ResourceManagerTest, LoadStateAndQueries)
{
    // The base class's load, which any data fills.
    coreResourceManager()->registerType(CloneableResource::TYPE, "Cloneable", nullptr, nullptr,
                                        CloneableResource::create);
    const ResourceHandle a = addResource(CloneableResource::TYPE, "a", 0);
    const ResourceHandle b = addResource(CloneableResource::TYPE, "b", 1); // no-query flag
    const ResourceHandle c = addResource(CloneableResource::TYPE, "c", 0);
    // The argument counts only resources that are unloaded and may be queried: "a" is 0 and "c" is
    // 1, because "b" is skipped for its flag.
    EXPECT_EQ(queryUnloadedResource(0), a);
    EXPECT_EQ(queryUnloadedResource(1), c);
    EXPECT_EQ(queryUnloadedResource(2), 0);

    const char data[] = "x";
    // The size of 2 includes the literal's terminating NUL.
    EXPECT_TRUE(loadResource(a, data, 2));
    EXPECT_FALSE(loadResource(a, data, 2)); // already loaded
    EXPECT_TRUE(isResourceReady(a));
    removeResource(a);
    // Ready needs a user as well as loaded data, so dropping the last user ends it while the data
    // stays.
    EXPECT_FALSE(isResourceReady(a));
    EXPECT_TRUE(isResourceLoaded(a));
    // "a" is loaded and no longer counted, so "c" moves up to index 0.
    EXPECT_EQ(queryUnloadedResource(0), c);

    messages();
    EXPECT_FALSE(loadResource(c, nullptr, 0));
    EXPECT_EQ(messages(),
              (std::vector<std::string>{"Loading resource 'c'",
                                        "Resource 'c' of type 50: No data loaded (file not found?)"}));
    // A failed load also takes "c" out of the query; otherwise a caller that loads until it gets 0
    // would be handed the same missing file forever.
    EXPECT_EQ(queryUnloadedResource(0), 0);
    // The last false clears the no-query mark that "b" got from its creation flag, so it is
    // offered for the first time.
    setResourceLoadState(b, false, false);
    EXPECT_EQ(queryUnloadedResource(0), b);

    EXPECT_TRUE(unloadResource(a));
    EXPECT_FALSE(isResourceLoaded(a));
}

TEST_F(ResourceManagerTest, TypeChangesOnlyBetweenTheTypesOfOneClass)
{
    const ResourceHandle data = addResource(RESOURCE_ETE, "texts\\de.ete", 0);
    // Made by the shared factory: it reports 19 until the pack manager says 18.
    EXPECT_EQ(getResourceType(data), RESOURCE_EFI);
    // Look-ups go by the type the object reports, not the one it was asked for with, so it is not
    // found as RESOURCE_ETE until the type is set.
    EXPECT_EQ(findResource(RESOURCE_ETE, "texts\\de.ete"), 0);
    setResourceType(data, RESOURCE_ETE);
    EXPECT_EQ(getResourceType(data), RESOURCE_ETE);
    EXPECT_EQ(findResource(RESOURCE_ETE, "texts\\de.ete"), data);
    // Textures are made by another class, so the change is ignored and the type set before
    // remains.
    setResourceType(data, RESOURCE_TEXTURE);
    EXPECT_EQ(getResourceType(data), RESOURCE_ETE);

    // Either type still reaches the one class.
    EXPECT_NE(resourceAs<DataResource>(coreResourceManager()->resolve(data)), nullptr);
    // The cast checks the class behind the type and gives null on a mismatch instead of a wrongly
    // typed pointer.
    EXPECT_EQ(resourceAs<MaterialResource>(coreResourceManager()->resolve(data)), nullptr);

    const ResourceHandle texture = addResource(RESOURCE_TEXTURE, "t", 0);
    setResourceType(texture, RESOURCE_MATERIAL);
    EXPECT_EQ(getResourceType(texture), RESOURCE_TEXTURE);
}
