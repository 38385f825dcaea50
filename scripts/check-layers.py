#!/usr/bin/env python3
"""Fails when an #include or a CMake link runs up the engine's layers, or when the links form a cycle.

The layers, from the bottom up (each folder one library; the longest matching folder decides):
  platform < common/xml < engine/host/base < engine/render < engine/host/services < engine/world < engine/script
  < engine/host/main
engine/host is the host's folder, not a library: every source file of engine/ lies in one layer's folder.
Inside the render core the folders keep an order of their own, from the bottom up:
  math < core < gl < formats < device < resource < scene < renderer < api < text
an include runs only down it, and every source file of engine/render lies in one of these folders.
The script system's folders keep one too, from the bottom up:
  instructions < machine < regions < input < commands < shell
so the machine includes none of the commands, the input dispatch or the game shell; it reaches them only
through its ScriptHost, and no file of the machine or the instruction set names their classes (script_host.h,
the interface that hands the commands what they act on, excepted). Every source file of engine/script lies
in one of its folders.
The launcher is a program of its own beside the engine: it may use platform/ and common/xml only.
OpenGL belongs to the render core: no file of engine/ outside engine/render includes a GL header or calls GL
(the window library's own calls, glfw..., are the host's window code and stay allowed).
The host's services ask the World for values (WorldServices), never for its bytes: no file of the
engine/host/services layer names a component kind's index, a field offset table, a Playback status or a raw
instance access.
"""

import os
import re
import sys

LAYERS = [
    # (folder, rank)
    ("platform", 0),
    ("common/xml", 1),
    ("engine/host/base", 2),
    ("engine/render", 3),
    ("engine/host/services", 4),
    ("engine/world", 5),
    ("engine/script", 6),
    ("engine/host/main", 7),
]
# What the launcher may use, besides itself.
LAUNCHER_USES = {"platform", "common/xml"}
# The render core's folders, from the bottom up: the parameter ids, options and messages below every
# layer, the file readers below the device, the resources below the scene that uses them, the renderer
# drawing the scene, the flat API over all of them, and the text drawn through the API on top.
RENDER_CORE = "engine/render"
RENDER_FOLDERS = ["math", "core", "gl", "formats", "device", "resource", "scene", "renderer", "api", "text"]
# The script system's folders, from the bottom up: the instruction set as data, the machine that runs it
# (processes, stack, memory, code, its own instructions, the ScriptHost it asks), the move regions and path
# search, the input dispatch with its tells and cursor registers, the commands on the world that the layer
# above installs into the machine, and the game shell with the world's script host on top.
SCRIPT_CORE = "engine/script"
SCRIPT_FOLDERS = ["instructions", "machine", "regions", "input", "commands", "shell"]
# Cores whose folders keep an order: (folder, what the messages call it, its folders from the bottom up).
FOLDER_ORDERS = [
    (RENDER_CORE, "the render core", RENDER_FOLDERS),
    (SCRIPT_CORE, "the script system", SCRIPT_FOLDERS),
]
# The classes above the machine that it may reach only through its ScriptHost: the game shell and its hosts,
# the input dispatch, the cursor registers, and the installer of the commands.
SCRIPT_UPPER_NAMES = re.compile(r"\b(?:GameShell\w*|WorldScriptHost|InputDispatch|CursorRegisters|"
                                r"InstallScriptCommands)\b")
SCRIPT_BELOW_SEAM = ("instructions", "machine")
SCRIPT_SEAM = SCRIPT_CORE + "/machine/script_host.h"

SOURCE_EXTENSIONS = (".cpp", ".c", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r"^\s*#\s*include\s+<([^>]+)>")
# The GL headers: the system's own and the render core's loader and entry points.
GL_HEADERS = ("GL/", "engine/render/gl/")
# A GL function called, a GL constant or the entry-point namespace; the window library's names (glfw...,
# GLFW_...) do not match.
GL_USE = re.compile(r"\b(?:gl(?!fw)[A-Z][A-Za-z0-9]*\s*\(|GL_[A-Z0-9_]+|gl::)")
# Comments, string and character literals, so that an extension's name in a text or a word in a comment is not
# taken for a call.
NOT_CODE = re.compile(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', re.S)
# What only the World knows of its components: kind indexes, offset tables (a "..._layout" namespace), the
# Playback statuses, and the raw instance accessors that reading them by offset needs.
WORLD_LAYOUT_USE = re.compile(r"\b(?:[a-z_]+_layout\b|KIND_[A-Z0-9_]+|STATUS_[A-Z0-9_]+|FindEntityComponent|"
                              r"(?:Read|Write)InstanceField)")
LINK = re.compile(r"target_link_libraries\s*\(\s*([A-Za-z0-9_]+)([^)]*)\)", re.S)
TARGET = re.compile(r"\b(?:velmoth_add_library|add_library|add_executable)\s*\(\s*([A-Za-z0-9_]+)")


def layer_of(path):
    """The folder of the layer that holds path (a path relative to the project root), or None."""
    best = None
    for folder, _ in LAYERS:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    if best is None and (path == "launcher" or path.startswith("launcher/")):
        best = "launcher"
    return best


def rank_of(folder):
    for layer_folder, rank in LAYERS:
        if layer_folder == folder:
            return rank
    return None


def allowed(user, used):
    """Whether a file or target of layer user may use one of layer used."""
    if user == used:
        return True
    if user == "launcher":
        return used in LAUNCHER_USES
    if used == "launcher":
        return False
    return rank_of(used) <= rank_of(user)


def source_files(root):
    for top in [folder for folder, _ in LAYERS if "/" not in folder] + ["common", "engine", "launcher"]:
        for folder, _, files in os.walk(os.path.join(root, top)):
            for name in files:
                if name.endswith(SOURCE_EXTENSIONS):
                    yield os.path.relpath(os.path.join(folder, name), root)


def include_faults(root):
    faults = []
    for path in sorted(set(source_files(root))):
        user = layer_of(path)
        if user is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                used = layer_of(match.group(1))
                if used is not None and not allowed(user, used):
                    faults.append("%s:%d: includes %s (%s may not use %s)" % (path, number, match.group(1), user,
                                                                             used))
    return faults


def placement_faults(root):
    """Source files of engine/ that lie in no layer's folder (say loose in engine/host): a library per folder
    is what lets the folders show the layers, and such a file would escape the include rules."""
    return ["%s: lies in no layer's folder (each library's sources go in its own folder)" % path
            for path in sorted(set(source_files(root))) if path.startswith("engine/") and layer_of(path) is None]


def core_folder_of(path, core):
    """The folder of core that holds path ("" for a file directly in core), or None outside core."""
    if not path.startswith(core + "/"):
        return None
    rest = path[len(core) + 1:]
    return rest.split("/", 1)[0] if "/" in rest else ""


def folder_order_faults(root):
    """Includes inside an ordered core (the render core, the script system) that run up its folders' order,
    and its files outside every folder."""
    faults = []
    for path in sorted(set(source_files(root))):
        for core, name, folders in FOLDER_ORDERS:
            user = core_folder_of(path, core)
            if user is None:
                continue
            if user not in folders:
                faults.append("%s: lies in none of %s's folders (%s)" % (path, name, ", ".join(folders)))
                continue
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
                for number, line in enumerate(source, 1):
                    match = INCLUDE.match(line)
                    used = core_folder_of(match.group(1), core) if match else None
                    if used in folders and folders.index(used) > folders.index(user):
                        faults.append("%s:%d: includes %s (%s/%s may not use %s/%s)" % (
                            path, number, match.group(1), core, user, core, used))
    return faults


def script_seam_faults(root):
    """Files of the script machine or the instruction set that name a class above the machine."""
    faults = []
    for path in sorted(set(source_files(root))):
        if core_folder_of(path, SCRIPT_CORE) not in SCRIPT_BELOW_SEAM or path == SCRIPT_SEAM:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            code = blank_non_code(source.read())
        for number, line in enumerate(code.split("\n"), 1):
            use = SCRIPT_UPPER_NAMES.search(line)
            if use:
                faults.append("%s:%d: names %s (the machine reaches what lies above it only through its "
                              "ScriptHost)" % (path, number, use.group(0)))
    return faults


def issues_gl(path):
    """Whether the file is of engine/ but outside the render core, where no GL may be issued."""
    return path.startswith("engine/") and layer_of(path) != "engine/render"


def gl_faults(root):
    faults = []
    for path in sorted(set(source_files(root))):
        if not issues_gl(path):
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            text = source.read()
        for number, line in enumerate(text.split("\n"), 1):
            header = INCLUDE.match(line) or SYSTEM_INCLUDE.match(line)
            if header and header.group(1).startswith(GL_HEADERS):
                faults.append("%s:%d: includes %s (OpenGL belongs to the render core)" % (path, number,
                                                                                        header.group(1)))
        code = blank_non_code(text)
        for number, line in enumerate(code.split("\n"), 1):
            if line.lstrip().startswith("#"):
                continue
            use = GL_USE.search(line)
            if use:
                faults.append("%s:%d: uses %s (OpenGL is issued only by the render core)" % (path, number,
                                                                                           use.group(0).strip()))
    return faults


def blank_non_code(text):
    """The text with comments and literals blanked rather than removed, so that the line numbers stay."""
    return NOT_CODE.sub(lambda match: re.sub(r"[^\n]", " ", match.group(0)), text)


def world_layout_faults(root):
    faults = []
    for path in sorted(set(source_files(root))):
        if layer_of(path) != "engine/host/services":
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            code = blank_non_code(source.read())
        for number, line in enumerate(code.split("\n"), 1):
            use = WORLD_LAYOUT_USE.search(line)
            if use:
                faults.append("%s:%d: names %s (the host asks the World for values, not for its layout)" %
                              (path, number, use.group(0)))
    return faults


def cmake_files(root):
    """(path relative to root, text without comments) of every CMake file of the project."""
    for folder, folders, files in os.walk(root):
        if os.path.relpath(folder, root) == ".":
            folders[:] = [name for name in folders if name not in ("build", ".git")]
        for name in files:
            if name == "CMakeLists.txt" or name.endswith(".cmake"):
                path = os.path.join(folder, name)
                with open(path, encoding="utf-8", errors="replace") as cmake:
                    yield os.path.relpath(path, root), re.sub(r"#[^\n]*", "", cmake.read())


def target_layers(root):
    """The layer of every target defined in a layer's folder (the libraries, velmoth, fennrow ...)."""
    layers = {}
    for path, text in cmake_files(root):
        layer = layer_of(os.path.dirname(path))
        if layer is not None:
            for match in TARGET.finditer(text):
                layers[match.group(1)] = layer
    return layers


def link_edges(root, layers):
    """(user target, used target, CMake file) for every link between the project's own targets."""
    edges = []
    for path, text in cmake_files(root):
        for match in LINK.finditer(text):
            user = match.group(1)
            for used in match.group(2).split():
                if used in layers and user in layers:
                    edges.append((user, used, path))
    return edges


def link_faults(edges, layers):
    faults = []
    for user, used, path in edges:
        if not allowed(layers[user], layers[used]):
            faults.append("%s: %s links %s (%s may not use %s)" % (path, user, used, layers[user], layers[used]))
    return faults


def cycle_faults(edges):
    graph = {}
    for user, used, _ in edges:
        if user != used:
            graph.setdefault(user, set()).add(used)
    faults = []
    state = {}

    def visit(target, trail):
        state[target] = "open"
        for used in sorted(graph.get(target, ())):
            if state.get(used) == "open":
                cycle = trail[trail.index(used):] + [used]
                faults.append("link cycle: " + " -> ".join(cycle))
            elif used not in state:
                visit(used, trail + [used])
        state[target] = "done"

    for target in sorted(graph):
        if target not in state:
            visit(target, [target])
    return faults


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    layers = target_layers(root)
    edges = link_edges(root, layers)
    faults = (placement_faults(root) + include_faults(root) + folder_order_faults(root) +
              script_seam_faults(root) + gl_faults(root) + world_layout_faults(root) + link_faults(edges, layers) +
              cycle_faults(edges))
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print("check-layers: %d fault(s)" % len(faults), file=sys.stderr)
        return 1
    print("check-layers: %d links between the project's libraries, none upward, no cycle, the render core's"
          " and the script system's folders in order, the script machine below its host, no GL outside the"
          " render core, no world layout in the host" % len(edges))
    return 0


if __name__ == "__main__":
    sys.exit(main())
