"""The notices a package owes: each file that links a packaged program is traced to the Debian
source package it came from, and that package's copyright file is what travels with the program.

  - files of the build folder itself are the project's own (LICENSE);
  - files under a dependency prefix of the build (scripts/deps/build-deps.sh, named
    NAME-TARGET-VERSION-HASH) were cross-built from Debian's source package that the recipe names
    for NAME: its debian/copyright is fetched with apt-get source, once, and kept in the cache;
  - any other file belongs to an installed Debian package (dpkg -S): its
    /usr/share/doc/PACKAGE/copyright.
A file that none of these accounts for is an error: its notice would be unknown."""
import glob
import os
import re
import subprocess
import tarfile
import tempfile
import textwrap

import link_inputs

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
RECIPE = os.path.join(REPO, "scripts", "deps", "build-deps.sh")
RULE = "=" * 76
PREFIX_NAME = re.compile(r"^(?P<name>[a-z0-9_]+)-(?P<target>[a-z]+)-(?P<version>.+)-[0-9a-f]{16}$")
HEADING = re.compile(r"^" + RULE + r"\n(?P<source>\S+) (?P<version>\S+)\n", re.M)


class NoticeError(Exception):
    pass


class Component:
    """One Debian source package linked into one or more of the programs."""

    def __init__(self, source, version, built_here, copyright_text, binary=None):
        self.source = source
        self.version = version
        self.built_here = built_here  # cross-built from the source by build-deps.sh
        self.binaries = {binary} if binary else set()
        self.copyrights = [copyright_text]
        self.programs = set()
        self.files = set()

    def merge(self, other):
        """Takes in another binary package of the same source."""
        self.binaries |= other.binaries
        self.copyrights += [text for text in other.copyrights if text not in self.copyrights]

    def origin(self):
        if self.built_here:
            return (f"cross-built by this project from Debian's source package {self.source} "
                    f"{self.version} (scripts/deps/build-deps.sh)")
        plural = "s" if len(self.binaries) > 1 else ""
        return f"Debian's binary package{plural} {', '.join(sorted(self.binaries))}"


def _run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, **kwargs)


def _build_prefixes(build):
    """The dependency prefixes that the build was configured with."""
    with open(os.path.join(build, "CMakeCache.txt"), encoding="utf-8") as cache:
        for line in cache:
            if line.startswith("FETCHLING_WINDOWS_PREFIXES:"):
                return [os.path.realpath(p) for p in line.split("=", 1)[1].strip().split(";") if p]
    raise NoticeError(f"{build} names no dependency prefixes: not a Windows build")


def _recipe_sources():
    """NAME -> Debian source package, as build-deps.sh's `dependency NAME PACKAGE` calls say."""
    with open(RECIPE, encoding="utf-8") as recipe:
        return dict(re.findall(r"\$\(dependency (\S+) ([^\s)]+)\)", recipe.read()))


def _source_version(package, mangled):
    """The source version whose name build-deps.sh turned into `mangled` for its prefix."""
    shown = _run(["apt-cache", "showsrc", package])
    for version in re.findall(r"^Version: (\S+)$", shown.stdout, re.M):
        if re.sub(r"[:~+]", "_", version) == mangled:
            return version
    raise NoticeError(f"no source version of {package} is named {mangled} (apt-cache showsrc)")


def _fetched_copyright(package, version, cache):
    """debian/copyright of the source package, downloaded once and kept in `cache`."""
    kept = os.path.join(cache, "notices", f"{package}_{version.replace(':', '_')}.copyright")
    if os.path.isfile(kept):
        with open(kept, encoding="utf-8") as text:
            return text.read()
    with tempfile.TemporaryDirectory() as work:
        fetched = _run(["apt-get", "source", "--download-only", "-qq", "--only-source",
                        f"{package}={version}"], cwd=work)
        if fetched.returncode != 0:
            raise NoticeError(f"apt-get source {package}={version} failed: {fetched.stderr.strip()}")
        text = None
        for debian in glob.glob(os.path.join(work, "*.debian.tar.*")):
            with tarfile.open(debian) as tar:
                text = tar.extractfile("debian/copyright").read().decode("utf-8")
        if text is None:  # a source package of the older format: its debian/ is a diff
            dsc = glob.glob(os.path.join(work, "*.dsc"))[0]
            unpacked = os.path.join(work, "tree")
            _run(["dpkg-source", "--no-check", "-x", dsc, unpacked], check=True)
            with open(os.path.join(unpacked, "debian", "copyright"), encoding="utf-8") as file:
                text = file.read()
    os.makedirs(os.path.dirname(kept), exist_ok=True)
    with open(kept + ".new", "w", encoding="utf-8") as file:
        file.write(text)
    os.replace(kept + ".new", kept)
    return text


def _from_prefix(prefix, recipe):
    match = PREFIX_NAME.match(os.path.basename(prefix))
    if not match or match["name"] not in recipe:
        raise NoticeError(f"{prefix} is not a prefix that build-deps.sh names")
    package = recipe[match["name"]]
    version = _source_version(package, match["version"])
    text = _fetched_copyright(package, version, os.path.dirname(prefix))
    return Component(package, version, True, text)


def _installed_owners(paths):
    """path -> the installed Debian binary package that holds it."""
    shown = _run(["dpkg", "-S"] + paths)
    owners = {}
    for line in shown.stdout.splitlines():
        package, _, path = line.partition(": ")
        if path in paths and "," not in package:
            owners[path] = package.split(":")[0]
    missing = [path for path in paths if path not in owners]
    if missing:
        raise NoticeError("no Debian package holds " + ", ".join(missing) + ": its notice is unknown")
    return owners


def _from_binary_package(package):
    shown = _run(["dpkg-query", "-W", "-f=${source:Package} ${source:Version}", package])
    source, version = shown.stdout.split()
    path = f"/usr/share/doc/{package}/copyright"
    try:
        with open(path, encoding="utf-8") as file:
            text = file.read()
    except FileNotFoundError:
        raise NoticeError(f"{package} is linked in but has no {path}")
    return Component(source, version, False, text, package)


def linked_components(build):
    """The components linked into the packaged programs of `build`, by source package."""
    build_root = os.path.realpath(build) + os.sep
    prefixes = _build_prefixes(build)
    recipe = _recipe_sources()
    made = {}  # prefix or binary package -> Component
    system = {}  # path -> programs, for one dpkg -S
    components = {}

    def add(component, program, path):
        kept = components.setdefault(component.source, component)
        if kept is not component:
            kept.merge(component)
        kept.programs.add(program)
        kept.files.add(os.path.basename(path))

    for program in link_inputs.TARGETS:
        for path in link_inputs.link_inputs(build, program):
            if path.startswith(build_root):
                continue  # the project's own
            prefix = next((p for p in prefixes if path.startswith(p + os.sep)), None)
            if prefix:
                if prefix not in made:
                    made[prefix] = _from_prefix(prefix, recipe)
                add(made[prefix], program, path)
            else:
                system.setdefault(path, set()).add(program)
    if system:
        for path, package in _installed_owners(sorted(system)).items():
            if package not in made:
                made[package] = _from_binary_package(package)
            for program in system[path]:
                add(made[package], program, path)
    return [components[source] for source in sorted(components)]


def render(components, version):
    """THIRD-PARTY-NOTICES: a heading per component, then its copyright file whole."""
    lines = [
        f"Fetchling {version}: notices of the software linked into its programs",
        "",
        "Fetchling.mfx and fetchling.exe carry the libraries below inside them (linked",
        "statically). Each section names the Debian source package a library was built from, the",
        "program and library files it went into, and then holds that package's copyright file,",
        "which gives the copyright holders and licence terms. Fetchling's own licence is in",
        "LICENSE.txt.",
        "",
        "Sections:",
    ]
    lines += [f"  {c.source} {c.version}" for c in components]
    for c in components:
        lines += ["", RULE, f"{c.source} {c.version}"]
        for label, text in (("Linked into", ", ".join(sorted(c.programs))),
                            ("Library files", ", ".join(sorted(c.files))),
                            ("Origin", c.origin())):
            lines += textwrap.wrap(f"{label}: {text}", 76, subsequent_indent="  ",
                                   break_on_hyphens=False, break_long_words=False)
        for text in c.copyrights:
            lines += ["-" * 76, text.rstrip("\n")]
    return "\n".join(lines) + "\n"


def sections(text):
    """source package -> (version, the section's text) of a rendered THIRD-PARTY-NOTICES."""
    found = list(HEADING.finditer(text))
    ends = [m.start() for m in found[1:]] + [len(text)]
    return {m["source"]: (m["version"], text[m.end():end]) for m, end in zip(found, ends)}
