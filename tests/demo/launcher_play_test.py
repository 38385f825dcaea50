#!/usr/bin/env python3
"""The demo as a player starts it: "fennrow /s" sets another resolution in the graphics dialog, then "fennrow"
shows the menu, its Play starts the engine on the build with the new window size, and the engine ends with
status 0 at Ctrl+F12."""

import os
import re
import sys

from demo_harness import check, find_window, menu_button, parse_arguments, run_test, window_geometry, xdotool

# The entries of the dialog's resolution choice, in list order (the first is the desktop size).
RESOLUTIONS = ["-1x-1", "800x600", "1024x600", "1024x768", "1152x864", "1280x720", "1280x800", "1280x960",
               "1280x1024"]


def graphics(game):
    text = open(os.path.join(game.run, "Engine.config"), encoding="utf-8-sig").read()
    values = dict(re.findall(r'(\w+)="([^"]*)"', text))
    return values, text


def steps(make, arguments):
    game = make("launcher")
    before, _ = graphics(game)
    current = "%sx%s" % (before.get("ResolutionX"), before.get("ResolutionY"))
    check(current in RESOLUTIONS, "the demo's Engine.config holds a resolution of the dialog's list: " + current)
    wanted = "1280x720" if current != "1280x720" else "800x600"

    # The options at once: the resolution choice has the keyboard focus first; its list opens on the entry
    # selected now, the arrows walk it, Return takes one. OK sits in the bottom row's left third.
    launcher = game.start_launcher(["/s"])
    dialog = find_window("Fennrow Setup", str(launcher.pid))
    xdotool("windowfocus", "--sync", dialog)
    steps_down = RESOLUTIONS.index(wanted) - RESOLUTIONS.index(current)
    xdotool("key", "--delay", 150, "space")
    for _ in range(abs(steps_down)):
        xdotool("key", "--delay", 150, "Down" if steps_down > 0 else "Up")
    xdotool("key", "--delay", 150, "Return")
    x, y, width, height = window_geometry(dialog)
    xdotool("mousemove", "--sync", x + width // 6, y + height - 16)
    xdotool("click", 1)
    check(game.wait_launcher_exit() == 255, "the options dialog's launcher ends with the toolkit's status")
    after, text = graphics(game)
    check("%sx%s" % (after.get("ResolutionX"), after.get("ResolutionY")) == wanted,
          "OK wrote the chosen resolution %s: %s" % (wanted, text))
    check(after.get("Fullscreen") == before.get("Fullscreen"), "the other settings stay: " + text)

    # The menu's Play starts the play command, which starts the engine on the XML build; the menu closes.
    launcher = game.start_launcher()
    menu = window_geometry(find_window("Fennrow Setup", str(launcher.pid)))
    xdotool("mousemove", "--sync", *menu_button(game.run, menu, 0))
    xdotool("click", 1)
    check(game.wait_launcher_exit() == 255, "Play closes the menu")
    game.wait_engine_window()
    check(game.engine_arguments() == "Demo.eb5", "the play command names the XML build: " + game.engine_arguments())
    size = "%dx%d" % tuple(window_geometry(game.window)[2:])
    check(size == wanted, "the engine opens with the chosen resolution %s, not %s" % (wanted, size))
    game.focus()
    check(game.quit_with_ctrl_f12() == 0, "the engine ends with status 0")


if __name__ == "__main__":
    sys.exit(run_test(steps, parse_arguments()))
