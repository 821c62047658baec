#!/usr/bin/env python3
"""Packs the Windows release from a built Release tree into one portable zip,
its SHA-256 file and the manifests of two Windows package managers.

usage: pack_release.py --tree BUILD_TREE --out DIR

The version comes from the tree's generated QuarnelVersion.h (the project's
CMake version). Every time stamp in the zip is SOURCE_DATE_EPOCH (the commit's
time, set by ./quarnel dist); entries are sorted and their permissions fixed,
so the same tree packs to the same bytes. QN_RELEASE_URL is the address the
zip will be published under (a folder; a placeholder until it is set).
"""
import argparse
import hashlib
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import readme_html  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = ["quarnel.exe", "skingallery.exe", "skintool.exe"]
STRIP = "x86_64-w64-mingw32-strip"
PLACEHOLDER_URL = "https://example.com/quarnel/releases/download/v{version}"
PACKAGE_ID = "Quarnel.Quarnel"
PUBLISHER = "The Quarnel authors"
SHORT_DESCRIPTION = "A small always-on-top colour picker for web authors, with its own skin engine."
WINGET_SCHEMA = "https://aka.ms/winget-manifest.{kind}.1.6.0.schema.json"


def read_version(tree):
    with open(os.path.join(tree, "generated", "QuarnelVersion.h"), encoding="utf-8") as f:
        m = re.search(r'#define QN_VERSION "([^"]+)"', f.read())
    if not m:
        sys.exit(f"pack_release: no QN_VERSION in {tree}/generated/QuarnelVersion.h")
    return m[1]


def crlf(text):
    return text.replace("\r\n", "\n").replace("\n", "\r\n").encode("utf-8")


def stripped(exe, work):
    """The program without its symbol table (which names build paths)."""
    out = os.path.join(work, os.path.basename(exe))
    # strip writes the time into the PE header unless SOURCE_DATE_EPOCH says
    # otherwise: 0, as the linker leaves it.
    subprocess.run([STRIP, "--strip-all", "-o", out, exe], check=True, env={**os.environ, "SOURCE_DATE_EPOCH": "0"})
    with open(out, "rb") as f:
        return f.read()


def release_files(tree, work):
    """Name in the zip -> bytes."""
    files = {}
    for exe in PROGRAMS:
        path = os.path.join(tree, exe)
        if not os.path.isfile(path):
            sys.exit(f"pack_release: {path} is not built")
        files[exe] = stripped(path, work)
    with open(os.path.join(ROOT, "README.md"), encoding="utf-8") as f:
        files["README.html"] = crlf(readme_html.convert(f.read(), ROOT))
    with open(os.path.join(ROOT, "LICENSE"), encoding="utf-8") as f:
        files["LICENSE.txt"] = crlf(f.read())
    with open(os.path.join(ROOT, "skins", "AlterMetro.asz"), "rb") as f:
        files["skins/AlterMetro.asz"] = f.read()
    return files


def write_zip(path, files, epoch):
    # Zip times are local times without a zone, two-second steps, from 1980.
    stamp = time.gmtime(max(epoch, 315532800))[:6]
    with zipfile.ZipFile(path, "w") as z:
        for name in sorted(files):
            info = zipfile.ZipInfo(name, date_time=stamp)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.create_system = 3
            info.external_attr = (0o100755 if name.endswith(".exe") else 0o100644) << 16
            z.writestr(info, files[name], compresslevel=9)


def winget_manifests(version, url, sha256, release_date):
    """File name -> text: the version, installer and default-locale manifests."""
    def manifest(kind, body):
        head = f"# yaml-language-server: $schema={WINGET_SCHEMA.format(kind=kind)}\n\n"
        common = f"PackageIdentifier: {PACKAGE_ID}\nPackageVersion: {version}\n"
        return head + common + body + f"ManifestType: {kind}\nManifestVersion: 1.6.0\n"

    return {
        f"{PACKAGE_ID}.yaml": manifest("version", "DefaultLocale: en-US\n"),
        f"{PACKAGE_ID}.installer.yaml": manifest("installer", (
            "InstallerType: zip\n"
            "NestedInstallerType: portable\n"
            "NestedInstallerFiles:\n"
            "- RelativeFilePath: quarnel.exe\n"
            "  PortableCommandAlias: quarnel\n"
            f"ReleaseDate: {release_date}\n"
            "Installers:\n"
            "- Architecture: x64\n"
            f"  InstallerUrl: {url}\n"
            f"  InstallerSha256: {sha256.upper()}\n")),
        f"{PACKAGE_ID}.locale.en-US.yaml": manifest("defaultLocale", (
            "PackageLocale: en-US\n"
            f"Publisher: {PUBLISHER}\n"
            "PackageName: Quarnel\n"
            "License: MIT\n"
            f"Copyright: Copyright (c) 2026 {PUBLISHER}\n"
            f"ShortDescription: {SHORT_DESCRIPTION}\n"
            "Tags:\n- color-picker\n- colour-picker\n- eyedropper\n- css\n")),
    }


def scoop_manifest(version, url, sha256):
    return json.dumps({
        "version": version,
        "description": SHORT_DESCRIPTION,
        "homepage": url.rsplit("/", 1)[0],
        "license": "MIT",
        "url": url,
        "hash": sha256,
        "bin": "quarnel.exe",
        "shortcuts": [["quarnel.exe", "Quarnel"]],
        # settings.ini lives beside the program: kept across updates, made
        # empty (all defaults) before the first run.
        "pre_install": 'if (!(Test-Path "$persist_dir\\settings.ini")) { New-Item "$dir\\settings.ini" | Out-Null }',
        "persist": "settings.ini",
    }, indent=4) + "\n"


def main():
    parser = argparse.ArgumentParser(description="Pack the Windows release.")
    parser.add_argument("--tree", required=True, help="the built Release tree (cross build)")
    parser.add_argument("--out", required=True, help="the folder for the zip and its manifests")
    args = parser.parse_args()
    epoch = os.environ.get("SOURCE_DATE_EPOCH")
    if not epoch or not epoch.isdigit():
        sys.exit("pack_release: SOURCE_DATE_EPOCH must hold the release's time (seconds since 1970)")
    epoch = int(epoch)

    version = read_version(args.tree)
    zip_name = f"quarnel-{version}-win64.zip"
    url = os.environ.get("QN_RELEASE_URL") or PLACEHOLDER_URL.format(version=version)
    url = url.rstrip("/") + "/" + zip_name

    shutil.rmtree(args.out, ignore_errors=True)
    os.makedirs(args.out)
    with tempfile.TemporaryDirectory() as work:
        files = release_files(args.tree, work)
    zip_path = os.path.join(args.out, zip_name)
    write_zip(zip_path, files, epoch)
    with open(zip_path, "rb") as f:
        sha256 = hashlib.sha256(f.read()).hexdigest()
    with open(zip_path + ".sha256", "w", encoding="ascii", newline="\n") as f:
        f.write(f"{sha256}  {zip_name}\n")

    winget_dir = os.path.join(args.out, "winget", PACKAGE_ID, version)
    os.makedirs(winget_dir)
    release_date = time.strftime("%Y-%m-%d", time.gmtime(epoch))
    for name, text in winget_manifests(version, url, sha256, release_date).items():
        with open(os.path.join(winget_dir, name), "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
    os.makedirs(os.path.join(args.out, "scoop"))
    with open(os.path.join(args.out, "scoop", "quarnel.json"), "w", encoding="utf-8", newline="\n") as f:
        f.write(scoop_manifest(version, url, sha256))

    print(f"{zip_path}: {os.path.getsize(zip_path)} bytes, sha256 {sha256}")
    for name in sorted(files):
        print(f"  {len(files[name]):9d}  {name}")


if __name__ == "__main__":
    main()
