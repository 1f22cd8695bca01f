"""stlmesh-batch (python3 -m stlmesh.batch): the command line of a batch run."""

import argparse
import gc
import importlib.util
import logging
import os
import signal
import sys

from . import local_cluster
from .output import OutputError, ResultFile

# As stltool's.
EXIT_SUCCESS, EXIT_FILE_ERROR, EXIT_USAGE, EXIT_UNSOUND = 0, 1, 2, 3

FORMATS = ("stl", "obj", "ply", "off", "3mf")

EPILOG = """\
Inputs are files, folders (walked for *.stl in any case) and @LIST files of
paths, one a line. Each file gives one JSON object on one line: "path" (absolute),
"ok", "error" (the library's message) and "seconds", then stltool info --json's or
check --json's keys, or the "output" written. Thumbnails and conversions go below
--outdir under the file's absolute path with the new suffix appended
(DIR/data/a.stl.png), each written whole or not at all.

Without --scheduler (or DASK_SCHEDULER_ADDRESS) the run starts a Dask cluster on
this machine, one worker process per core it may use. On a cluster of
dask-scheduler and dask-worker, every worker must see the files at the same
paths (shared storage).

Exit status: 0 every file done, 1 some file gave an error record (or the run could
not go on), 2 usage error, 3 (check) some mesh is not sound.
"""


def _positive(kind):
    def parse(text):
        value = kind(text)
        if value <= 0:
            raise argparse.ArgumentTypeError(f"must be above 0: {text}")
        return value

    return parse


def _parser():
    common = argparse.ArgumentParser(add_help=False)
    common.add_argument("inputs", nargs="+", metavar="INPUT",
                        help="STL file, folder of them, or @LIST of paths")
    common.add_argument("--out", metavar="FILE", help="JSON Lines output (default: stdout)")
    common.add_argument("--resume", action="store_true",
                        help="go on with --out: skip the files it holds")
    common.add_argument("--scheduler", metavar="ADDRESS",
                        help="a running Dask scheduler, tcp://HOST:8786")
    common.add_argument("--workers", type=_positive(int), metavar="N",
                        help="worker processes of the local cluster (default: the usable cores)")
    common.add_argument("--memory-limit", metavar="BYTES",
                        help="per local worker, as Dask takes it (4GB; default: memory / workers)")
    common.add_argument("--timeout", type=_positive(float), default=60.0, metavar="SECONDS",
                        help="a file taking longer gives an error record (default 60)")
    common.add_argument("--files-per-task", type=_positive(int), default=64, metavar="N",
                        help="small files grouped in one task at most (default 64)")
    with_outdir = argparse.ArgumentParser(add_help=False)
    with_outdir.add_argument("--outdir", required=True, metavar="DIR",
                             help="folder of the written files")

    parser = argparse.ArgumentParser(
        prog="stlmesh-batch", formatter_class=argparse.RawDescriptionHelpFormatter,
        description="Reads many STL files on a Dask cluster, one JSON record per file.",
        epilog=EPILOG)
    from stlmesh import __version__
    parser.add_argument("--version", action="version", version=f"stlmesh-batch {__version__}")
    commands = parser.add_subparsers(dest="command", required=True, metavar="COMMAND")
    commands.add_parser("info", parents=[common], help="each file's counts, box, area, volume")
    commands.add_parser("check", parents=[common], help="each mesh's health")
    thumbnail = commands.add_parser("thumbnail", parents=[common, with_outdir],
                                    help="a PNG thumbnail of each file, as stltool draws it")
    thumbnail.add_argument("-s", "--size", type=_positive(int), default=256, metavar="PIXELS",
                           help="width and height (default 256)")
    convert = commands.add_parser("convert", parents=[common, with_outdir],
                                  help="each file written in another format")
    convert.add_argument("--to", choices=FORMATS, required=True, help="the format to write")
    convert.add_argument("--ascii", action="store_true", help="ASCII STL or PLY (default binary)")
    return parser


def _worker_options(arguments):
    options = {"timeout": arguments.timeout}
    if arguments.command in ("thumbnail", "convert"):
        options["outdir"] = os.path.abspath(arguments.outdir)
    if arguments.command == "thumbnail":
        options["size"] = arguments.size
    if arguments.command == "convert":
        options.update(to=arguments.to, ascii=arguments.ascii)
    return options


def _usage_problem(arguments):
    address = arguments.scheduler or os.environ.get("DASK_SCHEDULER_ADDRESS")
    if address and (arguments.workers or arguments.memory_limit):
        return "--workers and --memory-limit are the local cluster's: give them to dask-worker"
    if arguments.command == "thumbnail":
        import stlmesh

        if not hasattr(stlmesh, "thumbnail"):
            return "this stlmesh was built without the offscreen renderer: no thumbnails"
    for argument in arguments.inputs:
        if argument.startswith("@"):
            # Not opened here: the list may be a pipe that a writer fills.
            if not os.access(argument[1:], os.R_OK) or os.path.isdir(argument[1:]):
                return f"{argument[1:]}: cannot read the list"
    return None


def _connect(arguments):
    """A client of the cluster named, or of one started on this machine;
    returns (client, local cluster or None)."""
    address = arguments.scheduler or os.environ.get("DASK_SCHEDULER_ADDRESS")
    cluster = None if address else local_cluster.start(arguments.workers, arguments.memory_limit)
    from distributed import Client

    return Client(address or cluster), cluster


def _threads(client):
    return sum(client.nthreads().values()) or 1


def _configure_dask():
    """Before Dask is imported: its own log lines (workers starting, stale
    folders purged, a worker's heartbeat cut off by the cluster closing) are
    no output of ours; what fails a file is in its record; and local
    workers are forked from a process that has Dask loaded already, which
    starts 15 of them in 1.3 s instead of 2.7 s and stops them in 0.1 s
    instead of 1.2 s. Set in the environment, the workers take it too; a
    user's own setting wins."""
    os.environ.setdefault("DASK_LOGGING__DISTRIBUTED", "critical")
    os.environ.setdefault("DASK_DISTRIBUTED__WORKER__MULTIPROCESSING_METHOD", "forkserver")
    logging.getLogger("distributed").setLevel(logging.CRITICAL)


def main(argv=None):
    """The program: returns its exit status. What it loaded is then left to
    the exit as it is (with Dask loaded, the interpreter's last passes over
    every object took 0.25 s)."""
    try:
        return _main(argv)
    finally:
        gc.freeze()


def _main(argv):
    arguments = _parser().parse_args(argv)
    _configure_dask()
    problem = _usage_problem(arguments)
    if problem:
        print(f"stlmesh-batch: {problem}", file=sys.stderr)
        return EXIT_USAGE
    if importlib.util.find_spec("distributed") is None:
        print("stlmesh-batch: needs Dask distributed (Debian: python3-distributed)",
              file=sys.stderr)
        return EXIT_FILE_ERROR
    try:
        output = ResultFile(arguments.out, arguments.resume)
    except OutputError as error:
        print(f"stlmesh-batch: {error}", file=sys.stderr)
        return EXIT_USAGE if error.usage else EXIT_FILE_ERROR
    try:
        return _run(arguments, output)
    except KeyboardInterrupt:
        return 128 + signal.SIGINT
    finally:
        output.close()


def _run(arguments, output):
    from .progress import Progress
    from .run import BatchRun, Grouping, InputError

    try:
        client, cluster = _connect(arguments)
    except (OSError, TimeoutError) as error:
        print(f"stlmesh-batch: cannot start or reach the cluster: {error}", file=sys.stderr)
        return EXIT_FILE_ERROR
    progress = Progress()
    try:
        run = BatchRun(client, arguments.command, _worker_options(arguments), output.write,
                       progress, Grouping(files=arguments.files_per_task), _threads(client))
        run.run(arguments.inputs, output.done)
    except InputError as error:
        print(f"stlmesh-batch: {error}", file=sys.stderr)
        return EXIT_FILE_ERROR
    except OSError as error:
        print(f"stlmesh-batch: cannot write the output: {error.strerror}", file=sys.stderr)
        return EXIT_FILE_ERROR
    finally:
        progress.close()
        client.close()
        if cluster is not None:
            cluster.close()
            local_cluster.stop_fork_server()
    if run.errors:
        return EXIT_FILE_ERROR
    return EXIT_UNSOUND if run.unsound else EXIT_SUCCESS
