"""The worker's side of a batch run: one task reads a group of files through
stlmesh, each on a helper thread with the GIL released, and returns one
record per file. A file that fails gives an error record; a file that takes
longer than the time-out gives one too, and its helper thread is left to
finish (or hang) alone while the task goes on with a fresh one."""

import os
import queue
import threading
import time
import warnings

import stlmesh

# What a read mended is stltool's warning on stderr, not part of its JSON
# record; in a worker it would only fill the log.
warnings.filterwarnings("ignore", category=stlmesh.StlWarning)


def output_path(options, path, suffix):
    """Where a file's thumbnail or conversion goes: its absolute path kept
    below the output folder, the suffix appended to the whole name, so that
    no two inputs (a.stl, a.STL, a.obj) share an output."""
    return os.path.join(options["outdir"], path.lstrip(os.sep)) + suffix


def info_fields(path, options):
    return stlmesh.read(path).info()


def check_fields(path, options):
    return stlmesh.read(path).check()


def thumbnail_fields(path, options):
    target = output_path(options, path, ".png")
    os.makedirs(os.path.dirname(target), exist_ok=True)
    stlmesh.thumbnail(path, target, size=options["size"])
    return {"output": target}


def convert_fields(path, options):
    target = output_path(options, path, "." + options["to"])
    os.makedirs(os.path.dirname(target), exist_ok=True)
    stlmesh.read(path).write(target, binary=not options["ascii"])
    return {"output": target}


# The commands: what each does with one file, giving the fields of its record.
JOBS = {
    "info": info_fields,
    "check": check_fields,
    "thumbnail": thumbnail_fields,
    "convert": convert_fields,
}


def file_record(path, fields=None, error=None, seconds=0.0):
    """One file's record: the path, whether it went well, the library's
    message when not, the seconds it took, then the command's fields."""
    record = {"path": path, "ok": error is None, "error": error, "seconds": seconds}
    if fields:
        record.update(fields)
    return record


def error_text(error, path):
    """The library's line for a failure, as stltool prints it after the path:
    an OSError's strerror, else the message without its ": PATH"."""
    if isinstance(error, OSError) and error.strerror:
        return error.strerror
    text = str(error) or type(error).__name__
    suffix = ": " + os.fsdecode(getattr(error, "filename", None) or path)
    return text[: -len(suffix)] if text.endswith(suffix) else text


class _Attempt:
    """One file's job, run on a helper thread; `done` is set when it ends."""

    def __init__(self, job, path, options):
        self.job, self.path, self.options = job, path, options
        self.fields = self.error = None
        self.done = threading.Event()

    def run(self):
        try:
            self.fields = self.job(self.path, self.options)
        except Exception as error:
            self.error = error_text(error, self.path)
        finally:
            self.done.set()


class _Helper(threading.Thread):
    """Runs attempts one after the other until it is given None. A daemon,
    so that one stuck in a file never keeps the worker from exiting."""

    def __init__(self):
        super().__init__(daemon=True, name="stlmesh-batch-file")
        self.attempts = queue.SimpleQueue()
        self.start()

    def run(self):
        while (attempt := self.attempts.get()) is not None:
            attempt.run()


class FileRunner:
    """Gives each file at most `timeout` seconds. A file still running then,
    or one that took longer in the end, gets a time-out record."""

    def __init__(self, timeout):
        self.timeout = timeout
        self.helper = None

    def record(self, job, path, options):
        if self.helper is None:
            self.helper = _Helper()
        attempt = _Attempt(job, path, options)
        started = time.perf_counter()
        self.helper.attempts.put(attempt)
        finished = attempt.done.wait(self.timeout)
        seconds = time.perf_counter() - started
        if not finished:
            self.helper.attempts.put(None)
            self.helper = None
        if not finished or seconds > self.timeout:
            return file_record(path, error=f"timed out after {self.timeout:g} s", seconds=seconds)
        return file_record(path, attempt.fields, attempt.error, seconds)

    def close(self):
        if self.helper is not None:
            self.helper.attempts.put(None)


def take_worker_cores():
    """The library's calls on a Dask worker spread over as many cores as the
    worker has threads, Dask's share of the machine for it: 15 workers each
    spreading its reads over every core start many times the cores in
    threads, which only take turns (200 files of 1M triangles took 1.06
    times as long, and as much more CPU, as on one core a worker)."""
    from distributed import get_worker

    try:
        threads = get_worker().state.nthreads
    except ValueError:  # not on a worker
        return
    stlmesh.limit_cores(threads)


def run_group(command, paths, options):
    """The task: one record per path, in order. `options` is a dict of the
    run's settings (timeout; outdir, size, to, ascii where the command
    uses them)."""
    take_worker_cores()
    job = JOBS[command]
    runner = FileRunner(options["timeout"])
    try:
        return [runner.record(job, path, options) for path in paths]
    finally:
        runner.close()
