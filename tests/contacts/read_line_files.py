#!/usr/bin/python3
"""An independent reader of the groups file ("Marlevio.gps") and the pin-board file
("Marlevio.pns"), written from their formats: Windows-1252 lines ended by CR LF, each line
scrambled character by character (a reflection over the 218 defined printable Windows-1252
bytes with a key per position; at position 1 the bytes A4, EF, FE, FF stay as they are).
Prints the groups as a tree ("group" / "  member") or the notes as "pin|left|top|text".

    read_line_files.py groups <file>
    read_line_files.py pins <file>
"""
import sys

KEYS = [31, 125, 69, 135, 163, 85, 137, 163, 35, 17, 141, 67, 73, 183, 197, 207,
        193, 145, 39, 115, 85, 73, 17, 135, 179, 147, 119, 175, 23, 205, 143, 61,
        57, 165, 61, 81, 21, 127, 127, 29, 169, 175, 183, 19, 39, 179, 15, 23,
        77, 119, 9, 195, 207, 105, 153, 167, 133, 83, 45, 113, 73, 53, 79, 159]
UNDEFINED = {0x81, 0x8D, 0x8F, 0x90, 0x9D}


def alphabet(first):
    chars = [b for b in range(0x20, 256) if b != 0x7F and b not in UNDEFINED]
    if first:
        chars = [b for b in chars if b not in (0xA4, 0xEF, 0xFE, 0xFF)]
    return chars


FIRST, OTHER = alphabet(True), alphabet(False)


def unscramble(raw):
    out = bytearray()
    for pos, b in enumerate(raw, start=1):
        chars = FIRST if pos == 1 else OTHER
        if b not in chars:
            out.append(b)
            continue
        i = chars.index(b)
        k = KEYS[(pos - 1) % 64]
        out.append(chars[(k - i) % len(chars)])
    return out.decode("cp1252", errors="replace")


def lines(path):
    data = open(path, "rb").read()
    assert not data or data.endswith(b"\r\n"), "last line without CR LF"
    assert data.count(b"\n") == data.count(b"\r\n"), "a line break that is not CR LF"
    return [unscramble(line) for line in data.split(b"\r\n")[:-1]]


def main():
    kind, path = sys.argv[1], sys.argv[2]
    if kind == "groups":
        for line in lines(path):
            level = len(line) - len(line.lstrip("\t"))
            assert level <= 1, "a line deeper than a member"
            print(("  " if level else "") + line.lstrip("\t"))
    else:
        for line in lines(path):
            parts = line.split("#", 3)
            print("|".join(parts))


if __name__ == "__main__":
    main()
