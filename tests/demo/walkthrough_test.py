#!/usr/bin/env python3
"""The demo played from the start to its end, as a player would: the XML build from the launcher's Play, or a
build given on the command line (the binary twin) straight to the engine. Each step checks what the game
prints to "Script.log", what a screenshot shows, what the sound mix holds and what the save files carry."""

import math
import os
import re
import sys

from demo_harness import (STEP_SECONDS, brightness, check, find_window, menu_button, parse_arguments, read_save_header,
                          rms, run_test, voice_pitch, window_geometry, xdotool)

# Dubbing voices: English lines are spoken near 200 Hz, Deutsch ones near 320 Hz.
VOICE_PITCH = {"en": 200, "de": 320}
PITCH_TOLERANCE = 40
# A tenth of a second of the mix holds a voice when it is this much louder than the room alone.
VOICED = 1.8
# A point where a click hits nothing: above the rooms' back walls.
NOTHING = (1012, 6)
# Where the tells' label stands: the bottom of the design view.
LABEL_BAND = (112, 600, 912, 768)
# The floor in front of the Hall's brazier's foot, where its spot glows, and the floor at its left and right at
# the same depth (design rectangles).
BRAZIER_GLOW = (286, 280, 324, 290)
BRAZIER_SIDES = ((236, 280, 274, 290), (346, 280, 384, 290))
# The glow is this much warmer (red over blue) and brighter than the floor beside it.
GLOW_WARMER = 25.0
GLOW_BRIGHTER = 12.0
# A frame region counts as changed when its channels differ by this much on average (0 to 255).
CHANGED = 6.0
UNCHANGED = 3.0


def numbers(line, prefix):
    match = re.search(re.escape(prefix) + r" (-?\d+) (-?\d+)", line)
    check(match, "'%s' with two numbers in: %s" % (prefix, line))
    return int(match.group(1)), int(match.group(2))


class Walk:
    def __init__(self, game):
        self.game = game
        self.spot = game.hotspots

    def shot(self, rest=None):
        """A screenshot with the cursor at rest (a design point) first, so that shots to compare agree."""
        if rest is not None:
            self.game.move_cursor(*rest)
        return self.game.screenshot()

    def check_spot_glow(self, hall):
        """The brazier's spot lays a warm glow on the floor round its foot: warmer and brighter than the floor
        beside it."""
        glow = hall.mean(hall.box(*BRAZIER_GLOW))
        for side in BRAZIER_SIDES:
            floor = hall.mean(hall.box(*side))
            check(glow[0] - glow[2] > floor[0] - floor[2] + GLOW_WARMER,
                  "the floor under the brazier glows warm (red over blue %.1f, beside it %.1f)"
                  % (glow[0] - glow[2], floor[0] - floor[2]))
            check(brightness(glow) > brightness(floor) + GLOW_BRIGHTER,
                  "the floor under the brazier is lit by its spot (brightness %.1f, beside it %.1f)"
                  % (brightness(glow), brightness(floor)))

    def click_for_tell(self, target, line, key, language, pitch=True):
        """Clicks a target whose handler prints the line (the hero may walk there first) and then tells."""
        mark = self.game.wave_position()
        self.game.click_at(target)
        self.game.wait_log(line, 90)
        self.tell(key, language, mark, pitch)

    def click_for_waiting_tell(self, target, line, key, language):
        """Clicks a target whose tell waits for the player: its label shows at the bottom until a click on
        nothing ends it; gives a grab of the window with the label up, and checks the dubbing's voice."""
        game = self.game
        mark = game.wave_position()
        game.click_at(target)
        game.wait_log(line, 90)
        game.frames_drawn()
        # A key would end the tell as a click does: the label is grabbed from the window, not by Ctrl+F7.
        shot = game.grab()
        done = "Demo: tell done %s.%s" % (key, language)
        check(not game.log_lines(done), "the tell %s.%s waits for the player" % (key, language))
        game.move_cursor(*NOTHING)
        check(not game.log_lines(done), "the tell %s.%s still waits" % (key, language))
        # The click ends the tell and cuts its dubbing short, and a loaded machine's mixer can still be well
        # behind the label: the click waits until the mix holds enough of the voice to hear its pitch.
        game.notify.until(lambda: len(self.voiced_samples(mark)) >= game.wave_rate // 2, STEP_SECONDS,
                          "half a second of the voice of %s.%s in the mix" % (key, language))
        game.click()
        self.tell(key, language, mark)
        return shot

    def tell(self, key, language, mark, pitch=True):
        """A tell runs to its end (its dubbing's), and its dubbing sounded in the language's voice in the mix
        since the mark."""
        game = self.game
        game.wait_log("Demo: tell done %s.%s" % (key, language))
        if pitch:
            found = self.voice_pitch(mark)
            check(abs(found - VOICE_PITCH[language]) <= PITCH_TOLERANCE,
                  "the dubbing of %s.%s sounds near %d Hz, not %d Hz" % (key, language, VOICE_PITCH[language], found))

    def first_second_of_sound(self):
        """The mix's first second from its first sound on (the film's track: the game is silent before it), or
        None while the mix holds less."""
        samples = self.game.wave_samples(0)
        first = next((at for at, sample in enumerate(samples) if sample), None)
        rate = self.game.wave_rate
        return samples[first:first + rate] if first is not None and len(samples) >= first + rate else None

    def film_picture(self):
        """The window's picture once it shows more than black, else None."""
        film = self.game.grab()
        return film if brightness(film.mean(film.whole())) > 2 else None

    def voiced_samples(self, mark):
        """The samples of the mix since the mark in the tenths of a second that are well louder than the room."""
        samples = self.game.wave_samples(mark)
        tenth = self.game.wave_rate // 10
        loud = VOICED * rms(self.ambient)
        return [s for at in range(0, len(samples) - tenth + 1, tenth)
                if rms(samples[at:at + tenth]) > loud for s in samples[at:at + tenth]]

    def voice_pitch(self, mark):
        """The pitch of the voice in the mix since the mark: the tenths of a second that are well louder than the
        room alone hold the voice (the harness may see the tell's start and end late, the mix has it all)."""
        game = self.game
        game.wait_wave(game.wave_position() + game.wave_rate // 5)  # the mixer has written the tell's last part
        voiced = self.voiced_samples(mark)
        check(len(voiced) >= game.wave_rate // 2, "a voice sounds over the room (%d voiced samples)" % len(voiced))
        return voice_pitch(voiced, self.ambient, game.wave_rate)

    def run(self, start):
        game = self.game
        game.begin_step()
        start()
        game.wait_engine_window()
        game.focus()

        # The intro film plays with its tone; Space skips it and the game enters the Hall. The film runs in a
        # loop of its own: its picture is grabbed from the window, and the key is held until the film ends.
        game.wait_log("Demo: intro started", 120)
        tone = game.notify.until(self.first_second_of_sound, STEP_SECONDS, "a second of the film's sound")
        # The track starts with the first picture, which a loaded machine may still be drawing a second
        # later: the window is looked at again as the mix goes on, until the picture is there.
        game.notify.until(self.film_picture, STEP_SECONDS, "the film's picture in the window")
        tone = voice_pitch(tone, [], game.wave_rate, 300, 600)
        check(abs(tone - 440) <= 10, "the film's sound track is its 440 Hz tone, not %d Hz" % tone)
        xdotool("keydown", "space")
        game.wait_log("Demo: intro ended")
        xdotool("keyup", "space")
        game.wait_log("Demo: entered Hall")

        rest = self.spot["hall.floor_near"]
        hall = self.shot(rest)
        check(brightness(hall.mean(hall.whole())) > 10, "the Hall is lit")
        self.check_spot_glow(hall)
        # The ambient loop plays: a second of the room's sound has energy.
        at = game.wave_position()
        game.wait_wave(at + game.wave_rate)
        self.ambient = game.wave_samples(at, at + game.wave_rate)
        check(rms(self.ambient) > 30, "the Hall's ambient loop sounds (rms %.1f)" % rms(self.ambient))

        # Walk round the crate to a point behind it.
        game.begin_step()
        game.click_at("hall.floor_far")
        target = numbers(game.wait_log("Demo: walk to"), "Demo: walk to")
        points = int(re.search(r"route (\d+) points", game.wait_log("Demo: route")).group(1))
        check(points > 2, "the route round the crate has more than 2 points, not %d" % points)
        hero = numbers(game.wait_log("Demo: hero at", 90), "Demo: hero at")
        check(math.dist(hero, target) <= 50, "the hero ends near %s, not at %s" % (target, hero))

        # The crate: its tell.
        game.begin_step()
        before_tell = self.shot(rest)
        self.crate_en = self.click_for_waiting_tell("hall.crate", "Demo: crate", "hall.crate", "en")
        check(self.crate_en.difference(before_tell, self.crate_en.box(*LABEL_BAND)) > CHANGED / 2,
              "the crate's tell shows a label at the bottom")

        # The door is locked while the key lies on the floor.
        game.begin_step()
        self.click_for_tell("hall.door", "Demo: door locked", "hall.locked", "en", pitch=False)

        # The key: the hero picks it up and it follows the cursor.
        game.begin_step()
        self.click_for_tell("hall.key", "Demo: picked up key", "hall.key", "en", pitch=False)
        carried, with_key = self.follows_cursor()
        check(carried > CHANGED, "the carried key's icon follows the cursor (change %.1f)" % carried)

        # Used on the door: the door swings open over a second.
        game.begin_step()
        closed = self.shot(rest)
        self.click_for_tell("hall.door", "Demo: door opened", "hall.opened", "en", pitch=False)
        game.wait_log("Demo: door open")
        opened = self.shot(rest)
        door = opened.around(self.spot["hall.door"], 40)
        check(opened.difference(closed, door) > CHANGED, "the door shows open")
        _, without_key = self.follows_cursor()
        cursor = with_key.around(self.spot["hall.floor_near"], 32)
        check(with_key.difference(without_key, cursor) > CHANGED,
              "the key's icon leaves the cursor once used (change %.1f)" % with_key.difference(without_key, cursor))

        # Deutsch from the menu: its button names the language now, and the next tell has another label and
        # the higher voice.
        game.begin_step()
        self.open_menu()
        english = self.shot(NOTHING)
        game.click_at("menu.language")
        game.wait_log("Demo: language de")
        deutsch = self.shot(NOTHING)
        caption = deutsch.around(self.spot["menu.language"], 60)
        check(deutsch.difference(english, caption) > CHANGED, "the menu's language button names Deutsch")
        self.close_menu()
        crate_de = self.click_for_waiting_tell("hall.crate", "Demo: crate", "hall.crate", "de")
        check(crate_de.difference(self.crate_en, crate_de.box(*LABEL_BAND)) > CHANGED / 2,
              "the Deutsch label differs from the English one")

        # Save from the menu (which closes it), then with F5: slot 0 with a thumbnail each time.
        game.begin_step()
        self.open_menu()
        mark = game.file_mark()
        game.click_at("menu.save")
        game.wait_log("Demo: menu closed")
        game.wait_log("Demo: saved slot 0")
        self.check_save(mark)
        saved = self.shot(rest)
        game.begin_step()
        mark = game.file_mark()
        game.press("F5", "F5")
        game.wait_log("Demo: saved slot 0")
        self.check_save(mark)

        # Through the door into the Garden.
        game.begin_step()
        game.click_at("hall.door")
        game.wait_log("Demo: through the door", 90)
        game.wait_log("Demo: entered Garden")
        garden = self.shot(rest)
        red, green, blue = garden.mean(garden.whole())
        check(green > red and green > blue, "the Garden is green (%d %d %d)" % (red, green, blue))

        # F8 loads slot 0: the Hall as saved, the door open and the key gone from the floor.
        game.begin_step()
        game.press("F8", "F8")
        game.wait_log("Demo: loaded slot 0")
        loaded = self.shot(rest)
        check(loaded.difference(garden, loaded.whole()) > CHANGED, "the load left the Garden")
        for name in ("hall.door", "hall.key"):
            box = loaded.around(self.spot[name], 40)
            check(loaded.difference(saved, box) < UNCHANGED, "%s shows as saved after the load (change %.1f)" %
                  (name, loaded.difference(saved, box)))

        # The loaded door is open: a click on it goes through at once. Then the gate and the end; a click
        # there quits.
        game.begin_step()
        game.click_at("hall.door")
        game.wait_log("Demo: through the door", 90)
        check(not game.log_lines("Demo: door locked"), "the loaded door is open")
        game.wait_log("Demo: entered Garden")
        self.click_for_tell("garden.gate", "Demo: gate", "garden.gate", "de", pitch=False)
        game.wait_log("Demo: entered End")
        end = self.shot()
        check(brightness(end.mean(end.whole())) < 60, "the end title stands on black")
        check(end.brightest(end.whole()) > 128, "the end title shows")
        game.click_at("end.any")
        game.wait_log("Demo: the end")
        check(game.engine_status() == 0, "the engine ends with status 0")
        # A script the machine refused to run would leave its scene half working without failing a step.
        for fault in ("Code past the end", "Invalid opcode", "Invalid script object"):
            check(not game.log_lines(fault), "no script ran into '%s'" % fault)

    def open_menu(self):
        self.game.press("Escape", "ESCAPE")
        self.game.wait_log("Demo: menu open")

    def close_menu(self):
        self.game.press("Escape", "ESCAPE")
        self.game.wait_log("Demo: menu closed")

    def follows_cursor(self):
        """How much the regions round two points change when the cursor moves from one to the other (what is
        on the mouse moves with it, the room does not), and the shot with the cursor at the first."""
        one, two = self.spot["hall.floor_near"], self.spot["hall.floor_far"]
        here = self.shot(one)
        there = self.shot(two)
        return min(here.difference(there, here.around(one, 32)), here.difference(there, here.around(two, 32))), here

    def check_save(self, mark):
        """Slot 0 was written since the mark (of the file events seen) and carries a captured thumbnail."""
        folder = os.path.join(self.game.run, "saves")
        self.game.wait_written(folder, lambda name: name == "Save0000.egs", mark, "saves/Save0000.egs to be written")
        _title, width, height, pixels = read_save_header(os.path.join(folder, "Save0000.egs"))
        check(width > 4 and height > 4, "the save carries a captured thumbnail, not %dx%d" % (width, height))
        check(any(pixels[i] for i in range(0, len(pixels), 4)), "the thumbnail is not black")


def steps(make, arguments):
    # A run folder per build file: the twins may play at the same time.
    game = make("walk_" + os.path.splitext(arguments.build_file)[1].lstrip(".").lower())
    if arguments.build_file == "Demo.eb5":
        # The launcher's Play starts the play command, which names the XML build.
        def start():
            launcher = game.start_launcher()
            menu = window_geometry(find_window("Fennrow Setup", str(launcher.pid)))
            xdotool("mousemove", "--sync", *menu_button(game.run, menu, 0))
            xdotool("click", 1)
            check(game.wait_launcher_exit() == 255, "Play closes the menu")
    else:
        def start():
            game.start_engine_directly(arguments.build_file)
    Walk(game).run(start)


if __name__ == "__main__":
    sys.exit(run_test(steps, parse_arguments()))
