#!/usr/bin/env python3
"""Checks what ./quarnel dist left in its folder: the zip's entries, time
stamps and permissions, the hash file, one version everywhere (the project's
CMake version, the zip's name, each program's version resource read back
from the file, the Linux skintool's --version), an icon in each program, no
build path or time stamp in them, and the fields of the winget and Scoop
manifests.

usage: check_release.py DIST_DIR SOURCE_DIR NATIVE_SKINTOOL
"""
import hashlib
import io
import json
import os
import re
import struct
import subprocess
import sys
import zipfile

import yaml

PROGRAMS = {"quarnel.exe": "quarnel", "skingallery.exe": "skingallery", "skintool.exe": "skintool"}
ENTRIES = sorted(["LICENSE.txt", "README.html", "skins/AlterMetro.asz", *PROGRAMS])
RT_GROUP_ICON, RT_VERSION = 14, 16
failures = []


def check(ok, message):
    if not ok:
        failures.append(message)
        print("FAIL:", message, flush=True)


# ---- reading a PE file's resources

class PeFile:
    def __init__(self, data):
        self.data = data
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("not a PE file")
        self.timestamp = struct.unpack_from("<I", data, pe + 8)[0]
        sections, optional_size = struct.unpack_from("<H", data, pe + 6)[0], struct.unpack_from("<H", data, pe + 20)[0]
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        directories = optional + (112 if magic == 0x20B else 96)
        self.rsrc_rva = struct.unpack_from("<I", data, directories + 2 * 8)[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            size, rva, raw_size, raw = struct.unpack_from("<IIII", data, table + 40 * i + 8)
            self.sections.append((rva, max(size, raw_size), raw))

    def offset(self, rva):
        for start, size, raw in self.sections:
            if start <= rva < start + size:
                return raw + rva - start
        raise ValueError(f"RVA {rva:#x} is in no section")

    def resources(self, kind):
        """The data of every resource of one type (all names, all languages)."""
        base = self.offset(self.rsrc_rva)

        def entries(table):
            named, numbered = struct.unpack_from("<HH", self.data, base + table + 12)
            for i in range(named + numbered):
                yield struct.unpack_from("<II", self.data, base + table + 16 + 8 * i)

        def leaves(target):
            if target & 0x80000000:
                for _, child in entries(target & 0x7FFFFFFF):
                    yield from leaves(child)
            else:
                rva, size = struct.unpack_from("<II", self.data, base + target)
                yield self.data[self.offset(rva):self.offset(rva) + size]

        for ident, target in entries(0):
            if ident == kind:
                yield from leaves(target)


def version_info(block):
    """The fixed file version and the strings of a VS_VERSIONINFO block."""
    strings = {}
    fixed = None

    def walk(pos, end, depth):
        nonlocal fixed
        while pos + 6 <= end:
            length, value_length, kind = struct.unpack_from("<HHH", block, pos)
            if length == 0:
                return
            key_end = block.index(b"\0\0", pos + 6)
            while (key_end - pos - 6) % 2:
                key_end = block.index(b"\0\0", key_end + 1)
            key = block[pos + 6:key_end].decode("utf-16-le")
            value = (key_end + 2 + 3) & ~3
            if depth == 0:
                ms, ls = struct.unpack_from("<II", block, value + 8)
                fixed = (ms >> 16, ms & 0xFFFF, ls >> 16, ls & 0xFFFF)
            if depth == 3:
                strings[key] = block[value:value + 2 * value_length].decode("utf-16-le", "replace").split("\0")[0]
            else:
                children = (value + (value_length if kind == 0 else 2 * value_length) + 3) & ~3
                walk(children, pos + length, depth + 1)
            pos = (pos + length + 3) & ~3

    walk(0, len(block), 0)
    return fixed, strings


# ---- the checks

def project_version(src):
    with open(os.path.join(src, "CMakeLists.txt"), encoding="utf-8") as f:
        return re.search(r"project\(quarnel VERSION (\d+\.\d+\.\d+)", f.read())[1]


def check_zip(dist, version):
    name = f"quarnel-{version}-win64.zip"
    zips = sorted(f for f in os.listdir(dist) if f.endswith(".zip"))
    check(zips == [name], f"the folder holds {zips}, not just {name}")
    with open(os.path.join(dist, name), "rb") as f:
        data = f.read()
    with open(os.path.join(dist, name + ".sha256"), encoding="ascii") as f:
        check(f.read() == f"{hashlib.sha256(data).hexdigest()}  {name}\n", "the .sha256 file is not 'HASH  NAME' of the zip")
    z = zipfile.ZipFile(io.BytesIO(data))
    infos = z.infolist()
    check([i.filename for i in infos] == ENTRIES, f"zip entries {[i.filename for i in infos]}, expected {ENTRIES}")
    check(len({i.date_time for i in infos}) == 1, "the entries carry different times")
    for i in infos:
        mode = 0o100755 if i.filename.endswith(".exe") else 0o100644
        check(i.external_attr >> 16 == mode, f"{i.filename}: mode {i.external_attr >> 16:o}")
    check(z.testzip() is None, "an entry is damaged")
    return z, hashlib.sha256(data).hexdigest(), name


def check_program(exe, data, version, copyright_line, build_paths):
    pe = PeFile(data)
    check(pe.timestamp == 0, f"{exe}: the PE header holds a time stamp")
    blocks = list(pe.resources(RT_VERSION))
    check(len(blocks) == 1, f"{exe}: {len(blocks)} version resources")
    if blocks:
        fixed, s = version_info(blocks[0])
        expected = {"FileVersion": version, "ProductVersion": version, "ProductName": "Quarnel",
                    "LegalCopyright": copyright_line, "OriginalFilename": exe, "InternalName": PROGRAMS[exe]}
        for key, value in expected.items():
            check(s.get(key) == value, f"{exe}: {key} is {s.get(key)!r}, not {value!r}")
        check(s.get("FileDescription", "").startswith("Quarnel "), f"{exe}: FileDescription {s.get('FileDescription')!r}")
        check(fixed == (*map(int, version.split(".")), 0), f"{exe}: fixed file version {fixed}")
    check(any(True for _ in pe.resources(RT_GROUP_ICON)), f"{exe}: no icon")
    for path in build_paths:
        for encoded in (path.encode(), path.encode("utf-16-le")):
            check(encoded not in data, f"{exe}: holds the build path {path}")


def check_manifests(dist, version, sha256, zip_name, entries):
    folder = os.path.join(dist, "winget", "Quarnel.Quarnel", version)
    docs = {}
    for kind, file in (("version", ""), ("installer", ".installer"), ("defaultLocale", ".locale.en-US")):
        with open(os.path.join(folder, f"Quarnel.Quarnel{file}.yaml"), encoding="utf-8") as f:
            docs[kind] = yaml.safe_load(f)
    # The fields and patterns the managers' 1.6.0 schemas ask for.
    for kind, doc in docs.items():
        check(doc.get("ManifestType") == kind and doc.get("ManifestVersion") == "1.6.0", f"winget {kind}: type/version")
        check(doc.get("PackageVersion") == version, f"winget {kind}: PackageVersion {doc.get('PackageVersion')!r}")
        check(re.fullmatch(r'[^.\s\\/:*?"<>|\x01-\x1f]{1,32}(\.[^.\s\\/:*?"<>|\x01-\x1f]{1,32}){1,7}',
                           str(doc.get("PackageIdentifier"))) is not None, f"winget {kind}: PackageIdentifier")
    check(docs["version"].get("DefaultLocale") == docs["defaultLocale"].get("PackageLocale") == "en-US", "winget locale")
    installer = docs["installer"]
    check(installer.get("InstallerType") == "zip" and installer.get("NestedInstallerType") == "portable",
          "winget installer: not a zip with a portable program")
    check(installer.get("NestedInstallerFiles") == [{"RelativeFilePath": "quarnel.exe", "PortableCommandAlias": "quarnel"}],
          f"winget nested installer files {installer.get('NestedInstallerFiles')}")
    only = (installer.get("Installers") or [{}])[0]
    check(only.get("Architecture") == "x64", "winget: architecture")
    check(str(only.get("InstallerSha256", "")).lower() == sha256, "winget: InstallerSha256 is not the zip's hash")
    check(re.fullmatch(r"https?://\S+/" + re.escape(zip_name), str(only.get("InstallerUrl"))) is not None, "winget: InstallerUrl")
    for key in ("Publisher", "PackageName", "License", "ShortDescription"):
        check(bool(docs["defaultLocale"].get(key)), f"winget default locale: no {key}")
    with open(os.path.join(dist, "scoop", "quarnel.json"), encoding="utf-8") as f:
        scoop = json.load(f)
    check(scoop.get("version") == version and scoop.get("hash") == sha256, "scoop: version or hash")
    check(str(scoop.get("url", "")).endswith("/" + zip_name), "scoop: url")
    check(scoop.get("bin") in entries, f"scoop: bin {scoop.get('bin')!r} is not in the zip")


def main():
    dist, src, native_skintool = sys.argv[1:4]
    version = project_version(src)
    z, sha256, zip_name = check_zip(dist, version)
    with open(os.path.join(src, "LICENSE"), encoding="utf-8") as f:
        license_text = f.read()
    copyright_line = next(l for l in license_text.splitlines() if l.startswith("Copyright"))
    check(z.read("LICENSE.txt").decode() == license_text.replace("\n", "\r\n"), "LICENSE.txt is not LICENSE")
    with open(os.path.join(src, "skins", "AlterMetro.asz"), "rb") as f:
        check(z.read("skins/AlterMetro.asz") == f.read(), "the skin in the zip is not skins/AlterMetro.asz")
    page = z.read("README.html").decode("utf-8")
    with open(os.path.join(src, "README.md"), encoding="utf-8") as f:
        shown = len(re.findall(r"!\[[^\]]*\]\(", f.read()))
    check(len(re.findall(r'<img src="data:image/png;base64,', page)) >= shown, "README.html lacks pictures")
    check(re.search(r'(src|href)="(?!data:|https?:|#)', page) is None, "README.html points at files outside itself")
    check('id="download-and-install"' in page, "README.html has no download and install section")

    paths = {os.path.realpath(src), os.path.realpath(os.path.join(src, "build"))}
    for exe in PROGRAMS:
        check_program(exe, z.read(exe), version, copyright_line, paths)
    out = subprocess.run([native_skintool, "--version"], capture_output=True, text=True).stdout
    check(out == f"skintool (Quarnel) {version}\n", f"skintool --version printed {out!r}")
    check_manifests(dist, version, sha256, zip_name, z.namelist())

    if failures:
        sys.exit(f"{len(failures)} release checks failed")
    print(f"release {zip_name}: all checks passed")


if __name__ == "__main__":
    main()
