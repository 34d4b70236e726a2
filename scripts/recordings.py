#!/usr/bin/env python3
"""Recorded terminal sessions for tests/Terminal/tst_terminalrecordings.cpp, one folder each in
tests/fixtures/Terminal/recordings (see the README there).

    scripts/recordings.py record NAME COLUMNS ROWS COMMAND [STEP ...]
        Runs COMMAND (through sh, in an empty HOME of its own) on a pseudo-terminal of that
        size with TERM=xterm-256color,
        types each STEP (Python escapes allowed: '\\x1b', '\\r'; 'wait:SECONDS' pauses), keeps
        every byte it writes in NAME/output.bin, ends it, then takes xterm's screen as below.
    scripts/recordings.py expect FOLDER ...
        Plays each folder's output.bin in a real xterm of the folder's size (on an Xvfb of its
        own) and keeps what xterm shows: the screen as xterm prints it with its attributes
        (xterm-screen) and its answer to a cursor position request (xterm-cursor).
"""
import fcntl
import os
import pty
import re
import select
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time
import tty

HERE = os.path.dirname(os.path.abspath(__file__))
RECORDINGS = os.path.join(os.path.dirname(HERE), 'tests', 'fixtures', 'Terminal', 'recordings')


def read_until_quiet(fd, quiet, limit=30.0):
    data = b''
    end = time.time() + limit
    while time.time() < end:
        ready, _, _ = select.select([fd], [], [], quiet)
        if not ready:
            break
        try:
            chunk = os.read(fd, 65536)
        except OSError:
            break
        if not chunk:
            break
        data += chunk
    return data


def record(name, columns, rows, command, steps):
    home = tempfile.mkdtemp(prefix='recording-home-')
    pid, fd = pty.fork()
    if pid == 0:
        os.environ.update(TERM='xterm-256color', LANG='C.UTF-8', LC_ALL='C.UTF-8',
                          COLUMNS=str(columns), LINES=str(rows), HOME=home)
        os.execvp('sh', ['sh', '-c', command])
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack('HHHH', rows, columns, 0, 0))
    output = read_until_quiet(fd, 1.0)
    for step in steps:
        if step.startswith('wait:'):
            time.sleep(float(step[5:]))
        else:
            os.write(fd, step.encode().decode('unicode_escape').encode('latin-1'))
        output += read_until_quiet(fd, 1.0)
    os.kill(pid, signal.SIGKILL)
    os.waitpid(pid, 0)
    shutil.rmtree(home, ignore_errors=True)
    folder = os.path.join(RECORDINGS, name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, 'output.bin'), 'wb') as f:
        f.write(output)
    with open(os.path.join(folder, 'size'), 'w') as f:
        f.write('%dx%d\n' % (columns, rows))
    expect([folder])


def probe(folder):
    """Runs inside xterm: plays the output, asks where the cursor is, prints the screen."""
    fd = sys.stdin.fileno()
    tty.setraw(fd)
    with open(os.path.join(folder, 'output.bin'), 'rb') as f:
        os.write(1, f.read())
    read_until_quiet(fd, 0.5)  # the answers to what the program asked
    os.write(1, b'\x1b[6n')
    answers = read_until_quiet(fd, 0.5)
    with open(os.path.join(folder, 'xterm-cursor'), 'wb') as f:
        f.write(re.findall(rb'\x1b\[\d+;\d+R', answers)[-1])
    os.write(1, b'\x1b[i')
    time.sleep(0.5)


def expect(folders):
    display = ':%d' % (90 + os.getpid() % 500)
    server = subprocess.Popen(['Xvfb', display, '-nolisten', 'tcp', '-screen', '0',
                               '2400x1800x24'], stderr=subprocess.DEVNULL)
    time.sleep(1)
    try:
        for folder in folders:
            folder = os.path.abspath(folder)
            with open(os.path.join(folder, 'size')) as f:
                columns, rows = f.read().strip().split('x')
            screen = os.path.join(folder, 'xterm-screen')
            for stale in (screen, os.path.join(folder, 'xterm-cursor')):
                if os.path.exists(stale):
                    os.remove(stale)
            subprocess.run(['xterm', '-display', display, '-geometry', columns + 'x' + rows,
                            '-u8', '-xrm', 'XTerm*printerCommand: cat > ' + screen,
                            '-xrm', 'XTerm*printAttributes: 2',
                            '-xrm', 'XTerm*printerAutoClose: true',
                            '-xrm', 'XTerm*printerExtent: true',
                            '-e', sys.executable, os.path.abspath(__file__), 'probe', folder],
                           check=True, timeout=60)
            if not os.path.exists(screen):
                sys.exit('recordings: xterm printed no screen for ' + folder)
            print(folder)
    finally:
        server.terminate()


def main():
    if len(sys.argv) >= 6 and sys.argv[1] == 'record':
        record(sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), sys.argv[5], sys.argv[6:])
    elif len(sys.argv) >= 3 and sys.argv[1] == 'expect':
        expect(sys.argv[2:])
    elif len(sys.argv) == 3 and sys.argv[1] == 'probe':
        probe(sys.argv[2])
    else:
        sys.exit(__doc__)


main()
