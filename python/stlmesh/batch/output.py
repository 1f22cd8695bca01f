"""The run's output: JSON Lines, each record one whole line, appended with
one write as it arrives, so that a run killed at any moment leaves a file
of whole records (a cut-off last line at worst, which a resumed run drops
before it appends)."""

import json
import math
import os
import sys


class OutputError(Exception):
    """The output cannot be used; the message names it and why. `usage` is
    true for a mistake in the command line rather than in the file."""

    def __init__(self, message, usage=False):
        super().__init__(message)
        self.usage = usage


def _json_ready(value):
    """JSON has no infinity or NaN: such a float is null, as stltool writes it."""
    if isinstance(value, float) and not math.isfinite(value):
        return None
    if isinstance(value, dict):
        return {key: _json_ready(item) for key, item in value.items()}
    if isinstance(value, list):
        return [_json_ready(item) for item in value]
    return value


def record_line(record):
    text = json.dumps(_json_ready(record), separators=(",", ":"), allow_nan=False)
    return (text + "\n").encode("utf-8")


def _done_paths(data, name):
    """The paths the whole lines of an earlier run's output hold."""
    done = set()
    for number, line in enumerate(data.splitlines(), start=1):
        try:
            done.add(json.loads(line)["path"])
        except (ValueError, KeyError, TypeError):
            raise OutputError(f"{name}: line {number} is not a record of a batch run") from None
    return done


class ResultFile:
    """Where the records go: a file (created, or resumed when `resume`), or
    standard output when path is None or "-"."""

    def __init__(self, path, resume):
        self.done = set()
        if path in (None, "-"):
            if resume:
                raise OutputError("--resume needs an output file (--out)", usage=True)
            self.descriptor, self.owned = sys.stdout.fileno(), False
            return
        try:
            flags = os.O_WRONLY | os.O_CREAT | os.O_APPEND | os.O_CLOEXEC
            self.descriptor = os.open(path, flags, 0o666)
        except OSError as error:
            raise OutputError(f"{path}: cannot open for writing: {error.strerror}") from None
        self.owned = True
        try:
            self._take_over(path, resume)
        except BaseException:
            os.close(self.descriptor)
            raise

    def _take_over(self, path, resume):
        with open(path, "rb") as existing:
            data = existing.read()
        if data and not resume:
            raise OutputError(f"{path}: holds records already: give --resume to go on with them, "
                              "or another --out", usage=True)
        whole = data[: data.rfind(b"\n") + 1]
        self.done = _done_paths(whole.decode("utf-8", "surrogateescape"), path)
        if len(whole) < len(data):
            os.ftruncate(self.descriptor, len(whole))

    def write(self, record):
        line = memoryview(record_line(record))
        while line:
            line = line[os.write(self.descriptor, line):]

    def close(self):
        if self.owned:
            os.close(self.descriptor)
