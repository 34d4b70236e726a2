#!/usr/bin/env python3
# Prints the range table of src/Terminal/TerminalCharacterWidth.cpp: the code points
# from U+0300 up that take 0 or 2 cells. Widths are glibc's wcwidth() under C.UTF-8; characters
# that glibc does not know yet and that Unicode 15 assigned (Debian's unicode-data package)
# get glibc's rule: 0 for Mn, Me and Cf, 2 for East Asian Wide and Fullwidth.
import ctypes
import locale

UNICODE = "/usr/share/unicode/"
VERSION = "15.0"


def ranges(name):
    with open(UNICODE + name, encoding="utf-8") as data:
        for line in data:
            line = line.split("#")[0].strip()
            if line:
                fields = [field.strip() for field in line.split(";")]
                bounds = fields[0].split("..")
                yield int(bounds[0], 16), int(bounds[-1], 16), fields[1]


def categories():
    result, first = {}, None
    with open(UNICODE + "UnicodeData.txt", encoding="utf-8") as data:
        for line in data:
            fields = line.split(";")
            code = int(fields[0], 16)
            if fields[1].endswith("First>"):
                first = code
                continue
            for c in range(first if fields[1].endswith("Last>") else code, code + 1):
                result[c] = fields[2]
    return result


def main():
    locale.setlocale(locale.LC_ALL, "C.UTF-8")
    wcwidth = ctypes.CDLL(None).wcwidth
    added = {c for a, b, age in ranges("DerivedAge.txt") if age == VERSION
             for c in range(a, b + 1)}
    wide = {c for a, b, width in ranges("EastAsianWidth.txt") if width in ("W", "F")
            for c in range(a, b + 1)}
    category = categories()

    table = []
    for c in range(0x300, 0x110000):
        width = wcwidth(c)
        if width < 0 and c in added:
            width = 0 if category.get(c) in ("Mn", "Me", "Cf") else 2 if c in wide else 1
        if width not in (0, 2):
            continue
        if table and table[-1][2] == width and table[-1][1] + 1 == c:
            table[-1][1] = c
        else:
            table.append([c, c, width])
    print(", ".join("{0x%04X, 0x%04X, %d}" % tuple(entry) for entry in table))


main()
