/*
 * Reads scene-graph XML into a tree of SceneGraphNode and turns the attribute maps of nodes into
 * typed elements. readSceneGraphFile finds the document element and hands it to SceneGraphReader,
 * which descends recursively and moves each finished node into its parent. Before a node is
 * accepted, its type and attributes go through a check; the default one runs the same element
 * readers that produce the typed structures. A node that is unknown, incomplete or too deep is
 * dropped with its subtree and leaves a warning, while the rest of the tree is still read.
 */
#include "engine/render/formats/scene_graph_file.h"

#include "common/xml/xml_node.h"
#include "common/xml/xml_writer.h"
#include "engine/render/formats/xml_values.h"

#include <cstdlib>
#include <cstring>

namespace formats
{

namespace
{

// A node's type is its index here plus one, from Group = 1 to Emitter = 7. The case labels in
// hasRequiredNodeAttributes rely on this order.
const char* const kNodeTypeStrings[] = {"Group", "Model", "Mesh", "Joint", "Light", "Camera", "Emitter"};
const int kNodeTypeCount = sizeof kNodeTypeStrings / sizeof kNodeTypeStrings[0];

// These go into fields of the node itself, so typeAttributes leaves them out of the attribute map.
const char* const kCommonAttributes[] = {"name", "tx", "ty", "tz", "rx", "ry", "rz", "sx", "sy", "sz"};

bool isCommonAttribute(const char* name)
{
    for (const char* common : kCommonAttributes)
        if (std::strcmp(name, common) == 0)
            return true;
    return false;
}

// Accepts a null name, which a nameless XML node has.
bool isExactly(const char* name, const char* expected)
{
    return name && std::strcmp(name, expected) == 0;
}

// The fallback applies to each component by itself: a scale with only sx="2" becomes (2, 1, 1).
Vec3 vectorAttributes(const XmlNode& element, const char* x, const char* y, const char* z,
                      const char* fallback)
{
    return Vec3(floatValue(element, x, fallback), floatValue(element, y, fallback),
                floatValue(element, z, fallback));
}

SceneGraphAttributes typeAttributes(const XmlNode& element)
{
    SceneGraphAttributes attributes;
    for (int i = 0; i < element.GetAttributeCount(); ++i)
    {
        const XmlAttribute attribute = element.GetAttributeAt(i);
        // An attribute without a value is stored as empty text and so still counts as present for
        // the element readers.
        if (attribute.name && !isCommonAttribute(attribute.name))
            attributes[attribute.name] = attribute.value ? attribute.value : "";
    }
    return attributes;
}

void readCommonAttributes(const XmlNode& element, SceneGraphNode& node)
{
    node.name = element.GetAttributeOr("name", "");
    node.translation = vectorAttributes(element, "tx", "ty", "tz", "0");
    node.rotation = vectorAttributes(element, "rx", "ry", "rz", "0");
    node.scale = vectorAttributes(element, "sx", "sy", "sz", "1");
    // The attachment is kept as XML text and not parsed into nodes; parseChildren skips the
    // element for that reason.
    const XmlNode attachment = element.GetChildNode("Attachment");
    if (attachment.IsEmpty())
        return;
    char* text = attachment.CreateXmlString(true);
    if (text)
        node.attachment = text;
    // The string belongs to the XML library, so it is released with the library's own function
    // after the copy is made.
    XmlFree(text);
}

// The first element of the document that is not a declaration: a declaration holds everything after it, and a
// document with more than one top item comes back as the unnamed document node.
XmlNode documentElement(XmlNode node)
{
    // Each pass goes one level down, through the unnamed document node or a declaration, until a
    // named element is reached or nothing is left.
    while (!node.IsEmpty() && (node.GetName() == nullptr || node.IsDeclaration()))
    {
        XmlNode inner;
        for (int i = 0; i < node.GetChildCount() && inner.IsEmpty(); ++i)
        {
            const XmlNode child = node.GetChildNode(i);
            // A declaration without children leads nowhere and is passed over; one with children
            // may hold the document element.
            if (!child.IsDeclaration() || child.GetChildCount() > 0)
                inner = child;
        }
        node = inner;
    }
    return node;
}

// Holds a reference to the result, so the file must outlive the reader. Nodes and warnings are
// written straight into it.
class SceneGraphReader
{
  public:
    SceneGraphReader(SceneGraphFile& file, SceneGraphNodeCheck check) : file_(file), check_(check) {}

    // A null parent means that the finished node becomes the file's root. Otherwise parent points
    // to a local of the calling parseNode, which stays in place until all its children are done.
    void parseNode(const XmlNode& element, SceneGraphNode* parent, int depth)
    {
        const char* elementName = element.GetName();
        SceneGraphNode node;
        if (!makeNode(element, node))
        {
            // Only a document element can get here as an Attachment, since parseChildren filters
            // out nested ones. Its children are parsed without a parent, so each one accepted
            // replaces the root and the last stays.
            if (isExactly(elementName, "Attachment"))
                parseChildren(element, nullptr, depth);
            else
                warn("Unknown node type or missing attribute for '", elementName, "'");
            return;
        }
        // Bounds the recursion. The root has depth 1, and a node at exactly kSceneGraphMaxDepth is
        // still kept.
        if (depth > kSceneGraphMaxDepth)
        {
            warn("Node '", elementName, "' nested too deeply; dropped with everything inside it");
            return;
        }
        readCommonAttributes(element, node);
        // The subtree is completed before the node is moved, because the children are appended
        // through a pointer to this local.
        parseChildren(element, &node, depth + 1);
        if (parent)
        {
            parent->children.push_back(std::move(node));
            return;
        }
        file_.root = std::move(node);
        file_.hasRoot = true;
    }

  private:
    // Returns false for an unknown element or one that lacks required attributes; the caller
    // reports both with the same warning.
    bool makeNode(const XmlNode& element, SceneGraphNode& node) const
    {
        const char* elementName = element.GetName();
        // References have no entry in the type table and skip the check. An empty sceneGraph
        // counts as missing, and attributes other than the common ones are not kept.
        if (isExactly(elementName, "Reference"))
        {
            node.type = kSceneGraphReferenceType;
            node.sceneGraph = element.GetAttributeOr("sceneGraph", "");
            return !node.sceneGraph.empty();
        }
        node.type = sceneGraphNodeType(elementName);
        if (node.type < 0)
            return false;
        node.attributes = typeAttributes(element);
        return check_(node.type, node.attributes);
    }

    void parseChildren(const XmlNode& element, SceneGraphNode* parent, int depth)
    {
        for (int i = 0; i < element.GetChildCount(); ++i)
        {
            const XmlNode child = element.GetChildNode(i);
            if (!isExactly(child.GetName(), "Attachment"))
                parseNode(child, parent, depth);
        }
    }

    void warn(const char* before, const char* name, const char* after)
    {
        // Building a std::string from a null pointer is undefined, hence the replacement for a
        // nameless element.
        file_.warnings.push_back(std::string(before) + (name ? name : "") + after);
    }

    SceneGraphFile& file_;
    SceneGraphNodeCheck check_;
};

// The pointer refers to text inside the map and is valid only while that entry is left unchanged.
const char* findValue(const SceneGraphAttributes& attributes, const char* name)
{
    const SceneGraphAttributes::const_iterator found = attributes.find(name);
    return found == attributes.end() ? nullptr : found->second.c_str();
}

// Leaves out as it was when the attribute is absent, so the element's default survives. An empty
// value counts as found.
bool readText(const SceneGraphAttributes& attributes, const char* name, std::string& out)
{
    const char* value = findValue(attributes, name);
    if (value)
        out = value;
    return value != nullptr;
}

void readFloat(const SceneGraphAttributes& attributes, const char* name, float& out)
{
    // Text after the number is ignored, so "2.5m" gives 2.5. Text that is no number gives 0 and
    // replaces the default; only an absent attribute keeps it.
    if (const char* value = findValue(attributes, name))
        out = std::strtof(value, nullptr);
}

void readInt(const SceneGraphAttributes& attributes, const char* name, int& out)
{
    if (const char* value = findValue(attributes, name))
        out = intFromText(value);
}

// An int taken as unsigned, as the node fields hold it: "-1" becomes 0xFFFFFFFF.
bool readUnsigned(const SceneGraphAttributes& attributes, const char* name, uint32_t& out)
{
    // Unlike readFloat and readInt, an absent attribute writes 0 to out and does not keep the
    // previous value.
    int number = 0;
    readInt(attributes, name, number);
    out = static_cast<uint32_t>(number);
    return findValue(attributes, name) != nullptr;
}

bool isOn(const SceneGraphAttributes& attributes, const char* name)
{
    return isTrueOr1(findValue(attributes, name));
}

// Runs an element reader on a throwaway element, so the check and the real reading share one
// definition of what is required.
template <typename Element>
bool accepts(bool (*read)(const SceneGraphAttributes&, Element&), const SceneGraphAttributes& attributes)
{
    Element element;
    return read(attributes, element);
}

} // namespace

bool readModelElement(const SceneGraphAttributes& attributes, ModelElement& element)
{
    // Clears what an earlier use left behind; on a missing geometry the caller gets a default
    // element.
    element = ModelElement();
    if (!readText(attributes, "geometry", element.geometry))
        return false;
    element.softwareSkinning = isOn(attributes, "softwareSkinning");
    const char* const lodNames[] = {"lodDist1", "lodDist2", "lodDist3", "lodDist4"};
    for (int i = 0; i < 4; ++i)
        readFloat(attributes, lodNames[i], element.lodDistances[i]);
    return true;
}

bool readMeshElement(const SceneGraphAttributes& attributes, MeshElement& element)
{
    element = MeshElement();
    // Every required one is read, so the order of the checks does not matter.
    bool complete = readText(attributes, "material", element.material);
    // The &= operator does not short-circuit, so every attribute is read even after one was
    // missing.
    complete &= readUnsigned(attributes, "batchStart", element.batchStart);
    complete &= readUnsigned(attributes, "batchCount", element.batchCount);
    complete &= readUnsigned(attributes, "vertRStart", element.vertexRangeStart);
    complete &= readUnsigned(attributes, "vertREnd", element.vertexRangeEnd);
    // Optional: its result is not added to complete, and an absent lodLevel becomes 0.
    readUnsigned(attributes, "lodLevel", element.lodLevel);
    return complete;
}

bool readJointElement(const SceneGraphAttributes& attributes, JointElement& element)
{
    element = JointElement();
    return readUnsigned(attributes, "jointIndex", element.jointIndex);
}

bool readLightElement(const SceneGraphAttributes& attributes, LightElement& element)
{
    element = LightElement();
    // Both contexts are required but may be empty texts.
    bool complete = readText(attributes, "lightingContext", element.lightingContext);
    complete &= readText(attributes, "shadowContext", element.shadowContext);
    // hasMaterial separates an absent material from an empty one, which the string alone could not
    // show.
    element.hasMaterial = readText(attributes, "material", element.material);
    readFloat(attributes, "radius", element.radius);
    readFloat(attributes, "fov", element.fov);
    readFloat(attributes, "col_R", element.color[0]);
    readFloat(attributes, "col_G", element.color[1]);
    readFloat(attributes, "col_B", element.color[2]);
    readInt(attributes, "shadowMapCount", element.shadowMapCount);
    readFloat(attributes, "shadowSplitLambda", element.shadowSplitLambda);
    readFloat(attributes, "shadowMapBias", element.shadowMapBias);
    return complete;
}

bool readCameraElement(const SceneGraphAttributes& attributes, CameraElement& element)
{
    element = CameraElement();
    // Returns early, so without a pipeline all the other fields keep their defaults.
    if (!readText(attributes, "pipeline", element.pipeline))
        return false;
    element.hasOutputTexture = readText(attributes, "outputTex", element.outputTexture);
    readInt(attributes, "outputBufferIndex", element.outputBufferIndex);
    readFloat(attributes, "leftPlane", element.leftPlane);
    readFloat(attributes, "rightPlane", element.rightPlane);
    readFloat(attributes, "bottomPlane", element.bottomPlane);
    readFloat(attributes, "topPlane", element.topPlane);
    readFloat(attributes, "nearPlane", element.nearPlane);
    readFloat(attributes, "farPlane", element.farPlane);
    element.orthographic = isOn(attributes, "orthographic");
    element.occlusionCulling = isOn(attributes, "occlusionCulling");
    return true;
}

bool readEmitterElement(const SceneGraphAttributes& attributes, EmitterElement& element)
{
    element = EmitterElement();
    bool complete = readText(attributes, "material", element.material);
    // readInt does not report whether it found anything, so presence is tested separately. A value
    // that is present but not a number still counts as complete.
    complete &= findValue(attributes, "maxCount") != nullptr;
    complete &= findValue(attributes, "respawnCount") != nullptr;
    readInt(attributes, "maxCount", element.maxCount);
    readInt(attributes, "respawnCount", element.respawnCount);
    readFloat(attributes, "delay", element.delay);
    readFloat(attributes, "emissionRate", element.emissionRate);
    readFloat(attributes, "spreadAngle", element.spreadAngle);
    readFloat(attributes, "forceX", element.force[0]);
    readFloat(attributes, "forceY", element.force[1]);
    readFloat(attributes, "forceZ", element.force[2]);
    readFloat(attributes, "lifeMin", element.lifeMin);
    readFloat(attributes, "lifeMax", element.lifeMax);
    const char* const parts[3] = {"Min", "Max", "Rate"};
    // Attribute names are built from the channel's name and a suffix; index 0 of a channel is Min,
    // 1 is Max and 2 is Rate. The temporary string lives until readFloat returns, so its c_str()
    // stays valid for the call.
    for (int c = 0; c < kEmitterChannelCount; ++c)
        for (int k = 0; k < 3; ++k)
            readFloat(attributes, (std::string(kEmitterChannelNames[c]) + parts[k]).c_str(),
                      element.channels[c][k]);
    readFloat(attributes, "startXMin", element.startX[0]);
    readFloat(attributes, "startXMax", element.startX[1]);
    readFloat(attributes, "startYMin", element.startY[0]);
    readFloat(attributes, "startYMax", element.startY[1]);
    readFloat(attributes, "startZMin", element.startZ[0]);
    readFloat(attributes, "startZMax", element.startZ[1]);
    readFloat(attributes, "startRotMin", element.startRot[0]);
    readFloat(attributes, "startRotMax", element.startRot[1]);
    readFloat(attributes, "aspect", element.aspect);
    return complete;
}

// A null name skips the loop and gives -1, the same as an unknown one.
int sceneGraphNodeType(const char* name)
{
    for (int i = 0; name && i < kNodeTypeCount; ++i)
        if (std::strcmp(name, kNodeTypeStrings[i]) == 0)
            return i + 1;
    return -1;
}

// The labels are the numbers sceneGraphNodeType returns: 2 is Model, 7 is Emitter. Group (1)
// requires nothing and falls to the default, as would a new type without a case here.
bool hasRequiredNodeAttributes(int type, const SceneGraphAttributes& attributes)
{
    switch (type)
    {
    case 2:
        return accepts(readModelElement, attributes);
    case 3:
        return accepts(readMeshElement, attributes);
    case 4:
        return accepts(readJointElement, attributes);
    case 5:
        return accepts(readLightElement, attributes);
    case 6:
        return accepts(readCameraElement, attributes);
    case 7:
        return accepts(readEmitterElement, attributes);
    default:
        return true;
    }
}

bool readSceneGraphFile(const char* data, uint64_t size, SceneGraphFile& file, FormatError& error,
                        SceneGraphNodeCheck check)
{
    file = SceneGraphFile();
    // The size must be tested before the last byte is read, since size - 1 would wrap around for
    // 0.
    if (!data || size == 0 || data[size - 1] != '\0')
        return error.set("Data block not NULL-terminated");
    XmlResults results = {XML_NO_ERROR, 0, 0};
    const XmlNode element = documentElement(XmlNode::ParseString(data, nullptr, &results));
    if (element.IsEmpty())
        return error.set("");
    // A null check selects the built-in one.
    SceneGraphReader reader(file, check ? check : hasRequiredNodeAttributes);
    reader.parseNode(element, nullptr, 1);
    // True means that a document element was found, not that a root exists. If that node was
    // dropped, hasRoot stays false and the reason is in the warnings, so callers need to look at
    // both.
    return true;
}

} // namespace formats
