// Feeds arbitrary text to the Base64 decoder with buffers of the announced size and one byte either side of
// it.

#include "common/xml/xml_base64.h"

#include "tests/fuzz/exact_input.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const ExactInput text = ExactInput::Text(data, size);

    XmlError error = XML_NO_ERROR;
    const int decoded = XmlBase64::DecodeSize(text.data(), &error);
    if (decoded < 0 || (error == XML_ERROR_BASE64_ILLEGAL_CHARACTER && decoded != 0))
        std::abort();
    for (int delta = -1; delta <= 1; ++delta)
    {
        const int length = decoded + delta;
        if (length < 0)
            continue;
        // Exactly the asked-for size on the heap, so any write past it is caught.
        std::vector<unsigned char> buffer(static_cast<size_t>(length));
        XmlError decodeError = XML_NO_ERROR;
        const int result = XmlBase64::Decode(text.data(), buffer.data(), length, &decodeError);
        if (result < 0 || result > 2)
            std::abort();
        if ((result == 0) != (decodeError == XML_ERROR_BASE64_ILLEGAL_CHARACTER ||
                              decodeError == XML_ERROR_BASE64_BUFFER_TOO_SMALL))
            std::abort();
    }
    return 0;
}
