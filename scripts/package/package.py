#!/usr/bin/env python3
"""The Windows package for game makers, and its check.

  package.py make WINDOWS_BUILD DIST   writes the notices into WINDOWS_BUILD/package/ and
                                       DIST/Fetchling-VERSION-win32.zip, then checks it
  package.py check ZIP WINDOWS_BUILD   checks ZIP against the build and the repository

The check fails (exit status 1, a line per fault) unless: the zip is named after the project's
version, which the changelog's first entry and the DLL's version resource also carry; it holds
exactly the package's files, in order, with one fixed time; the programs are byte for byte those
of the build, and the other files those of the repository; and its notices hold, for every
Debian source package whose files link either program (read from the build's link commands), a
section with that package's version and copyright file."""
import os
import struct
import sys
import zipfile

import contents
import notices


def dll_version(data):
    """The file version of a version resource (VS_FIXEDFILEINFO), as "major.minor.patch"."""
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    if at < 0:
        return None
    most, least = struct.unpack_from("<II", data, at + 8)
    return f"{most >> 16}.{most & 0xFFFF}.{least >> 16}"


def check(zip_path, build):
    faults = []
    version = contents.project_version()
    if os.path.basename(zip_path) != contents.zip_name(version):
        faults.append(f"{zip_path} is not named {contents.zip_name(version)} (CMakeLists.txt)")
    top = contents.top_folder(version)
    expected = contents.entries(build, "", version)
    with zipfile.ZipFile(zip_path) as archive:
        infos = archive.infolist()
        names = [info.filename for info in infos]
        wanted = [name for name, _ in expected]
        for name in sorted(set(wanted) - set(names)):
            faults.append(f"missing: {name}")
        for name in sorted(set(names) - set(wanted)):
            faults.append(f"not part of the package: {name}")
        if names != sorted(names) or len({info.date_time for info in infos}) > 1:
            faults.append("entries are not sorted or not all of one time: not reproducible")
        held = {name: archive.read(name) for name in names}

    for name, source in expected:
        if name in held and not name.endswith(contents.NOTICES):
            with open(source, "rb") as file:
                if held[name] != file.read():
                    faults.append(f"{name} differs from {source}")

    dll = held.get(top + "Fetchling.mfx", b"")
    if dll and dll_version(dll) != version:
        faults.append(f"Fetchling.mfx carries version {dll_version(dll)}, not {version}")
    changelog = held.get(top + "CHANGELOG.md", b"").decode("utf-8")
    if changelog and contents.changelog_version(changelog) != version:
        faults.append(f"CHANGELOG.md's first entry is {contents.changelog_version(changelog)}, "
                      f"not {version}")

    listed = notices.sections(held.get(top + contents.NOTICES, b"").decode("utf-8"))
    for component in notices.linked_components(build):
        what = f"{component.source} {component.version}"
        programs = ", ".join(sorted(component.programs))
        if component.source not in listed:
            faults.append(f"no notice for {what}, linked into {programs}")
            continue
        shown_version, section = listed[component.source]
        if shown_version != component.version:
            faults.append(f"the notice of {component.source} is of {shown_version}, not "
                          f"{component.version}")
        if any(text.strip() not in section for text in component.copyrights):
            faults.append(f"the notice of {what} does not hold its copyright file")
    for fault in faults:
        print(f"package check: {fault}", file=sys.stderr)
    return not faults


def make(build, dist):
    version = contents.project_version()
    folder = os.path.join(build, "package")
    os.makedirs(folder, exist_ok=True)
    notices_path = os.path.join(folder, contents.NOTICES)
    with open(notices_path, "w", encoding="utf-8") as file:
        file.write(notices.render(notices.linked_components(build), version))
    os.makedirs(dist, exist_ok=True)
    zip_path = os.path.join(dist, contents.zip_name(version))
    contents.write_zip(zip_path, contents.entries(build, notices_path, version))
    return zip_path


def main(args):
    try:
        if len(args) == 3 and args[0] == "make":
            zip_path = make(args[1], args[2])
            print(zip_path)
            return 0 if check(zip_path, args[1]) else 1
        if len(args) == 3 and args[0] == "check":
            return 0 if check(args[1], args[2]) else 1
    except (notices.NoticeError, notices.link_inputs.LinkError, OSError) as error:
        print(f"package: {error}", file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
