#include "common/xml/xml_entities.h"

// Decoding tries them in this order.
const XmlEntity kXmlEntities[XML_ENTITY_COUNT] = {
    {"&amp;", 5, '&'}, {"&lt;", 4, '<'}, {"&gt;", 4, '>'}, {"&quot;", 6, '"'}, {"&apos;", 6, '\''},
};
