#include "engine/render/formats/scene_graph_file.h"

#include "common/xml/xml_node.h"
#include "common/xml/xml_writer.h"

#include <cstdlib>
#include <cstring>

namespace formats
{

namespace
{

const char* const kNodeTypeStrings[] = {"Group", "Model", "Mesh", "Joint", "Light", "Camera", "Emitter"};
const int kNodeTypeCount = sizeof kNodeTypeStrings / sizeof kNodeTypeStrings[0];

const char* const kCommonAttributes[] = {"name", "tx", "ty", "tz", "rx", "ry", "rz", "sx", "sy", "sz"};

struct RequiredAttributes
{
    int type;
    const char* names[5];
};

const RequiredAttributes kRequiredAttributes[] = {
    {2, {"geometry"}},   {3, {"material", "batchStart", "batchCount", "vertRStart", "vertREnd"}},
    {4, {"jointIndex"}}, {5, {"lightingContext", "shadowContext"}},
    {6, {"pipeline"}},   {7, {"material", "maxCount", "respawnCount"}},
};

bool isCommonAttribute(const char* name)
{
    for (const char* common : kCommonAttributes)
        if (std::strcmp(name, common) == 0)
            return true;
    return false;
}

bool isExactly(const char* name, const char* expected)
{
    return name && std::strcmp(name, expected) == 0;
}

float numberAttribute(const XmlNode& element, const char* name, const char* fallback)
{
    return std::strtof(element.GetAttributeOr(name, fallback), nullptr);
}

Vec3 vectorAttributes(const XmlNode& element, const char* x, const char* y, const char* z,
                      const char* fallback)
{
    return Vec3(numberAttribute(element, x, fallback), numberAttribute(element, y, fallback),
                numberAttribute(element, z, fallback));
}

SceneGraphAttributes typeAttributes(const XmlNode& element)
{
    SceneGraphAttributes attributes;
    for (int i = 0; i < element.GetAttributeCount(); ++i)
    {
        const XmlAttribute attribute = element.GetAttributeAt(i);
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
    const XmlNode attachment = element.GetChildNode("Attachment");
    if (attachment.IsEmpty())
        return;
    char* text = attachment.CreateXmlString(true);
    if (text)
        node.attachment = text;
    XmlFree(text);
}

// The first element of the document that is not a declaration: a declaration holds everything after it, and a
// document with more than one top item comes back as the unnamed document node.
XmlNode documentElement(XmlNode node)
{
    while (!node.IsEmpty() && (node.GetName() == nullptr || node.IsDeclaration()))
    {
        XmlNode inner;
        for (int i = 0; i < node.GetChildCount() && inner.IsEmpty(); ++i)
        {
            const XmlNode child = node.GetChildNode(i);
            if (!child.IsDeclaration() || child.GetChildCount() > 0)
                inner = child;
        }
        node = inner;
    }
    return node;
}

class SceneGraphReader
{
  public:
    SceneGraphReader(SceneGraphFile& file, SceneGraphNodeCheck check) : file_(file), check_(check) {}

    void parseNode(const XmlNode& element, SceneGraphNode* parent, int depth)
    {
        const char* elementName = element.GetName();
        SceneGraphNode node;
        if (!makeNode(element, node))
        {
            if (isExactly(elementName, "Attachment"))
                parseChildren(element, nullptr, depth);
            else
                warn("Unknown node type or missing attribute for '", elementName, "'");
            return;
        }
        if (depth > kSceneGraphMaxDepth)
        {
            warn("Node '", elementName, "' nested too deeply; dropped with everything inside it");
            return;
        }
        readCommonAttributes(element, node);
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
    bool makeNode(const XmlNode& element, SceneGraphNode& node) const
    {
        const char* elementName = element.GetName();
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
        file_.warnings.push_back(std::string(before) + (name ? name : "") + after);
    }

    SceneGraphFile& file_;
    SceneGraphNodeCheck check_;
};

} // namespace

int sceneGraphNodeType(const char* name)
{
    for (int i = 0; name && i < kNodeTypeCount; ++i)
        if (std::strcmp(name, kNodeTypeStrings[i]) == 0)
            return i + 1;
    return -1;
}

bool hasRequiredNodeAttributes(int type, const SceneGraphAttributes& attributes)
{
    for (const RequiredAttributes& rule : kRequiredAttributes)
    {
        if (rule.type != type)
            continue;
        for (const char* name : rule.names)
            if (name && attributes.find(name) == attributes.end())
                return false;
    }
    return true;
}

bool readSceneGraphFile(const char* data, uint64_t size, SceneGraphFile& file, FormatError& error,
                        SceneGraphNodeCheck check)
{
    file = SceneGraphFile();
    if (!data || size == 0 || data[size - 1] != '\0')
        return error.set("Data block not NULL-terminated");
    XmlResults results = {XML_NO_ERROR, 0, 0};
    const XmlNode element = documentElement(XmlNode::ParseString(data, nullptr, &results));
    if (element.IsEmpty())
        return error.set("");
    SceneGraphReader reader(file, check ? check : hasRequiredNodeAttributes);
    reader.parseNode(element, nullptr, 1);
    return true;
}

} // namespace formats
