"""A client of `trovanix agent`: one child process, one JSON request a line, one JSON answer a line.

Standard library only. Every request carries an "id" that the game echoes; an answer is matched to
its request by it, so answers left unread (a request whose answer was never awaited) are skipped
rather than taken for the next one's. Errors the game reports ({"error": ...}) raise AgentError; a
game that has ended raises GameExited with its exit status.
"""
import collections
import json
import os
import shutil
import subprocess

# The longest request line the game reads (docs/agent.md); the client refuses longer ones itself.
MAX_REQUEST_BYTES = 65536


class AgentError(RuntimeError):
    """A request the game refused; the session goes on."""


class GameExited(AgentError):
    """The game's process has ended (or its pipes closed): `status` is its exit status (negative:
    the signal that ended it; None: still running with its pipes closed)."""

    def __init__(self, status, while_doing):
        self.status = status
        super().__init__("the game ended the session while %s (exit status %s)" % (while_doing, status))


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
        self._next_id = 1
        self._pending = collections.deque()  # ids sent whose answers are not read yet, oldest first
        self.skipped = 0  # answers read past because nobody awaited them any more

    @property
    def pid(self):
        return self._process.pid

    def _exited(self, doing):
        try:
            status = self._process.wait(timeout=2)
        except subprocess.TimeoutExpired:
            status = None
        return GameExited(status, doing)

    def send(self, request):
        """Sends a request without waiting for its answer; returns its id (see receive)."""
        request_id = self._next_id
        self._next_id += 1
        line = json.dumps(dict(request, id=request_id), separators=(",", ":"), allow_nan=False)
        if len(line.encode("utf-8")) > MAX_REQUEST_BYTES:
            raise ValueError("a request line is at most %d bytes (this one is %d)" % (MAX_REQUEST_BYTES, len(line)))
        try:
            self._process.stdin.write(line + "\n")
            self._process.stdin.flush()
        except (BrokenPipeError, OSError, ValueError):
            raise self._exited("a request was sent") from None
        self._pending.append(request_id)
        return request_id

    def _read(self):
        try:
            line = self._process.stdout.readline()
        except (OSError, ValueError):
            line = ""
        if not line:
            raise self._exited("an answer was awaited")
        return line.rstrip("\n")

    def receive_line(self, request_id=None):
        """The answer to request `request_id` (default: the oldest unanswered) as the game wrote
        it. Answers to older requests still unread are skipped."""
        if not self._pending:
            raise AgentError("no request is waiting for its answer")
        expected = self._pending[0] if request_id is None else request_id
        if expected not in self._pending:
            raise AgentError("request %r was not sent or is answered already" % (expected,))
        while True:
            line = self._read()
            try:
                answer_id = json.loads(line).get("id")
            except ValueError:
                raise AgentError("the game wrote a line that is not JSON: %r" % line[:200]) from None
            if answer_id not in self._pending:
                raise AgentError("an answer to no request sent (id %r): %s" % (answer_id, line[:200]))
            # In order: every older request's answer comes first, and is dropped.
            while self._pending and self._pending[0] != answer_id:
                self._pending.popleft()
            self._pending.popleft()
            if answer_id == expected:
                return line
            self.skipped += 1

    def receive(self, request_id=None, check=True):
        """The answer to request `request_id` (default: the oldest unanswered), parsed."""
        answer = json.loads(self.receive_line(request_id))
        if check and "error" in answer:
            raise AgentError(answer["error"])
        return answer

    def request(self, request, check=True):
        return self.receive(self.send(request), check)

    def close(self):
        """Ends the game (quit, then a kill if it does not end). Never raises; may be called twice."""
        process = getattr(self, "_process", None)
        if process is None:
            return
        try:
            if process.poll() is None:
                try:
                    process.stdin.write('{"op":"quit"}\n')
                    process.stdin.flush()
                except (BrokenPipeError, OSError, ValueError):
                    pass
                try:
                    process.wait(timeout=10)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        except Exception:  # noqa: BLE001 - close() is called from finally blocks and __del__
            pass
        for stream in (process.stdin, process.stdout):
            try:
                if stream:
                    stream.close()
            except Exception:  # noqa: BLE001
                pass
        self._pending.clear()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
