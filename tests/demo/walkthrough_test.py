#!/usr/bin/env python3
"""The demo played from the start to its end, as a player would: the XML build from the launcher's Play, or a
build given on the command line (the binary twin) straight to the engine. Each step checks what the game
prints to "Script.log", what a screenshot shows, what the sound mix holds and what the save files carry."""

import csv
import math
import os
import re
import struct
import sys

from demo_harness import (STEP_SECONDS, band_power, brightness, check, find_window, menu_button, parse_arguments,
                          read_save_header, rms, run_test, voice_pitch, window_geometry, xdotool)

# Dubbing voices: the hero speaks English near 200 Hz and Deutsch near 320 Hz, the gardener near 150 and 250.
VOICE_PITCH = {"hero": {"en": 200, "de": 320}, "gardener": {"en": 150, "de": 250}}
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
# Where the film's square picture stands in the window (the design view is 4:3, the film 1:1), its title's
# band, and the strips at the picture's sides where a title too wide for it is cut off (design rectangles).
FILM_TITLE_BAND = (160, 300, 864, 400)
FILM_SIDES = ((128, 300, 150, 400), (874, 300, 896, 400))
# The menu panel's inside (its border drawn in gold) and the Language button's row (design rectangles).
MENU_INSIDE = (184, 150, 840, 618)
MENU_LANGUAGE_ROW = (0, 400, 1024, 430)
# A pixel of a caption: every channel at least this bright (the panel and its border are darker).
CAPTION_WHITE = 200
# Where the hero stands for the crate, the door and the gate (hundredths of a world unit on the floor).
CRATE_APPROACH = (40, 140)
DOOR_APPROACH = (0, -380)
GATE_APPROACH = (0, -230)
GARDENER_APPROACH = (190, 80)
BRAZIER_LEFT = (-425, -290)
# The outer halves of the garden gate's two leaves, shut (design rectangles), clear of the hero at the gate.
GATE_LEAVES = ((437, 290, 475, 380), (549, 290, 587, 380))
BRIDGE_APPROACH = (50, -290)
# The brazier's crackle is measured over its whole loop, whose crackles come at their own times.
CRACKLE_SECONDS = 3
LANTERN_APPROACH = (130, -240)
# The rooms' music: the notes its tune may play (MIDI numbers, A4 69 to A6 93), the amplitude below which a
# note counts as silent, and how strong a second note is against the tune's to make a chord with it.
TUNE_NOTES = range(69, 94)
TUNE_SOUNDING = 150
CHORD_SHARE = 0.1
# Where the notice of a save or a load stands (design rectangle).
NOTICE_BAND = (262, 16, 762, 64)
# Where a talk's choices stand (design rectangle).
TALK_BAND = (112, 540, 912, 680)
# A frame region counts as changed when its channels differ by this much on average (0 to 255).
CHANGED = 6.0
UNCHANGED = 3.0
# A hero's stand counts as reached within this distance (floor units).
NEAR = 50
# A line stays up at least as long as a reader needs for it: fifteen characters a second, a second and a half
# at the least (game time, in ms).
READING_CHARACTERS_PER_SECOND = 15
READING_LEAST_MS = 1500
# After its voice a tell keeps the line up for half as long again (the build's tell_speed 50): the time a line
# that no click cut short stays up, as a share of its voice's length.
TELL_AFTER_VOICE = 1.5
# The tell line's colours, the hero's warm white and the gardener's green, told apart by red against green
# in the line's bright pixels (a channel at least LINE_BRIGHT).
LINE_BRIGHT = 200
# The choice under the pointer is lit gold, the others pale blue: red over blue in a choice's bright pixels.
CHOICE_ROWS = {"talk.who": (540, 580), "talk.gate": (590, 630), "talk.bye": (640, 680)}
LIT_WARMER = 60
# The cursor's cross (pale yellow, 1 1 0.6) in a box round the pointer.
CROSS_BOX = 14
# Where the end's title stands (design rectangle) and its font size.
END_TITLE_ROW = (0, 340, 1024, 430)
END_TITLE_SIZE = 48


def debug_pixels(shot, box):
    """The pixels of the debug lines' magenta in a pixel box."""
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if (lambda r, g, b: r > 120 and b > 120 and g < 90)(*shot.pixel(x, y)))


def crackle(samples):
    """The loudness of the mix's high part (the change of its sample-to-sample steps), where the brazier's
    crackle lies above the rooms' hum and their music."""
    bends = [a - 2 * b + c for a, b, c in zip(samples, samples[1:], samples[2:])]
    return rms(bends)


def read_texts(path):
    """The texts table's lines (UTF-8): key -> its speaker (the first column), its text (the second, as the
    game shows it) and its dubbing's name (the sixth)."""
    with open(path, encoding="utf-8", newline="") as handle:
        return {row[0]: {"speaker": row[1], "text": row[2], "dubbing": row[6]}
                for row in csv.reader(handle) if len(row) >= 7}


def reading_ms(text):
    """How long a reader needs a line up, by its length."""
    return max(READING_LEAST_MS, 1000 * len(text) / READING_CHARACTERS_PER_SECOND)


def sample_ms(path):
    """The length of a sample file's PCM (an "ESA " header, then a 16-bit mono WAVE)."""
    with open(path, "rb") as handle:
        data = handle.read()
    at = data.find(b"fmt ")
    check(at >= 0, "%s holds no WAVE format" % path)
    channels, rate = struct.unpack_from("<HI", data, at + 10)
    at = data.find(b"data")
    (size,) = struct.unpack_from("<I", data, at + 4)
    return 1000 * size / (2 * channels * rate)


def label_width(font_path, text, size, spacing=1.0):
    """The width a label of the bitmap font lays the text out to: each glyph twice its advance times the size
    and the spacing after it, a space one and a half times the advance of "a" (the engine's label layout)."""
    with open(font_path, "rb") as handle:
        data = handle.read()
    check(data[:4] == b"EFO ", "%s is not a bitmap font" % font_path)
    first1, last1, first2, last2 = struct.unpack_from("<4I", data, 12)
    extras, _height = struct.unpack_from("<HH", data, 28)
    glyphs = 32 + 4 * extras

    def advance(code):
        index = code - first1 if first1 <= code <= last1 else (
            last1 - first1 + 1 + code - first2 if first2 <= code <= last2 else 0)
        return struct.unpack_from("<H", data, glyphs + 10 * index + 8)[0] * 0.001

    pen = width = 0.0
    for character in text:
        if character == " ":
            pen += 1.5 * advance(ord("a")) * size
            continue
        glyph = 2 * advance(ord(character)) * size
        width = max(width, pen + glyph)
        pen += glyph + spacing
    return width


def bright_colour(shot, box):
    """The mean colour of the pixels in the box with a channel at least LINE_BRIGHT (the glyphs of a line), or
    None when there are none."""
    x0, y0, x1, y1 = box
    pixels = [shot.pixel(x, y) for y in range(y0, y1) for x in range(x0, x1)]
    bright = [p for p in pixels if max(p) >= LINE_BRIGHT]
    if not bright:
        return None
    return tuple(sum(p[c] for p in bright) / len(bright) for c in range(3))


def cross_pixels(shot, point):
    """The pixels of the cursor's pale yellow cross round a design point."""
    x0, y0, x1, y1 = shot.around(point, CROSS_BOX)
    return sum(1 for y in range(y0, y1) for x in range(x0, x1)
               if (lambda r, g, b: r > 225 and g > 225 and 110 < b < 200)(*shot.pixel(x, y)))


def numbers(line, prefix):
    match = re.search(re.escape(prefix) + r" (-?\d+) (-?\d+)", line)
    check(match, "'%s' with two numbers in: %s" % (prefix, line))
    return int(match.group(1)), int(match.group(2))


def tune(samples, rate):
    """The music in the mix: for each quarter second the notes of the tune's range (MIDI number: amplitude),
    strongest first."""
    quarter = rate // 4
    windows = []
    for at in range(0, len(samples) - quarter + 1, quarter):
        window = samples[at:at + quarter]
        amplitudes = {note: 2 * math.sqrt(max(0.0, band_power(window, rate, 440 * 2 ** ((note - 69) / 12)))
                                          / len(window)) for note in TUNE_NOTES}
        windows.append(sorted(amplitudes.items(), key=lambda item: -item[1]))
    return windows


class Walk:
    def __init__(self, game):
        self.game = game
        self.spot = game.hotspots
        self.texts = read_texts(os.path.join(game.run, "DataPC", "Texts.csv"))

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

    def walked_to(self, point, what):
        """The hero's walk ends near the point: the line of his arrival since the step began."""
        hero = numbers(self.game.wait_log("Demo: hero at", 90), "Demo: hero at")
        check(math.dist(hero, point) <= NEAR, "the hero walks to %s: ends at %s, not near %s" % (what, hero, point))

    def white_columns(self, shot, box):
        """The leftmost and the rightmost column (design x) of the caption pixels in the box, or None."""
        x0, y0, x1, y1 = shot.box(*box)
        columns = [x for x in range(x0, x1)
                   if any(all(c >= CAPTION_WHITE for c in shot.pixel(x, y)) for y in range(y0, y1))]
        if not columns:
            return None
        scale = min(shot.width / 1024, shot.height / 768)
        left = (shot.width - 1024 * scale) / 2
        return (columns[0] - left) / scale, (columns[-1] - left) / scale

    def click_for_tell(self, target, line, key, language, pitch=True):
        """Clicks a target whose handler prints the line (the hero may walk there first) and then tells."""
        mark = self.game.wave_position()
        self.game.click_at(target)
        self.game.wait_log(line, 90)
        self.tell(key, language, mark, pitch)

    def click_for_shown_tell(self, target, line, key, language, cut_short=False):
        """Clicks a target whose handler prints the line and then tells: gives a grab of the window with the
        line up at the bottom, and checks the dubbing's voice. The line goes away by itself once its voice and
        its reading time are over; cut short, a click ends it sooner (a click where the pointer stands: the
        tell takes it, so it starts nothing else)."""
        game = self.game
        mark = game.wave_position()
        game.click_at(target)
        game.wait_log(line, 90)
        game.frames_drawn()
        # A key would end the tell as a click does: the label is grabbed from the window, not by Ctrl+F7.
        shot = game.grab()
        done = "Demo: tell done %s.%s" % (key, language)
        check(not game.log_lines(done), "the line %s.%s stays up while it is spoken" % (key, language))
        if not cut_short:
            self.tell(key, language, mark)
            return shot
        # The click ends the tell and cuts its dubbing short, and a loaded machine's mixer can still be well
        # behind the label: the click waits until the mix holds enough of the voice to hear its pitch.
        game.notify.until(lambda: len(self.voiced_samples(mark)) >= game.wave_rate // 2, STEP_SECONDS,
                          "half a second of the voice of %s.%s in the mix" % (key, language))
        check(not game.log_lines(done), "the line %s.%s is still up for the click" % (key, language))
        game.click()
        ms = self.tell(key, language, mark, cut_short=True)
        by_itself = TELL_AFTER_VOICE * self.voice_ms(key, language)
        check(ms < by_itself, "a click ends the line %s.%s sooner (up %d ms, by itself %d ms)"
              % (key, language, ms, by_itself))
        check(len(game.log_lines(line)) == 1, "the click that ends a line starts nothing else")
        return shot

    def voice_ms(self, key, language):
        """The length of a line's dubbing."""
        dubbing = self.texts["%s.%s" % (key, language)]["dubbing"]
        return sample_ms(os.path.join(self.game.run, "DataPC", "samples", "Dubbing", dubbing + ".esa"))

    def tell(self, key, language, mark, pitch=True, speaker="hero", cut_short=False):
        """A tell runs to its end, and its dubbing sounded in the speaker's voice for the language in the mix
        since the mark. A line that no click cut short was up as long as a reader needs for it. Gives the time
        the line was up (game time, ms)."""
        game = self.game
        prefix = "Demo: tell done %s.%s after" % (key, language)
        ms = int(re.search(r"after (\d+) ms", game.wait_log(prefix)).group(1))
        if not cut_short:
            text = self.texts["%s.%s" % (key, language)]["text"]
            check(ms >= reading_ms(text), "the line %s.%s is up long enough to read: %d ms, a reader needs %d"
                  % (key, language, ms, reading_ms(text)))
        if pitch:
            found = self.voice_pitch(mark)
            expected = VOICE_PITCH[speaker][language]
            check(abs(found - expected) <= PITCH_TOLERANCE,
                  "the dubbing of %s.%s sounds near %d Hz, not %d Hz" % (key, language, expected, found))
        return ms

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

    def film_title(self):
        """The window's picture once the film's title has faded in, else None."""
        film = self.game.grab()
        return film if film.brightest(film.box(*FILM_TITLE_BAND)) > 150 else None

    def check_whole_title(self, film):
        """The title stands inside the film's picture: nothing of it at the picture's sides."""
        for side in FILM_SIDES:
            check(film.brightest(film.box(*side)) < 80,
                  "the film's title runs into the picture's side (brightest %d)" % film.brightest(film.box(*side)))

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
        self.intro(start)
        self.hall()
        self.garden_talk()
        self.hall_again()
        self.garden_gate()
        self.orchard()
        self.end_and_load()
        self.restart()

    def go_through(self, door, line, scene):
        """A click on a door: the hero walks there, says the line's report and enters the scene."""
        self.game.begin_step()
        self.game.click_at(door)
        self.game.wait_log(line, 90)
        self.game.wait_log("Demo: entered %s" % scene)

    def room_sound(self, seconds=1):
        """Seconds of the mix as the room sounds with nobody speaking: the baseline the voices stand out of; its
        left and right channel stay in ambient_channels."""
        game = self.game
        at = game.wave_position()
        game.wait_wave(at + game.wave_rate * seconds)
        self.ambient_channels = game.wave_channels(at, at + game.wave_rate * seconds)
        self.ambient = [(a + b) // 2 for a, b in zip(*self.ambient_channels)]
        return self.ambient

    def intro(self, start):
        game = self.game
        game.begin_step()
        start()
        game.wait_engine_window()
        game.focus()

        # The intro film plays with its tone; Space skips it and the game enters the Hall. The film runs in a
        # loop of its own: its picture is grabbed from the window, and the key is held until the film ends.
        game.wait_log("Demo: intro started (intro_en.ogv)", 120)
        tone = game.notify.until(self.first_second_of_sound, STEP_SECONDS, "a second of the film's sound")
        # The track starts with the first picture, which a loaded machine may still be drawing a second
        # later: the window is looked at again as the mix goes on, until the picture is there.
        game.notify.until(self.film_picture, STEP_SECONDS, "the film's picture in the window")
        tone = voice_pitch(tone, [], game.wave_rate, 300, 600)
        check(abs(tone - 440) <= 10, "the film's sound track is its 440 Hz tone, not %d Hz" % tone)
        self.intro_title = game.notify.until(self.film_title, STEP_SECONDS, "the film's title in the window")
        self.check_whole_title(self.intro_title)
        xdotool("keydown", "space")
        game.wait_log("Demo: intro ended")
        xdotool("keyup", "space")
        game.wait_log("Demo: entered Hall")

    def hall(self):
        game = self.game
        rest = self.spot["hall.floor_near"]
        hall = self.shot(rest)
        check(brightness(hall.mean(hall.whole())) > 10, "the Hall is lit")
        self.check_spot_glow(hall)
        # The ambient loop plays: a second of the room's sound has energy; the brazier's crackle is faint from
        # where the hero stands, across the room.
        self.room_sound(CRACKLE_SECONDS)
        check(rms(self.ambient) > 30, "the Hall's ambient loop sounds (rms %.1f)" % rms(self.ambient))
        self.crackle_far = crackle(self.ambient)
        self.crackle_far_right = crackle(self.ambient_channels[1])
        self.check_music("Hall")
        self.first_hall = hall

        # Walk round the crate to a point behind it.
        game.begin_step()
        game.click_at("hall.floor_far")
        target = numbers(game.wait_log("Demo: walk to"), "Demo: walk to")
        points = int(re.search(r"route (\d+) points", game.wait_log("Demo: route")).group(1))
        check(points > 2, "the route round the crate has more than 2 points, not %d" % points)
        self.walked_to(target, "the floor behind the crate")

        # A walk cut short by a key (Escape opens the menu) leaves the hero at rest where he stands, not
        # walking on the spot.
        game.begin_step()
        game.click_at("hall.floor_near")
        game.wait_log("Demo: route")
        self.open_menu()
        game.wait_log("Demo: hero halted at")
        self.close_menu()
        check(not game.log_lines("Demo: hero at"), "the walk was cut short")

        # The crate: the hero walks up to it, then its tell, which goes away by itself once read.
        game.begin_step()
        before_tell = self.shot(rest)
        self.crate_en = self.click_for_shown_tell("hall.crate", "Demo: crate", "hall.crate", "en")
        self.walked_to(CRATE_APPROACH, "the crate")
        check(self.crate_en.difference(before_tell, self.crate_en.box(*LABEL_BAND)) > CHANGED / 2,
              "the crate's tell shows a label at the bottom")

        # The oil can stands by the brazier from the start; the hero has no use for it yet and leaves it.
        game.begin_step()
        self.click_for_tell("hall.oil_can", "Demo: oil can not needed yet", "hall.oil_early", "en", pitch=False)

        # The door is locked while the key lies on the floor; the hero walks up to it to try.
        game.begin_step()
        self.click_for_tell("hall.door", "Demo: door locked", "hall.locked", "en", pitch=False)
        self.walked_to(DOOR_APPROACH, "the door")

        # The key, taken with a double click (which counts as one click): the hero picks it up, says so with
        # his line up at the bottom and his voice in the mix, and the key follows the cursor.
        game.begin_step()
        before_tell = self.shot(rest)
        mark = game.wave_position()
        game.move_cursor(*self.spot["hall.key"])
        game.double_click()
        game.wait_log("Demo: picked up key", 90)
        game.frames_drawn()
        line = game.grab()
        check(not game.log_lines("Demo: tell done hall.key.en"), "the key's line stays up while it is spoken")
        check(line.difference(before_tell, line.box(*LABEL_BAND)) > CHANGED / 2,
              "the key's line shows at the bottom")
        self.check_speaker_colour(line, "hero")
        self.tell("hall.key", "en", mark)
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

        # Deutsch from the menu: every button speaks it now, the longest caption still inside the panel, and
        # the next tell has another label and the higher voice.
        game.begin_step()
        self.open_menu()
        english = self.shot(NOTHING)
        self.check_caption_inside(english)
        game.click_at("menu.language")
        game.wait_log("Demo: language de")
        self.deutsch = self.shot(NOTHING)
        self.check_caption_inside(self.deutsch)
        for button in ("menu.save", "menu.load", "menu.language", "menu.quit"):
            caption = self.deutsch.around(self.spot[button], 60)
            check(self.deutsch.difference(english, caption) > CHANGED, "the menu's %s speaks Deutsch" % button)
        self.close_menu()
        crate_de = self.click_for_shown_tell("hall.crate", "Demo: crate", "hall.crate", "de", cut_short=True)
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
        game.wait_log("Demo: notice gone")
        game.begin_step()
        before = self.shot(rest)
        mark = game.file_mark()
        game.press("F5", "F5")
        game.wait_log("Demo: saved slot 0")
        self.check_save(mark)
        self.check_notice(before, "Saved.")

        # Ctrl+F5 is the developer's key for the debug lines, not the game's quick save: the lines show (the
        # door outlined), and slot 0 is left as it was. Ctrl+F5 again hides them.
        game.begin_step()
        plain = self.shot(rest)
        mark = game.file_mark()
        game.press("F5", "F5", held=[("ctrl", "LCONTROL")])
        lines = self.shot(rest)
        outline = lines.around(self.spot["hall.door"], 60)
        check(debug_pixels(lines, outline) > 20 and debug_pixels(plain, outline) < 5,
              "Ctrl+F5 shows the debug lines (%d line pixels, %d before)"
              % (debug_pixels(lines, outline), debug_pixels(plain, outline)))
        check(not game.log_lines("Demo: saved"), "Ctrl+F5 does not save the game")
        check(not [event for event in game.notify.history[mark:] if event[1] == "Save0000.egs"],
              "Ctrl+F5 leaves the save slot alone")
        game.press("F5", "F5", held=[("ctrl", "LCONTROL")])

        # Through the door into the Garden: the hero has come out with him, under a sky.
        self.go_through("hall.door", "Demo: through the door", "Garden")
        self.check_garden(self.shot(self.spot["hall.floor_near"]))

    def garden_talk(self):
        """The gardener: a talk of three choices, each the hero's line and the gardener's answer, dubbed in
        their own voices (the gardener's lower) and shown in their own colours; the choice under the pointer
        is lit, with the cursor drawn over it. A game saved while the choices show loads with them alive.
        Asked about the gate he gives his key, which goes into the pocket; the pocket stays when the key is
        taken out, and takes it back."""
        game = self.game
        rest = self.spot["hall.floor_near"]
        game.begin_step()
        self.room_sound(2)  # birds call now and then: two seconds of them
        before = self.shot(rest)
        game.click_at("garden.gardener")
        game.wait_log("Demo: talk open", 90)
        self.walked_to(GARDENER_APPROACH, "the gardener")
        game.frames_drawn()
        choices = game.grab()
        check(choices.difference(before, choices.box(*TALK_BAND)) > CHANGED / 2, "the talk's choices show")
        cross_alone = cross_pixels(choices, game.cursor)

        # Saved with F5 while the choices show, and loaded with F8: the choices are back, and they work.
        game.begin_step()
        mark = game.file_mark()
        game.press("F5", "F5")
        game.wait_log("Demo: saved slot 0")
        self.check_save(mark)
        game.begin_step()
        game.press("F8", "F8")
        game.wait_log("Demo: loaded slot 0")
        game.wait_log("Demo: talk open")
        game.frames_drawn()
        loaded = game.grab()
        check(loaded.difference(before, loaded.box(*TALK_BAND)) > CHANGED / 2, "the loaded game shows the choices")
        # The menu opened and closed over the talk gives the input back to the choices alone: a click on the
        # gardener starts nothing.
        game.begin_step()
        self.open_menu()
        self.close_menu()
        game.click_at("garden.gardener")
        game.frames_drawn()
        check(not game.log_lines("Demo: walk to"), "while the choices show only they take clicks")

        for choice, reply in (("talk.who", "talk.who_reply"), ("talk.gate", "talk.gate_reply")):
            game.begin_step()
            # The choice under the pointer is lit, the others not, and the cursor stands over it whole.
            game.move_cursor(*self.spot[choice])
            game.frames_drawn()
            pointed = game.grab()
            for row, (top, bottom) in CHOICE_ROWS.items():
                red, _green, blue = bright_colour(pointed, pointed.box(112, top, 912, bottom))
                lit = red > blue + LIT_WARMER
                check(lit == (row == choice), "%s is %s while the pointer is on %s (red %d, blue %d)"
                      % (row, "lit" if row == choice else "not lit", choice, red, blue))
            check(cross_pixels(pointed, game.cursor) >= 0.8 * cross_alone,
                  "the cursor is drawn over the choice (%d of its %d pixels)"
                  % (cross_pixels(pointed, game.cursor), cross_alone))
            mark = game.wave_position()
            game.click()
            game.wait_log("Demo: talk %s" % choice)
            self.tell(choice, "de", mark, pitch=False)
            # The answer follows at once, and the mix may still hold the end of the question at first.
            mark = game.wave_position() + game.wave_rate // 2
            if choice == "talk.who":
                game.frames_drawn()
                self.check_speaker_colour(game.grab(), "gardener")
            self.tell(reply, "de", mark, speaker="gardener")
        game.wait_log("Demo: gate key given")
        game.begin_step()
        game.click_at("talk.bye")
        game.wait_log("Demo: talk closed", 90)
        given = self.shot(rest)
        pocket = given.around(self.spot["hud.pocket"], 30)
        check(given.difference(before, pocket) > CHANGED, "the gate key shows in the pocket")

        # The key taken out leaves the pocket there, empty; the empty pocket takes it back.
        game.begin_step()
        game.click_at("hud.pocket")
        game.wait_log("Demo: took item 3 from the pocket")
        emptied = self.shot(rest)
        check(emptied.difference(before, pocket) > CHANGED, "the empty pocket still shows")
        check(emptied.difference(given, pocket) > CHANGED, "the key has left the pocket")
        game.click_at("hud.pocket")
        game.wait_log("Demo: put item 3 in the pocket")
        again = self.shot(rest)
        check(again.difference(given, pocket) < UNCHANGED, "the key is back in the pocket (change %.1f)"
              % again.difference(given, pocket))
        check("is already active" not in game.script_log.text(), "no entity of the talk was added twice")

        # The gate is locked with nothing in the hand.
        game.begin_step()
        self.click_for_tell("garden.gate", "Demo: gate locked", "garden.locked", "de", pitch=False)
        self.walked_to(GATE_APPROACH, "the gate")

    def hall_again(self):
        """Back into the Hall for the oil the gardener spoke of: the brazier crackles louder as the hero comes
        near it; the oil and the gate key from the pocket make the oiled key."""
        game = self.game
        rest = self.spot["hall.floor_near"]
        self.go_through("garden.hall_door", "Demo: back into the hall", "Hall")
        self.hall_again_shot = self.shot(rest)
        game.begin_step()
        self.click_for_tell("hall.oil_can", "Demo: took the oil can", "hall.oil", "de", pitch=False)
        # The mixer may still be writing the end of the hero's line, whose overtones would count as crackle.
        game.wait_wave(game.wave_position() + game.wave_rate // 2)
        near = crackle(self.room_sound(CRACKLE_SECONDS))
        check(near > 2 * self.crackle_far, "the brazier crackles louder near it (%.0f, across the room %.0f)"
              % (near, self.crackle_far))
        # The hero stands right of the brazier: its crackle is heard more on his left, and on his right too.
        left, right = (crackle(channel) for channel in self.ambient_channels)
        check(left > right, "the brazier to his left crackles more in the left channel (%.0f, right %.0f)"
              % (left, right))
        check(right > 1.5 * self.crackle_far_right, "near the brazier its crackle reaches the right channel too "
              "(%.0f, across the room %.0f)" % (right, self.crackle_far_right))
        # Walked round to its left, he hears it more on his right.
        game.begin_step()
        game.click_at("hall.brazier_left")
        self.walked_to(BRAZIER_LEFT, "the brazier's left")
        self.room_sound(CRACKLE_SECONDS)
        left, right = (crackle(channel) for channel in self.ambient_channels)
        check(right > left, "the brazier to his right crackles more in the right channel (%.0f, left %.0f)"
              % (right, left))
        game.begin_step()
        self.click_for_tell("hud.pocket", "Demo: oiled the gate key", "pocket.oiled", "de", pitch=False)
        oiled = self.shot(rest)
        check(oiled.difference(self.hall_again_shot, oiled.around(self.spot["hud.pocket"], 30)) > CHANGED,
              "the pocket is empty once the key is oiled")
        can = oiled.around(self.spot["hall.oil_can"], 10)
        check(oiled.difference(self.first_hall, can) > CHANGED,
              "the oil can stood by the brazier on the first visit, and is gone once taken (change %.1f)"
              % oiled.difference(self.first_hall, can))

    def garden_gate(self):
        """Out again with the oiled key, the garden's tune in the air; the gate opens on screen, its leaves
        swung out, and takes the hero on into the orchard."""
        game = self.game
        rest = self.spot["hall.floor_near"]
        self.go_through("hall.door", "Demo: through the door", "Garden")
        self.room_sound(2)
        self.check_music("Garden")
        closed = self.shot(rest)
        self.garden_day = closed

        game.begin_step()
        game.click_at("garden.gate")
        game.wait_log("Demo: gate opened", 90)
        self.walked_to(GATE_APPROACH, "the gate")
        game.wait_log("Demo: tell done garden.gate.de")
        game.wait_log("Demo: gate open")
        opened = self.shot(rest)
        for leaf in GATE_LEAVES:
            check(opened.difference(closed, opened.box(*leaf)) > CHANGED,
                  "the gate shows open: its leaves have swung out of %s (change %.1f)"
                  % (leaf, opened.difference(closed, opened.box(*leaf))))
        self.go_through("garden.gate", "Demo: through the gate", "Orchard")

    def orchard(self):
        """The orchard at dusk, with its tune: the bridge home is too dark to cross and the lantern by
        it is cold; the dry branch under the apple tree, carried back to the hall's brazier, catches fire and
        lights the lantern; saved with F5, then over the bridge: the hero's last line, the ending film with
        its 330 Hz tone and its whole title, and the end."""
        game = self.game
        rest = self.spot["hall.floor_near"]
        self.check_orchard(self.shot(rest))
        self.room_sound(2)
        self.check_music("Orchard")

        game.begin_step()
        self.click_for_tell("orchard.bridge", "Demo: too dark to cross", "orchard.dark", "de", pitch=False)
        self.walked_to(BRIDGE_APPROACH, "the bridge")
        game.begin_step()
        self.click_for_tell("orchard.lantern", "Demo: lantern cold", "orchard.lantern", "de", pitch=False)
        self.walked_to(LANTERN_APPROACH, "the lantern")
        cold = self.shot(rest)
        game.begin_step()
        self.click_for_tell("orchard.branch", "Demo: picked up branch", "orchard.branch", "de", pitch=False)

        # Back through the garden into the hall, where the brazier's fire lights the branch, and out again.
        self.go_through("orchard.gate", "Demo: back into the garden", "Garden")
        self.check_garden_evening(self.shot(rest))
        self.go_through("garden.hall_door", "Demo: back into the hall", "Hall")
        game.begin_step()
        self.click_for_tell("hall.brazier", "Demo: the branch burns", "hall.torch", "de", pitch=False)
        self.go_through("hall.door", "Demo: through the door", "Garden")
        self.go_through("garden.gate", "Demo: through the gate", "Orchard")

        # The burning branch lights the lantern: its glass glows and its light falls round it.
        game.begin_step()
        self.click_for_tell("orchard.lantern", "Demo: lantern lit", "orchard.lit", "de", pitch=False)
        self.walked_to(LANTERN_APPROACH, "the lantern")
        lit = self.shot(rest)
        glass = lit.around(self.spot["orchard.lantern"], 6)
        check(brightness(lit.mean(glass)) > brightness(cold.mean(glass)) + 60,
              "the lantern's glass glows once lit (brightness %.0f, cold %.0f)"
              % (brightness(lit.mean(glass)), brightness(cold.mean(glass))))
        for name in ("orchard.bridge", "orchard.lantern"):
            box = lit.around(self.spot[name], 40)
            check(brightness(lit.mean(box)) > brightness(cold.mean(box)) + 3,
                  "the lantern's light falls round %s (brightness %.1f, cold %.1f)"
                  % (name, brightness(lit.mean(box)), brightness(cold.mean(box))))

        game.begin_step()
        mark = game.file_mark()
        game.press("F5", "F5")
        game.wait_log("Demo: saved slot 0")
        self.check_save(mark)
        self.saved = self.shot(rest)

        game.begin_step()
        orchard_sound = self.room_sound()
        game.click_at("orchard.bridge")
        game.wait_log("Demo: crossing the bridge", 90)
        self.walked_to(BRIDGE_APPROACH, "the bridge")
        game.wait_log("Demo: tell done orchard.home.de")
        game.wait_log("Demo: crossed the bridge")
        game.wait_log("Demo: ending started (ending_de.ogv)")
        mark = game.wave_position()
        self.check_whole_title(game.notify.until(self.film_title, STEP_SECONDS, "the ending's title in the window"))
        game.wait_wave(mark + game.wave_rate)
        tone = voice_pitch(game.wave_samples(mark, mark + game.wave_rate), orchard_sound, game.wave_rate, 250, 450)
        check(abs(tone - 330) <= 10, "the ending's sound track is its 330 Hz tone, not %d Hz" % tone)
        game.wait_log("Demo: ending ended", 60)
        game.wait_log("Demo: entered End")
        self.check_end(self.shot())

    def end_and_load(self):
        """On the end Escape brings the menu back (and closes it), and F8 loads slot 0: the Orchard as saved,
        the lantern burning, and the bridge is crossed again; the film skipped with Space this time, a click
        on the end quits."""
        game = self.game
        rest = self.spot["hall.floor_near"]
        game.begin_step()
        self.open_menu()
        self.close_menu()
        game.press("F8", "F8")
        game.wait_log("Demo: loaded slot 0")
        game.wait_log("Demo: notice Loaded.")
        loaded = self.shot(rest)
        for name in ("orchard.lantern", "orchard.bridge", "orchard.gate", "hall.floor_near"):
            box = loaded.around(self.spot[name], 40)
            check(loaded.difference(self.saved, box) < UNCHANGED, "%s shows as saved after the load (change %.1f)"
                  % (name, loaded.difference(self.saved, box)))
        game.begin_step()
        game.click_at("orchard.bridge")
        game.wait_log("Demo: ending started", 90)
        xdotool("keydown", "space")
        game.wait_log("Demo: ending ended")
        xdotool("keyup", "space")
        game.wait_log("Demo: entered End")
        game.click_at("end.any")
        game.wait_log("Demo: the end")
        check(game.engine_status() == 0, "the engine ends with status 0")
        self.check_no_script_faults()

    def restart(self):
        """The player's language outlives the run: the next start plays the intro with its Deutsch title and
        speaks Deutsch in its menu. With a thing on the mouse the menu works as without."""
        game = self.game
        game.begin_step()
        game.restart_engine(game.build_file)
        game.wait_log("Demo: intro started (intro_de.ogv)", 120)
        title = game.notify.until(self.film_title, STEP_SECONDS, "the Deutsch film's title in the window")
        check(title.difference(self.intro_title, title.box(*FILM_TITLE_BAND)) > CHANGED,
              "the intro's title is another in Deutsch")
        game.wait_log("Demo: entered Hall", 120)
        self.open_menu()
        again = self.shot(NOTHING)
        for button in ("menu.save", "menu.language"):
            caption = again.around(self.spot[button], 60)
            check(again.difference(self.deutsch, caption) < UNCHANGED,
                  "after a restart the menu's %s still speaks Deutsch" % button)
        self.close_menu()

        # A save that cannot be written says so: with a file where the "saves" folder belongs, the menu's
        # Save shows "Could not save." and the game goes on.
        game.begin_step()
        before = self.shot(NOTHING)
        saves = os.path.join(game.run, "saves")
        os.rename(saves, saves + ".kept")
        with open(saves, "w") as blocker:
            blocker.write("not a folder\n")
        self.open_menu()
        game.click_at("menu.save")
        game.wait_log("Demo: could not save slot 0")
        self.check_notice(before, "Could not save.", NOTHING)
        os.remove(saves)
        os.rename(saves + ".kept", saves)

        # The hall's key picked up again in the new game and saved with F5 in the hand; F8 brings it back on
        # the mouse. With it the menu's Save, Language (there and back), Load and Quit work as they do with
        # nothing in the hand.
        game.begin_step()
        game.move_cursor(*self.spot["hall.key"])
        game.double_click()
        game.wait_log("Demo: picked up key", 90)
        game.wait_log("Demo: tell done hall.key.de")
        mark = game.file_mark()
        game.press("F5", "F5")
        game.wait_log("Demo: saved slot 0")
        self.check_save(mark)
        game.begin_step()
        game.press("F8", "F8")
        game.wait_log("Demo: loaded slot 0")
        carried, _ = self.follows_cursor()
        check(carried > CHANGED, "the loaded game has the key on the mouse (change %.1f)" % carried)
        game.begin_step()
        self.open_menu()
        mark = game.file_mark()
        game.click_at("menu.save")
        game.wait_log("Demo: saved slot 0")
        self.check_save(mark)
        game.begin_step()
        self.open_menu()
        game.click_at("menu.language")
        game.wait_log("Demo: language en")
        game.click_at("menu.language")
        game.wait_log("Demo: language de")
        game.click_at("menu.load")
        game.wait_log("Demo: loaded slot 0")
        game.begin_step()
        self.open_menu()
        game.click_at("menu.quit")
        check(game.engine_status() == 0, "the engine ends with status 0")
        self.check_no_script_faults()

    def check_notice(self, before, text, rest=None):
        """The notice of a save or a load: its line in the log, and its text up at the top of the window."""
        game = self.game
        game.wait_log("Demo: notice %s" % text)
        if rest is not None:
            game.move_cursor(*rest)
        game.frames_drawn()
        shown = game.grab()
        check(shown.difference(before, shown.box(*NOTICE_BAND)) > CHANGED / 2, "'%s' shows at the top" % text)

    def check_speaker_colour(self, shot, speaker):
        """The tell line shows in its speaker's colour: the hero's warm white (red as strong as green), the
        gardener's green (red well below green)."""
        colour = bright_colour(shot, shot.box(*LABEL_BAND))
        check(colour is not None, "the %s's line shows" % speaker)
        red, green, _blue = colour
        if speaker == "gardener":
            check(red < 0.8 * green, "the gardener's line is green (red %d, green %d)" % (red, green))
        else:
            check(red >= 0.95 * green, "the hero's line is warm white (red %d, green %d)" % (red, green))

    def check_no_script_faults(self):
        # A script the machine refused to run would leave its scene half working without failing a step.
        for fault in ("Code past the end", "Invalid opcode", "Invalid script object", "is not a proper type",
                      "is already active"):
            check(not self.game.log_lines(fault), "no script ran into '%s'" % fault)

    def check_caption_inside(self, menu):
        """The Language button's caption, the menu's longest, stands inside the panel."""
        columns = self.white_columns(menu, MENU_LANGUAGE_ROW)
        check(columns is not None, "the Language caption shows")
        check(MENU_INSIDE[0] < columns[0] and columns[1] < MENU_INSIDE[2],
              "the Language caption (design x %d to %d) stands inside the panel (%d to %d)"
              % (columns[0], columns[1], MENU_INSIDE[0], MENU_INSIDE[2]))

    def check_music(self, room):
        """The room's music plays in the room sound just taken: a tune of several notes, loud enough to hear,
        with a second note of a chord beside it now and then."""
        windows = tune(self.ambient, self.game.wave_rate)
        played = {notes[0][0] for notes in windows if notes[0][1] >= TUNE_SOUNDING}
        check(len(played) >= 3, "a tune plays in the %s (its notes %s, loudest %.0f)"
              % (room, sorted(played), max(notes[0][1] for notes in windows)))
        chords = [notes for notes in windows if notes[0][1] >= TUNE_SOUNDING and
                  any(abs(note - notes[0][0]) >= 3 and amplitude >= CHORD_SHARE * notes[0][1]
                      for note, amplitude in notes[1:])]
        check(chords, "the %s's tune has chords under it" % room)

    def check_garden(self, garden):
        """The Garden: green grass below, a bright sky above (not black), and the hero walking there."""
        red, green, blue = garden.mean(garden.box(0, 500, 1024, 768))
        check(green > red and green > blue, "the Garden's grass is green (%d %d %d)" % (red, green, blue))
        red, green, blue = garden.mean(garden.box(0, 0, 1024, 120))
        check(blue > red and brightness((red, green, blue)) > 60,
              "the Garden has a sky over it (%d %d %d)" % (red, green, blue))

    def check_garden_evening(self, evening):
        """The garden come back to from the orchard: its gate still open, and the evening light on it, the
        grass darker and redder (red against green) than by day."""
        for leaf in GATE_LEAVES:
            check(evening.difference(self.garden_day, evening.box(*leaf)) > CHANGED,
                  "the gate stays open: its leaves are out of %s (change %.1f)"
                  % (leaf, evening.difference(self.garden_day, evening.box(*leaf))))
        grass = (0, 500, 1024, 768)
        day = self.garden_day.mean(self.garden_day.box(*grass))
        dusk = evening.mean(evening.box(*grass))
        check(brightness(dusk) < brightness(day) and dusk[0] / max(dusk[1], 1) > day[0] / max(day[1], 1),
              "the garden is in the evening light (grass %s, by day %s)" % (dusk, day))
        self.check_garden(evening)

    def check_orchard(self, orchard):
        """The Orchard at dusk: a warm evening sky above (red over blue), the grass green below."""
        red, green, blue = orchard.mean(orchard.box(0, 0, 1024, 100))
        check(red > blue and brightness((red, green, blue)) > 40,
              "the Orchard has a dusk sky over it (%d %d %d)" % (red, green, blue))
        red, green, blue = orchard.mean(orchard.box(0, 560, 1024, 768))
        check(green > red and green > blue, "the Orchard's grass is green (%d %d %d)" % (red, green, blue))

    def check_end(self, end):
        """The end's title on black, in the player's language (Deutsch here): its width that of "Ende", not of
        "The End"."""
        check(brightness(end.mean(end.whole())) < 60, "the end title stands on black")
        check(end.brightest(end.whole()) > 128, "the end title shows")
        columns = self.white_columns(end, END_TITLE_ROW)
        check(columns is not None, "the end title shows in the middle")
        font = os.path.join(self.game.run, "DataPC", "fonts", "Demo.efo")
        shown = columns[1] - columns[0]
        deutsch, english = (label_width(font, text, END_TITLE_SIZE) for text in ("Ende", "The End"))
        check(abs(shown - deutsch) < abs(shown - english), "the end title reads \"Ende\" (%d wide: \"Ende\" %d, "
              "\"The End\" %d)" % (shown, deutsch, english))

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
    game.build_file = arguments.build_file
    Walk(game).run(start)


if __name__ == "__main__":
    sys.exit(run_test(steps, parse_arguments()))
