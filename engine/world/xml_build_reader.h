#pragma once

// Reads an XML build (".eb5", ".ebt") into the World: entities below the root with flags and pack
// memberships, components with their values, attributes (structs and arrays too), script code, packs,
// resources, script-defined kinds with their variables, the texts file and the game's folders. Every element
// is applied as soon as it is met. Unknown elements, variables, paths and packs are passed over and values
// without digits read as 0; a component of an unknown kind is dropped with its values and children, and
// noted for the loader to report.

#include "common/xml/xml_node.h"

#include <cstddef>
#include <memory>

class ComponentType;
class DroppedComponents;
class Entity;

// Parses text and walks the document with root as the current entity. False when the text is no whole
// document: it holds no XML element, does not parse, ends inside an element (cut short) or has an end tag
// that does not match; nothing is read then, and *fault (may be null) holds the reader's code and place.
// The components of unknown kinds go into *dropped (may be null).
bool ReadXmlBuild(const char* text, Entity* root, XmlResults* fault = nullptr,
                  DroppedComponents* dropped = nullptr);

// The zero bytes a buffer for ReadXmlBuildInPlace carries after its NUL.
constexpr size_t kXmlBuildTail = 32;

// ReadXmlBuild on a build read from a file, read in place instead of a copy: text holds length bytes, then a
// NUL and kXmlBuildTail zero bytes (platform::ReadWholeFile gives them so when asked for that tail). Its
// first NUL ends the text, as for ReadXmlBuild.
bool ReadXmlBuildInPlace(std::unique_ptr<char[]> text, size_t length, Entity* root,
                         XmlResults* fault = nullptr, DroppedComponents* dropped = nullptr);

// Reads every child element of node with the current entity or script kind; false only when both are null.
bool XmlBuildReader(const XmlNode& node, Entity* entity, ComponentType* kind);
