#pragma once

// The commonest leaf function's body, `load x; load y; <operator>; end` on two of its parameters (a + b,
// b - a, a * a ...), recognised once when the function's shape is read and then evaluated at once instead
// of through its decoded sites: two INTs combined by the operator the site's form applies, with the record
// left as the site's form and the end's leave it. Whatever the direct way cannot carry out (a FLOAT, a
// divisor 0, an F12 poll due at one of the body's instructions) goes through the decoded sites, from the
// same point, with nothing changed.
//
// The body is read with the shape, from the bytes its LeafCodes entry keeps a copy of, and the entry is read
// anew whenever the object's bytes differ from that copy; the leaf call runs a body only from an entry whose
// bytes were compared in the machine's current stretch, in which nothing rewrites an object. A rewritten
// object therefore never runs the body read from its old bytes.

#include "engine/script/machine/decoded_code.h"

#include <cstdint>

class ScriptMachine;
struct ScriptProcess;
struct LeafShape;

struct LeafBody
{
    // The instructions the body counts toward the F12 poll.
    static const int COUNT = 4;

    // Carries the body out on the record as its sites would; false, with nothing changed, when the sites
    // would not carry it out that way.
    typedef bool (*Evaluator)(ScriptMachine& machine, const LeafBody& body, ScriptProcess& record);
    // Made for the body's operator; null for a body of any other shape.
    Evaluator evaluate = nullptr;
    // The parameters loaded first and second (the same one twice too).
    uint8_t left = 0;
    uint8_t right = 0;
    // The ip of the end, and the ip after it.
    uint16_t end_ip = 0;
    uint16_t next_ip = 0;
};

// The body of the function in data (size bytes) from shape.body_ip, whose shape was read with its name
// slots filled; out.evaluate stays null for a body of another shape.
void ReadLeafBody(const uint8_t* data, uint32_t size, const LeafShape& shape, LeafBody& out);

// Runs the leaf's body on its record (set up as its binding leaves it, nobody's callee) as decoded.Run
// would, with the same arguments, and returns what that returns: evaluated at once when it can be,
// through decoded.Run otherwise.
int RunLeafBody(ScriptMachine& machine, const LeafBody& body, DecodedCode& decoded, ScriptProcess& record,
                int counter, int limit, uint64_t stretch, DecodedCode::Stop* stop);
