"""What the Windows package holds and where each file comes from, the project's one version, and
the reproducible zip the package is written as."""
import os
import re
import subprocess
import time
import zipfile

REPO = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
NOTICES = "THIRD-PARTY-NOTICES.txt"


def project_version():
    """The version of project(... VERSION) in CMakeLists.txt, the one place it is set."""
    with open(os.path.join(REPO, "CMakeLists.txt"), encoding="utf-8") as cmake:
        match = re.search(r"project\(\s*Fetchling\s+VERSION\s+(\d+\.\d+\.\d+)", cmake.read())
    if not match:
        raise SystemExit("CMakeLists.txt sets no project VERSION")
    return match[1]


def changelog_version(text):
    """The version of the changelog's first entry (a heading "## 1.2.3 ...")."""
    match = re.search(r"^## \[?(\d+\.\d+\.\d+)", text, re.M)
    return match[1] if match else None


def zip_name(version):
    return f"Fetchling-{version}-win32.zip"


def top_folder(version):
    return f"Fetchling-{version}/"


def entries(build, notices_path, version):
    """(name in the zip, file it is made from), sorted by name. The notices are made for the
    build (notices.py); everything else is the build's programs or the repository's files."""
    top = top_folder(version)
    files = {
        "Fetchling.mfx": os.path.join(build, "src", "Fetchling.mfx"),
        "fetchling.exe": os.path.join(build, "tools", "fetchling.exe"),
        "INSTALL.txt": os.path.join(REPO, "scripts", "package", "INSTALL.txt"),
        "CHANGELOG.md": os.path.join(REPO, "CHANGELOG.md"),
        "LICENSE.txt": os.path.join(REPO, "LICENSE"),
        NOTICES: notices_path,
    }
    examples = os.path.join(REPO, "examples")
    for name in os.listdir(examples):
        if not name.startswith(".") and os.path.isfile(os.path.join(examples, name)):
            files[f"examples/{name}"] = os.path.join(examples, name)
    return sorted((top + name, path) for name, path in files.items())


def fixed_time():
    """The one time every entry carries: SOURCE_DATE_EPOCH when set, else the last commit's, so
    that the same tree makes the same bytes."""
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if epoch is None:
        shown = subprocess.run(["git", "-C", REPO, "log", "-1", "--format=%ct"],
                               capture_output=True, text=True)
        epoch = shown.stdout.strip() if shown.returncode == 0 else ""
    # Zip times start in 1980 and count in 2 seconds.
    seconds = max(int(epoch or 0), 315532800) // 2 * 2
    return time.gmtime(seconds)[:6]


def write_zip(path, members):
    """Writes `members` ((name, file), sorted) with fixed times, modes and compression, so that
    the same files always give the same zip."""
    stamp = fixed_time()
    partial = path + ".partial"
    with zipfile.ZipFile(partial, "w") as archive:
        for name, source in members:
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.create_system = 3  # modes as on Unix, whatever system writes the zip
            mode = 0o755 if name.endswith((".exe", ".mfx")) else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(source, "rb") as file:
                archive.writestr(info, file.read(), compresslevel=9)
    os.replace(partial, path)
