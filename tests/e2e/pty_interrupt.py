"""Runs the program on a pseudo-terminal, answers the display question with 3, presses the
terminal's interrupt key (Ctrl+C) once its window is shown, and prints all that the terminal
showed, then the exit status on a line of its own. Usage: pty_interrupt.py PROGRAM."""

import os
import pty
import select
import subprocess
import sys
import time

program = sys.argv[1]
pid, fd = pty.fork()
if pid == 0:
    os.execv(program, [program])

shown = b""


def read_for(seconds):
    """Collects the terminal's output for a while; False once the program has closed it."""
    global shown
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        ready, _, _ = select.select([fd], [], [], 0.05)
        if ready:
            try:
                data = os.read(fd, 4096)
            except OSError:
                return False
            if not data:
                return False
            shown += data
    return True


def window_shown():
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", "^Quorvane$"],
                           capture_output=True)
    return bool(found.stdout.strip())


read_for(0.3)
os.write(fd, b"3\n")
for _ in range(200):
    read_for(0.05)
    if window_shown():
        break
read_for(0.5)
os.write(fd, b"\x03")
deadline = time.monotonic() + 15
while time.monotonic() < deadline and read_for(0.2):
    pass
_, status = os.waitpid(pid, 0)
sys.stdout.buffer.write(shown)
print("\nstatus", os.waitstatus_to_exitcode(status))
