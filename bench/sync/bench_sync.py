#!/usr/bin/python3
"""Sync benchmark against the Dropbox emulator (HTTPS with a throw-away CA, fixed latency).

1. An unchanged tree: the requests of one full sync, from the emulator's request log.
2. The first sync of 2,000 small files in 20 folders: Kelvora against a six-worker download of the
   same files with the official Python SDK.

Each side runs --runs times (default 3) on fresh copies, alternating; the medians are compared.
Where Kelvora's time goes is told twice: from the emulator's log (how many downloads were in
flight, and what the sync waited for while none was), and from Kelvora's own figures (the event
loop's busy time by stage, the time it waited for replies, and its processor time).

Run: bench/sync/bench_sync.py [--runs N] [build folder] (default: build-release, else build).
Ends with "ratio kelvora/sdk: N" (of the medians).
"""

import collections
import concurrent.futures
import os
import shutil
import statistics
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
                       QT_QPA_PLATFORM="offscreen",
                       # The plain event loop, whose wake-ups tell its waits apart exactly.
                       QT_NO_GLIB="1")
    started = time.monotonic()
    output = subprocess.run([binary], env=environment, check=True, capture_output=True,
                            text=True).stdout
    wall = time.monotonic() - started
    # "name: value"; a stage's name holds ": " itself, so its value is after the last one.
    figures = dict(line.rsplit(": ", 1) if line.startswith("stage ") else line.split(": ", 1)
                   for line in output.splitlines() if ": " in line)
    return int(figures["sync ms"]) / 1000.0, int(figures["files"]), figures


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


def load():
    return "load %.2f %.2f %.2f" % os.getloadavg()


def print_requests_over_time(log):
    """The sync's time as the emulator saw it: downloads at full width, fewer, or none, and while
    none was in flight, whether a listing was awaited."""
    requests = [entry for entry in log if "started" in entry]
    if not requests:
        return
    begin = min(entry["started"] for entry in requests)
    end = max(entry["time"] for entry in requests)
    changes = []
    for entry in requests:
        kind = "download" if entry["route"] == "files/download" else "other"
        changes += [(entry["started"], kind, 1), (entry["time"], kind, -1)]
    changes.sort(key=lambda change: (change[0], -change[2]))
    downloads = others = 0
    first_download = None
    spans = collections.Counter()
    last = begin
    for moment, kind, step in changes:
        if downloads >= WORKERS:
            spans["full"] += moment - last
        elif downloads > 0:
            spans["fewer"] += moment - last
        elif first_download is None:
            spans["before"] += moment - last
        elif others > 0:
            spans["listing"] += moment - last
        else:
            spans["none"] += moment - last
        last = moment
        if kind == "download":
            downloads += step
            if first_download is None:
                first_download = moment
        else:
            others += step
    print("  the emulator's view of %.2f s: before the first download %.2f s (listings); "
          "%d downloads in flight %.2f s, fewer %.2f s, none %.2f s (of which awaiting a "
          "listing or an entry %.2f s)" % (
              end - begin, spans["before"], WORKERS, spans["full"], spans["fewer"],
              spans["none"] + spans["listing"], spans["listing"]))


def print_where_time_goes(figures):
    """Kelvora's own account of one first sync."""
    sync_ms = int(figures["sync ms"])
    print("  where kelvora's %d ms went: event loop waiting for replies %s ms, busy %d ms; "
          "processor %s ms (user %s, system %s)" % (
              sync_ms, figures["idle ms"], sync_ms - int(figures["idle ms"]), figures["cpu ms"],
              figures["user ms"], figures["system ms"]))
    for key in figures:
        if key.startswith("stage "):
            print("    %s: %s" % (key[len("stage "):], figures[key]))


def main():
    arguments = sys.argv[1:]
    runs = 3
    if len(arguments) >= 2 and arguments[0] == "--runs":
        runs = int(arguments[1])
        arguments = arguments[2:]
    binary = find_binary(arguments)
    with tempfile.TemporaryDirectory() as work:
        ca_file, cert, key = make_certificates(work)
        with EmulatorProcess(cert=cert, key=key, ca_file=ca_file, latency_ms=LATENCY_MS) as emulator:
            for folder in range(FOLDERS):
                for number in range(FILES_PER_FOLDER):
                    emulator.put_file("/Pennrow/Folder %02d/Note %03d.txt" % (folder, number),
                                      ("note %d of folder %d\n" % (number, folder)).encode() * 8)
            tokens = emulator.issue_tokens()
            print("latency per request: %d ms; %d runs of each side, alternating" % (LATENCY_MS, runs))
            kelvora_runs, sdk_runs = [], []
            for run in range(runs):
                home = os.path.join(work, "home")
                shutil.rmtree(home, ignore_errors=True)
                before = load()
                emulator.clear_log()
                seconds, files, figures = run_kelvora(binary, emulator, tokens, ca_file, home)
                kelvora_runs.append(seconds)
                print("run %d: kelvora %.2f s (%d files; %s)" % (run + 1, seconds, files, before))
                print_requests_over_time(emulator.log())
                print_where_time_goes(figures)
                if run == 0:
                    emulator.clear_log()
                    run_kelvora(binary, emulator, tokens, ca_file, home)
                    requests = collections.Counter(request["route"] for request in emulator.log())
                emulator.clear_log()
                target = os.path.join(work, "sdk")
                shutil.rmtree(target, ignore_errors=True)
                before = load()
                seconds, sdk_files = run_sdk(emulator, tokens, ca_file, target)
                sdk_runs.append(seconds)
                print("run %d: sdk with %d workers %.2f s (%d files; %s)" % (
                    run + 1, WORKERS, seconds, sdk_files, before))

    kelvora_seconds = statistics.median(kelvora_runs)
    sdk_seconds = statistics.median(sdk_runs)
    print("unchanged tree (%d folders): %d requests: %s" % (
        FOLDERS + 1, sum(requests.values()),
        ", ".join("%s %d" % item for item in sorted(requests.items()))))
    print("first sync of %d files in %d folders, medians of %d runs: kelvora %.2f s, "
          "sdk with %d workers %.2f s (%s)" % (
              FOLDERS * FILES_PER_FOLDER, FOLDERS, runs, kelvora_seconds, WORKERS, sdk_seconds,
              load()))
    print("ratio kelvora/sdk: %.2f" % (kelvora_seconds / sdk_seconds))


if __name__ == "__main__":
    main()
