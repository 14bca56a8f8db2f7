#!/usr/bin/env python3
"""Checks the form of the Windows plug-in: a PE32 DLL for Intel 80386 that exports exactly the
names of the Linux build's version script, undecorated; imports only DLLs that every Windows has;
and carries the resources the host reads (KOBL 102 and 101, RCDATA KPX_MAGICNUMBER, string 1,
a version resource).

Usage: check_dll.py Fetchling.mfx exports.map
"""
import re
import struct
import sys

SYSTEM_DLLS = {
    "advapi32.dll", "bcrypt.dll", "crypt32.dll", "gdi32.dll", "httpapi.dll", "kernel32.dll",
    "msvcrt.dll", "ole32.dll", "psapi.dll", "secur32.dll", "shell32.dll", "user32.dll",
    "winhttp.dll", "ws2_32.dll",
}
RT_STRING, RT_RCDATA, RT_VERSION = 6, 10, 16


class Pe:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise SystemExit("not a PE file")
        self.machine, sections, _, _, _, optional_size, self.characteristics = struct.unpack_from(
            "<HHIIIHH", data, pe + 4)
        optional = pe + 24
        self.magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + 96  # PE32 layout
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i)
                            for i in range(16)]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            _, vsize, vaddr, rsize, raw = struct.unpack_from("<8sIIII", data, table + 40 * i)
            self.sections.append((vaddr, max(vsize, rsize), raw))

    def offset(self, rva):
        for vaddr, size, raw in self.sections:
            if vaddr <= rva < vaddr + size:
                return raw + rva - vaddr
        raise SystemExit(f"address {rva:#x} is in no section")

    def text(self, rva):
        start = self.offset(rva)
        return self.data[start:self.data.index(b"\0", start)].decode("ascii")

    def exports(self):
        rva, _ = self.directories[0]
        if rva == 0:
            return []
        at = self.offset(rva)
        count, names = struct.unpack_from("<II", self.data, at + 24)[0], struct.unpack_from(
            "<I", self.data, at + 32)[0]
        return [self.text(struct.unpack_from("<I", self.data, self.offset(names) + 4 * i)[0])
                for i in range(count)]

    def imports(self):
        rva, _ = self.directories[1]
        found = []
        at = self.offset(rva)
        while True:
            entry = struct.unpack_from("<IIIII", self.data, at)
            if entry[3] == 0:
                return found
            found.append(self.text(entry[3]))
            at += 20

    def resources(self):
        """(type, name) of every resource; ids are numbers, names are strings."""
        rva, _ = self.directories[2]
        base = self.offset(rva)

        def entries(directory):
            named, numbered = struct.unpack_from("<HH", self.data, base + directory + 12)
            for i in range(named + numbered):
                key, target = struct.unpack_from("<II", self.data, base + directory + 16 + 8 * i)
                if key & 0x80000000:
                    at = base + (key & 0x7FFFFFFF)
                    length = struct.unpack_from("<H", self.data, at)[0]
                    key = self.data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                yield key, target

        found = []
        for kind, names in entries(0):
            for name, _ in entries(names & 0x7FFFFFFF):
                found.append((kind, name))
        return found


def main():
    dll, exports_map = sys.argv[1], sys.argv[2]
    pe = Pe(open(dll, "rb").read())
    failures = []
    if pe.machine != 0x14C:
        failures.append(f"machine {pe.machine:#x}, not Intel 80386")
    if pe.magic != 0x10B:
        failures.append(f"optional header {pe.magic:#x}, not PE32")
    if not pe.characteristics & 0x2000:
        failures.append("not a DLL")

    script = open(exports_map).read()
    wanted = set(re.findall(r"[A-Za-z_]\w*", script.split("global:")[1].split("local:")[0]))
    exported = set(pe.exports())
    if exported != wanted:
        failures.append(f"exports missing: {sorted(wanted - exported)}; "
                        f"extra: {sorted(exported - wanted)}")

    imported = {name.lower() for name in pe.imports()}
    if imported - SYSTEM_DLLS:
        failures.append(f"imports DLLs beyond the system's: {sorted(imported - SYSTEM_DLLS)}")

    resources = set(pe.resources())
    for needed in [("KOBL", 102), ("KOBL", 101), (RT_RCDATA, "KPX_MAGICNUMBER"),
                   (RT_STRING, 1), (RT_VERSION, 1)]:
        if needed not in resources:
            failures.append(f"no resource {needed}")

    if failures:
        print("check_dll: " + dll + "\n  " + "\n  ".join(failures))
        return 1
    print(f"check_dll: {dll}: PE32 DLL for i386, {len(exported)} exports by plain name, "
          f"imports {', '.join(sorted(imported))}; resources KOBL 102 and 101, "
          f"KPX_MAGICNUMBER, string 1, version")
    return 0


if __name__ == "__main__":
    sys.exit(main())
