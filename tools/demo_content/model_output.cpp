/*
 * Turns a ModelSource into the geometry, the scene graph text and the animations that
 * model_writer's types describe. The meshes are joined into one vertex and one index array in
 * source order, and the scene graph refers to each mesh by its range in them. batches_of and
 * model_geometry therefore have to walk model.meshes in the same order and count alike. Meshes are
 * tied to their children and their motions by name, so the code relies on the unique names and
 * known parents that read_model enforces.
 */
#include "tools/demo_content/model_output.h"

#include <cmath>

namespace demo_content
{

namespace mw = model_writer;

namespace
{

const float PI = 3.14159265f;

mw::Short3 unit_shorts(Vec3 direction)
{
    // Normalising first keeps each component within -1 to 1, so the scaled value fits 16 bits: 0.6
    // becomes 19660 and -1 becomes -32767.
    const Vec3 unit = normalised(direction);
    auto to_short = [](float value) { return static_cast<int16_t>(std::lround(value * 32767.0f)); };
    return mw::Short3{{to_short(unit.x), to_short(unit.y), to_short(unit.z)}};
}

// Where one mesh lies in the joined arrays. last_vertex is inclusive, while index_count is a
// length.
struct Batch
{
    uint32_t first_index, index_count, first_vertex, last_vertex;
};

// Running totals give each mesh its start. A box has 24 vertices and 36 indices, so two meshes of
// one box each give {0, 36, 0, 23} and {36, 36, 24, 47}. Each mesh needs at least one vertex, or
// count - 1 would wrap round; read_model refuses meshes without a shape.
std::vector<Batch> batches_of(const ModelSource& model)
{
    std::vector<Batch> batches;
    uint32_t indices = 0, vertices = 0;
    for (const MeshSource& mesh : model.meshes)
    {
        const uint32_t count = static_cast<uint32_t>(mesh.shapes.vertices().size());
        batches.push_back(
            {indices, static_cast<uint32_t>(mesh.shapes.indices().size()), vertices, vertices + count - 1});
        indices += batches.back().index_count;
        vertices += count;
    }
    return batches;
}

// Writes one mesh and, by recursion, those hung under it. index serves both model.meshes and
// batches, which run in parallel. The recursion ends because read_mesh accepts only a parent that
// stands above its child, so no mesh can be its own ancestor.
void append_mesh_xml(const ModelSource& model, const std::vector<Batch>& batches, size_t index,
                     const std::string& indent, std::string& xml)
{
    const MeshSource& mesh = model.meshes[index];
    const Batch& batch = batches[index];
    xml += indent + "<Mesh name=\"" + mesh.name + "\" material=\"" + material_name(mesh.material) +
           "\" batchStart=\"" + std::to_string(batch.first_index) + "\" batchCount=\"" +
           std::to_string(batch.index_count) + "\" vertRStart=\"" + std::to_string(batch.first_vertex) +
           "\" vertREnd=\"" + std::to_string(batch.last_vertex) + "\"";
    // The children are gathered first, since the tag closes itself when there are none and needs
    // an end tag otherwise.
    std::string children;
    for (size_t child = 0; child < model.meshes.size(); ++child)
        if (model.meshes[child].parent == mesh.name)
            append_mesh_xml(model, batches, child, indent + "\t", children);
    xml += children.empty() ? "/>\n" : ">\n" + children + indent + "</Mesh>\n";
}

Vec3 axis_vector(Axis axis)
{
    return axis == AXIS_X ? Vec3{1, 0, 0} : axis == AXIS_Y ? Vec3{0, 1, 0} : Vec3{0, 0, 1};
}

// Rodrigues' rotation of a point about a unit axis through the origin.
Vec3 rotate(Vec3 point, Vec3 axis, float radians)
{
    // The axis must have length 1, as axis_vector's results do; another length would stretch the
    // point as well as turn it.
    const float c = std::cos(radians), s = std::sin(radians);
    return point * c + cross(axis, point) * s + axis * (dot(axis, point) * (1.0f - c));
}

// One key of a mesh: its swings turn it about its pivot, its bobs lift it. The cycle closes on itself: the
// frame after the last one is frame 0 again.
mw::AnimationFrameSpec key_of(const MeshSource& mesh, const AnimationSource& animation, int frame)
{
    mw::AnimationFrameSpec key;
    // With 4 frames the keys stand at 0, 90, 180 and 270 degrees of the cycle. Dividing by frames,
    // not frames - 1, keeps the first pose from being shown twice when the animation loops.
    const float cycle = 2.0f * PI * static_cast<float>(frame) / static_cast<float>(animation.frames);
    Vec3 translation;
    for (const Motion& motion : animation.motions)
    {
        if (motion.mesh != mesh.name)
            continue;
        if (motion.bob)
        {
            // Runs from 0 up to amount and back, twice per cycle: a bob of 2 over 4 frames gives
            // 0, 2, 0, 2. It never goes below the rest position.
            translation.y += motion.amount * 0.5f * (1.0f - std::cos(2.0f * cycle));
            continue;
        }
        // The phase shifts the swing within the cycle. With amount 30, no phase and 4 frames the
        // angles are 0, 30, 0 and -30 degrees.
        const float angle = motion.amount * PI / 180.0f * std::sin(cycle + motion.phase * PI / 180.0f);
        const Vec3 axis = axis_vector(motion.axis);
        const float half = angle * 0.5f;
        // A quaternion holds half the angle: the axis times its sine, then its cosine as the
        // fourth value.
        key.rotation = {
            {axis.x * std::sin(half), axis.y * std::sin(half), axis.z * std::sin(half), std::cos(half)}};
        // Turning about the pivot p: x -> R x + (p - R p).
        translation = translation + (mesh.pivot - rotate(mesh.pivot, axis, angle));
    }
    key.translation = {{translation.x, translation.y, translation.z}};
    return key;
}

} // namespace

std::string geometry_name(const std::string& model)
{
    return "models\\" + model + ".geo";
}

std::string material_name(const std::string& material)
{
    return "materials\\demo\\" + material + ".ema";
}

// Joins the meshes' vertices into parallel arrays, one entry in each per vertex, so that one index
// picks out the same vertex in every stream.
mw::Bytes model_geometry(const ModelSource& model)
{
    std::vector<mw::Float3> positions;
    std::vector<mw::Short3> normals, tangents, bitangents;
    std::vector<mw::Float2> coordinates;
    mw::GeometrySpec spec;
    spec.joints = {mw::identityMatrix()};
    uint32_t first = 0;
    for (const MeshSource& mesh : model.meshes)
    {
        for (const Vertex& vertex : mesh.shapes.vertices())
        {
            positions.push_back({{vertex.position.x, vertex.position.y, vertex.position.z}});
            normals.push_back(unit_shorts(vertex.normal));
            tangents.push_back(unit_shorts(vertex.tangent));
            bitangents.push_back(unit_shorts(vertex.bitangent));
            coordinates.push_back({{vertex.u, vertex.v}});
        }
        // A mesh's own indices count from 0 and have to be moved past the vertices before it:
        // behind a mesh of one box, index 2 becomes 26.
        for (uint32_t index : mesh.shapes.indices())
            spec.indices.push_back(first + index);
        first += static_cast<uint32_t>(mesh.shapes.vertices().size());
    }
    spec.vertexCount = static_cast<uint32_t>(positions.size());
    // Vertices are bound to the single identity joint: each names joint 0 and puts its whole
    // weight in the first slot.
    spec.streams = {mw::positionStream(positions),
                    mw::shortVectorStream(1, normals),
                    mw::shortVectorStream(2, tangents),
                    mw::shortVectorStream(3, bitangents),
                    mw::jointStream(std::vector<mw::Byte4>(positions.size(), mw::Byte4{{0, 0, 0, 0}})),
                    mw::weightStream(std::vector<mw::Byte4>(positions.size(), mw::Byte4{{255, 0, 0, 0}})),
                    mw::texCoordStream(6, coordinates)};
    return mw::writeGeometry(spec);
}

std::string model_scene_graph(const ModelSource& model)
{
    const std::vector<Batch> batches = batches_of(model);
    std::string xml = "<Model name=\"" + model.name + "\" geometry=\"" + geometry_name(model.name) + "\">\n";
    // Starts only from meshes without a parent; the others are written inside theirs, so each
    // appears once.
    for (size_t i = 0; i < model.meshes.size(); ++i)
        if (model.meshes[i].parent.empty())
            append_mesh_xml(model, batches, i, "\t", xml);
    return xml + "</Model>\n";
}

mw::Bytes model_animation(const ModelSource& model, const AnimationSource& animation)
{
    mw::AnimationSpec spec;
    spec.frameCount = static_cast<uint32_t>(animation.frames);
    spec.framesPerSecond = animation.fps;
    for (const MeshSource& mesh : model.meshes)
    {
        mw::AnimationEntitySpec entity;
        entity.name = mesh.name;
        // Makes exactly as many keys as frameCount announces.
        for (int frame = 0; frame < animation.frames; ++frame)
            entity.frames.push_back(key_of(mesh, animation, frame));
        spec.entities.push_back(entity);
    }
    return mw::writeAnimation(spec);
}

} // namespace demo_content
