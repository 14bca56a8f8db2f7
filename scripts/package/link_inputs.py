"""What a CMake target of a mingw-w64 build links: every library and object file named on the
link command that CMake generated for it, with those the compiler driver adds on its own (the C++
runtime, the C run time, winpthreads), each resolved to the file the linker reads."""
import os
import shlex
import subprocess

# Where CMake puts the link command of each packaged program, under the build folder.
TARGETS = {
    "Fetchling.mfx": ("src", "Fetchling"),
    "fetchling.exe": ("tools", "fetchling"),
}


class LinkError(Exception):
    pass


def _expand(args, cwd):
    """The arguments with each @FILE replaced by the arguments that file holds."""
    expanded = []
    for arg in args:
        if arg.startswith("@"):
            with open(os.path.join(cwd, arg[1:]), encoding="utf-8") as held:
                expanded += _expand(shlex.split(held.read()), cwd)
        else:
            expanded.append(arg)
    return expanded


def _link_command(build, program):
    folder, target = TARGETS[program]
    cwd = os.path.join(build, folder)
    path = os.path.join(cwd, "CMakeFiles", f"{target}.dir", "link.txt")
    try:
        with open(path, encoding="utf-8") as link:
            lines = [line for line in link.read().splitlines() if " -o " in line]
    except FileNotFoundError:
        raise LinkError(f"no link command at {path}: is {build} a configured Windows build?")
    if not lines:
        raise LinkError(f"{path} holds no link command")
    return shlex.split(lines[-1]), cwd


def _driver_additions(command, cwd):
    """The search folders, libraries and objects that the driver hands the linker besides the
    command's own, read from what it would run (-###), which runs nothing."""
    shown = subprocess.run(command + ["-###"], cwd=cwd, capture_output=True, text=True)
    if shown.returncode != 0:
        raise LinkError(f"{command[0]} -### failed: {shown.stderr.strip()}")
    linker = [line for line in shown.stderr.splitlines()
              if line.startswith(" ") and ("collect2" in line or "/ld" in line)]
    if not linker:
        raise LinkError(f"{command[0]} -### showed no linker command")
    args = shlex.split(linker[-1])
    if any(arg.startswith("@") for arg in args):
        raise LinkError(f"{command[0]} hands the linker a response file that -### does not keep")
    folders = [arg[2:] for arg in args if arg.startswith("-L")]
    libraries = [arg[2:] for arg in args if arg.startswith("-l")]
    objects = [arg for arg in args if os.path.isabs(arg) and arg.endswith((".o", ".a"))]
    return folders, libraries, objects


def _resolve(name, folders):
    # Linked with -static, so only the archive counts.
    for folder in folders:
        candidate = os.path.join(folder, f"lib{name}.a")
        if os.path.isfile(candidate):
            return os.path.realpath(candidate)
    raise LinkError(f"-l{name} is in none of {folders}")


def link_inputs(build, program):
    """The real paths of the archives and objects that link `program` of `build`."""
    command, cwd = _link_command(build, program)
    args = _expand(command, cwd)
    folders, libraries, files = [], [], []
    skip = False
    for arg in args[1:]:
        if skip:
            skip = False
        elif arg == "-o":
            skip = True
        elif arg.startswith("-L"):
            folders.append(arg[2:])
        elif arg.startswith("-l"):
            libraries.append(arg[2:])
        elif not arg.startswith("-") and arg.endswith((".a", ".o", ".obj")):
            files.append(os.path.realpath(os.path.join(cwd, arg)))
    # Given its own arguments whole, the driver names every library on the linker's command line;
    # given @FILE, it would hand them on in a temporary file.
    driver_folders, driver_libraries, driver_objects = _driver_additions(args, cwd)
    folders += driver_folders
    resolved = {_resolve(name, folders) for name in libraries + driver_libraries}
    return sorted(resolved | set(files) | {os.path.realpath(o) for o in driver_objects})
