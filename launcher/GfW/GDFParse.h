#pragma once

// The game definition that the launcher carries for the operating system's game access control: read from the
// launcher's own embedded resource ("__GDF_XML" of type "DATA") with the XML reader.

#include "common/xml/xml_node.h"

#include <cstddef>
#include <cstdint>

namespace Setup
{

// Results in the form the access control speaks: negative values are failures.
using HResult = int32_t;
const HResult kResultOk = 0;
const HResult kResultFalse = 1;
const HResult kResultFail = static_cast<HResult>(0x80004005u);
const HResult kResultInvalidArgument = static_cast<HResult>(0x80070057u);
const HResult kResultInvalidData = static_cast<HResult>(0x8007000Du); // from system error 13

// The launcher's own file name: where its definition is looked up, and the game binary it asks about.
extern const char kLauncherFileName[];

class GameDefinitionDocument
{
  public:
    GameDefinitionDocument();
    ~GameDefinitionDocument();
    GameDefinitionDocument(const GameDefinitionDocument&) = delete;
    GameDefinitionDocument& operator=(const GameDefinitionDocument&) = delete;

    // Loads the definition embedded in the module of that file name (the running launcher for its own name).
    // kResultOk when a document was read, kResultFail otherwise (no such module, no resource, empty, not
    // XML).
    HResult LoadGameDefinition(const char* moduleFileName);

    // Loads a definition from its bytes: UTF-8, or UTF-16 with its byte-order mark. Only a document that the
    // reader reads without error or warning counts. The same results as LoadGameDefinition.
    HResult LoadGameDefinitionBytes(const unsigned char* bytes, size_t size);

    // The loaded document (the empty node before a successful load); the holder keeps it.
    HResult GetGameDefinitionRoot(XmlNode* rootNode) const;

  private:
    XmlNode root_;
    bool servicesReady_;
};

} // namespace Setup
