#!/usr/bin/env python3
"""The layer check on a tree made for it: OpenGL outside the render core is refused, the window library's
calls and GL names in comments and texts are not; and the project's own tree passes.

Usage: layer_check_test.py <check-layers.py> <project root>
"""

import os
import subprocess
import sys
import tempfile

FILES = {
    "engine/host/window.cpp": [
        "#include <GL/gl.h>",
        "void Clear() { glClear(0); }",
        "// glEnable(GL_BLEND) is the render core's business",
        'const char* name = "GL_EXT_framebuffer_object";',
        "void Open() { glfwInit(); glfwWindowHint(GLFW_SAMPLES, 4); }",
    ],
    "engine/world/draw.cpp": [
        '#include "engine/render/gl/gl_headers.h"',
        "void Unit() { gl::ActiveTexture(GL_TEXTURE0); }",
    ],
    "engine/host/main/main_loop.cpp": [
        "void Frame() { /* glFinish(); */ enableMultisample(); }",
        "void Swap() { glPushMatrix (); }",
    ],
    "engine/render/device/device.cpp": [
        "#include <GL/gl.h>",
        "void Clear() { glClear(GL_COLOR_BUFFER_BIT); }",
    ],
}

EXPECTED = [
    "engine/host/main/main_loop.cpp:2: uses glPushMatrix (",
    "engine/host/window.cpp:1: includes GL/gl.h",
    "engine/host/window.cpp:2: uses glClear(",
    "engine/world/draw.cpp:1: includes engine/render/gl/gl_headers.h",
    "engine/world/draw.cpp:2: uses gl::",
]


def run(check, root):
    return subprocess.run([sys.executable, check, root], capture_output=True, text=True)


def main():
    check, project = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as root:
        for path, lines in FILES.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w") as source:
                source.write("\n".join(lines) + "\n")
        result = run(check, root)
        faults = sorted(line.rsplit(" (", 1)[0] for line in result.stderr.splitlines() if ".cpp:" in line)
        if result.returncode == 0:
            failures.append("the check passed a tree with GL outside the render core")
        if faults != EXPECTED:
            failures.append("faults found:\n  %s\nexpected:\n  %s" % ("\n  ".join(faults), "\n  ".join(EXPECTED)))
    result = run(check, project)
    if result.returncode != 0:
        failures.append("the project fails its own layer check:\n" + result.stderr)
    for failure in failures:
        print(failure, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
