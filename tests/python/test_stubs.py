"""The type stubs name what the module has: functions, classes, members and
keyword arguments."""

import ast
import os
import re

import stlmesh

STUB_ALIASES = {"PathType"}


def stub_tree():
    path = os.path.join(os.path.dirname(stlmesh.__file__), "__init__.pyi")
    return ast.parse(open(path).read())


def parameters(function_node):
    arguments = function_node.args
    names = [a.arg for a in arguments.posonlyargs + arguments.args + arguments.kwonlyargs]
    return [name for name in names if name != "self"]


def bound_parameters(function):
    """Parameter names from the signature pybind11 writes as a docstring's first line."""
    signature = function.__doc__.splitlines()[0]
    names = re.findall(r"[(,]\s*(\w+)\s*:", signature)
    return [name for name in names if name != "self"]


def public(names):
    return {name for name in names if not name.startswith("_")}


def test_stubs_name_what_the_module_has():
    tree = stub_tree()
    stubbed = {}
    for node in tree.body:
        if isinstance(node, (ast.FunctionDef, ast.ClassDef)):
            stubbed[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            stubbed[node.target.id] = node
        elif isinstance(node, ast.Assign) and node.targets[0].id not in STUB_ALIASES:
            stubbed[node.targets[0].id] = node
    module_names = public(dir(stlmesh)) | {"__version__"}
    # Pictures are stubbed always; they exist where the build can render.
    picture_names = {"render", "thumbnail"}
    assert set(stubbed) - picture_names == module_names - picture_names
    for name, node in stubbed.items():
        if name in picture_names and not hasattr(stlmesh, name):
            continue
        if isinstance(node, ast.FunctionDef):
            assert parameters(node) == bound_parameters(getattr(stlmesh, name)), name
        if isinstance(node, ast.ClassDef):
            members = {item.name: item for item in node.body if hasattr(item, "name")}
            bound = getattr(stlmesh, name)
            assert set(members) >= public(vars(bound)) - {"args", "with_traceback"}, name
            for member, item in members.items():
                attribute = getattr(bound, member)
                if isinstance(item, ast.FunctionDef) and callable(attribute):
                    assert parameters(item) == bound_parameters(attribute), (name, member)
