/*
 * Reads a model's source line by line into a ModelSource and refuses whatever the later stages
 * could not handle. read_model picks a reader by the first word of each line, and shapes go to the
 * last mesh read, motions to the last animation, so the order of the lines carries meaning. Each
 * reader checks its values before it stores them, which lets MeshBuilder and the animation code
 * divide by tile and frame count without checks of their own. Reading stops at the first error,
 * leaving in the model what was read before it.
 */
#include "tools/demo_content/model_source.h"

#include <cstdio>

namespace demo_content
{

namespace
{

bool read_axis(const SourceLine& line, const std::string& word, Axis& axis)
{
    if (word == "x")
        axis = AXIS_X;
    else if (word == "y")
        axis = AXIS_Y;
    else if (word == "z")
        axis = AXIS_Z;
    else
        return line.fail("the axis must be x, y or z, not '" + word + "'");
    return true;
}

// first is the place of the x value among the line's words, where word 0 is the statement itself.
bool read_vec3(const SourceLine& line, size_t first, Vec3& value)
{
    return line.number_at(first, value.x) && line.number_at(first + 1, value.y) &&
           line.number_at(first + 2, value.z);
}

bool read_mesh(const SourceLine& line, ModelSource& model)
{
    if (line.words.size() < 3)
        return line.fail("a mesh needs a name and a material");
    MeshSource mesh;
    mesh.name = line.words[1];
    mesh.material = line.words[2];
    // Parents, motions and the scene graph find a mesh by its name alone, so a second one of the
    // same name could not be told apart.
    if (model.find_mesh(mesh.name) != nullptr)
        return line.fail("the mesh '" + mesh.name + "' is named twice");
    // Each option moves i past its own values. In "mesh arm wood pivot 0 1 0 parent body" the
    // pivot stands at word 3 and takes words 4 to 6, so the loop goes on at word 7. A parent
    // without a name falls through to the unknown option message.
    for (size_t i = 3; i < line.words.size(); ++i)
    {
        if (line.words[i] == "parent" && i + 1 < line.words.size())
        {
            mesh.parent = line.words[++i];
            // The new mesh is not in the model yet, so it cannot name itself, and parents can
            // never form a ring.
            if (model.find_mesh(mesh.parent) == nullptr)
                return line.fail("the parent '" + mesh.parent + "' is no mesh above this one");
        }
        else if (line.words[i] == "pivot")
        {
            if (!read_vec3(line, i + 1, mesh.pivot))
                return false;
            i += 3;
        }
        else
            return line.fail("unknown mesh option '" + line.words[i] + "'");
    }
    // Added only once the whole line has been read, so a faulty line leaves no half-made mesh
    // behind.
    model.meshes.push_back(std::move(mesh));
    return true;
}

bool read_box(const SourceLine& line, MeshSource& mesh)
{
    Vec3 centre, size;
    float tile = 1.0f;
    // Words 1 to 3 are the centre, 4 to 6 the size, and the options follow from word 7.
    if (!read_vec3(line, 1, centre) || !read_vec3(line, 4, size) || !line.options(7, {{"tile", &tile}}))
        return false;
    // A size of 0 is allowed and gives a flat box, but the tile is divided by and must be above 0.
    if (size.x < 0 || size.y < 0 || size.z < 0 || tile <= 0)
        return line.fail("a box needs sizes of 0 or more and a tile above 0");
    mesh.shapes.box(centre, size, tile);
    return true;
}

bool read_cylinder(const SourceLine& line, MeshSource& mesh)
{
    Vec3 centre;
    float radius = 0, length = 0;
    if (!read_vec3(line, 1, centre) || !line.number_at(4, radius) || !line.number_at(5, length))
        return false;
    Axis axis = AXIS_Y;
    // Set after the radius has been read, so that without a top option the sides are straight.
    // segments is a float to fit the same slot pointer as the other options.
    float top = radius, segments = 12, tile = 1.0f;
    // Options come in pairs of a key and a value, hence the step of 2; a key left alone at the end
    // is refused before its value is looked up.
    for (size_t i = 6; i < line.words.size(); i += 2)
    {
        const std::string& key = line.words[i];
        if (i + 1 >= line.words.size())
            return line.fail("the option '" + key + "' needs a value");
        // Handled apart from the rest because its value is a word, not a number.
        if (key == "axis")
        {
            if (!read_axis(line, line.words[i + 1], axis))
                return false;
            continue;
        }
        float* slot = key == "top" ? &top : key == "segments" ? &segments : key == "tile" ? &tile : nullptr;
        if (slot == nullptr)
            return line.fail("unknown cylinder option '" + key + "'");
        if (!line.number_at(i + 1, *slot))
            return false;
    }
    // Fewer than 3 segments would enclose no volume. A length of 0 may pass, since
    // MeshBuilder::cylinder guards its own division by the length.
    if (radius < 0 || top < 0 || length < 0 || segments < 3 || tile <= 0)
        return line.fail(
            "a cylinder needs radii and a length of 0 or more, 3 segments or more, a tile above 0");
    // The cast drops any fraction, so 12.7 segments become 12; as the check above demands 3 or
    // more, the result is never below 3.
    mesh.shapes.cylinder(centre, radius, top, length, axis, static_cast<int>(segments), tile);
    return true;
}

bool read_animation(const SourceLine& line, ModelSource& model)
{
    AnimationSource animation;
    // The form is fixed at six words. "animation walk frames 24 fps 12" has 24 frames, a cycle of
    // two seconds.
    if (line.words.size() != 6 || line.words[2] != "frames" || line.words[4] != "fps")
        return line.fail("write an animation as: animation NAME frames N fps F");
    animation.name = line.words[1];
    if (!line.integer_at(3, animation.frames) || !line.number_at(5, animation.fps))
        return false;
    // key_of divides by the frame count, so 0 must not get through.
    if (animation.frames < 1 || animation.fps <= 0)
        return line.fail("an animation needs at least one frame and a rate above 0");
    model.animations.push_back(animation);
    return true;
}

bool read_motion(const SourceLine& line, ModelSource& model)
{
    // Guards animations.back() at the end of this function.
    if (model.animations.empty())
        return line.fail("a motion needs an animation above it");
    Motion motion;
    motion.bob = line.words[0] == "bob";
    if (line.words.size() < 3)
        return line.fail("a motion names its mesh");
    motion.mesh = line.words[1];
    // Looks only among the meshes read so far, so a motion has to stand below the mesh it moves.
    if (model.find_mesh(motion.mesh) == nullptr)
        return line.fail("'" + motion.mesh + "' is no mesh of this model");
    if (motion.bob)
    {
        if (line.words.size() != 3 || !line.number_at(2, motion.amount))
            return line.fail("write a bob as: bob MESH HEIGHT");
    }
    else
    {
        // The word count is tested first, so words 2 and 3 are read only when they exist. The
        // phase stays 0 when it is not given.
        if (line.words.size() < 5 || line.words[2] != "axis" ||
            !read_axis(line, line.words[3], motion.axis) || !line.number_at(4, motion.amount) ||
            !line.options(5, {{"phase", &motion.phase}}))
            return line.fail("write a swing as: swing MESH axis x|y|z DEGREES [phase DEGREES]");
    }
    model.animations.back().motions.push_back(motion);
    return true;
}

} // namespace

// Gives the first match or null. The pointer leads into the meshes vector, so it may dangle once
// another mesh is added; the callers here only compare it with null.
const MeshSource* ModelSource::find_mesh(const std::string& mesh) const
{
    for (const MeshSource& candidate : meshes)
        if (candidate.name == mesh)
            return &candidate;
    return nullptr;
}

// Needs lines with at least one word each, and a model that is still empty, since an empty name is
// what marks the model statement as not yet read.
bool read_model(const std::vector<SourceLine>& lines, ModelSource& model)
{
    for (const SourceLine& line : lines)
    {
        const std::string& word = line.words[0];
        bool ok = true;
        if (word == "model")
        {
            if (line.words.size() != 2 || !model.name.empty())
                return line.fail("a source holds one model: model NAME");
            model.name = line.words[1];
        }
        else if (model.name.empty())
            return line.fail("the source must begin with: model NAME");
        else if (word == "mesh")
            ok = read_mesh(line, model);
        else if (word == "box" || word == "cylinder")
        {
            // Both shape readers are given meshes.back(), which needs a mesh to be there.
            if (model.meshes.empty())
                return line.fail("a shape needs a mesh above it");
            ok = word == "box" ? read_box(line, model.meshes.back())
                               : read_cylinder(line, model.meshes.back());
        }
        else if (word == "animation")
            ok = read_animation(line, model);
        else if (word == "swing" || word == "bob")
            ok = read_motion(line, model);
        else
            return line.fail("unknown statement '" + word + "'");
        if (!ok)
            return false;
    }
    if (model.name.empty() || model.meshes.empty())
    {
        std::fprintf(stderr, "%s: a model needs a name and at least one mesh\n",
                     lines.empty() ? "(empty source)" : lines.front().file.c_str());
        return false;
    }
    // Shapes follow their mesh on later lines, so only at the end is it known whether one has
    // none. The scene graph's vertex ranges depend on this check.
    for (const MeshSource& mesh : model.meshes)
        if (mesh.shapes.indices().empty())
        {
            std::fprintf(stderr, "%s: the mesh '%s' has no shape\n", lines.front().file.c_str(),
                         mesh.name.c_str());
            return false;
        }
    return true;
}

} // namespace demo_content
