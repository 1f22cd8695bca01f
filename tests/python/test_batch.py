"""stlmesh.batch over a real Dask cluster on 127.0.0.1: every file exactly
once with stltool's values, error records, time-outs, a worker killed
mid-run, and a run killed mid-run and resumed."""

import fcntl
import json
import os
import select
import signal
import struct
import subprocess
import sys
import termios
import time

import pytest

import stlmesh
from conftest import TETRAHEDRON, binary_stl, random_binary_stl, torus_facets
from test_reports import same_value

# Only a failsafe: every wait below ends on an event or output first.
FAILSAFE_SECONDS = 240


def batch_command(*arguments, script=False):
    """The run as python3 -m stlmesh.batch, or as the command installed."""
    start = [os.environ["STLMESH_BATCH"]] if script else ["-m", "stlmesh.batch"]
    return [sys.executable, *start, *map(str, arguments)]


def run_batch(*arguments):
    return subprocess.run(batch_command(*arguments), capture_output=True, text=True,
                          timeout=FAILSAFE_SECONDS)


def strict_json(constant):
    raise ValueError(f"{constant} is no JSON")


def records_of(text):
    return [json.loads(line, parse_constant=strict_json) for line in text.splitlines()]


def by_path(records):
    """The records by path, asserting that no path comes twice."""
    paths = [record["path"] for record in records]
    assert len(paths) == len(set(paths)), "a file has two records"
    return {record["path"]: record for record in records}


def comparable(record):
    """A record without what differs from run to run (the times)."""
    return json.dumps({k: v for k, v in record.items() if k not in ("seconds", "read_seconds")},
                      sort_keys=True)


def wait_for(condition, what):
    deadline = time.monotonic() + FAILSAFE_SECONDS
    while not condition():
        assert time.monotonic() < deadline, f"no {what} in {FAILSAFE_SECONDS} s"
        time.sleep(0.02)


@pytest.fixture(scope="module")
def tree(tmp_path_factory, seed_corpus):
    """About 200 files: sound and open meshes in both encodings, the fuzzers'
    odd and broken seeds, files that are no model, a folder named x.stl
    (walked, not read), a FIFO, a dangling link, and files that are no STL
    by their name (left out). Returns the folder and the paths a run must
    report, absolute."""
    root = tmp_path_factory.mktemp("tree")
    expected = []

    def add(relative, data):
        path = root / relative
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_bytes(data)
        expected.append(str(path))

    for i in range(120):
        add(f"sound/part{i:03}.stl", binary_stl(torus_facets(rings=6 + i % 7, sides=4 + i % 5)))
    for i in range(40):
        add(f"open/Scan{i:02}.STL", random_binary_stl(50 + i, seed=i))
    for seed in seed_corpus:
        add(f"seeds/{os.path.basename(seed)}", open(seed, "rb").read())
    add("x.stl/inside.stl", binary_stl(TETRAHEDRON))
    add("refused/empty.stl", b"")
    add("refused/short.stl", bytes(83))
    add("refused/claims_more.stl", binary_stl(TETRAHEDRON, count=66))
    add("refused/junk.stl", b"x" * 4000)
    (root / "notes.txt").write_text("not a model")
    (root / "model.obj").write_text("v 0 0 0\n")
    os.mkfifo(root / "refused" / "fifo.stl")
    expected.append(str(root / "refused" / "fifo.stl"))
    os.symlink(root / "gone.stl", root / "refused" / "dangling.stl")
    expected.append(str(root / "refused" / "dangling.stl"))
    return root, sorted(expected)


def stltool_records(subcommand, paths):
    """stltool's JSON record of each file, all read in one process."""
    run = subprocess.run([os.environ["STLTOOL"], subcommand, "--json", *paths],
                         capture_output=True, text=True)
    return {record["file"]: record for record in records_of(run.stdout)}


@pytest.fixture(scope="module")
def info_run(tree, tmp_path_factory):
    """An uninterrupted info run of the tree over a local cluster of two
    worker processes: its exit status and output."""
    out = tmp_path_factory.mktemp("info") / "info.jsonl"
    run = run_batch("info", tree[0], "--workers", 2, "--out", out)
    return run, out.read_text()


def assert_records_equal_stltool(records, theirs):
    for path, ours in records.items():
        expected = theirs[path]
        assert list(ours)[:4] == ["path", "ok", "error", "seconds"]
        if "error" in expected:
            assert (ours["ok"], ours["error"]) == (False, expected["error"]), path
            assert list(ours)[4:] == [], path
            continue
        assert ours["ok"] and ours["error"] is None, path
        assert list(ours)[4:] == [key for key in expected if key != "file"], path
        for key in list(ours)[4:]:
            if key != "read_seconds":
                assert same_value(ours[key], expected[key]), (path, key, ours[key], expected[key])


@pytest.mark.parametrize("command", ["info", "check"])
def test_every_file_once_with_stltools_values(command, tree, info_run, tmp_path):
    root, expected = tree
    if command == "info":
        run, output = info_run
    else:
        out = tmp_path / "check.jsonl"
        run = run_batch("check", root, "--workers", 2, "--out", out)
        output = out.read_text()
    # Error records for the refused files; nothing else said, and no progress
    # where standard error is no terminal.
    assert run.returncode == 1 and run.stderr == "", run.stderr
    records = by_path(records_of(output))
    assert sorted(records) == expected
    assert_records_equal_stltool(records, stltool_records(command, expected))
    assert not records[str(root / "refused" / "fifo.stl")]["ok"]
    assert records[str(root / "sound" / "part000.stl")]["ok"]


def run_on_a_terminal(*arguments):
    """Runs the installed command with standard error on a pseudo-terminal;
    returns the exit status and what the terminal showed."""
    main, side = os.openpty()
    fcntl.ioctl(side, termios.TIOCSWINSZ, struct.pack("HHHH", 24, 80, 0, 0))
    with open(main, "rb", buffering=0) as terminal:
        process = subprocess.Popen(batch_command(*arguments, script=True), stdin=subprocess.DEVNULL,
                                   stdout=subprocess.DEVNULL, stderr=side, start_new_session=True)
        os.close(side)
        shown = b""
        deadline = time.monotonic() + FAILSAFE_SECONDS
        try:
            while select.select([terminal], [], [], max(0, deadline - time.monotonic()))[0]:
                try:
                    chunk = terminal.read(4096)
                except OSError:  # EIO once the last writer is gone
                    break
                if not chunk:
                    break
                shown += chunk
            return process.wait(timeout=1 if time.monotonic() > deadline else None), shown.decode()
        finally:
            if process.poll() is None:  # with whatever it started
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()


def test_inputs_from_files_folders_and_lists_with_progress(tree, tmp_path):
    root, expected = tree
    listing = tmp_path / "list.txt"
    listing.write_text(f"{root}/sound/part001.stl\n\n{root}/x.stl\n")
    out = tmp_path / "out.jsonl"
    status, shown = run_on_a_terminal("info", f"@{listing}", root / "sound" / "part001.stl",
                                      root / "sound" / "part002.stl", tmp_path / "missing.stl",
                                      "--workers", 1, "--out", out)
    assert status == 1
    assert "4/4 files" in shown and "1 errors" in shown, shown
    records = by_path(records_of(out.read_text()))
    assert list(records) == [str(root / "sound" / "part001.stl"),
                             str(root / "x.stl" / "inside.stl"),
                             str(root / "sound" / "part002.stl"), str(tmp_path / "missing.stl")]
    assert records[str(tmp_path / "missing.stl")]["error"] == (
        "cannot open for reading: No such file or directory")


@pytest.mark.parametrize("arguments, message", [
    (["info", "x.stl", "--scheduler", "tcp://127.0.0.1:1", "--workers", "2"],
     "--workers and --memory-limit are the local cluster's"),
    (["info", "@/no/such/list"], "/no/such/list: cannot read the list"),
    (["info", "x.stl", "--resume"], "--resume needs an output file"),
    (["info", "x.stl", "--timeout", "0"], "must be above 0"),
    (["convert", "x.stl", "--outdir", "o"], "--to"),
])
def test_usage_errors(arguments, message):
    run = run_batch(*arguments)
    assert run.returncode == 2 and message in run.stderr, run.stderr
    assert run.stdout == ""


def test_output_is_never_overwritten(tmp_path):
    out = tmp_path / "out.jsonl"
    out.write_text('{"path": "/a.stl"}\n')
    run = run_batch("info", "x.stl", "--out", out)
    assert run.returncode == 2 and "give --resume" in run.stderr
    assert out.read_text() == '{"path": "/a.stl"}\n'


def test_thumbnails_and_conversions_go_below_outdir(tree, tmp_path):
    if not hasattr(stlmesh, "thumbnail"):
        pytest.skip("a build without the offscreen renderer")
    root, _ = tree
    inputs = [root / "sound" / "part003.stl", root / "open" / "Scan01.STL",
              root / "refused" / "empty.stl"]
    thumbs, converted = tmp_path / "thumbs", tmp_path / "converted"
    run = run_batch("thumbnail", *inputs, "--size", 64, "--workers", 1, "--outdir", thumbs)
    records = by_path(records_of(run.stdout))
    for path in map(str, inputs):  # an empty picture for a file without triangles, as stltool
        made = thumbs / path.lstrip("/")
        assert records[path]["output"] == f"{made}.png"
        subprocess.run([os.environ["STLTOOL"], "thumbnail", "-s", "64", path, tmp_path / "x.png"],
                       check=True)
        assert open(f"{made}.png", "rb").read() == (tmp_path / "x.png").read_bytes()

    run = run_batch("convert", *inputs, "--to", "ply", "--workers", 1, "--outdir", converted)
    records = by_path(records_of(run.stdout))
    assert records[str(inputs[2])]["error"] == "not an STL file: no triangles"
    for path in map(str, inputs[:2]):
        made = stlmesh.read(records[path]["output"])
        assert made.info()["triangles"] == stlmesh.read(path).info()["triangles"]
    # Written whole and renamed: no temporary file is left beside them.
    written = sorted(str(p) for p in thumbs.rglob("*") if p.is_file())
    written += sorted(str(p) for p in converted.rglob("*") if p.is_file())
    assert written == sorted([f"{thumbs}{p}.png" for p in inputs]) + sorted(
        [f"{converted}{p}.ply" for p in inputs[:2]])


def test_a_file_over_the_time_out_gives_a_time_out_record(tmp_path, write_file):
    # A million triangles take far longer than 10 ms to read and weld on
    # any machine, and longer still on a loaded one.
    big = write_file("big.stl", random_binary_stl(1_000_000))
    small = [write_file(f"small{i}.stl", binary_stl(TETRAHEDRON)) for i in range(3)]
    run = run_batch("info", *small, big, *small, "--timeout", 0.01, "--workers", 1)
    records = by_path(records_of(run.stdout))
    assert sorted(records) == sorted(small + [big])
    assert records[big]["error"] == "timed out after 0.01 s"
    assert run.returncode == 1


class FedList:
    """An @LIST that is a FIFO fed by the test: the run cannot end before the
    test closes it, so whatever the test does meanwhile happens mid-run."""

    def __init__(self, folder):
        self.path = folder / "paths.fifo"
        os.mkfifo(self.path)
        self.writer = None

    def feed(self, paths):
        if self.writer is None:
            # Read and write: the open never waits for the run to open it.
            self.writer = open(os.open(self.path, os.O_RDWR), "w")
        self.writer.write("".join(f"{path}\n" for path in paths))
        self.writer.flush()

    def close(self):
        self.writer.close()


def start_process(command, folder):
    return subprocess.Popen(command, cwd=folder, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL, start_new_session=True)


@pytest.fixture
def cluster(tmp_path):
    """A dask-scheduler and two dask-worker processes without nannies on
    127.0.0.1, stopped at the end; yields the scheduler's address and the
    workers' processes."""
    scheduler_file = tmp_path / "scheduler.json"
    processes = [start_process(["dask-scheduler", "--host", "127.0.0.1", "--port", "0",
                                "--no-dashboard", "--dashboard-address", "127.0.0.1:0",
                                "--scheduler-file", scheduler_file], tmp_path)]
    try:
        wait_for(lambda: scheduler_file.exists() and scheduler_file.stat().st_size > 0,
                 "scheduler file")
        workers = [start_process(["dask-worker", "--scheduler-file", scheduler_file,
                                  "--host", "127.0.0.1", "--nthreads", "1", "--no-nanny",
                                  "--no-dashboard", "--local-directory", tmp_path / f"w{i}"],
                                 tmp_path) for i in range(2)]
        processes += workers
        from distributed import Client

        with Client(scheduler_file=str(scheduler_file), timeout=FAILSAFE_SECONDS) as client:
            client.wait_for_workers(2, timeout=FAILSAFE_SECONDS)
            address = client.scheduler.address
        yield address, workers
    finally:
        for process in processes:
            if process.poll() is None:
                process.kill()
            process.wait()


def test_a_worker_killed_mid_run_loses_no_file(tree, tmp_path, cluster):
    address, workers = cluster
    _, expected = tree
    fed = FedList(tmp_path)
    errors = tmp_path / "stderr"
    batch = subprocess.Popen(batch_command("info", f"@{fed.path}", "--scheduler", address,
                                           "--files-per-task", 4),
                             stdout=subprocess.PIPE, stderr=open(errors, "w"), text=True)
    try:
        fed.feed(expected[:120])
        first = batch.stdout.readline()
        workers[0].send_signal(signal.SIGKILL)
        assert workers[0].wait() == -signal.SIGKILL
        fed.feed(expected[120:])
        fed.close()
        rest = batch.stdout.read()
        batch.wait(timeout=FAILSAFE_SECONDS)
    finally:
        if batch.poll() is None:
            batch.kill()
    assert batch.returncode == 1, errors.read_text()
    assert sorted(by_path(records_of(first + rest))) == expected


def test_a_killed_run_resumes_where_it_stopped(tree, info_run, tmp_path):
    _, expected = tree
    out = tmp_path / "out.jsonl"
    fed = FedList(tmp_path)
    batch = subprocess.Popen(batch_command("info", f"@{fed.path}", "--workers", 2, "--out", out),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             start_new_session=True)
    try:
        fed.feed(expected[:150])
        wait_for(lambda: out.exists() and b"\n" in out.read_bytes(), "first record")
    finally:
        # The run and its local cluster's processes, all at once.
        os.killpg(batch.pid, signal.SIGKILL)
        batch.wait()
        fed.close()
    prefix = records_of(out.read_text())
    assert 0 < len(by_path(prefix)) < len(expected)
    # As a write cut off by the kill would leave it.
    with open(out, "a") as cut:
        cut.write('{"path": "/cut/off.st')

    listing = tmp_path / "list.txt"
    listing.write_text("".join(f"{path}\n" for path in expected))
    run = run_batch("info", f"@{listing}", "--workers", 2, "--out", out, "--resume")
    # 1 when an error record is among those made after the kill.
    assert run.returncode in (0, 1), run.stderr
    resumed = records_of(out.read_text())
    assert resumed[: len(prefix)] == prefix
    uninterrupted = records_of(info_run[1])
    assert sorted(map(comparable, resumed)) == sorted(map(comparable, uninterrupted))
