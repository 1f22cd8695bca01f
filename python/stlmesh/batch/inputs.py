"""The files a batch run reads, found lazily so that the run starts at once
on millions of files: paths given, folders walked for *.stl in any case
(sorted, symbolic links to folders not followed), and @LIST files of paths,
one a line, relative to the current folder. Each file comes once, by its
absolute path."""

import os


class InputFile:
    """A file to read, its size for grouping (0 where stat fails: the
    worker's read then says why), or the error that stands for it."""

    __slots__ = ("path", "size", "error")

    def __init__(self, path, size=0, error=None):
        self.path, self.size, self.error = path, size, error


def is_stl_name(name):
    return name.lower().endswith(".stl")


def list_file_paths(argument):
    """The paths an @LIST argument names; raises OSError when it cannot be read."""
    with open(argument[1:], encoding="utf-8", errors="surrogateescape") as listing:
        for line in listing:
            path = line.rstrip("\r\n")
            if path:
                yield path


def _walk(folder):
    failures = []
    for parent, folders, names in os.walk(folder, onerror=failures.append):
        while failures:
            failure = failures.pop()
            yield InputFile(failure.filename, error=f"cannot list the folder: {failure.strerror}")
        folders.sort()
        for name in sorted(names):
            if is_stl_name(name):
                yield InputFile(os.path.join(parent, name))
    for failure in failures:
        yield InputFile(failure.filename, error=f"cannot list the folder: {failure.strerror}")


def _expand(path):
    if os.path.isdir(path):
        yield from _walk(path)
    else:
        yield InputFile(path)


def _sized(found):
    try:
        found.size = os.stat(found.path).st_size
    except OSError:
        pass
    return found


def input_files(arguments, skipped=frozenset()):
    """InputFiles for the arguments, in their order; paths in `skipped`
    (absolute) are left out."""
    seen = set()
    for argument in arguments:
        paths = list_file_paths(argument) if argument.startswith("@") else [argument]
        for path in paths:
            for found in _expand(path):
                found.path = os.path.abspath(found.path)
                if found.path in seen or found.path in skipped:
                    continue
                seen.add(found.path)
                yield found if found.error else _sized(found)
