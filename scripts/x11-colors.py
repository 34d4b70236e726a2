#!/usr/bin/env python3
"""Writes src/Terminal/TerminalXColorData.cpp: the colour names of X11's rgb.txt and what
X11's colour management (Xcms) uses to turn device-independent colours into RGB on a screen
that describes nothing of itself, as on the X servers xterm runs on.

Run it on a display (an Xvfb is started when DISPLAY is unset), with libX11 installed:
    scripts/x11-colors.py [/usr/share/X11/rgb.txt]
"""
import ctypes
import ctypes.util
import os
import subprocess
import sys
import time

RGB_FORMAT = 0x80000000
RGBI_FORMAT = 0x80000001
XYZ_FORMAT = 0x1


class Spec(ctypes.Structure):
    _fields_ = [(name, ctypes.c_double) for name in ('a', 'b', 'c', 'd')]


class XcmsColor(ctypes.Structure):
    _fields_ = [('spec', Spec), ('pixel', ctypes.c_ulong), ('format', ctypes.c_ulong)]


class XColor(ctypes.Structure):
    _fields_ = [('pixel', ctypes.c_ulong), ('red', ctypes.c_ushort), ('green', ctypes.c_ushort),
                ('blue', ctypes.c_ushort), ('flags', ctypes.c_char), ('pad', ctypes.c_char)]


# Names that X servers since 2014 know beyond an older rgb.txt: the CSS colours, and web and
# x11 variants where CSS and X11 disagree. Taken with the server's values when it knows them.
NEWER_NAMES = ['aqua', 'crimson', 'fuchsia', 'indigo', 'lime', 'olive', 'silver', 'teal',
               'rebecca purple', 'rebeccapurple'] + [
    prefix + sep + colour for prefix in ('web', 'x11') for sep in (' ', '')
    for colour in ('gray', 'grey', 'green', 'maroon', 'purple')]


def xcms():
    x11 = ctypes.CDLL(ctypes.util.find_library('X11'))
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDefaultColormap.argtypes = [ctypes.c_void_p, ctypes.c_int]
    x11.XDefaultColormap.restype = ctypes.c_ulong
    x11.XcmsCCCOfColormap.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    x11.XcmsCCCOfColormap.restype = ctypes.c_void_p
    x11.XcmsConvertColors.argtypes = [ctypes.c_void_p, ctypes.POINTER(XcmsColor), ctypes.c_uint,
                                      ctypes.c_ulong, ctypes.c_void_p]
    x11.XcmsScreenWhitePointOfCCC.argtypes = [ctypes.c_void_p]
    x11.XcmsScreenWhitePointOfCCC.restype = ctypes.POINTER(XcmsColor)
    x11.XLookupColor.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_char_p,
                                 ctypes.POINTER(XColor), ctypes.POINTER(XColor)]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit('x11-colors: cannot open the display')
    colormap = x11.XDefaultColormap(display, 0)
    ccc = x11.XcmsCCCOfColormap(display, colormap)

    def server_color(name):
        exact, shown = XColor(), XColor()
        if not x11.XLookupColor(display, colormap, name.encode(), ctypes.byref(exact),
                                ctypes.byref(shown)):
            return None
        return (exact.red >> 8) << 16 | (exact.green >> 8) << 8 | exact.blue >> 8

    def convert(source_format, values, target_format):
        color = XcmsColor()
        color.spec.a, color.spec.b, color.spec.c = values
        color.format = source_format
        x11.XcmsConvertColors(ccc, ctypes.byref(color), 1, target_format, None)
        return color

    white = x11.XcmsScreenWhitePointOfCCC(ccc).contents
    assert white.format == XYZ_FORMAT
    return convert, server_color, (white.spec.a, white.spec.b, white.spec.c)


def inverse(m):
    a, b, c = m[0]
    d, e, f = m[1]
    g, h, i = m[2]
    det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g)
    return [[(e * i - f * h) / det, (c * h - b * i) / det, (b * f - c * e) / det],
            [(f * g - d * i) / det, (a * i - c * g) / det, (c * d - a * f) / det],
            [(d * h - e * g) / det, (b * g - a * h) / det, (a * e - b * d) / det]]


def channel_steps(convert, channel):
    """The least intensity of `channel` that shows as each 8-bit value from 1 to 255."""
    def shown(intensity):
        values = [0.0, 0.0, 0.0]
        values[channel] = intensity
        raw = bytes(convert(RGBI_FORMAT, values, RGB_FORMAT).spec)
        return int.from_bytes(raw[2 * channel:2 * channel + 2], sys.byteorder) >> 8

    steps = []
    for value in range(1, 256):
        low, high = 0.0, 1.0
        for _ in range(48):
            middle = (low + high) / 2
            if shown(middle) >= value:
                high = middle
            else:
                low = middle
        steps.append(high)
    return steps


def names(path, server_color):
    table = {}
    for name in NEWER_NAMES:
        rgb = server_color(name)
        if rgb is not None:
            table[name] = rgb
    with open(path, encoding='latin-1') as lines:
        for line in lines:
            if line.startswith('!') or not line.strip():
                continue
            fields = line.split(None, 3)
            name = fields[3].strip().lower()
            table[name] = ((int(fields[0]) << 16) | (int(fields[1]) << 8) | int(fields[2]))
    return sorted(table.items(), key=lambda item: item[0].encode())


def main():
    rgb_txt = sys.argv[1] if len(sys.argv) > 1 else '/usr/share/X11/rgb.txt'
    server = None
    if not os.environ.get('DISPLAY'):
        server = subprocess.Popen(['Xvfb', ':93', '-nolisten', 'tcp'],
                                  stderr=subprocess.DEVNULL)
        os.environ['DISPLAY'] = ':93'
        time.sleep(1)
    try:
        convert, server_color, white = xcms()
        known = names(rgb_txt, server_color)
        to_xyz = [[0.0] * 3 for _ in range(3)]
        for column in range(3):
            unit = [0.0, 0.0, 0.0]
            unit[column] = 1.0
            xyz = convert(RGBI_FORMAT, unit, XYZ_FORMAT).spec
            for row, value in enumerate((xyz.a, xyz.b, xyz.c)):
                to_xyz[row][column] = value
        to_rgbi = inverse(to_xyz)
        steps = [channel_steps(convert, channel) for channel in range(3)]
    finally:
        if server:
            server.terminate()

    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = os.path.join(root, 'src', 'Terminal', 'TerminalXColorData.cpp')
    with open(out, 'w') as f:
        f.write('// Generated by scripts/x11-colors.py from ' + os.path.basename(rgb_txt) +
                ' and libX11: do not edit.\n')
        f.write('// clang-format off\n#include "TerminalXColorData.h"\n\n')
        f.write('const XColorName xColorNames[] = {\n')
        for name, rgb in known:
            f.write('    {"%s", 0x%06x},\n' % (name, rgb))
        f.write('};\nconst size_t xColorNameCount = sizeof xColorNames / sizeof xColorNames[0];\n\n')
        f.write('const XcmsScreen xcmsScreen = {\n')
        f.write('    {%r, %r, %r},\n' % white)
        f.write('    {\n')
        for row in to_rgbi:
            f.write('        {%r, %r, %r},\n' % tuple(row))
        f.write('    },\n    {\n')
        for channel in steps:
            f.write('        {\n')
            for at in range(0, len(channel), 4):
                f.write('            ' + ' '.join('%r,' % v for v in channel[at:at + 4]) + '\n')
            f.write('        },\n')
        f.write('    },\n};\n')


main()
