#!/usr/bin/python3
"""Sync benchmark against the Dropbox emulator (HTTPS with a throw-away CA, fixed latency).

1. An unchanged tree: the requests of one full sync, from the emulator's request log.
2. The first sync of 2,000 small files in 20 folders: Kelvora against a six-worker download of the
   same files with the official Python SDK.

Run: bench/sync/bench_sync.py [build folder] (default: build-release, else build). Ends with
"ratio kelvora/sdk: N".
"""

import collections
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
sys.path.insert(0, os.path.join(ROOT, "tools", "dropbox-emulator"))
from emulator_process import EmulatorProcess  # noqa: E402

LATENCY_MS = 20
FOLDERS = 20
FILES_PER_FOLDER = 100
WORKERS = 6


def make_certificates(folder):
    def openssl(*arguments):
        subprocess.run(["openssl", *arguments], cwd=folder, check=True, capture_output=True)
    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Kelvora Bench CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as extensions:
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                         "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    return [os.path.join(folder, name) for name in ("ca.pem", "server.pem", "server.key")]


def find_binary(arguments):
    candidates = arguments or [os.path.join(ROOT, "build-release"), os.path.join(ROOT, "build")]
    for folder in candidates:
        path = os.path.join(folder, "bench", "sync", "bench_sync")
        if os.path.exists(path):
            return path
    sys.exit("bench_sync not built; build the target bench_sync and name the build folder")


def run_kelvora(binary, emulator, tokens, ca_file, home):
    environment = dict(os.environ, KELVORA_HOME=home,
                       KELVORA_DROPBOX_API_URL=emulator.urls["api"],
                       KELVORA_DROPBOX_CONTENT_URL=emulator.urls["content"],
                       KELVORA_DROPBOX_AUTH_URL=emulator.urls["auth"],
                       KELVORA_BENCH_CA=ca_file, KELVORA_KEYCHAIN="file",
                       KELVORA_BENCH_ACCESS_TOKEN=tokens["access_token"],
                       KELVORA_BENCH_REFRESH_TOKEN=tokens["refresh_token"],
                       QT_QPA_PLATFORM="offscreen")
    started = time.monotonic()
    output = subprocess.run([binary], env=environment, check=True, capture_output=True,
                            text=True).stdout
    wall = time.monotonic() - started
    figures = dict(line.split(": ", 1) for line in output.splitlines() if ": " in line)
    return int(figures["sync ms"]) / 1000.0, int(figures["files"]), wall


def run_sdk(emulator, tokens, ca_file, target):
    os.environ["DROPBOX_API_HOST"] = emulator.api_host
    os.environ["DROPBOX_API_CONTENT_HOST"] = emulator.content_host
    os.environ["REQUESTS_CA_BUNDLE"] = ca_file
    import dropbox
    started = time.monotonic()
    client = dropbox.Dropbox(oauth2_access_token=tokens["access_token"], ca_certs=ca_file)
    paths = []
    pending = ["/Pennrow"]
    while pending:
        folder = pending.pop()
        result = client.files_list_folder(folder)
        while True:
            for entry in result.entries:
                if isinstance(entry, dropbox.files.FolderMetadata):
                    pending.append(entry.path_lower)
                elif isinstance(entry, dropbox.files.FileMetadata):
                    paths.append(entry.path_display)
            if not result.has_more:
                break
            result = client.files_list_folder_continue(result.cursor)

    def fetch(path):
        local = os.path.join(target, path.lstrip("/"))
        os.makedirs(os.path.dirname(local), exist_ok=True)
        client.files_download_to_file(local, path)

    with concurrent.futures.ThreadPoolExecutor(WORKERS) as pool:
        for _ in pool.map(fetch, paths):
            pass
    return time.monotonic() - started, len(paths)


def main():
    binary = find_binary(sys.argv[1:])
    with tempfile.TemporaryDirectory() as work:
        ca_file, cert, key = make_certificates(work)
        with EmulatorProcess(cert=cert, key=key, ca_file=ca_file, latency_ms=LATENCY_MS) as emulator:
            for folder in range(FOLDERS):
                for number in range(FILES_PER_FOLDER):
                    emulator.put_file("/Pennrow/Folder %02d/Note %03d.txt" % (folder, number),
                                      ("note %d of folder %d\n" % (number, folder)).encode() * 8)
            tokens = emulator.issue_tokens()
            home = os.path.join(work, "home")

            kelvora_seconds, kelvora_files, _ = run_kelvora(binary, emulator, tokens, ca_file, home)

            emulator.clear_log()
            run_kelvora(binary, emulator, tokens, ca_file, home)
            requests = collections.Counter(request["route"] for request in emulator.log())
            emulator.clear_log()

            sdk_seconds, sdk_files = run_sdk(emulator, tokens, ca_file, os.path.join(work, "sdk"))

    print("latency per request: %d ms" % LATENCY_MS)
    print("unchanged tree (%d folders): %d requests: %s" % (
        FOLDERS + 1, sum(requests.values()),
        ", ".join("%s %d" % item for item in sorted(requests.items()))))
    print("first sync of %d files in %d folders: kelvora %.2f s (%d files), sdk with %d workers %.2f s (%d files)" % (
        FOLDERS * FILES_PER_FOLDER, FOLDERS, kelvora_seconds, kelvora_files, WORKERS, sdk_seconds, sdk_files))
    print("ratio kelvora/sdk: %.2f" % (kelvora_seconds / sdk_seconds))


if __name__ == "__main__":
    main()
