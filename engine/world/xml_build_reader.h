#pragma once

// Reads an XML build (".eb5", ".ebt") into the World: entities below the root with flags and pack
// memberships, components with their values, attributes (structs and arrays too), script code, packs,
// resources, script-defined kinds with their variables, the texts file and the game's folders. Every element
// is applied as soon as it is met; nothing is reported (unknown elements, kinds, variables, paths and packs
// are passed over, values without digits read as 0).

#include "common/xml/xml_node.h"

class ComponentType;
class Entity;

// Parses text and walks the document with root as the current entity. False when the text is no whole
// document: it holds no XML element, does not parse, ends inside an element (cut short) or has an end tag
// that does not match; nothing is read then, and *fault (may be null) holds the reader's code and place.
bool ReadXmlBuild(const char* text, Entity* root, XmlResults* fault = nullptr);

// Reads every child element of node with the current entity or script kind; false only when both are null.
bool XmlBuildReader(const XmlNode& node, Entity* entity, ComponentType* kind);
