"""Plays the demo game as a player would, under an X server: starts the launcher in a copy of the played demo
folder, finds the windows with xdotool, steers the engine's cursor onto the click targets of demo/hotspots.txt,
presses keys, and reads what the game leaves behind: "Script.log" lines, screenshots, save files and the sound
mix that OpenAL's wave backend writes.

Every wait is for an event: a file in the run folder grows or appears (inotify), or the engine's trace shows
the input it took. A wait that sees nothing before its deadline fails the test; nothing sleeps for a fixed time
or tries again. Time between presses is the engine's own: its input trace carries its process clock.
"""

import ctypes
import math
import os
import re
import select
import shutil
import struct
import subprocess
import sys
import time

DESIGN_WIDTH = 1024
DESIGN_HEIGHT = 768
# The engine turns one pixel of pointer motion into 0.75 window pixels at the system's default speed, times the
# game's own mouse speed: the first guess of the cursor's steering, which then measures it.
CURSOR_GAIN = 0.75
# Two releases of one button or key closer than this (the engine's clock) are a double click, which the game's
# scripts do not take as a click: a press is held until this long after the last release.
DOUBLE_CLICK_MS = 600
# Generous: the sanitizers make the engine slow, and CI has two cores for everything.
START_SECONDS = 90
STEP_SECONDS = 45


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)


# ---------------------------------------------------------------------------------------------------------------
# Waiting for files: one inotify instance, a watch per folder.

IN_MODIFY = 0x002
IN_CLOSE_WRITE = 0x008
IN_MOVED_TO = 0x080
IN_CREATE = 0x100


class Inotify:
    def __init__(self):
        self._libc = ctypes.CDLL(None, use_errno=True)
        self._fd = self._libc.inotify_init1(os.O_NONBLOCK | os.O_CLOEXEC)
        check(self._fd >= 0, "inotify_init1 failed: errno %d" % ctypes.get_errno())
        self._folders = {}
        self.history = []  # every event seen, for waits that look back at what came during other waits

    def watch(self, folder):
        if folder not in self._folders.values():
            wd = self._libc.inotify_add_watch(self._fd, folder.encode(),
                                              IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_MOVED_TO)
            check(wd >= 0, "cannot watch %s" % folder)
            self._folders[wd] = folder

    def wait(self, deadline):
        """The events (folder, name, mask) that came before the deadline; [] when none did."""
        left = deadline - time.monotonic()
        if left <= 0:
            return []
        ready, _, _ = select.select([self._fd], [], [], left)
        if not ready:
            return []
        events = []
        while True:
            try:
                data = os.read(self._fd, 65536)
            except BlockingIOError:
                break
            at = 0
            while at + 16 <= len(data):
                wd, mask, _cookie, length = struct.unpack_from("iIII", data, at)
                name = data[at + 16:at + 16 + length].split(b"\0", 1)[0].decode(errors="replace")
                events.append((self._folders.get(wd, ""), name, mask))
                at += 16 + length
        self.history.extend(events)
        return events

    def until(self, condition, seconds, what):
        """Evaluates condition at once and again after each file event until it gives a value."""
        deadline = time.monotonic() + seconds
        while True:
            value = condition()
            if value:
                return value
            if not self.wait(deadline) and time.monotonic() >= deadline:
                raise Failure("timed out after %d s waiting for %s" % (seconds, what))


class LineFile:
    """A text file that another process appends lines to; reads complete lines from a position on."""

    def __init__(self, path):
        self.path = path
        self.position = 0

    def text(self):
        try:
            with open(self.path, "rb") as handle:
                return handle.read().decode(errors="replace")
        except FileNotFoundError:
            return ""

    def new_lines(self):
        text = self.text()
        if len(text) < self.position:  # opened again and emptied
            self.position = 0
        end = text.rfind("\n") + 1
        lines = text[self.position:end].splitlines() if end > self.position else []
        self.position = max(self.position, end)
        return lines


# ---------------------------------------------------------------------------------------------------------------
# Files the game writes.

def read_tga(path):
    """The picture of an uncompressed 24- or 32-bit TGA."""
    with open(path, "rb") as handle:
        data = handle.read()
    check(len(data) >= 18, "%s: no TGA header" % path)
    id_length, kind = data[0], data[2]
    width, height, bits, descriptor = struct.unpack_from("<HHBB", data, 12)
    check(kind == 2 and bits in (24, 32), "%s: not an uncompressed true-colour TGA" % path)
    step = bits // 8
    start = 18 + id_length
    check(len(data) >= start + width * height * step, "%s: cut short" % path)
    rows = [data[start + y * width * step:start + (y + 1) * width * step] for y in range(height)]
    if not descriptor & 0x20:  # rows stored from the bottom
        rows.reverse()
    return Image(width, height, step, rows, (2, 1, 0))


def read_ppm(data):
    """The picture of a binary PPM (P6, 8 bits per channel), as ImageMagick's import writes it."""
    fields = re.match(rb"P6\s+(\d+)\s+(\d+)\s+(\d+)\s", data)
    check(fields and int(fields.group(3)) == 255, "not an 8-bit binary PPM")
    width, height = int(fields.group(1)), int(fields.group(2))
    start = fields.end()
    check(len(data) >= start + width * height * 3, "PPM cut short")
    rows = [data[start + y * width * 3:start + (y + 1) * width * 3] for y in range(height)]
    return Image(width, height, 3, rows, (0, 1, 2))


class Image:
    """A picture as its rows of pixel bytes, the top row first, with the byte offsets of red, green and blue in
    a pixel; regions are read in bulk since a frame holds close to a million pixels."""

    def __init__(self, width, height, step, rows, offsets):
        self.width, self.height, self.step, self.rows, self.offsets = width, height, step, rows, offsets

    def pixel(self, x, y):
        at = x * self.step
        return tuple(self.rows[y][at + offset] for offset in self.offsets)

    def box(self, x0, y0, x1, y1):
        """The pixel box of a design rectangle, mapped as the engine maps its design view (height-fit when the
        window is relatively wider, width-fit otherwise)."""
        scale = min(self.width / DESIGN_WIDTH, self.height / DESIGN_HEIGHT)
        left = (self.width - DESIGN_WIDTH * scale) / 2
        top = (self.height - DESIGN_HEIGHT * scale) / 2
        return (max(0, int(left + x0 * scale)), max(0, int(top + y0 * scale)),
                min(self.width, int(left + x1 * scale) + 1), min(self.height, int(top + y1 * scale) + 1))

    def around(self, point, half):
        return self.box(point[0] - half, point[1] - half, point[0] + half, point[1] + half)

    def whole(self):
        return (0, 0, self.width, self.height)

    def channels(self, box, channel):
        """The bytes of one channel (0 red, 1 green, 2 blue) in the box, row after row."""
        x0, y0, x1, y1 = box
        offset = self.offsets[channel]
        return b"".join(row[x0 * self.step + offset:x1 * self.step:self.step] for row in self.rows[y0:y1])

    def mean(self, box):
        count = (box[2] - box[0]) * (box[3] - box[1])
        check(count > 0, "empty pixel box %s" % (box,))
        return tuple(sum(self.channels(box, c)) / count for c in range(3))

    def brightest(self, box):
        return max(max(self.channels(box, c)) for c in range(3))

    def difference(self, other, box):
        """The mean absolute difference per channel of two pictures over a box."""
        check((self.width, self.height) == (other.width, other.height), "shots of different sizes")
        total = count = 0
        for c in range(3):
            mine, theirs = self.channels(box, c), other.channels(box, c)
            total += sum(abs(a - b) for a, b in zip(mine, theirs))
            count += len(mine)
        check(count > 0, "empty pixel box %s" % (box,))
        return total / count


def brightness(colour):
    return sum(colour) / 3


def read_save_header(path):
    """(title, width, height, pixel bytes) of a save game's SaveHeader record."""
    with open(path, "rb") as handle:
        data = handle.read()
    check(len(data) >= 3 and data[0] == 25, "%s does not begin with a SaveHeader record" % path)
    (title_length,) = struct.unpack_from("<H", data, 1)
    at = 3 + title_length
    check(len(data) >= at + 4, "%s: header cut short in the title" % path)
    title = data[3:at].decode(errors="replace")
    width, height = struct.unpack_from("<HH", data, at)
    pixels = data[at + 4:at + 4 + width * height * 4]
    check(len(pixels) == width * height * 4, "%s: thumbnail cut short" % path)
    return title, width, height, pixels


WAVE_FRAME = 4  # bytes of one 16-bit stereo frame


def wave_data_start(path):
    """Where the samples begin: after the "data" chunk's header (its sizes are written only at the close);
    None while the file or its header is not there yet."""
    try:
        with open(path, "rb") as handle:
            head = handle.read(256)
    except FileNotFoundError:
        return None
    at = head.find(b"data")
    return at + 8 if at >= 0 else None


def read_wave_channels(path, start=0, end=None):
    """The left and the right channel of the 16-bit stereo frames from start to end (frame numbers), read
    from the file's own place: the mix grows by a megabyte every twelve seconds."""
    data_start = wave_data_start(path)
    if data_start is None:
        return [], []
    with open(path, "rb") as handle:
        handle.seek(data_start + start * WAVE_FRAME)
        body = handle.read(-1 if end is None else max(0, end - start) * WAVE_FRAME)
    body = body[:len(body) - len(body) % WAVE_FRAME]
    samples = struct.unpack("<%dh" % (len(body) // 2), body)
    return list(samples[0::2]), list(samples[1::2])


def read_wave_samples(path, start=0, end=None):
    """The mix as one channel: the mean of its left and right."""
    left, right = read_wave_channels(path, start, end)
    return [(a + b) // 2 for a, b in zip(left, right)]


def wave_frames(path):
    """How many whole frames the mix holds so far."""
    data_start = wave_data_start(path)
    return 0 if data_start is None else max(0, os.path.getsize(path) - data_start) // WAVE_FRAME


def rms(samples):
    return math.sqrt(sum(s * s for s in samples) / len(samples)) if samples else 0.0


def band_power(samples, rate, frequency):
    """The power of one frequency in the samples (Goertzel)."""
    coefficient = 2 * math.cos(2 * math.pi * frequency / rate)
    previous = before = 0.0
    for sample in samples:
        previous, before = sample + coefficient * previous - before, previous
    return (previous * previous + before * before - coefficient * previous * before) / max(1, len(samples))


def voice_pitch(segment, baseline, rate, low=150, high=400, step=5):
    """The fundamental that a voice adds to a room's sound: the frequency between low and high whose power grows
    most from the baseline (the room alone) to the segment (the room and the voice). Both are cut to their
    middle second at most, which holds a voice's fundamental well and keeps the scan quick."""
    def middle(samples):
        if len(samples) > rate:
            at = len(samples) // 2
            return samples[at - rate // 2:at + rate // 2]
        return samples

    segment, baseline = middle(segment), middle(baseline)
    gains = [(band_power(segment, rate, f) - band_power(baseline, rate, f), f) for f in range(low, high + 1, step)]
    return max(gains)[1]


def read_hotspots(path):
    spots = {}
    with open(path) as handle:
        for line in handle:
            words = line.split()
            if len(words) >= 3 and not words[0].startswith("#"):
                spots[words[0]] = (int(words[1]), int(words[2]))
    return spots


def png_size(path):
    with open(path, "rb") as handle:
        head = handle.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n", "%s is not a PNG" % path)
    return struct.unpack(">II", head[16:24])


# ---------------------------------------------------------------------------------------------------------------
# The X server.

def menu_button(run, menu, index):
    """The centre of one of the menu's buttons (0 Play ... 3 Close): the main picture on the left, on the right
    the top picture, the four buttons and the bottom picture, each as large as its image."""
    art = os.path.join(run, "Setup", "English")
    main_width = png_size(os.path.join(art, "StartupMain.png"))[0]
    y = png_size(os.path.join(art, "StartupRightTop.png"))[1]
    for i, name in enumerate(["Play", "Setup", "Website", "Close"]):
        width, height = png_size(os.path.join(art, "Startup%sOff.png" % name))
        if i == index:
            return menu[0] + main_width + width // 2, menu[1] + y + height // 2
        y += height
    raise Failure("no button %d" % index)



def xdotool(*words, timeout=STEP_SECONDS):
    result = subprocess.run(["xdotool"] + [str(w) for w in words], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, timeout=timeout, text=True)
    return result.stdout.strip()


def find_window(name, pid=None, seconds=START_SECONDS):
    """The first visible window with exactly this title (of the process, when given); xdotool's --sync waits
    for it to be mapped."""
    words = ["search", "--sync", "--onlyvisible"] + (["--pid", pid] if pid else []) + ["--name", "^%s$" % name]
    try:
        found = xdotool(*words, timeout=seconds)
    except subprocess.TimeoutExpired:
        raise Failure("no window '%s' within %d s" % (name, seconds))
    return found.split("\n")[0]


def window_geometry(window):
    shell = xdotool("getwindowgeometry", "--shell", window)
    values = dict(line.split("=", 1) for line in shell.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


# ---------------------------------------------------------------------------------------------------------------
# One run of the game.

ENGINE_WRAPPER = """#!/bin/sh
# Starts the engine the play command names and records its arguments, its process id and, when it ends, its
# exit status.
printf '%s\n' "$*" > "$VELMOTH_E2E_RUN/engine.args"
"$VELMOTH_E2E_ENGINE" "$@" 2>>"$VELMOTH_E2E_RUN/engine.err" &
echo $! > "$VELMOTH_E2E_RUN/engine.pid"
wait $!
echo $? > "$VELMOTH_E2E_RUN/engine.status.part"
mv "$VELMOTH_E2E_RUN/engine.status.part" "$VELMOTH_E2E_RUN/engine.status"
"""

INPUT_TRACE = re.compile(r"^trace: input keys='(.*)' buttons='(.*)' mouse='(.*)' ms=(-?\d+)$")
MOUSE_TEXT = re.compile(r"MOUSEX_(-?\d+) MOUSEDX_-?\d+ MOUSEY_(-?\d+) ")


class Game:
    """The played demo folder copied into a run folder of its own, the launcher and the engine started in it."""

    def __init__(self, build_dir, source_dir, name, fennrow, velmoth):
        self.build_dir = build_dir
        self.played = os.path.join(build_dir, "demo")
        self.run = os.path.join(os.getcwd(), "run_" + name)
        self.fennrow, self.velmoth = fennrow, velmoth
        self.launcher = None
        self.engine_pid = None
        self.window = None
        self.cursor = None
        self.last_release = {}  # the engine's clock at the frame that saw each button's or key's last release
        self.engine_ms = None  # the engine's clock at the last input trace line read
        self.world_paused = False
        shutil.rmtree(self.run, ignore_errors=True)
        os.makedirs(self.run)
        for entry in os.listdir(self.played):
            source = os.path.join(self.played, entry)
            target = os.path.join(self.run, entry)
            if entry == "DataPC":  # read only, and the largest part
                os.symlink(source, target)
            elif os.path.isdir(source):
                shutil.copytree(source, target)
            else:
                shutil.copy2(source, target)
        os.makedirs(os.path.join(self.run, "Screenshots"), exist_ok=True)
        for stale in ("Script.log", "Engine.log"):
            if os.path.exists(os.path.join(self.run, stale)):
                os.remove(os.path.join(self.run, stale))
        with open(os.path.join(self.run, "engine.sh"), "w") as handle:
            handle.write(ENGINE_WRAPPER)
        os.chmod(os.path.join(self.run, "engine.sh"), 0o755)
        self.wave = os.path.join(self.run, "mix.wav")
        self.wave_rate = 22050
        with open(os.path.join(self.run, "alsoft.conf"), "w") as handle:
            handle.write("[general]\ndrivers = wave\nchannels = stereo\nfrequency = %d\nsample-type = int16\n"
                         "output-limiter = false\ndither = false\n\n[wave]\nfile = %s\n" % (self.wave_rate, self.wave))
        self.notify = Inotify()
        self.notify.watch(self.run)
        self.notify.watch(os.path.join(self.run, "Screenshots"))
        if os.path.isdir(os.path.join(self.run, "saves")):
            self.notify.watch(os.path.join(self.run, "saves"))
        self.script_log = LineFile(os.path.join(self.run, "Script.log"))
        self.log_mark = 0
        self.trace = LineFile(os.path.join(self.run, "engine.err"))
        self.trace_pending = []  # trace lines read but not yet looked at by a wait
        hotspots = os.path.join(source_dir, "demo", "hotspots.txt")
        self.hotspots = read_hotspots(hotspots) if os.path.exists(hotspots) else {}

    # --- processes -------------------------------------------------------------------------------------------

    def environment(self):
        env = dict(os.environ)
        env.update({"VELMOTH_TRACE": "1", "VELMOTH_NO_DIALOGS": "1", "VELMOTH_E2E_ENGINE": self.velmoth,
                    "VELMOTH_E2E_RUN": self.run, "VELMOTH_ENGINE": os.path.join(self.run, "engine.sh"),
                    "ALSOFT_CONF": os.path.join(self.run, "alsoft.conf"), "ALSOFT_DRIVERS": "wave",
                    "NO_AT_BRIDGE": "1"})
        return env

    def start_launcher(self, arguments=()):
        log = open(os.path.join(self.run, "launcher.log"), "ab")
        self.launcher = subprocess.Popen([self.fennrow] + list(arguments), cwd=self.run, env=self.environment(),
                                         stdin=subprocess.DEVNULL, stdout=log, stderr=log)
        log.close()
        return self.launcher

    def wait_launcher_exit(self):
        try:
            return self.launcher.wait(timeout=START_SECONDS)
        except subprocess.TimeoutExpired:
            raise Failure("the launcher did not end")

    def start_engine_directly(self, build_file):
        """Starts the engine on a build as the play command would, without the launcher."""
        subprocess.Popen([os.path.join(self.run, "engine.sh"), build_file], cwd=self.run,
                         env=self.environment(), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)

    def restart_engine(self, build_file):
        """Starts the engine again in the same run folder once the last one has ended (its files, saves and
        settings kept), and waits until it takes input. Its logs begin anew, and so does its clock."""
        for stale in ("engine.status", "engine.pid", "Script.log"):
            if os.path.exists(os.path.join(self.run, stale)):
                os.remove(os.path.join(self.run, stale))
        self.last_release = {}
        self.world_paused = False
        self.log_mark = 0
        self.start_engine_directly(build_file)
        self.wait_engine_window()
        self.focus()

    def wait_engine_window(self):
        pid_file = os.path.join(self.run, "engine.pid")
        self.notify.until(lambda: os.path.exists(pid_file) and open(pid_file).read().strip(), START_SECONDS,
                          "the play command to start the engine")
        self.engine_pid = open(pid_file).read().strip()
        self.window = find_window("Fennrow", self.engine_pid)
        return self.window

    def engine_status(self, seconds=START_SECONDS):
        status_file = os.path.join(self.run, "engine.status")
        self.notify.until(lambda: os.path.exists(status_file), seconds, "the engine to end")
        return int(open(status_file).read().strip())

    def engine_arguments(self):
        return open(os.path.join(self.run, "engine.args")).read().strip()

    def quit_with_ctrl_f12(self):
        """The developer exit: Ctrl+F12 ends the engine's loop; gives its exit status."""
        xdotool("keydown", "ctrl")
        self.wait_trace(lambda keys, buttons, mouse: "LCONTROL_DOWN" in keys, STEP_SECONDS, "Ctrl to go down")
        xdotool("keydown", "F12")
        status = self.engine_status()
        xdotool("keyup", "F12", "ctrl")
        return status

    def stop(self):
        """Ends what is still running of this run (only the processes it started)."""
        if self.launcher and self.launcher.poll() is None:
            self.launcher.kill()
            self.launcher.wait()
        if self.engine_pid and not os.path.exists(os.path.join(self.run, "engine.status")):
            try:
                os.kill(int(self.engine_pid), 9)
            except (ProcessLookupError, ValueError):
                pass

    def report(self):
        """The end of what the engine wrote, for a failure's message."""
        lines = ["--- Script.log (last lines):"] + self.script_log.text().splitlines()[-25:]
        errors = [l for l in self.trace.text().splitlines() if not l.startswith("trace: input")]
        return "\n".join(lines + ["--- engine's standard error (last lines):"] + errors[-25:])

    # --- the engine's own reports ----------------------------------------------------------------------------

    def begin_step(self):
        """Later waits for "Script.log" lines look only at the lines written from now on."""
        self.log_mark = len(self.script_log.text().splitlines())

    def wait_log(self, text, seconds=STEP_SECONDS):
        """Waits for a "Script.log" line holding text, written since the step began; gives the line."""
        def seen():
            lines = self.script_log.text().splitlines()
            if len(lines) < self.log_mark:  # the log was opened again
                self.log_mark = 0
            for line in lines[self.log_mark:]:
                if text in line:
                    return line
            return None
        return self.notify.until(seen, seconds, "'%s' in Script.log" % text)

    def log_lines(self, text):
        """The "Script.log" lines holding text, written since the step began."""
        return [line for line in self.script_log.text().splitlines()[self.log_mark:] if text in line]

    def wait_trace(self, accept, seconds, what):
        """Waits for an input trace line that accept takes ((keys, buttons, mouse) -> bool); the cursor's last
        design position, the engine's clock and whether its world runs follow every line read on the way."""
        self.notify.until(lambda: self.read_trace(accept), seconds, what)

    def read_trace(self, accept):
        """Reads the trace lines written so far up to the first input line that accept takes; True if one did."""
        self.trace_pending.extend(self.trace.new_lines())
        while self.trace_pending:
            line = self.trace_pending.pop(0)
            if line in ("trace: world paused", "trace: world running"):
                self.world_paused = line.endswith("paused")
            match = INPUT_TRACE.match(line)
            if not match:
                continue
            keys, buttons, mouse, clock = match.groups()
            self.engine_ms = int(clock)
            position = MOUSE_TEXT.search(mouse)
            if position:
                self.cursor = (int(position.group(1)), int(position.group(2)))
            if accept(keys, buttons, mouse):
                return True
        return False

    # --- input -----------------------------------------------------------------------------------------------

    def focus(self):
        """Makes the engine's window take the keyboard and the pointer before the first input is sent. Input sent
        before the engine's devices listen to the window is lost: its first input frame (always traced, its
        mouse text being new) shows that they do. The pointer is put inside the window, which then gets the
        focus; a world that paused for a window without the focus has resumed once a frame runs after that."""
        self.wait_trace(lambda keys, buttons, mouse: True, START_SECONDS, "the engine's first input frame")
        self.window_size = window_geometry(self.window)[2:]
        scale = min(self.window_size[0] / DESIGN_WIDTH, self.window_size[1] / DESIGN_HEIGHT)
        self.gain = [CURSOR_GAIN / scale, CURSOR_GAIN / scale]  # design units per pointer pixel, first guess
        xdotool("mousemove", "--window", self.window, "--sync", self.window_size[0] // 2, self.window_size[1] // 2)
        xdotool("windowfocus", "--sync", self.window)
        self.wait_trace(lambda keys, buttons, mouse: not self.world_paused, START_SECONDS,
                        "the world to run with the window focused")

    def frames_drawn(self):
        """Returns once the frames that began before the call have been drawn and shown: two small pointer
        motions there and back, each seen by a frame of its own; the frame that takes the second begins after
        the one that took the first, and every frame before it, was swapped to the window."""
        for step in (-6, 6):
            self.read_trace(lambda keys, buttons, mouse: False)
            xdotool("mousemove_relative", "--", step, 0)
            self.wait_trace(lambda keys, buttons, mouse: "MOUSEDX_0 " not in mouse, STEP_SECONDS,
                            "a frame to take a small motion")

    def move_cursor(self, design_x, design_y):
        """Steers the engine's cursor (moved by relative pointer motion) onto a design point, one bounded step
        at a time, each step confirmed by the frame that took it. The game scales the motion by its own mouse
        speed, so the design units per pointer pixel are measured from each step and used for the next."""
        width, height = self.window_size
        for _ in range(40):
            x, y = self.cursor
            if abs(design_x - x) <= 2 and abs(design_y - y) <= 2:
                return
            # The device keeps the pointer inside the window: a step stays well within half of it.
            limit = min(width, height) / 3
            steps = []
            for error, gain in ((design_x - x, self.gain[0]), (design_y - y, self.gain[1])):
                step = int(max(-limit, min(limit, round(error / gain)))) if abs(error) > 2 else 0
                if step == 0 and abs(error) > 2:  # a smaller motion may not change what the frame shows
                    step = 1 if error > 0 else -1
                steps.append(step)
            before = self.cursor
            xdotool("mousemove_relative", "--", steps[0], steps[1])
            self.wait_trace(lambda keys, buttons, mouse: self.cursor != before, STEP_SECONDS,
                            "the cursor to move towards %d %d" % (design_x, design_y))
            # The frame may show the step in parts: learn from a step only once it is taken whole.
            self.wait_trace(lambda keys, buttons, mouse: "MOUSEDX_0 " in mouse and "MOUSEDY_0 " in mouse,
                            STEP_SECONDS, "the cursor to settle") if self.cursor != before else None
            for axis in (0, 1):
                moved = self.cursor[axis] - before[axis]
                if abs(steps[axis]) >= 8 and moved and 0.1 < moved / steps[axis] < 20:
                    self.gain[axis] = moved / steps[axis]
        raise Failure("the cursor did not reach %d %d (at %s)" % (design_x, design_y, self.cursor))

    def hold_past_double_click(self, what, down_word, text):
        """Waits, with the button or key held down, for a frame whose engine time is past the double-click time
        since its last release, so that the release to come is a click of its own. A held button or key is in
        every frame's input trace, so frames keep coming while it waits."""
        last = self.last_release.get(what)
        field = 1 if what.startswith("MOUSE") else 0
        self.wait_trace(lambda *texts: down_word in texts[field] and (
                            last is None or self.engine_ms > last + DOUBLE_CLICK_MS),
                        STEP_SECONDS, text)

    def release(self, what, up_word, text):
        field = 1 if what.startswith("MOUSE") else 0
        self.wait_trace(lambda *texts: up_word in texts[field], STEP_SECONDS, text)
        self.last_release[what] = self.engine_ms

    def click(self):
        xdotool("mousedown", 1)
        self.hold_past_double_click("MOUSELEFT", "MOUSELEFT_DOWN", "the left button to go down")
        xdotool("mouseup", 1)
        self.release("MOUSELEFT", "MOUSELEFT_UP", "the left button to come up")

    def double_click(self):
        """Two clicks of the left button in a row, the second released as the engine's double click (within
        its double-click time of the first release)."""
        xdotool("mousedown", 1)
        self.hold_past_double_click("MOUSELEFT", "MOUSELEFT_DOWN", "the left button to go down")
        xdotool("mouseup", 1)
        self.release("MOUSELEFT", "MOUSELEFT_UP", "the left button to come up")
        xdotool("mousedown", 1)
        self.wait_trace(lambda keys, buttons, mouse: "MOUSELEFT_DOWN" in buttons, STEP_SECONDS,
                        "the left button to go down again")
        xdotool("mouseup", 1)
        self.release("MOUSELEFT", "MOUSELEFT_DOUBLE_CLICK", "the left button's double click")

    def click_at(self, target):
        check(target in self.hotspots, "no click target '%s' in the hotspots file" % target)
        self.move_cursor(*self.hotspots[target])
        self.click()

    def press(self, key, word, held=()):
        """Presses and releases one key (xdotool's name, the engine's word) while the held keys stay down."""
        for held_key, held_word in held:
            xdotool("keydown", held_key)
            self.hold_past_double_click(held_word, held_word + "_DOWN", held_word + " to go down")
        xdotool("keydown", key)
        self.hold_past_double_click(word, word + "_DOWN", word + " to go down")
        xdotool("keyup", key)
        self.release(word, word + "_UP", word + " to come up")
        for held_key, held_word in reversed(held):
            xdotool("keyup", held_key)
            self.release(held_word, held_word + "_UP", held_word + " to come up")

    # --- what the game shows and writes ----------------------------------------------------------------------

    def screenshot(self):
        """Ctrl+F7: the engine writes its last frame into Screenshots/; waits for the file to be closed."""
        folder = os.path.join(self.run, "Screenshots")
        mark = self.file_mark()
        self.press("F7", "F7", held=[("ctrl", "LCONTROL")])
        name = self.wait_written(folder, lambda name: name.endswith(".tga"), mark, "a screenshot in Screenshots/")
        return read_tga(os.path.join(folder, name))

    def file_mark(self):
        """A mark in the file events seen, for waits that look at what was written after it."""
        return len(self.notify.history)

    def wait_written(self, folder, accept, mark, what):
        """Waits until a file of the folder whose name accept takes has been written whole since the mark:
        closed after writing, or moved into place (the engine replaces files through a temporary one)."""
        def written():
            for event_folder, name, mask in self.notify.history[mark:]:
                if event_folder == folder and mask & (IN_CLOSE_WRITE | IN_MOVED_TO) and accept(name):
                    return name
            return None
        return self.notify.until(written, STEP_SECONDS, what)

    def grab(self):
        """The window's picture as the X server holds it: for what the engine shows outside its main loop (a
        film plays in a loop of its own, where the screenshot key is not read)."""
        data = subprocess.run(["import", "-window", self.window, "-depth", "8", "ppm:-"], stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, timeout=STEP_SECONDS).stdout
        return read_ppm(data)

    def wave_position(self):
        return wave_frames(self.wave)

    def wave_samples(self, start, end=None):
        return read_wave_samples(self.wave, start, end)

    def wave_channels(self, start, end=None):
        """The left and the right channel of the mix from start to end."""
        return read_wave_channels(self.wave, start, end)

    def wait_wave(self, samples, seconds=STEP_SECONDS):
        """Waits until the mix holds this many samples (the mixer writes as it plays)."""
        self.notify.until(lambda: self.wave_position() >= samples, seconds, "%d samples of sound" % samples)


def start_display():
    """An X server of the test's own (so that it can take the pointer and the keyboard while other tests run):
    Xvfb names its display through a pipe once it takes clients."""
    read_end, write_end = os.pipe()
    server = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten",
                               "tcp", "-noreset"], pass_fds=(write_end,), stdin=subprocess.DEVNULL,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    number = b""
    deadline = time.monotonic() + START_SECONDS
    while not number.endswith(b"\n"):
        ready, _, _ = select.select([read_end], [], [], max(0, deadline - time.monotonic()))
        chunk = os.read(read_end, 64) if ready else b""
        if not chunk:
            server.kill()
            raise Failure("Xvfb did not start")
        number += chunk
    os.close(read_end)
    os.environ["DISPLAY"] = ":" + number.decode().strip()
    return server


def run_test(steps, arguments):
    """Runs steps(game_factory) on a display of its own and reports a failure with the game's logs; the exit
    status tells ctest the result."""
    games = []
    server = None

    def make(name):
        game = Game(arguments.build_dir, arguments.source_dir, name, arguments.fennrow, arguments.velmoth)
        games.append(game)
        return game

    try:
        server = start_display()
        steps(make, arguments)
    except Failure as failure:
        print("FAILED: %s" % failure)
        for game in games:
            print(game.report())
        return 1
    finally:
        for game in games:
            game.stop()
        if server:
            server.kill()
            server.wait()
    print("passed")
    return 0


def parse_arguments():
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--build-dir", required=True)
    parser.add_argument("--source-dir", required=True)
    parser.add_argument("--fennrow", required=True)
    parser.add_argument("--velmoth", required=True)
    parser.add_argument("--build-file", default="Demo.eb5")
    return parser.parse_args()


if __name__ == "__main__":
    sys.exit("demo_harness.py is a library for the demo's tests")
