"""Long calls release the GIL, so other Python threads run meanwhile.

With a switch interval longer than the test, the interpreter never takes the
GIL from a thread that holds it: the main thread can run while the worker
is inside a call only if that call let the GIL go. The worker repeats the
call until it sees that the main thread has run; it gives up after a bound,
so a call that keeps the GIL fails the test instead of hanging it."""

import os
import subprocess
import sys
import threading

import pytest

import stlmesh
from conftest import random_binary_stl

ATTEMPTS = 50


def runs_beside(call):
    """Whether the main thread ran while `call` was under way in another."""
    started, main_ran, seen = threading.Event(), [False], [False]

    def worker():
        started.set()
        for _ in range(ATTEMPTS):
            call()
            if main_ran[0]:
                seen[0] = True
                return

    interval = sys.getswitchinterval()
    sys.setswitchinterval(1000)
    try:
        thread = threading.Thread(target=worker)
        thread.start()
        started.wait()
        main_ran[0] = True
        thread.join()
    finally:
        sys.setswitchinterval(interval)
    return seen[0]


@pytest.fixture(scope="module")
def big_file(tmp_path_factory):
    path = tmp_path_factory.mktemp("threads") / "big.stl"
    path.write_bytes(random_binary_stl(200000))
    return str(path)


def test_long_calls_release_the_gil(big_file, tmp_path):
    mesh = stlmesh.read(big_file)
    calls = {
        "read": lambda: stlmesh.read(big_file),
        "write": lambda: mesh.write(tmp_path / "out.stl"),
        "check": mesh.check,
        "info": mesh.info,
        "smoothed": lambda: mesh.smoothed(30),
    }
    for name, call in calls.items():
        assert runs_beside(call), name


def test_a_call_that_keeps_the_gil_is_told_apart():
    def busy():
        sum(range(20000))

    assert not runs_beside(busy)


def test_threads_using_arrays_for_the_first_time_at_once(tmp_path):
    """In a fresh interpreter, eight threads start together on their first
    arrays: none waits for ever on another (the bound only ends a hang)."""
    path = tmp_path / "small.stl"
    path.write_bytes(random_binary_stl(20000))
    code = f"""
import threading, stlmesh
start = threading.Barrier(8)
def first_arrays():
    start.wait()
    for _ in range(5):
        mesh = stlmesh.read({str(path)!r})
        mesh.vertices, mesh.triangles, mesh.facet_colors
threads = [threading.Thread(target=first_arrays) for _ in range(8)]
for thread in threads:
    thread.start()
for thread in threads:
    thread.join()
"""
    for _ in range(3):
        subprocess.run([sys.executable, "-c", code], check=True, timeout=120, env=os.environ)


@pytest.mark.skipif(len(os.sched_getaffinity(0)) < 2, reason="one core: every call runs alone")
def test_limit_cores_keeps_the_library_on_the_calling_thread(big_file):
    """In a fresh interpreter (the library keeps the threads it starts): a
    read under limit_cores(1) starts none and gives the same mesh; the same
    read with the cap lifted does start some."""
    code = f"""
import os, stlmesh
threads = lambda: len(os.listdir("/proc/self/task"))
stlmesh.limit_cores(1)
capped = stlmesh.read({big_file!r})
print(threads())
stlmesh.limit_cores(0)
free = stlmesh.read({big_file!r})
print(threads())
assert (capped.vertices == free.vertices).all() and (capped.triangles == free.triangles).all()
"""
    run = subprocess.run([sys.executable, "-c", code], check=True, timeout=120, env=os.environ,
                         capture_output=True, text=True)
    assert [int(count) > 1 for count in run.stdout.split()] == [False, True]
