#!/usr/bin/env python3
"""The layer check on a tree made for it: OpenGL outside the render core is refused, the window library's
calls and GL names in comments and texts are not; the host naming the World's kinds, offsets or statuses
is refused, in code only and in the host's own layer only; the host's services including the World is
refused; a source file loose in engine/host, outside every library's folder, is refused; inside the render
core an include up its folders' order is refused (a resource reaching the API, a scene node the renderer),
down it is not, and a file outside its folders is refused; inside the script system the same holds for its
folders (the machine including the input dispatch, a command the game shell, a region a command), and the
machine naming a class above it (the game shell) is refused in code, while its ScriptHost interface may name
what it hands the commands; and the project's own tree passes.

Usage: layer_check_test.py <check-layers.py> <project root>
"""

import os
import subprocess
import sys
import tempfile

FILES = {
    "engine/host/services/window.cpp": [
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
    "engine/host/services/world_peek.cpp": [
        '#include "engine/world/world.h"',
        '#include "engine/render/render_api.h"',
    ],
    "engine/host/loose_service.cpp": [
        "int Answer() { return 42; }",
    ],
    "engine/host/main/main_loop.cpp": [
        "void Frame() { /* glFinish(); */ enableMultisample(); }",
        "void Swap() { glPushMatrix (); }",
    ],
    "engine/host/services/sound/sound_reader.cpp": [
        "const uint32_t KIND_SOUND = 6;",
        "int Channel(const uint8_t* s) { return ReadInstanceField<int32_t>(s, sound_layout::SOUND_CHANNEL); }",
        "// STATUS_PLAY_LOOP loops: the World tells through SoundPlayback::loops",
        "bool Loops(int status) { return status == STATUS_PLAY_LOOP; }",
    ],
    "engine/host/main/play_keys.cpp": [
        "const uint32_t KIND_INDEX_SOUND = 6;",
    ],
    "engine/world/sound_fields.cpp": [
        "const int32_t STATUS_PLAY = 301;",
    ],
    "engine/render/device/device.cpp": [
        "#include <GL/gl.h>",
        "void Clear() { glClear(GL_COLOR_BUFFER_BIT); }",
        '#include "engine/render/formats/texture_format.h"',
    ],
    "engine/render/resource/texture_upload.cpp": [
        '#include "engine/render/device/render_device.h"',
        '#include "engine/render/api/render_core.h"',
        '#include "engine/render/resource/resource.h"',
    ],
    "engine/render/scene/light_glow.cpp": [
        '#include "engine/render/core/core_modules.h"',
        '#include "engine/render/renderer/renderer.h"',
    ],
    "engine/render/text/caption.cpp": [
        '#include "engine/render/api/render_api.h"',
    ],
    "engine/render/helpers/loose_helper.cpp": [
        "int Answer() { return 42; }",
    ],
    "engine/script/machine/script_machine_processes.cpp": [
        '#include "engine/script/instructions/opcode_table.h"',
        '#include "engine/script/input/input_dispatch.h"',
        '#include "engine/script/machine/script_host.h"',
        "class GameShell;",
        "// the GameShell owns the machine",
    ],
    "engine/script/machine/script_host.h": [
        "class InputDispatch;",
        "virtual InputDispatch* GetInputDispatch() { return nullptr; }",
    ],
    "engine/script/commands/opcodes_game.cpp": [
        '#include "engine/script/input/input_dispatch.h"',
        '#include "engine/script/regions/move_region.h"',
        '#include "engine/script/shell/game_shell.h"',
    ],
    "engine/script/regions/move_region.cpp": [
        '#include "engine/script/machine/script_memory.h"',
        '#include "engine/script/commands/opcodes_entity_args.h"',
    ],
    "engine/script/shell/game_shell.cpp": [
        '#include "engine/script/commands/script_commands.h"',
        "GameShell::GameShell() { InstallScriptCommands(machine_); }",
    ],
    "engine/script/loose_opcodes.cpp": [
        "int Answer() { return 42; }",
    ],
}

EXPECTED = [
    "engine/host/loose_service.cpp: lies in no layer's folder",
    "engine/host/main/main_loop.cpp:2: uses glPushMatrix (",
    "engine/host/services/sound/sound_reader.cpp:1: names KIND_SOUND",
    "engine/host/services/sound/sound_reader.cpp:2: names ReadInstanceField",
    "engine/host/services/sound/sound_reader.cpp:4: names STATUS_PLAY_LOOP",
    "engine/host/services/window.cpp:1: includes GL/gl.h",
    "engine/host/services/window.cpp:2: uses glClear(",
    "engine/host/services/world_peek.cpp:1: includes engine/world/world.h",
    "engine/render/helpers/loose_helper.cpp: lies in none of the render core's folders",
    "engine/render/resource/texture_upload.cpp:2: includes engine/render/api/render_core.h",
    "engine/render/scene/light_glow.cpp:2: includes engine/render/renderer/renderer.h",
    "engine/script/commands/opcodes_game.cpp:3: includes engine/script/shell/game_shell.h",
    "engine/script/loose_opcodes.cpp: lies in none of the script system's folders",
    "engine/script/machine/script_machine_processes.cpp:2: includes engine/script/input/input_dispatch.h",
    "engine/script/machine/script_machine_processes.cpp:4: names GameShell",
    "engine/script/regions/move_region.cpp:2: includes engine/script/commands/opcodes_entity_args.h",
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
        faults = sorted(line.rsplit(" (", 1)[0] for line in result.stderr.splitlines() if ".cpp:" in line or ".h:" in line)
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
