#!/usr/bin/env python3
"""The demo tests' measuring instruments on inputs whose answers are known: the voice pitch over a humming
room, the screenshot reader's row order and colours, the save header reader on whole and cut headers. A fault
here would let the walkthrough pass or fail for the wrong reason."""

import math
import os
import random
import struct
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from demo_harness import Failure, read_ppm, read_save_header, read_tga, voice_pitch  # noqa: E402

RATE = 22050


def babble(fundamental, seconds, seed):
    """A voice-like babble: a fundamental with falling harmonics, its loudness wobbling like syllables."""
    rng = random.Random(seed)
    wobble = [0.4 + 0.6 * rng.random() for _ in range(int(seconds * 8) + 2)]
    out = []
    for n in range(int(seconds * RATE)):
        t = n / RATE
        level = wobble[int(t * 8)]
        value = sum(math.sin(2 * math.pi * fundamental * k * t) / k for k in (1, 2, 3, 4))
        out.append(int(4000 * level * value))
    return out


def hum(seconds):
    """A room's hum with strong low harmonics (100 Hz: its third harmonic lies between the two voices)."""
    return [int(3000 * math.sin(2 * math.pi * 100 * n / RATE) + 1500 * math.sin(2 * math.pi * 300 * n / RATE))
            for n in range(int(seconds * RATE))]


class VoicePitch(unittest.TestCase):
    def test_the_voice_over_the_hum_is_found_for_each_language(self):
        room = hum(1.5)
        for fundamental in (200, 320):
            voice = babble(fundamental, 1.5, fundamental)
            mixed = [a + b for a, b in zip(room, voice)]
            found = voice_pitch(mixed, room, RATE)
            self.assertLessEqual(abs(found - fundamental), 10, "voice at %d Hz found at %d" % (fundamental, found))

    def test_a_room_alone_gives_no_voice_near_either_language(self):
        room = hum(1.5)
        found = voice_pitch(room, room, RATE)
        self.assertFalse(abs(found - 200) <= 40 and abs(found - 320) <= 40)


def tga(width, height, rows_bottom_first, descriptor=0):
    header = struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, width, height, 24, descriptor)
    return header + b"".join(bytes(b for (r, g, b_) in row for b in (b_, g, r)) for row in rows_bottom_first)


def read_bytes(reader, data):
    """What a file reader makes of these bytes."""
    with tempfile.NamedTemporaryFile(delete=False) as handle:
        handle.write(data)
    try:
        return reader(handle.name)
    finally:
        os.remove(handle.name)


class Screenshots(unittest.TestCase):
    def read(self, data):
        return read_bytes(read_tga, data)

    def test_rows_from_the_bottom_come_out_top_first_in_red_green_blue(self):
        red, blue = (200, 10, 20), (5, 15, 250)
        image = self.read(tga(2, 2, [[blue, blue], [red, red]]))
        self.assertEqual(image.pixel(0, 0), red)
        self.assertEqual(image.pixel(1, 1), blue)
        self.assertEqual(image.mean(image.box(0, 0, 1023, 383)), red)

    def test_a_top_first_file_keeps_its_order_and_a_cut_file_fails(self):
        red, blue = (200, 10, 20), (5, 15, 250)
        self.assertEqual(self.read(tga(1, 2, [[red], [blue]], descriptor=0x20)).pixel(0, 0), red)
        with self.assertRaises(Failure):
            self.read(tga(2, 2, [[red, red]]))


class Grabs(unittest.TestCase):
    def test_a_grab_reads_in_red_green_blue_order_top_row_first(self):
        image = read_ppm(b"P6\n2 1\n255\n" + bytes([200, 10, 20, 5, 15, 250]))
        self.assertEqual((image.pixel(0, 0), image.pixel(1, 0)), ((200, 10, 20), (5, 15, 250)))
        with self.assertRaises(Failure):
            read_ppm(b"P6\n2 2\n255\n" + bytes(6))


class SaveHeaders(unittest.TestCase):
    def read(self, data):
        return read_bytes(read_save_header, data)

    def test_title_and_thumbnail(self):
        pixels = bytes(range(8 * 4 * 4))
        title, width, height, read = self.read(b"\x19" + struct.pack("<H", 4) + b"Hall" + struct.pack("<HH", 8, 4)
                                               + pixels + b"\x00")
        self.assertEqual((title, width, height, read), ("Hall", 8, 4, pixels))

    def test_other_records_and_cut_headers_fail(self):
        for data in (b"\x01\x00\x00", b"\x19\x09\x00Hall", b"\x19\x00\x00" + struct.pack("<HH", 8, 8) + b"\x00" * 10):
            with self.assertRaises(Failure, msg=repr(data)):
                self.read(data)


if __name__ == "__main__":
    unittest.main()
