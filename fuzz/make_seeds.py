#!/usr/bin/env python3
"""Writes the seed inputs under fuzz/corpus/: a few of each kind that the targets should start from.

The record seeds follow records_fuzz.cpp's layout: level byte, speed (4 bytes, little-endian), name length,
name, then the record file; a record is 7 name slots of 256 bytes (length byte, characters, zeros), 7 level
characters and 7 little-endian 16-bit speeds.
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def record(entries):
    names = b"".join(bytes([len(n)]) + n + bytes(255 - len(n)) for n, _, _ in entries)
    levels = bytes(level for _, level, _ in entries)
    speeds = b"".join(struct.pack("<h", speed) for _, _, speed in entries)
    return names + levels + speeds


FRESH = record([(b"N\\A", ord("0"), 0)] * 7)


def mission(level, speed, typed, file):
    return bytes([level - 1]) + struct.pack("<i", speed) + bytes([len(typed)]) + typed + file


def write(target, name, data):
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


hostile = record([
    (b"\x1b]0;owned\x07", ord("4"), 500),
    (b"\x1b]52;c;ZWNobyBoaQ==\x07", ord("4"), -1),
    (b"\x1b[2J\x1b[H 1 fake", ord("3"), 32767),
    (b"a\x00b\xffc", ord("\x1b"), -32768),
    (b"Zo\x89 \x8fngstr\x94m", ord("2"), 40),
    (b"\n\r\x7f" + b"x" * 200, 0, 1500),
    (b"N\\A", ord("0"), 0),
])
top = record([(b"Ace", ord("4"), 100)] * 7)

write("records_fuzz", "fresh-file", mission(1, 500, "Zoë Ångström".encode(), FRESH))
write("records_fuzz", "empty-file", mission(4, 0, b"Ace", b""))
write("records_fuzz", "hostile-names", mission(3, 750, b"\x1b[31mRed\xc3", FRESH + hostile))
write("records_fuzz", "no-place", mission(4, 1500, b"unused", top))
write("records_fuzz", "torn-tail", mission(2, 250, b"Torn", FRESH + b"\x01"))
write("records_fuzz", "short-file", mission(2, 250, b"Short", FRESH[:100]))

write("code_page_fuzz", "accents", "Zoë Ångström".encode())
write("code_page_fuzz", "every-byte", bytes(range(256)))
write("code_page_fuzz", "escapes", b"\x1b]52;c;eA==\x07\x1b[2J")
write("code_page_fuzz", "bad-utf8", b"\xc0\x80\xed\xa0\x80\xf4\x90\x80\x80\xff\x80\xe2\x82")
write("code_page_fuzz", "outside", "😀€ł☺⌂←".encode())
write("code_page_fuzz", "c1-controls", b"\x9d0;PWNED\x9c\x9b2J\xc2\x9b31m")

for name, answer in [("decimal", b"500"), ("hex", b"  -$1F4"), ("largest", b"+2147483647"),
                     ("all-ones", b"$FFFFFFFF"), ("too-large", b"00000000002147483648"),
                     ("not-a-number", b"12x"), ("trailing-blank", b"750 ")]:
    write("speed_answer_fuzz", name, answer)

HEAD = b'glimmerquake replay 1\nversion "1.1"\ndate 2022-03-07 1\ntime 10:00:00.00\n'
with open(os.path.join(HERE, "..", "docs", "landing.replay"), "rb") as landing:
    LANDING = landing.read()
write("replay_fuzz", "landing", LANDING)
write("replay_fuzz", "cut-off", LANDING[: len(LANDING) // 2])
write("replay_fuzz", "menu-quit", HEAD + b'answer "n"\nanswer "0"\nanswer "1"\nkey test 40 code 113 ms 900\n'
      b'time 10:00:01.00\nline ""\nend code 0 mission failed tests 41 reads 1\n')
write("replay_fuzz", "window-lost", HEAD + b'answer "Y"\nanswer "$1F"\nanswer "2"\nkey test 3 code 98 ms 10\n'
      b'lost pause 5\nflight mid-air fuel 3000\ntime 10:00:01.00\nline end-of-input\n'
      b'end code 100 mission failed tests 9 reads 1\n')
write("replay_fuzz", "hostile-texts", HEAD + b'# a comment\n\nanswer "\\x1b]0;owned\\x07"\nanswer "\xc3\xa9\\xff"\n'
      b'answer "0"\nanswer ""\nanswer "0"\nanswer "4"\nkey read 0 code 0 ms 0\nkey test 2 code 65 ms 5\n'
      b'flight landed fuel -5 no-take-off\nline "Zo\xc3\xab \\x22A\\x22"\n'
      b'end code 0 mission failed tests 7 reads 3\n')
# A name line of C1 controls and stray bytes, which an 8-bit terminal would obey if echoed raw.
write("replay_fuzz", "hostile-name-c1", LANDING.replace(b'line "Ann"', b'line "\\x9d0;PWNED\\x9c\\x9b2J"'))
# The title menu and the credits page in turn, twenty times: the GIF's frames come and go.
FLIPS = b"".join(b"key test %d code 99 ms %d\nkey test %d code 13 ms %d\n" % (3 * i + 1, 100 * i + 50, 3 * i + 2, 100 * i + 100)
                 for i in range(20))
write("replay_fuzz", "menu-credits-flips", HEAD + b'answer "Y"\nanswer "100"\nanswer "1"\n' + FLIPS +
      b'key test 61 code 113 ms 2050\ntime 10:00:00.00\nline ""\nend code 0 mission failed tests 62 reads 41\n')
# A year of fewer than four digits, written back as four.
write("replay_fuzz", "short-year", b'glimmerquake replay 1\nversion "1.1"\ndate 0022-03-07 1\n'
      b'end code 0 mission failed tests 0 reads 0\n')
# Runs ended from outside: told to end in the title menu, and at the name prompt with a name half typed.
write("replay_fuzz", "ended-in-menu", HEAD + b'answer "n"\nanswer "50"\nanswer "2"\n'
      b'ending request test 13 code 143 ms 1500\nend code 143 mission failed tests 14 reads 0\n')
write("replay_fuzz", "ended-at-name", HEAD + b'answer "n"\nanswer "0"\nanswer "1"\nkey test 3 code 113 ms 40\n'
      b'time 10:00:01.00\nending request line 3 code 129 ms 900 typed "Zo\xc3\xab \\x1b[2J"\n'
      b'end code 129 mission failed tests 4 reads 1\n')
write("replay_fuzz", "interrupted", HEAD + b'answer "n"\nanswer "0"\nanswer "1"\n'
      b'ending interrupt test 20 code 130 ms 60\nend code 130 mission failed tests 21 reads 0\n')
# Claims the run never comes to: a window lost far on, a clock read once more, an end never made.
CLAIMED_END = b'time 10:00:01.00\nline ""\nend code 0 mission failed tests 41 reads 1\n'
MENU = HEAD + b'answer "n"\nanswer "0"\nanswer "1"\nkey test 40 code 113 ms 900\n'
write("replay_fuzz", "claims-lost-test", MENU + b'lost test 999999\n' + CLAIMED_END)
write("replay_fuzz", "claims-lost-pause", MENU + b'lost pause 255\n' + CLAIMED_END)
write("replay_fuzz", "claims-clock", MENU + b'date 2022-03-07 1\ntime 10:00:02.00\n' + CLAIMED_END)
write("replay_fuzz", "claims-ending", MENU + b'ending request test 999999 code 143 ms 0\n' + CLAIMED_END)
write("replay_fuzz", "claims-flight", MENU + b'flight crashed fuel 0\n' + CLAIMED_END)
# Cut off before a key read that the menu never makes: it must still end.
write("replay_fuzz", "next-key-never-read", HEAD + b'answer "n"\nanswer "0"\nanswer "1"\n'
      b'key read 5 code 98 ms 100\n')
