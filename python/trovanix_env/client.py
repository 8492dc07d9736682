"""A client of `trovanix agent`: one child process, one JSON request a line, one JSON answer a line.

Standard library only. Errors the game reports ({"error": ...}) raise AgentError.
"""
import json
import os
import shutil
import subprocess


class AgentError(RuntimeError):
    """A request the game refused; the session goes on."""


def find_program(pictures=False):
    """The program to start: `trovanix`, or with pictures `trovanix-desktop` (its agent draws the
    camera's view). $TROVANIX_PROGRAM (or $TROVANIX_DESKTOP_PROGRAM), else the name on PATH, else
    the release, ci or dev build of this checkout."""
    variable, name = ("TROVANIX_DESKTOP_PROGRAM", "trovanix-desktop") if pictures else ("TROVANIX_PROGRAM", "trovanix")
    program = os.environ.get(variable)
    if program:
        return program
    found = shutil.which(name)
    if found:
        return found
    here = os.path.dirname(os.path.abspath(__file__))
    for preset in ("release", "ci", "dev"):
        folder = os.path.join(here, "..", "..", "build", preset)
        candidate = os.path.join(folder, "app", "desktop", name) if pictures else os.path.join(folder, name)
        if os.path.exists(candidate):
            return os.path.normpath(candidate)
    raise FileNotFoundError("no %s program: set %s or build it (cmake --preset release)%s" % (
        name, variable, "; pictures need the desktop packages (scripts/setup)" if pictures else ""))


class AgentClient:
    """Starts `trovanix agent` (with pictures: `trovanix-desktop agent`) and talks to it. Use as a
    context manager or call close()."""

    def __init__(self, program=None, data_dir=None, log_level="error", extra_args=(), pictures=False):
        args = [program or find_program(pictures), "agent", "--log-level", log_level]
        if data_dir:
            args += ["--data-dir", str(data_dir)]
        args += list(extra_args)
        # The protocol's lines are UTF-8 whatever the locale (widget texts hold any language).
        self._process = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                         stderr=subprocess.DEVNULL, text=True, encoding="utf-8", bufsize=1)

    def send(self, request):
        """Sends a request without waiting for its answer (see receive)."""
        self._process.stdin.write(json.dumps(request, separators=(",", ":")) + "\n")
        self._process.stdin.flush()

    def receive_line(self):
        """The answer to the oldest request sent, as the game wrote it."""
        line = self._process.stdout.readline()
        if not line:
            raise AgentError("the game ended the session (exit status %s)" % self._process.poll())
        return line.rstrip("\n")

    def receive(self, check=True):
        """The answer to the oldest request sent."""
        answer = json.loads(self.receive_line())
        if check and "error" in answer:
            raise AgentError(answer["error"])
        return answer

    def request(self, request, check=True):
        self.send(request)
        return self.receive(check)

    def close(self):
        if self._process.poll() is None:
            try:
                self.send({"op": "quit"})
                self._process.stdout.readline()
            except (BrokenPipeError, OSError):
                pass
            try:
                self._process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self._process.kill()
                self._process.wait()
        for stream in (self._process.stdin, self._process.stdout):
            if stream:
                stream.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
