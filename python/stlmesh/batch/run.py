"""The client's side of a batch run: files go to the cluster in groups as
they are found, records come back and are written as they arrive. Dask
places the tasks and runs a task again when its worker dies; the client
alone writes, once per file, so the output holds every file exactly once."""

import queue
import threading
import uuid

from .inputs import input_files
from .tasks import file_record, run_group

# Files found but not yet written at most: bounds the client's memory on
# millions of files while keeping every worker busy.
FILES_AHEAD = 8192


class InputError(Exception):
    """The inputs cannot be read on; the message names what and why."""


class Grouping:
    """How files are packed into tasks: up to `files` files and `size_bytes`
    bytes a task (a larger file goes alone), so that the scheduler's cost
    per task is small against the work. 2,000 files of 2k-20k triangles on
    15 workers ran in 0.86-0.97 of the time that tasks of half the size
    took, and tasks of twice the size gained no more (medians of paired
    runs on a loaded machine)."""

    def __init__(self, files=64, size_bytes=16 << 20):
        self.files, self.size_bytes = files, size_bytes


class BatchRun:
    """One run of `command` (a tasks.JOBS name) with the worker's `options`:
    `write` takes each record, `progress` is told of each file found and
    done, `threads` is the cluster's worker threads."""

    def __init__(self, client, command, options, write, progress, grouping, threads):
        self.client, self.command, self.options = client, command, options
        self.write, self.progress, self.grouping = write, progress, grouping
        self.threads = max(1, threads)
        self.events = queue.SimpleQueue()
        self.ahead = threading.BoundedSemaphore(FILES_AHEAD)
        self.running = {}
        self.group, self.group_bytes = [], 0
        self.errors = self.unsound = 0

    def _find(self, arguments, skipped):
        try:
            for found in input_files(arguments, skipped):
                self.ahead.acquire()
                self.events.put(("file", found))
            self.events.put(("end", None))
        except OSError as error:  # an @LIST that cannot be read after all
            self.events.put(("failed", InputError(f"{error.filename}: {error.strerror}")))

    def run(self, arguments, skipped):
        """Runs to the end, counting error records and unsound meshes."""
        finder = threading.Thread(target=self._find, args=(arguments, skipped), daemon=True)
        finder.start()
        finding = True
        while finding or self.running or self.group:
            done = []
            for kind, value in self._next_events():
                if kind == "file":
                    self._add(value)
                elif kind == "done":
                    done.append(value)
                elif kind == "end":
                    finding = False
                    self.progress.found_all()
                else:
                    raise value
            self._collect(done)
            # A partial group goes now if the workers would otherwise wait.
            idle = self.events.empty() and len(self.running) < self.threads
            if self.group and (idle or not finding):
                self._submit(self.group)
                self.group, self.group_bytes = [], 0

    def _next_events(self):
        """The next event, waited for, and those queued behind it."""
        events = [self.events.get()]
        try:
            while True:
                events.append(self.events.get_nowait())
        except queue.Empty:
            return events

    def _add(self, found):
        self.progress.found()
        if found.error:
            self._written(file_record(found.path, error=found.error))
            return
        if found.size >= self.grouping.size_bytes:
            self._submit([found.path])
            return
        self.group.append(found.path)
        self.group_bytes += found.size
        if len(self.group) >= self.grouping.files or self.group_bytes >= self.grouping.size_bytes:
            self._submit(self.group)
            self.group, self.group_bytes = [], 0

    def _submit(self, paths):
        future = self.client.submit(run_group, self.command, paths, self.options,
                                    key=f"stlmesh-batch-{self.command}-{uuid.uuid4().hex}",
                                    pure=False)
        self.running[future.key] = (future, paths)
        future.add_done_callback(lambda done: self.events.put(("done", done.key)))

    def _collect(self, keys):
        """Writes the records of the tasks done. Their results are fetched
        together: one at a time, the round trips to the cluster bounded the
        run at about 100 tasks a second (2,000 small files took 1.2 s more
        than their reads)."""
        # A key done twice (a result lost with its worker and made again)
        # is written once.
        tasks = [self.running.pop(key) for key in keys if key in self.running]
        if not tasks:
            return
        try:
            results = self.client.gather([future for future, _ in tasks])
        except Exception:  # some task failed: each is taken on its own
            results = None
        for number, (future, paths) in enumerate(tasks):
            try:
                records = future.result() if results is None else results[number]
            except Exception as error:
                self._failed(paths, error)
                continue
            finally:
                future.release()
            for record in records:
                self._written(record)

    def _failed(self, paths, error):
        """A task that ended without records: its worker died (each time Dask
        ran it) or the task itself failed. Each file is tried alone, so that
        one file that kills its worker costs only its own record."""
        if len(paths) > 1:
            for path in paths:
                self._submit([path])
            return
        self._written(file_record(paths[0], error=f"the worker failed on this file: {error}"))

    def _written(self, record):
        self.write(record)
        self.errors += not record["ok"]
        self.unsound += record.get("sound") is False
        self.progress.done(record)
        self.ahead.release()
