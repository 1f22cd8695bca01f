"""The Dask cluster a run starts on this machine when it is given none: one
worker process per usable core on 127.0.0.1, each forked from a server that has
loaded Dask and the worker's side of the run already."""

import logging
import os
import sys


def keep_pandas_out():
    """Dask learns the versions of numpy, pandas and lz4 in every process of
    a cluster by importing them. Nothing in a run uses pandas, whose import
    took 0.35 s of each worker's start and of the scheduler's first worker:
    in the run's own processes the import fails, and Dask reports it absent."""
    sys.modules.setdefault("pandas", None)


def start_fork_server():
    """Started before this process imports Dask, the server loads its
    modules (stlmesh.batch.fork_server) meanwhile, rather than after: 15
    workers were up 0.8 s sooner. Started from this process's environment,
    the workers keep the C library's heap trimming: the threshold that Dask
    sets before it starts a worker made each read map its memory afresh, at
    1.6 times the time. Nothing is started where the user has Dask start
    workers another way."""
    if os.environ.get("DASK_DISTRIBUTED__WORKER__MULTIPROCESSING_METHOD") != "forkserver":
        return
    import multiprocessing
    from multiprocessing import forkserver

    multiprocessing.get_context("forkserver").set_forkserver_preload(["stlmesh.batch.fork_server"])
    forkserver.ensure_running()


def stop_fork_server():
    """The server ends on its own only once it sees this process gone;
    stopped here, nothing of the run outlives the program."""
    from multiprocessing import forkserver

    stop = getattr(getattr(forkserver, "_forkserver", None), "_stop", None)
    if stop is not None:
        stop()


def start(workers, memory_limit):
    """A LocalCluster of `workers` processes (None: one per core this
    process may use, as Dask counts them: its affinity and its control
    group's quota, not every core of the machine) of one thread each, and
    its web server on a free port of the loopback only; returns the
    cluster."""
    keep_pandas_out()
    start_fork_server()
    from dask.system import CPU_COUNT
    from distributed import LocalCluster

    return LocalCluster(n_workers=workers or CPU_COUNT, threads_per_worker=1, processes=True,
                        host="127.0.0.1", dashboard_address="127.0.0.1:0",
                        silence_logs=logging.CRITICAL, memory_limit=memory_limit or "auto")
