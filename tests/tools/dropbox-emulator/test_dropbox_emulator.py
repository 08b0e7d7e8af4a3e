"""Checks the Dropbox emulator against the official Dropbox Python SDK and the raw wire format.

Run with Debian's interpreter (it has python3-dropbox): /usr/bin/python3 -m unittest -v test_dropbox_emulator
"""

import base64
import hashlib
import http.client
import importlib
import json
import os
import secrets
import signal
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE_ROOT = os.environ.get("KELVORA_SOURCE_DIR") or os.path.abspath(os.path.join(HERE, "..", "..", ".."))
sys.path.insert(0, os.path.join(SOURCE_ROOT, "tools", "dropbox-emulator"))

from emulator_process import ControlError, EmulatorProcess  # noqa: E402

APP_KEY = "kelvoratestkey"
REDIRECT_URI = "http://127.0.0.1:53682/dropbox-auth"
MiB = 1024 * 1024

dropbox = None
emulator = None
workdir = None
ca_file = None


def make_certificates(folder):
    """A throw-away certificate authority and a server certificate for 127.0.0.1 and localhost."""
    def openssl(*arguments):
        subprocess.run(["openssl", *arguments], cwd=folder, check=True, capture_output=True)

    ec = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    openssl("req", "-x509", *ec, "-keyout", "ca.key", "-out", "ca.pem", "-days", "2",
            "-subj", "/CN=Kelvora Test CA", "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    openssl("req", *ec, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost")
    with open(os.path.join(folder, "server.ext"), "w") as extensions:
        extensions.write("subjectAltName=IP:127.0.0.1,DNS:localhost\nbasicConstraints=CA:FALSE\n"
                         "keyUsage=critical,digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n")
    openssl("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.pem", "-days", "2", "-extfile", "server.ext")
    return [os.path.join(folder, name) for name in ("ca.pem", "server.pem", "server.key")]


def setUpModule():
    global dropbox, emulator, workdir, ca_file
    workdir = tempfile.TemporaryDirectory()
    ca_file, cert, key = make_certificates(workdir.name)
    emulator = EmulatorProcess(cert=cert, key=key, ca_file=ca_file, app_key=APP_KEY)
    # The SDK reads its hosts from the environment when it is imported.
    os.environ["DROPBOX_API_HOST"] = emulator.api_host
    os.environ["DROPBOX_API_CONTENT_HOST"] = emulator.content_host
    # requests replaces the SDK's ca_certs with its default bundle when verify=True; this is
    # the setting it honours instead.
    os.environ["REQUESTS_CA_BUNDLE"] = ca_file
    dropbox = importlib.import_module("dropbox")


def tearDownModule():
    emulator.close()
    workdir.cleanup()


def reference_content_hash(data):
    blocks = [data[i:i + 4 * MiB] for i in range(0, len(data), 4 * MiB)]
    return hashlib.sha256(b"".join(hashlib.sha256(block).digest() for block in blocks)).hexdigest()


class EmulatorTestCase(unittest.TestCase):
    def setUp(self):
        emulator.reset()
        self.tokens = emulator.issue_tokens()

    def client(self, token=None, refreshing=False):
        """An SDK client; a refreshing one renews its token on expired_access_token by itself."""
        options = {"max_retries_on_error": 0, "max_retries_on_rate_limit": 0, "ca_certs": ca_file}
        if refreshing:
            options.update(oauth2_refresh_token=self.tokens["refresh_token"], app_key=APP_KEY)
        client = dropbox.Dropbox(oauth2_access_token=token or self.tokens["access_token"], **options)
        self.addCleanup(client.close)
        return client

    def connection(self, host="api"):
        netloc = emulator.api_host if host == "api" else emulator.content_host
        return http.client.HTTPSConnection(netloc, context=emulator.context, timeout=20)

    def call(self, path, body=b"", headers=None, method="POST", host="api", connection=None):
        """One raw request; returns (status, headers, body)."""
        own = connection is None
        connection = connection or self.connection(host)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            reply = connection.getresponse()
            return reply.status, reply.headers, reply.read()
        finally:
            if own:
                connection.close()

    def rpc(self, route, argument, token=None, **options):
        headers = {"Authorization": "Bearer " + (token or self.tokens["access_token"]),
                   "Content-Type": "application/json"}
        body = argument if isinstance(argument, bytes) else json.dumps(argument).encode()
        return self.call("/2/" + route, body, headers, **options)

    def download_headers(self, path):
        return {"Authorization": "Bearer " + self.tokens["access_token"],
                "Dropbox-API-Arg": json.dumps({"path": path})}


class SdkFidelityTest(EmulatorTestCase):
    """Replies must parse with the official SDK's own types and error unions."""

    def upload_error(self, call):
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            call()
        error = caught.exception.error
        self.assertTrue(error.is_path())
        return error.get_path().reason

    def test_upload_write_modes(self):
        WriteMode = dropbox.files.WriteMode
        # (case, mode factory from the current rev, autorename, strict, body, outcome)
        # outcome: a path for success, or ("conflict", kind) for a route error.
        cases = [
            ("add new name", lambda rev: WriteMode.add, False, False, b"new", "/Notes/New.txt"),
            ("add over other text", lambda rev: WriteMode.add, False, False, b"v2", ("conflict", "file")),
            ("add over same text", lambda rev: WriteMode.add, False, False, b"v1", "/Notes/Doc.txt"),
            ("add over same text, strict", lambda rev: WriteMode.add, False, True, b"v1", ("conflict", "file")),
            ("add autorename", lambda rev: WriteMode.add, True, False, b"v2", "/Notes/doc (1).TXT"),
            ("overwrite", lambda rev: WriteMode.overwrite, False, False, b"v2", "/Notes/Doc.txt"),
            ("update current rev", lambda rev: WriteMode.update(rev), False, False, b"v2", "/Notes/Doc.txt"),
            ("update stale rev", lambda rev: WriteMode.update("0123456789a"), False, False, b"v2", ("conflict", "file")),
            ("update stale rev autorename", lambda rev: WriteMode.update("0123456789a"), True, False, b"v2",
             "/Notes/doc (conflicted copy).TXT"),
            ("onto a folder", lambda rev: WriteMode.overwrite, False, False, b"v2", ("conflict", "folder")),
            ("below a file", lambda rev: WriteMode.overwrite, False, False, b"v2", ("conflict", "file_ancestor")),
        ]
        targets = {"onto a folder": "/Notes/Folder", "below a file": "/Notes/Doc.txt/Sub/inner.txt",
                   "add new name": "/notes/New.txt"}
        for case, mode, autorename, strict, body, outcome in cases:
            with self.subTest(case):
                emulator.reset()
                self.tokens = emulator.issue_tokens()
                dbx = self.client()
                original = dbx.files_upload(b"v1", "/Notes/Doc.txt")
                dbx.files_create_folder_v2("/Notes/Folder")
                target = targets.get(case, "/NOTES/doc.TXT")
                call = lambda: dbx.files_upload(body, target, mode=mode(original.rev),
                                                 autorename=autorename, strict_conflict=strict)
                if isinstance(outcome, tuple):
                    reason = self.upload_error(call)
                    self.assertTrue(reason.is_conflict(), reason)
                    self.assertTrue(getattr(reason.get_conflict(), "is_" + outcome[1])(), reason)
                    self.assertEqual([e["path_display"] for e in emulator.tree()],
                                     ["/Notes", "/Notes/Doc.txt", "/Notes/Folder"])
                    continue
                result = call()
                self.assertEqual(result.path_display, outcome)
                self.assertEqual(result.content_hash, reference_content_hash(body))
                changed = result.path_lower == original.path_lower and body != b"v1"
                self.assertEqual(result.rev != original.rev, changed or result.path_lower != original.path_lower)
                self.assertEqual(emulator.file(outcome), body)

    def test_upload_sessions(self):
        """A file in pieces: start, append_v2, finish, with the conditional commit of an upload."""
        dbx = self.client()
        files = dropbox.files
        WriteMode = files.WriteMode
        original = dbx.files_upload(b"old", "/Big/File.bin")

        def session(*pieces):
            started = dbx.files_upload_session_start(pieces[0])
            cursor = files.UploadSessionCursor(started.session_id, len(pieces[0]))
            for piece in pieces[1:]:
                dbx.files_upload_session_append_v2(piece, cursor)
                cursor.offset += len(piece)
            return cursor

        cursor = session(b"first ", b"second ")
        result = dbx.files_upload_session_finish(
            b"third", cursor, files.CommitInfo("/Big/File.bin", mode=WriteMode.update(original.rev)))
        self.assertEqual(emulator.file("/Big/File.bin"), b"first second third")
        self.assertEqual(result.content_hash, reference_content_hash(b"first second third"))
        self.assertNotEqual(result.rev, original.rev)

        # A commit over a revision that is no longer current is the upload's conflict.
        cursor = session(b"stale ", b"text")
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_upload_session_finish(
                b"", cursor, files.CommitInfo("/Big/File.bin", mode=WriteMode.update(original.rev)))
        self.assertTrue(caught.exception.error.get_path().get_conflict().is_file())
        self.assertEqual(emulator.file("/Big/File.bin"), b"first second third")

        # A piece sent at the wrong offset is refused with the offset the server has.
        cursor = session(b"12345")
        cursor.offset = 3
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_upload_session_append_v2(b"678", cursor)
        self.assertEqual(caught.exception.error.get_incorrect_offset().correct_offset, 5)
        cursor.offset = 9
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_upload_session_finish(b"", cursor, files.CommitInfo("/Big/Other.bin"))
        self.assertEqual(caught.exception.error.get_lookup_failed().get_incorrect_offset().correct_offset, 5)
        unknown = files.UploadSessionCursor("pid_upload_session:unknown", 0)
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_upload_session_append_v2(b"x", unknown)
        self.assertTrue(caught.exception.error.is_not_found())

    def test_upload_size_limits(self):
        """One request carries at most the upload limit (150 MiB at Dropbox, lowered here); a
        session adds up to at most the file limit."""
        emulator.configure(max_upload_size=MiB, max_file_size=3 * MiB)
        dbx = self.client()
        files = dropbox.files
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_upload(b"x" * (MiB + 1), "/big.bin")
        self.assertTrue(caught.exception.error.is_payload_too_large())
        self.assertEqual(emulator.tree(), [])
        dbx.files_upload(b"x" * MiB, "/fits.bin")
        started = dbx.files_upload_session_start(b"x" * MiB)
        cursor = files.UploadSessionCursor(started.session_id, MiB)
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_upload_session_append_v2(b"x" * (MiB + 1), cursor)
        self.assertTrue(caught.exception.error.is_payload_too_large())
        for _ in range(2):
            dbx.files_upload_session_append_v2(b"x" * MiB, cursor)
            cursor.offset += MiB
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_upload_session_append_v2(b"x", cursor)
        self.assertTrue(caught.exception.error.is_too_large())
        result = dbx.files_upload_session_finish(b"", cursor, files.CommitInfo("/three.bin"))
        self.assertEqual(result.size, 3 * MiB)

    def test_move(self):
        dbx = self.client()
        decomposed = "/Notes/Cafe\u0301.txt"
        moved = dbx.files_upload(b"decomposed", decomposed)
        dbx.files_upload(b"composed", "/Notes/Caf\u00e9.txt")
        result = dbx.files_move_v2(decomposed, "/Notes/Caf\u00e9 (aside).txt").metadata
        self.assertEqual((result.path_display, result.id), ("/Notes/Caf\u00e9 (aside).txt", moved.id))
        self.assertEqual(emulator.file("/Notes/Caf\u00e9 (aside).txt"), b"decomposed")
        self.assertEqual(emulator.file("/Notes/Caf\u00e9.txt"), b"composed")
        # A change of case is a move; a taken name is a conflict unless renamed automatically.
        self.assertEqual(dbx.files_move_v2("/notes/caf\u00e9.txt", "/Notes/CAF\u00c9.txt").metadata.name,
                         "CAF\u00c9.txt")
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_move_v2("/Notes/CAF\u00c9.txt", "/Notes/Caf\u00e9 (aside).txt")
        self.assertTrue(caught.exception.error.get_to().get_conflict().is_file())
        renamed = dbx.files_move_v2("/Notes/CAF\u00c9.txt", "/Notes/Caf\u00e9 (aside).txt", autorename=True)
        self.assertEqual(renamed.metadata.path_display, "/Notes/Caf\u00e9 (aside) (1).txt")
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_move_v2("/Notes/missing.txt", "/Notes/other.txt")
        self.assertTrue(caught.exception.error.get_from_lookup().is_not_found())
        with self.assertRaises(dropbox.exceptions.ApiError) as caught:
            dbx.files_move_v2("/Notes", "/Notes/Inner")
        self.assertTrue(caught.exception.error.is_cant_move_folder_into_itself())

    def test_download_and_metadata_agree(self):
        dbx = self.client()
        data = os.urandom(4 * MiB + 17)  # two blocks for the content hash
        uploaded = dbx.files_upload(data, "/Big/Ünïcödé 日本 😀.bin", client_modified=__import__("datetime").datetime(2026, 1, 2, 3, 4, 5))
        metadata, reply = dbx.files_download("/big/ÜNÏCÖDÉ 日本 😀.BIN")
        self.assertEqual(reply.content, data)
        self.assertEqual(metadata.content_hash, reference_content_hash(data))
        self.assertEqual(str(metadata.client_modified), "2026-01-02 03:04:05")
        self.assertEqual((metadata.rev, metadata.id, metadata.size), (uploaded.rev, uploaded.id, len(data)))
        self.assertEqual(metadata.path_display, "/Big/Ünïcödé 日本 😀.bin")
        self.assertEqual(metadata.path_lower, "/big/ünïcödé 日本 😀.bin")
        self.assertRegex(metadata.rev, "^[0-9a-f]{9,}$")
        self.assertEqual(dbx.files_get_metadata(uploaded.id).path_display, metadata.path_display)
        self.assertEqual(reference_content_hash(b""), dbx.files_upload(b"", "/empty").content_hash)

    def test_lookup_errors(self):
        dbx = self.client()
        dbx.files_upload(b"x", "/Doc.txt")
        dbx.files_create_folder_v2("/Folder")
        cases = [
            ("metadata of a missing path", lambda: dbx.files_get_metadata("/missing"), "is_path", "is_not_found"),
            ("metadata below a file", lambda: dbx.files_get_metadata("/Doc.txt/x"), "is_path", "is_not_found"),
            ("download of a folder", lambda: dbx.files_download("/FOLDER"), "is_path", "is_not_file"),
            ("download of a missing file", lambda: dbx.files_download("/nope.txt"), "is_path", "is_not_found"),
            ("list of a file", lambda: dbx.files_list_folder("/Doc.txt"), "is_path", "is_not_folder"),
            ("list of a missing folder", lambda: dbx.files_list_folder("/none"), "is_path", "is_not_found"),
            ("delete of a missing path", lambda: dbx.files_delete_v2("/none"), "is_path_lookup", "is_not_found"),
        ]
        for case, call, outer, inner in cases:
            with self.subTest(case):
                with self.assertRaises(dropbox.exceptions.ApiError) as caught:
                    call()
                error = caught.exception.error
                self.assertTrue(getattr(error, outer)(), error)
                union = error.get_path() if outer == "is_path" else error.get_path_lookup()
                self.assertTrue(getattr(union, inner)(), union)

    def test_create_folder_and_recursive_delete(self):
        dbx = self.client()
        created = dbx.files_create_folder_v2("/Work/Drafts/Chapter").metadata
        self.assertIsInstance(created, dropbox.files.FolderMetadata)
        self.assertTrue(created.id.startswith("id:"))
        dbx.files_upload(b"text", "/work/drafts/One.txt")
        self.assertEqual([e["path_display"] for e in emulator.tree()],
                         ["/Work", "/Work/Drafts", "/Work/Drafts/Chapter", "/Work/Drafts/One.txt"])
        for path, kind in (("/WORK/drafts", "is_folder"), ("/Work/Drafts/One.txt", "is_file")):
            with self.subTest(path):
                with self.assertRaises(dropbox.exceptions.ApiError) as caught:
                    dbx.files_create_folder_v2(path)
                self.assertTrue(getattr(caught.exception.error.get_path().get_conflict(), kind)())
        self.assertEqual(dbx.files_create_folder_v2("/work/drafts", autorename=True).metadata.path_display,
                         "/Work/drafts (1)")
        deleted = dbx.files_delete_v2("/work/DRAFTS").metadata
        self.assertIsInstance(deleted, dropbox.files.FolderMetadata)
        self.assertEqual([e["path_display"] for e in emulator.tree()], ["/Work", "/Work/drafts (1)"])

    def test_list_folder_pages_and_changes(self):
        dbx = self.client()
        emulator.configure(page_size=2)
        names = ["/a.txt", "/B.txt", "/c.txt", "/D/e.txt", "/D/F/g.txt"]
        for name in names:
            emulator.put_file(name, name.encode())

        def read_all(result):
            pages = [result]
            while result.has_more:
                result = dbx.files_list_folder_continue(result.cursor)
                pages.append(result)
            self.assertTrue(all(len(page.entries) <= 2 for page in pages))
            return [entry.path_display for page in pages for entry in page.entries], result.cursor

        listed, _ = read_all(dbx.files_list_folder(""))
        self.assertEqual(sorted(listed), ["/B.txt", "/D", "/a.txt", "/c.txt"])
        listed, cursor = read_all(dbx.files_list_folder("", recursive=True))
        self.assertEqual(sorted(listed), sorted(names + ["/D", "/D/F"]))
        self.assertLess(listed.index("/D"), listed.index("/D/F"))
        self.assertLess(listed.index("/D/F"), listed.index("/D/F/g.txt"))

        emulator.delete("/D")
        emulator.put_file("/h.txt", b"h")
        pages = [dbx.files_list_folder_continue(cursor)]
        while pages[-1].has_more:
            pages.append(dbx.files_list_folder_continue(pages[-1].cursor))
        kinds = {entry.path_lower: type(entry).__name__ for page in pages for entry in page.entries}
        self.assertEqual(kinds, {"/d": "DeletedMetadata", "/d/e.txt": "DeletedMetadata",
                                 "/d/f": "DeletedMetadata", "/d/f/g.txt": "DeletedMetadata",
                                 "/h.txt": "FileMetadata"})
        self.assertEqual(dbx.files_list_folder_continue(pages[-1].cursor).entries, [])

    def test_auth_errors_and_refresh(self):
        plain, dbx = self.client(), self.client(refreshing=True)
        dbx.files_list_folder("")
        emulator.expire_tokens()
        with self.assertRaises(dropbox.exceptions.AuthError) as caught:
            plain.files_list_folder("")
        self.assertTrue(caught.exception.error.is_expired_access_token())
        emulator.clear_log()
        dbx.files_list_folder("")  # the SDK refreshes on expired_access_token and retries
        self.assertEqual([(r["route"], r["status"]) for r in emulator.log()],
                         [("files/list_folder", 401), ("oauth2/token", 200), ("files/list_folder", 200)])
        with self.assertRaises(dropbox.exceptions.AuthError) as caught:
            self.client(token="sl.not-a-token").files_list_folder("")
        self.assertTrue(caught.exception.error.is_invalid_access_token())
        dbx.auth_token_revoke()
        with self.assertRaises(dropbox.exceptions.AuthError):
            dbx.files_list_folder("")
        with self.assertRaises(dropbox.exceptions.AuthError):
            dbx.refresh_access_token()

    def test_server_faults_reach_the_sdk(self):
        dbx = self.client()
        emulator.add_fault(route="files/list_folder", status=429, retry_after=3)
        with self.assertRaises(dropbox.exceptions.RateLimitError) as caught:
            dbx.files_list_folder("")
        self.assertEqual(caught.exception.backoff, 3)
        emulator.add_fault(route="files/upload", status=503)
        with self.assertRaises(dropbox.exceptions.InternalServerError) as caught:
            dbx.files_upload(b"x", "/x")
        self.assertEqual(caught.exception.status_code, 503)
        self.assertEqual(emulator.tree(), [])
        dbx.files_upload(b"x", "/x")


class WireFormatTest(EmulatorTestCase):
    def test_malformed_requests_are_400_plain_text(self):
        token = {"Authorization": "Bearer " + "%s"}
        cases = [
            ("bad JSON", "files/get_metadata", b"{\"path\": ", None),
            ("null body", "files/get_metadata", b"null", None),
            ("missing path", "files/get_metadata", {}, None),
            ("path of wrong type", "files/get_metadata", {"path": 3}, None),
            ("unknown field", "files/get_metadata", {"path": "/a", "colour": "red"}, None),
            ("relative path", "files/get_metadata", {"path": "a/b"}, None),
            ("empty component", "files/get_metadata", {"path": "/a//b"}, None),
            ("trailing slash", "files/get_metadata", {"path": "/a/"}, None),
            ("dot component", "files/get_metadata", {"path": "/a/./b"}, None),
            ("dot-dot component", "files/delete_v2", {"path": "/a/../b"}, None),
            ("root metadata", "files/get_metadata", {"path": ""}, None),
            ("root created", "files/create_folder_v2", {"path": ""}, None),
            ("slash as root", "files/list_folder", {"path": "/"}, None),
            ("bad cursor", "files/list_folder/continue", {"cursor": "xyz"}, None),
            ("content route on the API host", "files/download", {"path": "/a"}, None),
            ("unknown route", "files/frobnicate", {"path": "/a"}, None),
            ("missing token", "files/get_metadata", {"path": "/a"}, {"Content-Type": "application/json"}),
            ("wrong content type", "files/get_metadata", {"path": "/a"},
             {"Content-Type": "application/x-www-form-urlencoded", **token}),
        ]
        for case, route, argument, headers in cases:
            with self.subTest(case):
                if headers is None:
                    status, reply_headers, body = self.rpc(route, argument)
                else:
                    headers = {k: v % self.tokens["access_token"] if "%s" in v else v for k, v in headers.items()}
                    status, reply_headers, body = self.call("/2/" + route, json.dumps(argument).encode(), headers)
                self.assertEqual(status, 400, body)
                self.assertTrue(reply_headers["Content-Type"].startswith("text/plain"))
                self.assertTrue(body)

    def test_content_arguments_must_be_escaped_ascii(self):
        emulator.put_file("/Ünï 😀.txt", b"data")
        escaped = json.dumps({"path": "/ünï 😀.txt"})  # ensure_ascii: \u00fc and a surrogate pair
        raw = json.dumps({"path": "/ünï 😀.txt"}, ensure_ascii=False)
        status, headers, body = self.call("/2/files/download", headers={**self.download_headers("x"), "Dropbox-API-Arg": escaped}, host="content")
        self.assertEqual((status, body), (200, b"data"))
        result = headers["Dropbox-API-Result"]
        self.assertTrue(all(0x20 <= ord(c) <= 0x7E for c in result), result)
        self.assertEqual(json.loads(result)["path_display"], "/Ünï 😀.txt")
        status, _, _ = self.call("/2/files/download", headers={**self.download_headers("x"),
                                                                "Dropbox-API-Arg": raw.encode().decode("latin-1")},
                                 host="content")
        self.assertEqual(status, 400)
        # The URL parameter form, with the token in the URL too.
        query = urllib.parse.urlencode({"arg": raw, "authorization": "Bearer " + self.tokens["access_token"]})
        status, _, body = self.call("/2/files/download?" + query, method="GET", host="content")
        self.assertEqual((status, body), (200, b"data"))

    def test_download_and_upload_content_types(self):
        emulator.put_file("/a.txt", b"A")
        cases = [
            ("download without type", "files/download", None, 200),
            ("download as octet stream", "files/download", "application/octet-stream", 200),
            ("download as form", "files/download", "application/x-www-form-urlencoded", 400),
            ("upload as octet stream", "files/upload", "application/octet-stream", 200),
            ("upload without type", "files/upload", None, 400),
            ("upload as JSON", "files/upload", "application/json", 400),
        ]
        for case, route, content_type, expected in cases:
            with self.subTest(case):
                headers = self.download_headers("/a.txt")
                if content_type:
                    headers["Content-Type"] = content_type
                status, _, body = self.call("/2/" + route, b"A" if route == "files/upload" else b"", headers, host="content")
                self.assertEqual(status, expected, body)

    def test_route_error_body_shape(self):
        status, headers, body = self.rpc("files/get_metadata", {"path": "/missing"})
        self.assertEqual((status, headers["Content-Type"]), (409, "application/json"))
        self.assertEqual(json.loads(body), {"error_summary": "path/not_found/..",
                                            "error": {".tag": "path", "path": {".tag": "not_found"}}})
        headers = {**self.download_headers("/Folder/x.txt"), "Content-Type": "application/octet-stream"}
        self.call("/2/files/upload", b"x", headers, host="content")
        status, _, body = self.call("/2/files/upload", b"y", {**headers, "Dropbox-API-Arg": json.dumps({"path": "/Folder"})},
                                    host="content")
        self.assertEqual(status, 409)
        error = json.loads(body)["error"]
        self.assertEqual((error[".tag"], error["reason"]), ("path", {".tag": "conflict", "conflict": {".tag": "folder"}}))
        self.assertIsInstance(error["upload_session_id"], str)
        status, headers, body = self.rpc("files/list_folder", {"path": ""}, token="sl.wrong")
        self.assertEqual((status, headers["Content-Type"]), (401, "application/json"))
        self.assertEqual(json.loads(body)["error"], {".tag": "invalid_access_token"})

    def test_keep_alive_connection_is_reused(self):
        connection = self.connection()
        try:
            sockets = set()
            for _ in range(5):
                status, _, _ = self.rpc("files/list_folder", {"path": ""}, connection=connection)
                self.assertEqual(status, 200)
                sockets.add(id(connection.sock))
                self.assertIsNotNone(connection.sock)
            status, _, _ = self.rpc("files/get_metadata", {"path": "/x"}, connection=connection)
            self.assertEqual(status, 409)
            sockets.add(id(connection.sock))
            self.assertEqual(len(sockets), 1)
        finally:
            connection.close()


class OAuthTest(EmulatorTestCase):
    def authorize(self, **overrides):
        verifier = secrets.token_urlsafe(48)
        challenge = base64.urlsafe_b64encode(hashlib.sha256(verifier.encode()).digest()).rstrip(b"=").decode()
        params = {"client_id": APP_KEY, "response_type": "code", "redirect_uri": REDIRECT_URI,
                  "state": "s-" + secrets.token_hex(8), "code_challenge": challenge,
                  "code_challenge_method": "S256", "token_access_type": "offline"}
        params.update(overrides)
        params = {k: v for k, v in params.items() if v is not None}
        status, headers, body = self.call("/oauth2/authorize?" + urllib.parse.urlencode(params), method="GET")
        location = headers.get("Location")
        query = dict(urllib.parse.parse_qsl(urllib.parse.urlsplit(location).query)) if location else {}
        return status, location, query, verifier, params

    def token(self, **form):
        status, _, body = self.call("/oauth2/token", urllib.parse.urlencode(form).encode(),
                                    {"Content-Type": "application/x-www-form-urlencoded"})
        return status, json.loads(body)

    def exchange(self, code, verifier, **overrides):
        form = {"grant_type": "authorization_code", "code": code, "client_id": APP_KEY,
                "code_verifier": verifier, "redirect_uri": REDIRECT_URI}
        form.update(overrides)
        return self.token(**form)

    def test_code_flow_with_pkce_and_refresh(self):
        status, location, query, verifier, params = self.authorize()
        self.assertEqual(status, 302)
        self.assertTrue(location.startswith(REDIRECT_URI + "?"))
        self.assertEqual(query["state"], params["state"])
        status, tokens = self.exchange(query["code"], verifier)
        self.assertEqual(status, 200, tokens)
        self.assertEqual(tokens["token_type"], "bearer")
        self.assertTrue({"access_token", "refresh_token", "expires_in", "account_id", "uid"} <= tokens.keys())
        self.assertEqual(self.rpc("files/list_folder", {"path": ""}, token=tokens["access_token"])[0], 200)
        status, again = self.exchange(query["code"], verifier)
        self.assertEqual((status, again["error"]), (400, "invalid_grant"))
        status, refreshed = self.token(grant_type="refresh_token", refresh_token=tokens["refresh_token"], client_id=APP_KEY)
        self.assertEqual(status, 200, refreshed)
        self.assertNotEqual(refreshed["access_token"], tokens["access_token"])
        self.assertEqual(self.rpc("files/list_folder", {"path": ""}, token=refreshed["access_token"])[0], 200)
        status, refused = self.token(grant_type="refresh_token", refresh_token="forged", client_id=APP_KEY)
        self.assertEqual((status, refused["error"]), (400, "invalid_grant"))

    def test_bad_exchanges_are_refused(self):
        # (case, form overrides, whether the code is spent)
        cases = [
            ("wrong verifier", {"code_verifier": secrets.token_urlsafe(48)}, True),
            ("short verifier", {"code_verifier": "abc"}, True),
            ("other redirect_uri", {"redirect_uri": "http://127.0.0.1:9/other"}, True),
            ("missing redirect_uri", {"redirect_uri": ""}, True),
            ("unknown app", {"client_id": "someoneelse"}, False),
        ]
        for case, overrides, spent in cases:
            with self.subTest(case):
                _, _, query, verifier, _ = self.authorize()
                status, reply = self.exchange(query["code"], verifier, **overrides)
                self.assertEqual(status, 400, reply)
                self.assertNotIn("access_token", reply)
                status, _ = self.exchange(query["code"], verifier)
                self.assertEqual(status, 400 if spent else 200)

    def test_authorize_refusals(self):
        emulator.configure(deny_authorization=True)
        status, location, query, _, params = self.authorize()
        self.assertEqual((status, query.get("error"), query.get("state")), (302, "access_denied", params["state"]))
        self.assertNotIn("code", query)
        emulator.configure(deny_authorization=False)
        cases = [
            ("redirect off this machine", {"redirect_uri": "https://attacker.example/cb"}),
            ("redirect with credentials", {"redirect_uri": "http://user@127.0.0.1:9/cb"}),
            ("no PKCE", {"code_challenge": None, "code_challenge_method": None}),
            ("wrong response type", {"response_type": "token"}),
            ("unknown app", {"client_id": "someoneelse"}),
        ]
        for case, overrides in cases:
            with self.subTest(case):
                status, location, _, _, _ = self.authorize(**overrides)
                self.assertEqual(status, 400)
                self.assertIsNone(location)

    def test_token_lifetime_is_configurable(self):
        emulator.configure(token_lifetime=0)
        _, _, query, verifier, _ = self.authorize()
        status, tokens = self.exchange(query["code"], verifier)
        self.assertEqual(tokens["expires_in"], 0)
        status, _, body = self.rpc("files/list_folder", {"path": ""}, token=tokens["access_token"])
        self.assertEqual((status, json.loads(body)["error"][".tag"]), (401, "expired_access_token"))


class FaultTest(EmulatorTestCase):
    def list_root(self, connection=None):
        return self.rpc("files/list_folder", {"path": ""}, connection=connection)

    def download(self, path="/a.txt"):
        connection = self.connection("content")
        try:
            connection.request("POST", "/2/files/download", headers=self.download_headers(path))
            reply = connection.getresponse()
            return reply.status, reply.getheader("Content-Length"), reply.read()
        finally:
            connection.close()

    def test_status_faults(self):
        cases = [
            (500, lambda headers, body: headers["Content-Type"].startswith("text/plain")),
            (503, lambda headers, body: headers["Content-Type"].startswith("text/plain")),
            (429, lambda headers, body: headers["Retry-After"] == "2"
             and json.loads(body)["error"]["retry_after"] == 2),
        ]
        for status, check in cases:
            with self.subTest(status):
                emulator.add_fault(route="files/list_folder", status=status, count=1, retry_after=2)
                self.assertEqual(self.rpc("files/get_metadata", {"path": "/x"})[0], 409)  # other routes untouched
                got, headers, body = self.list_root()
                self.assertEqual(got, status)
                self.assertTrue(check(headers, body), (headers, body))
                self.assertEqual(self.list_root()[0], 200)

    def test_unlimited_fault_lasts_until_cleared(self):
        emulator.add_fault(route="*", status=500, count=-1)
        for _ in range(3):
            self.assertEqual(self.list_root()[0], 500)
        emulator.clear_faults()
        self.assertEqual(self.list_root()[0], 200)

    def test_seeded_probability_is_repeatable(self):
        def pattern():
            emulator.clear_faults()
            emulator.add_fault(route="files/list_folder", status=503, count=-1, probability=0.5, seed=7)
            connection = self.connection()
            try:
                return [self.list_root(connection)[0] for _ in range(24)]
            finally:
                connection.close()

        first = pattern()
        self.assertEqual(set(first), {200, 503})
        self.assertEqual(pattern(), first)

    def test_broken_downloads(self):
        emulator.put_file("/a.txt", b"0123456789" * 1000)
        emulator.put_file("/b.txt", b"b")
        emulator.add_fault(route="files/download", truncate=True)
        with self.assertRaises(http.client.IncompleteRead):
            self.download()
        emulator.add_fault(route="files/download", drop=True)
        with self.assertRaises((http.client.IncompleteRead, ConnectionError, ssl.SSLError)):
            self.download()
        self.assertEqual(self.download()[2], b"0123456789" * 1000)

    def test_hostile_download_bodies(self):
        data = b"0123456789" * 100
        emulator.put_file("/a.txt", data)
        emulator.add_fault(route="files/download", body="oversize", extra_bytes=5000)
        status, length, body = self.download()
        self.assertEqual((status, length, body), (200, str(len(data) + 5000), data + b"x" * 5000))

        emulator.add_fault(route="files/download", body="drip", drip_ms=100)
        started = time.monotonic()
        emulator.put_file("/b.txt", b"drip")
        status, length, body = self.download("/b.txt")
        self.assertEqual((status, length, body), (200, "4", b"drip"))
        self.assertGreaterEqual(time.monotonic() - started, 0.29)  # three pauses between four bytes

        emulator.add_fault(route="files/download", body="endless")
        connection = self.connection("content")
        try:
            connection.request("POST", "/2/files/download", headers=self.download_headers("/a.txt"))
            reply = connection.getresponse()
            self.assertIsNone(reply.getheader("Content-Length"))
            self.assertEqual(json.loads(reply.getheader("Dropbox-API-Result"))["size"], len(data))
            received = reply.read(len(data) + 4 * 1024 * 1024)
            self.assertEqual(received[:len(data)], data)
            self.assertEqual(len(received), len(data) + 4 * 1024 * 1024)
        finally:
            connection.close()
        self.assertEqual(self.download()[2], data)
        self.assertEqual([record.get("fault") for record in emulator.log()[-4:]],
                         ["oversize", "drip", "endless", None])

    def test_held_reply_waits_for_release(self):
        data = b"0123456789" * 100
        emulator.put_file("/a.txt", data)
        emulator.add_fault(route="files/download", hold=True)
        connection = self.connection("content")
        try:
            connection.request("POST", "/2/files/download", headers=self.download_headers("/a.txt"))
            reply = connection.getresponse()
            self.assertEqual(reply.getheader("Content-Length"), str(len(data)))
            self.assertEqual(reply.read(len(data) // 2), data[:len(data) // 2])
            deadline = time.monotonic() + 10
            while emulator.held() != 1 and time.monotonic() < deadline:
                time.sleep(0.01)
            self.assertEqual(emulator.held(), 1)
            self.assertEqual(emulator.release(), 1)
            self.assertEqual(reply.read(), data[len(data) // 2:])
        finally:
            connection.close()
        self.assertEqual(emulator.held(), 0)
        self.assertEqual(emulator.log()[-1].get("fault"), "hold")

    def test_dropped_upload_reply_still_stores_the_file(self):
        emulator.add_fault(route="files/upload", drop=True)
        headers = {**self.download_headers("/kept.txt"), "Content-Type": "application/octet-stream"}
        with self.assertRaises((http.client.IncompleteRead, http.client.RemoteDisconnected, ConnectionError, ssl.SSLError)):
            self.call("/2/files/upload", b"kept", headers, host="content")
        self.assertEqual(emulator.file("/kept.txt"), b"kept")

    def test_delay_and_log(self):
        emulator.clear_log()
        emulator.add_fault(route="files/get_metadata", delay_ms=300)
        started = time.monotonic()
        self.assertEqual(self.rpc("files/get_metadata", {"path": "/Nope"})[0], 409)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)
        self.rpc("files/get_metadata", {"path": "/Again"})
        log = emulator.log()
        self.assertEqual([(r["route"], r["status"], r["path"]) for r in log],
                         [("files/get_metadata", 409, "/Nope"), ("files/get_metadata", 409, "/Again")])
        self.assertEqual(log[0].get("fault"), "delay")
        self.assertNotIn("fault", log[1])


class ControlTest(EmulatorTestCase):
    def test_tree_editing_as_another_device(self):
        first = emulator.put_file("/Notes/Today.txt", b"one", client_modified="2026-01-02T03:04:05Z")
        self.assertEqual(first["client_modified"], "2026-01-02T03:04:05Z")
        second = emulator.put_file("/notes/today.TXT", b"two")
        self.assertEqual((second["id"], second["path_display"]), (first["id"], "/Notes/Today.txt"))
        self.assertNotEqual(second["rev"], first["rev"])
        emulator.mkdir("/Archive/2026")
        moved = emulator.move("/Notes", "/Archive/2026/Old Notes")
        self.assertEqual(moved["path_display"], "/Archive/2026/Old Notes")
        self.assertEqual(emulator.file("/archive/2026/old notes/today.txt"), b"two")
        self.assertEqual([(e[".tag"], e["path_lower"]) for e in emulator.tree()],
                         [("folder", "/archive"), ("folder", "/archive/2026"), ("folder", "/archive/2026/old notes"),
                          ("file", "/archive/2026/old notes/today.txt")])
        moved_file = emulator.tree()[-1]
        self.assertEqual(moved_file["id"], first["id"])
        emulator.delete("/ARCHIVE/2026")
        self.assertEqual([e["path_lower"] for e in emulator.tree()], ["/archive"])
        emulator.reset()
        self.assertEqual(emulator.tree(), [])

    def test_control_refusals(self):
        emulator.put_file("/a.txt", b"a")
        emulator.mkdir("/Dir")
        cases = [
            ("missing file", lambda: emulator.file("/none.txt"), 404),
            ("folder as file", lambda: emulator.file("/Dir"), 404),
            ("file over folder", lambda: emulator.put_file("/dir", b"x"), 409),
            ("folder below file", lambda: emulator.mkdir("/a.txt/sub"), 409),
            ("move into itself", lambda: emulator.move("/Dir", "/Dir/Inner"), 409),
            ("move onto existing", lambda: emulator.move("/a.txt", "/DIR"), 409),
            ("delete missing", lambda: emulator.delete("/none"), 404),
            ("malformed path", lambda: emulator.put_file("a/../b", b"x"), 400),
            ("malformed fault", lambda: emulator.add_fault(count="many"), 400),
        ]
        for case, call, status in cases:
            with self.subTest(case):
                with self.assertRaises(ControlError) as caught:
                    call()
                self.assertEqual(caught.exception.status, status)
        self.assertEqual([e["path_lower"] for e in emulator.tree()], ["/a.txt", "/dir"])


class ProcessTest(unittest.TestCase):
    """The emulator ends with its parent: on SIGTERM and when stdin closes."""

    def test_exits_cleanly(self):
        for case in ("stdin closed", "SIGTERM"):
            with self.subTest(case):
                process = EmulatorProcess()
                self.addCleanup(process.close)
                self.assertTrue(process.urls["api"].startswith("http://127.0.0.1:"))
                self.assertEqual(process.urls["control"], process.urls["api"] + "/_control")
                self.assertEqual(process.put_file("/plain.txt", b"p")["size"], 1)
                if case == "SIGTERM":
                    process.process.send_signal(signal.SIGTERM)
                else:
                    process.process.stdin.close()
                self.assertEqual(process.process.wait(10), 0)


if __name__ == "__main__":
    unittest.main()
