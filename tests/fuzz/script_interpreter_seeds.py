#!/usr/bin/env python3
"""Writes the seeds of fuzz_script_interpreter from assembled programs that call each other.

    tests/fuzz/script_interpreter_seeds.py ASSEMBLER [CORPUS_FOLDER]

ASSEMBLER is the built script_assembler. The input layout is the one script_interpreter_input.h gives: a
shape byte, a byte of object places, each object behind a 16-bit length, then the rewrites. A wrapped
object's program is assembled with the target's names declared in the target's order, and only its
instructions are kept (jumps are relative, so they run the same behind the target's own header).
"""

import os
import struct
import subprocess
import sys
import tempfile

# The names every wrapped object holds, in the target's order (script_interpreter_input.cpp).
NAMES = [
    ("f0", "Game.f0", "literal"), ("f1", "Game.f1", "literal"), ("f2", "Game.f2", "literal"),
    ("f3", "Game.f3", "literal"), ("e0", "E0", "literal"), ("e1", "E1", "literal"), ("e2", "E2", "literal"),
    ("e3", "E3", "literal"), ("a", "a", "literal"), ("b", "b", "literal"), ("c", "c", "literal"),
    ("i", "i", "literal"), ("sum", "sum", "literal"), ("score", "Game.score", "literal"),
    ("result", "Game.result", "literal"), ("ratio", "Game.ratio", "literal"), ("flag", "Game.flag", "literal"),
    ("title", "Game.title", "literal"), ("format", "%d %d\\n", "literal"), ("arr", "arr", "literal"),
    ("sibling1", "..f1", "name"), ("sibling2", "..f2", "name"), ("pos", ".pos", "member"),
    ("missing", "Game.missing", "literal"),
]

RAW_FUNCTION, RAW_HANDLER, WRAPPED_FUNCTION, WRAPPED_HANDLER = range(4)
POKE, ASSIGN, MOVE, RESIZE = range(4)


def assemble(assembler, source):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "seed.vsa")
        out = os.path.join(folder, "seed.bin")
        with open(path, "w") as f:
            f.write(source)
        subprocess.run([assembler, "-o", out, path], check=True)
        with open(out, "rb") as f:
            return f.read()


def names_prelude():
    return "".join('.%s %s "%s"\n' % (kind, symbol, text) for symbol, text, kind in NAMES)


def wrapped(assembler, body, handler=False):
    """The instructions of a program written over the target's names."""
    head = ".kind handler\n.mask ALL\n" if handler else ""
    whole = assemble(assembler, head + names_prelude() + body)
    skip = struct.unpack_from("<h", whole, 3)[0]
    return whole[5 + skip:]


def seed(objects, rounds=1, rewrites=(), shape_bits=0):
    """objects: (place, bytes); rewrites: (object, way, at_write, when, offset, data)."""
    shape = (len(objects) - 1) | (rounds - 1) << 2 | shape_bits
    places = 0
    for k, (place, _) in enumerate(objects):
        places |= place << (2 * k)
    out = bytes([shape, places])
    for _, data in objects:
        out += struct.pack("<H", len(data)) + data
    for obj, way, at_write, when, offset, data in rewrites:
        out += bytes([obj | way << 2 | (0x10 if at_write else 0), when]) + struct.pack("<HB", offset, len(data)) + data
    return out


def loop_over_i(turns, body):
    """i from 0 up to turns, around body."""
    return """
    push_int8 0
    push_var8 i
    assign
top:
    load8 i
    push_int8 %d
    lt
    jz done
%s    push_var8 i
    post_inc
    pop
    jmp top
done:
""" % (turns, body)


# f0 loops, calling f1(i, 2), which calls the leaf f2(a) = a * 3 and adds b; the sum goes to Game.result.
LOOP_CALLER = """
    push_int8 0
    push_var8 sum
    assign
""" + loop_over_i(20, """
    push_dummy
    load8 i
    push_int8 2
    push_string f1
    stack_to_ident
    call 2
    pop_params
    push_var8 sum
    add_assign
    pop
""") + """
    load8 sum
    push_var8 result
    assign
    end
"""

MIDDLE = """
    push_var8 b
    push_var8 a
    bind_params 2
    push_dummy
    load8 a
    push_string f2
    stack_to_ident
    call 1
    pop_params
    load8 b
    add
    end
"""

LEAF = """
    push_var8 a
    bind_params 1
    load8 a
    push_int8 3
    mul
    end
"""

# f0 calls E1's TRAPIN handler in a loop and writes Game.score each turn; the handler calls f2 and keeps
# what it gives in Game.result.
HANDLER_CALLER = loop_over_i(8, """
    push_dummy
    push_string e1
    stack_to_ident
    call_handler TRAPIN
    pop
    load8 i
    push_var8 score
    assign
""") + """
    end
"""

HANDLER = """
on TRAPIN
    push_dummy
    load8 score
    push_string f2
    stack_to_ident
    call 1
    pop_params
    push_var8 result
    add_assign
    end
end_on
on USE
    push_dummy
    push_int8 4
    push_int8 5
    push_string sibling1
    stack_to_ident
    call_nowait 2
    pop_params
    pop
    push_int8 1
    wait_frames
    end
end_on
    end
"""

# f0 sums FLOAT calls of f1 and yields between turns; f1 adds its FLOATs and writes Game.ratio.
FLOAT_CALLER = """
    push_float 0.0
    push_var8 sum
    assign
""" + loop_over_i(6, """
    push_dummy
    push_float 0.5
    load8 i
    push_string f1
    stack_to_ident
    call 2
    pop_params
    push_var8 sum
    add_assign
    pop
    yield
""") + """
    load8 sum
    push_var8 ratio
    assign
    end
"""

FLOAT_CALLEE = """
    push_var8 b
    push_var8 a
    bind_params 2
    load8 a
    load8 b
    add
    push_var8 c
    assign
    load8 c
    push_var8 ratio
    assign
    load8 c
    end
"""

# A function of its own names that calls itself: fib(n) by "Game.f0", run by f1 as fib(8).
FIB = """
.literal n "n"
.literal fib "Game.f0"
    param_count
    jz start
    push_var16 n
    bind_params 1
    load16 n
    push_int8 2
    lt
    jz recurse
    load16 n
    end
start:
    push_dummy
    push_int8 8
    push_string fib
    stack_to_ident
    call 1
    pop_params
    pop
    end
recurse:
    push_dummy
    load16 n
    push_int8 1
    sub
    push_string fib
    stack_to_ident
    call 1
    pop_params
    push_dummy
    load16 n
    push_int8 2
    sub
    push_string fib
    stack_to_ident
    call 1
    pop_params
    add
    end
"""

FIB_CALLER = """
.literal fib "Game.f0"
.literal result "Game.result"
    push_dummy
    push_int8 10
    push_string fib
    stack_to_ident
    call 1
    pop_params
    push_var16 result
    assign
    end
"""


def main():
    assembler = sys.argv[1]
    folder = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "corpus",
                                                                    "script_interpreter")
    loop = wrapped(assembler, LOOP_CALLER)
    middle = wrapped(assembler, MIDDLE)
    leaf = wrapped(assembler, LEAF)
    constant = leaf.index(bytes([16, 3]))  # push_int8 3
    seeds = {
        # Between the rounds the leaf's constant becomes 5 in place, then the middle's add a subtraction
        # through new bytes elsewhere.
        "calls_rewritten": seed([(WRAPPED_FUNCTION, loop), (WRAPPED_FUNCTION, middle), (WRAPPED_FUNCTION, leaf)],
                                rounds=3,
                                rewrites=[(2, POKE, False, 0, constant, bytes([16, 5])),
                                          (1, MOVE, False, 1, middle.rindex(bytes([32])), bytes([33]))]),
        # The leaf rewritten at the caller's writes of Game.score while the loop runs: in place, then cut.
        "handler_calls": seed([(WRAPPED_FUNCTION, wrapped(assembler, HANDLER_CALLER)),
                               (WRAPPED_HANDLER, wrapped(assembler, HANDLER, handler=True)),
                               (WRAPPED_FUNCTION, leaf)],
                              rounds=2,
                              rewrites=[(2, ASSIGN, True, 3, constant, bytes([16, 7])),
                                        (2, RESIZE, True, 6, constant, bytes([16, 9, 34, 12]))],
                              shape_bits=0x80),
        "float_calls": seed([(WRAPPED_FUNCTION, wrapped(assembler, FLOAT_CALLER)),
                             (WRAPPED_FUNCTION, wrapped(assembler, FLOAT_CALLEE))], rounds=2),
        "recursion": seed([(RAW_FUNCTION, assemble(assembler, FIB)), (RAW_FUNCTION, assemble(assembler, FIB_CALLER))],
                          rounds=2),
        # The same program carried through the ordinary dispatch only.
        "calls_plain": seed([(WRAPPED_FUNCTION, loop), (WRAPPED_FUNCTION, middle), (WRAPPED_FUNCTION, leaf)],
                            shape_bits=0x70),
    }
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
