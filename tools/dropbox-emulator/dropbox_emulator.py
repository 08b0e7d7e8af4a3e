#!/usr/bin/env python3
"""A local stand-in for the Dropbox API v2, for tests, benchmarks and trying sync by hand.

It serves the API host and the content host on two ports of 127.0.0.1, the OAuth 2 endpoints
(authorization code with PKCE, refresh tokens) on the API port, and a test control API under
/_control/ on the API port. The file tree lives in memory. Standard library only.

Run: python3 dropbox_emulator.py [--api-port 0] [--content-port 0] [--cert FILE --key FILE] ...
Once both ports listen it prints one JSON line with the base URLs and serves until SIGTERM,
SIGINT or, when stdin is a pipe, until stdin closes.
"""

import argparse
import base64
import collections
import datetime
import hashlib
import hmac
import http.server
import json
import os
import random
import re
import secrets
import signal
import socket
import ssl
import stat
import struct
import sys
import threading
import time
import traceback
import urllib.parse

BLOCK_SIZE = 4 * 1024 * 1024
MAX_UPLOAD_SIZE = 150 * 1024 * 1024  # one request's body: an upload, or a piece of an upload session
MAX_FILE_SIZE = 350 * 1024 ** 3  # what an upload session may add up to
AUTH_CODE_LIFETIME = 600
ACCOUNT_ID = "dbid:AADx2wTHvUVhQ0uWsUX2vCKLt2dE5Xp7Ryo"
ACCOUNT_UID = "1000001"
SCOPE = "account_info.read files.content.read files.content.write files.metadata.read files.metadata.write"
SNAPSHOT_LIMIT = 1024
LOG_LIMIT = 200000
ENDLESS_BODY_SECONDS = 120  # an endless body still ends, so that a stuck peer frees its thread
HELD_REPLY_SECONDS = 300  # a held reply goes on by itself at last, so that a forgotten hold frees its thread


def content_hash(data):
    """Dropbox's content hash: SHA-256 over the SHA-256 digests of each 4 MiB block."""
    digests = b"".join(
        hashlib.sha256(data[offset:offset + BLOCK_SIZE]).digest()
        for offset in range(0, len(data), BLOCK_SIZE))
    return hashlib.sha256(digests).hexdigest()


def header_json(value):
    """JSON for an HTTP header: pure ASCII, every character above U+007E as \\uXXXX."""
    return json.dumps(value, ensure_ascii=True, separators=(",", ":")).replace("\x7f", "\\u007f")


def utc_timestamp(seconds):
    return datetime.datetime.fromtimestamp(int(seconds), datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%SZ")


def parse_timestamp(text):
    """Seconds since the epoch for "YYYY-MM-DDTHH:MM:SSZ", or None when the text is not one."""
    if not isinstance(text, str) or len(text) != 20:
        return None
    try:
        moment = datetime.datetime.strptime(text, "%Y-%m-%dT%H:%M:%SZ")
    except ValueError:
        return None
    return int(moment.replace(tzinfo=datetime.timezone.utc).timestamp())


def pkce_challenge(verifier):
    digest = hashlib.sha256(verifier.encode("ascii")).digest()
    return base64.urlsafe_b64encode(digest).rstrip(b"=").decode("ascii")


def parent_of(path_lower):
    return path_lower.rsplit("/", 1)[0]


def is_allowed_redirect(uri, client_id):
    """Only redirects that stay on this machine: loopback HTTP, or the app's own "db-<app key>" scheme."""
    try:
        parts = urllib.parse.urlsplit(uri)
        hostname = parts.hostname
    except ValueError:
        return False
    if parts.fragment or parts.username is not None or parts.password is not None:
        return False
    if parts.scheme == "http":
        return hostname in ("127.0.0.1", "localhost", "::1")
    return parts.scheme == "db-" + client_id.lower()


class BadRequest(Exception):
    """A malformed request: answered with 400 and a plain-text explanation."""


class RouteError(Exception):
    """A route's own error: answered with 409, the error union and its summary."""

    def __init__(self, error, summary):
        super().__init__(summary)
        self.error = error
        self.summary = summary


def lookup_error(tag, wrapper="path"):
    return RouteError({".tag": wrapper, wrapper: {".tag": tag}}, "%s/%s/" % (wrapper, tag))


def write_error(reason, conflict=None, wrapper="path", upload=False):
    inner = {".tag": reason}
    summary = reason
    if conflict:
        inner[reason] = {".tag": conflict}
        summary += "/" + conflict
    if upload:
        # UploadWriteFailed is a struct, so its fields sit beside the union's ".tag".
        return RouteError({".tag": "path", "reason": inner, "upload_session_id": "pid_upload_session:" + secrets.token_urlsafe(16)},
                          "path/%s/" % summary)
    return RouteError({".tag": wrapper, wrapper: inner}, "%s/%s/" % (wrapper, summary))


class Entry:
    __slots__ = ("is_folder", "path_display", "id", "rev", "data", "content_hash",
                 "client_modified", "server_modified", "cached_metadata")

    def __init__(self, is_folder, path_display, entry_id):
        self.is_folder = is_folder
        self.path_display = path_display
        self.id = entry_id
        self.rev = None
        self.data = b""
        self.content_hash = None
        self.client_modified = 0
        self.server_modified = 0
        self.cached_metadata = None

    @property
    def name(self):
        return self.path_display.rsplit("/", 1)[-1]

    def metadata(self):
        """The entry's metadata. The dict is shared (listing snapshots hold it) and must not be changed."""
        if self.cached_metadata is not None:
            return self.cached_metadata
        result = {".tag": "folder" if self.is_folder else "file", "name": self.name,
                  "path_lower": self.path_display.lower(), "path_display": self.path_display,
                  "id": self.id}
        if not self.is_folder:
            result.update({"client_modified": utc_timestamp(self.client_modified),
                           "server_modified": utc_timestamp(self.server_modified),
                           "rev": self.rev, "size": len(self.data), "is_downloadable": True,
                           "content_hash": self.content_hash})
        self.cached_metadata = result
        return result


class Fault:
    def __init__(self, spec, default_seed):
        if not isinstance(spec, dict):
            raise BadRequest("a fault is a JSON object")
        self.route = spec.get("route", "*")
        self.status = spec.get("status")
        self.count = int(spec.get("count", 1))
        self.probability = float(spec.get("probability", 1.0))
        self.delay_ms = int(spec.get("delay_ms", 0))
        self.retry_after = int(spec.get("retry_after", 1))
        self.drop = bool(spec.get("drop", False))
        self.truncate = bool(spec.get("truncate", False))
        self.error = spec.get("error")
        self.body = spec.get("body")
        self.extra_bytes = int(spec.get("extra_bytes", 1024 * 1024))
        self.drip_ms = int(spec.get("drip_ms", 200))
        self.hold = bool(spec.get("hold", False))
        seed = spec.get("seed", default_seed)
        self.random = random.Random(seed)
        if not isinstance(self.route, str) or (self.status is not None and not isinstance(self.status, int)):
            raise BadRequest("fault route must be a string and status an integer")
        if self.body not in (None, "endless", "oversize", "drip"):
            raise BadRequest("fault body must be endless, oversize or drip")

    def describe(self):
        return {"route": self.route, "status": self.status, "count": self.count,
                "probability": self.probability, "delay_ms": self.delay_ms,
                "retry_after": self.retry_after, "drop": self.drop, "truncate": self.truncate,
                "body": self.body, "extra_bytes": self.extra_bytes, "drip_ms": self.drip_ms,
                "hold": self.hold}

    def kind(self):
        if self.status is not None:
            return "status"
        if self.body is not None:
            return self.body
        if self.drop:
            return "drop"
        if self.truncate:
            return "truncate"
        if self.hold:
            return "hold"
        return "delay"


class State:
    """The whole server state; every access holds `lock`."""

    def __init__(self, options):
        self.options = options
        self.lock = threading.RLock()
        self.counter = 0x1a2b3c00
        self.generation = 0
        # Requests taken and not yet answered (a reset leaves them: they are still being served).
        self.in_flight = 0
        # Replies held half sent until /_control/release (a reset releases them).
        self.held = 0
        self.releases = 0
        self.released = threading.Condition(self.lock)
        self.reset()

    # ---- bookkeeping -------------------------------------------------------------------

    def reset(self):
        with self.lock:
            self.entries = {}
            self.children = collections.defaultdict(dict)  # parent path_lower -> {path_lower: None}
            self.ids = {}
            self.revs = {}
            self.deleted = {}
            self.journal = []
            self.snapshots = collections.OrderedDict()
            self.tokens = {}
            self.grants = {}
            self.codes = {}
            self.faults = []
            self.log = []
            self.sessions = {}
            self.generation += 1
            self.config = {"latency_ms": self.options.latency_ms, "page_size": self.options.page_size,
                           "token_lifetime": self.options.token_lifetime, "deny_authorization": False,
                           "max_upload_size": self.options.max_upload_size,
                           "max_file_size": self.options.max_file_size}

    def next_number(self):
        self.counter += 1
        return self.counter

    def new_id(self):
        raw = struct.pack(">Q", self.next_number()) + secrets.token_bytes(8)
        return "id:" + base64.urlsafe_b64encode(raw).rstrip(b"=").decode("ascii")

    def new_rev(self):
        return "%015x" % self.next_number()

    def note_change(self, path_lower):
        self.journal.append(path_lower)

    # ---- tree --------------------------------------------------------------------------

    def lookup(self, path_lower):
        return self.entries.get(path_lower)

    def resolve(self, path):
        """path_lower for a validated path argument ("/..." or "id:..." or "rev:..."), or None."""
        if path.startswith("id:"):
            return self.ids.get(path)
        if path.startswith("rev:"):
            return self.revs.get(path[4:])
        return path.lower()

    def insert(self, entry):
        """Adds or re-adds an entry; every change to an entry ends here."""
        entry.cached_metadata = None
        key = entry.path_display.lower()
        self.entries[key] = entry
        self.children[parent_of(key)][key] = None
        self.ids[entry.id] = key
        if entry.rev:
            self.revs[entry.rev] = key
        self.deleted.pop(key, None)
        self.note_change(key)

    def remove(self, key):
        """Removes the entry and everything below it; returns the entry."""
        entry = self.entries.pop(key)
        for child in list(self.children.pop(key, {})):
            self.remove(child)
        self.children[parent_of(key)].pop(key, None)
        self.ids.pop(entry.id, None)
        if entry.rev:
            self.revs.pop(entry.rev, None)
        self.deleted[key] = entry.path_display
        self.note_change(key)
        return entry

    def ensure_parents(self, path_display, error_kind="path", upload=False):
        """Creates the missing folders above path_display; a file in the way is a conflict."""
        parts = path_display.split("/")[1:-1]
        current = ""
        for part in parts:
            current += "/" + part
            existing = self.entries.get(current.lower())
            if existing is None:
                self.insert(Entry(True, current, self.new_id()))
            elif not existing.is_folder:
                raise write_error("conflict", "file_ancestor", error_kind, upload)
            else:
                current = existing.path_display
        return current

    def display_path(self, path_display):
        """The path with the case of its existing ancestors kept, as Dropbox does."""
        parent_key = parent_of(path_display.lower())
        parent = self.entries.get(parent_key)
        name = path_display.rsplit("/", 1)[1]
        if parent is not None:
            return parent.path_display + "/" + name
        return path_display

    def write_file(self, path_display, data, client_modified=None, entry=None):
        now = int(time.time())
        if entry is None:
            self.ensure_parents(path_display)
            entry = Entry(False, self.display_path(path_display), self.new_id())
        elif entry.rev:
            self.revs.pop(entry.rev, None)
        entry.data = data
        entry.content_hash = content_hash(data)
        entry.rev = self.new_rev()
        entry.server_modified = now
        entry.client_modified = now if client_modified is None else client_modified
        self.insert(entry)
        return entry

    def free_name(self, path_display, pattern):
        """The first free path of "stem<pattern>.ext" with pattern % n for n = 1, 2, ..."""
        folder, name = path_display.rsplit("/", 1)
        stem, dot, extension = name.rpartition(".")
        if not dot or not stem:
            stem, dot, extension = name, "", ""
        for number in range(1, 100000):
            candidate = "%s/%s%s%s%s" % (folder, stem, pattern(number), dot, extension)
            if candidate.lower() not in self.entries:
                return candidate
        raise write_error("conflict", "other")

    def move(self, source_key, to_path):
        """Moves the entry at source_key (and everything below it) to to_path, keeping ids; files
        get new revs. The caller has checked that to_path is free (or names the source itself, for
        a change of case) and does not lie inside the source. A file in the way of to_path's
        parents raises the route error and changes nothing. Returns the moved entry."""
        source = self.entries[source_key]
        moved = [source_key]
        if source.is_folder:
            moved += [key for key in self.entries if key.startswith(source_key + "/")]
        entries = [self.entries[key] for key in moved]
        for key in sorted(moved, key=len, reverse=True):
            removed = self.entries.pop(key)
            self.children[parent_of(key)].pop(key, None)
            self.children.pop(key, None)
            self.ids.pop(removed.id, None)
            if removed.rev:
                self.revs.pop(removed.rev, None)
            self.deleted[key] = removed.path_display
            self.note_change(key)
        try:
            self.ensure_parents(to_path)
        except RouteError:
            for entry in entries:
                self.insert(entry)
            raise
        old_root, new_root = source.path_display, self.display_path(to_path)
        for entry in entries:
            entry.path_display = new_root + entry.path_display[len(old_root):]
            if not entry.is_folder:
                entry.rev = self.new_rev()
        for entry in sorted(entries, key=lambda item: item.path_display.count("/")):
            self.insert(entry)
        return source

    # ---- upload sessions ---------------------------------------------------------------

    def new_session(self):
        session_id = "pid_upload_session:" + secrets.token_urlsafe(24)
        self.sessions[session_id] = {"data": bytearray(), "closed": False}
        return session_id

    def session_at(self, cursor, wrapper=None):
        """The session a cursor names, checked against its offset, and a maker of the route's
        lookup errors (inside wrapper, for finish); raises the lookup error."""
        def failure(error, summary):
            if wrapper:
                return RouteError({".tag": wrapper, wrapper: error}, "%s/%s" % (wrapper, summary))
            return RouteError(error, summary)
        offset = cursor.get("offset")
        if not isinstance(cursor.get("session_id"), str) or isinstance(offset, bool) \
                or not isinstance(offset, int) or set(cursor) - {"session_id", "offset"}:
            raise BadRequest('cursor: expected {"session_id": string, "offset": integer}')
        session = self.sessions.get(cursor["session_id"])
        if session is None:
            raise failure({".tag": "not_found"}, "not_found/")
        if offset != len(session["data"]):
            raise failure({".tag": "incorrect_offset", "correct_offset": len(session["data"])},
                          "incorrect_offset/")
        return session, failure

    # ---- listings ----------------------------------------------------------------------

    def in_scope(self, key, scope, recursive):
        if recursive:
            return scope == "" or key == scope or key.startswith(scope + "/")
        return key != scope and parent_of(key) == scope

    def listing(self, scope, recursive):
        result = []
        if recursive and scope:
            result.append(self.entries[scope].metadata())
        stack = [scope]
        while stack:
            folder = stack.pop()
            for key in sorted(self.children.get(folder, ())):
                entry = self.entries[key]
                result.append(entry.metadata())
                if recursive and entry.is_folder:
                    stack.append(key)
        return result

    def changes_since(self, position, scope, recursive):
        seen = {}
        for key in self.journal[position:]:
            if self.in_scope(key, scope, recursive):
                seen.pop(key, None)
                seen[key] = None
        result = []
        for key in seen:
            entry = self.entries.get(key)
            if entry is not None:
                result.append(entry.metadata())
            else:
                display = self.deleted.get(key, key)
                result.append({".tag": "deleted", "name": display.rsplit("/", 1)[-1],
                               "path_lower": key, "path_display": display})
        return result

    def make_page(self, snapshot_id, offset, scope, recursive, page_size):
        snapshot = self.snapshots.get(snapshot_id)
        if snapshot is None:
            raise RouteError({".tag": "reset"}, "reset/")
        items, end = snapshot
        page = items[offset:offset + page_size]
        offset += len(page)
        has_more = offset < len(items)
        if has_more:
            cursor = {"g": self.generation, "s": snapshot_id, "o": offset, "p": scope, "r": recursive, "j": end}
        else:
            self.snapshots.pop(snapshot_id, None)
            cursor = {"g": self.generation, "p": scope, "r": recursive, "j": end}
        token = base64.urlsafe_b64encode(json.dumps(cursor, separators=(",", ":")).encode()).decode()
        return {"entries": page, "cursor": "AA" + token.rstrip("="), "has_more": has_more}

    def new_snapshot(self, items):
        snapshot_id = self.next_number()
        self.snapshots[snapshot_id] = (items, len(self.journal))
        while len(self.snapshots) > SNAPSHOT_LIMIT:
            self.snapshots.popitem(last=False)
        return snapshot_id

    # ---- tokens ------------------------------------------------------------------------

    def issue_access_token(self, grant_id):
        token = "sl." + secrets.token_urlsafe(48)
        lifetime = int(self.config["token_lifetime"])
        self.tokens[token] = {"grant": grant_id, "expires": time.time() + lifetime}
        return token, lifetime

    def issue_grant(self, offline, client_id):
        grant_id = self.next_number()
        refresh = secrets.token_urlsafe(48) if offline else None
        self.grants[grant_id] = {"refresh_token": refresh, "client_id": client_id, "revoked": False}
        token, lifetime = self.issue_access_token(grant_id)
        reply = {"access_token": token, "token_type": "bearer", "expires_in": lifetime,
                 "scope": SCOPE, "uid": ACCOUNT_UID, "account_id": ACCOUNT_ID}
        if refresh:
            reply["refresh_token"] = refresh
        return reply

    def check_token(self, token):
        """None when the token is good, else the 401 error tag."""
        record = self.tokens.get(token)
        if record is None or self.grants.get(record["grant"], {}).get("revoked", True):
            return "invalid_access_token"
        if time.time() >= record["expires"]:
            return "expired_access_token"
        return None


# ---- argument checking -----------------------------------------------------------------

ANY = object()
ROUTE_FIELDS = {
    "files/get_metadata": {"path": (str, None), "include_media_info": (bool, False),
                           "include_deleted": (bool, False),
                           "include_has_explicit_shared_members": (bool, False),
                           "include_property_groups": (ANY, None)},
    "files/list_folder": {"path": (str, None), "recursive": (bool, False),
                          "include_media_info": (bool, False), "include_deleted": (bool, False),
                          "include_has_explicit_shared_members": (bool, False),
                          "include_mounted_folders": (bool, True), "limit": (int, None),
                          "shared_link": (ANY, None), "include_property_groups": (ANY, None),
                          "include_non_downloadable_files": (bool, True)},
    "files/list_folder/continue": {"cursor": (str, None)},
    "files/create_folder_v2": {"path": (str, None), "autorename": (bool, False)},
    "files/delete_v2": {"path": (str, None), "parent_rev": (str, None)},
    "files/download": {"path": (str, None), "rev": (str, None)},
    "files/upload": {"path": (str, None), "mode": (ANY, "add"), "autorename": (bool, False),
                     "client_modified": (str, None), "mute": (bool, False),
                     "property_groups": (ANY, None), "strict_conflict": (bool, False),
                     "content_hash": (str, None)},
    "files/upload_session/start": {"close": (bool, False), "session_type": (ANY, None),
                                   "content_hash": (str, None)},
    "files/upload_session/append_v2": {"cursor": (dict, None), "close": (bool, False),
                                       "content_hash": (str, None)},
    "files/upload_session/finish": {"cursor": (dict, None), "commit": (dict, None),
                                    "content_hash": (str, None)},
    "files/move_v2": {"from_path": (str, None), "to_path": (str, None),
                      "allow_shared_folder": (bool, False), "autorename": (bool, False),
                      "allow_ownership_transfer": (bool, False)},
    "auth/token/revoke": None,
}
REQUIRED = {"files/get_metadata": ("path",), "files/list_folder": ("path",),
            "files/list_folder/continue": ("cursor",), "files/create_folder_v2": ("path",),
            "files/delete_v2": ("path",), "files/download": ("path",), "files/upload": ("path",),
            "files/upload_session/start": (), "files/upload_session/append_v2": ("cursor",),
            "files/upload_session/finish": ("cursor", "commit"),
            "files/move_v2": ("from_path", "to_path")}
UPLOAD_ROUTES = ("files/upload", "files/upload_session/start", "files/upload_session/append_v2",
                 "files/upload_session/finish")
CONTENT_ROUTES = UPLOAD_ROUTES + ("files/download",)


def check_arguments(route, value):
    fields = ROUTE_FIELDS[route]
    if fields is None:
        if value is not None:
            raise BadRequest("request body: expected null, got %s" % type(value).__name__)
        return None
    if not isinstance(value, dict):
        raise BadRequest("request body: expected object, got %s" % ("null" if value is None else type(value).__name__))
    result = {}
    for key, item in value.items():
        if key not in fields:
            raise BadRequest("request body: unknown field '%s'" % key)
        kind = fields[key][0]
        if kind is ANY or item is None:
            result[key] = item
            continue
        if kind is int and (isinstance(item, bool) or not isinstance(item, int)):
            raise BadRequest("request body: %s: expected integer" % key)
        if kind is not int and not isinstance(item, kind):
            raise BadRequest("request body: %s: expected %s, got %s" % (key, kind.__name__, type(item).__name__))
        result[key] = item
    for key in REQUIRED[route]:
        if result.get(key) is None:
            raise BadRequest("request body: missing required field '%s'" % key)
    for key, (_, default) in fields.items():
        if result.get(key) is None:
            result[key] = default
    return result


def check_path(path, allow_root=False, allow_id=False):
    """Raises BadRequest for a path Dropbox would refuse as malformed."""
    try:
        path.encode("utf-8")
    except UnicodeEncodeError:
        raise BadRequest("path: not valid UTF-8 (lone surrogate)")
    if "\x00" in path:
        raise BadRequest("path: contains a NUL character")
    if path == "":
        if allow_root:
            return
        raise BadRequest("path: The root folder is unsupported.")
    if path == "/":
        raise BadRequest('path: Specify the root folder as an empty string rather than as "/".')
    if path.startswith("id:") or path.startswith("rev:"):
        if allow_id and len(path) > (3 if path.startswith("id:") else 4):
            return
        raise BadRequest("path: '%s' is not a valid path here" % path)
    if not path.startswith("/"):
        raise BadRequest("path: '%s' did not match pattern '(/(.|[\\r\\n])*|id:.*)'" % path)
    for component in path.split("/")[1:]:
        if component in ("", ".", ".."):
            raise BadRequest("path: '%s' has an empty, '.' or '..' component" % path)


# ---- HTTP ------------------------------------------------------------------------------

class Reply:
    __slots__ = ("status", "headers", "body")

    def __init__(self, status, body=b"", content_type=None, headers=None):
        self.status = status
        self.body = body
        self.headers = dict(headers or {})
        if content_type:
            self.headers["Content-Type"] = content_type


def json_reply(value, status=200, headers=None):
    return Reply(status, json.dumps(value).encode("utf-8"), "application/json", headers)


def text_reply(status, text):
    return Reply(status, text.encode("utf-8"), "text/plain; charset=utf-8")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "DropboxEmulator/1.0"
    sys_version = ""
    timeout = 120
    # Small replies written as headers then body would otherwise wait for delayed ACKs.
    disable_nagle_algorithm = True

    def log_message(self, format, *args):
        if self.server.options.verbose:
            # Query strings may carry a token (the "authorization" parameter) or an OAuth code.
            text = re.sub(r"\?[^ \"]*", "?[query hidden]", format % args)
            sys.stderr.write("%s %s\n" % (self.server.role, text))

    @property
    def state(self):
        return self.server.state

    def do_GET(self):
        self.dispatch("GET")

    def do_POST(self):
        self.dispatch("POST")

    def do_PUT(self):
        self.dispatch("PUT")

    def do_DELETE(self):
        self.dispatch("DELETE")

    # ---- request plumbing --------------------------------------------------------------

    def read_body(self):
        """The request's body. One longer than the largest upload is read and dropped (memory
        stays bounded) and leaves self.oversize set; the route then refuses it."""
        self.oversize = False
        with self.state.lock:
            limit = int(self.state.config["max_upload_size"])
        chunks = []
        kept = 0

        def take(piece):
            nonlocal kept
            if not self.oversize and kept + len(piece) <= limit:
                chunks.append(piece)
                kept += len(piece)
            else:
                self.oversize = True
                chunks.clear()

        def take_next(count):
            while count > 0:
                piece = self.rfile.read(min(count, 1024 * 1024))
                if not piece:
                    raise ValueError("the body ended early")
                take(piece)
                count -= len(piece)

        if self.headers.get("Transfer-Encoding", "").lower() == "chunked":
            while True:
                size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                        pass
                    return b"".join(chunks)
                take_next(size)
                self.rfile.readline()
        take_next(int(self.headers.get("Content-Length") or 0))
        return b"".join(chunks)

    def dispatch(self, method):
        url = urllib.parse.urlsplit(self.path)
        self.query = urllib.parse.parse_qs(url.query, keep_blank_values=True)
        try:
            body = self.read_body()
        except (ValueError, BadRequest) as error:
            self.close_connection = True
            self.send_reply(text_reply(400, "Bad request body: %s" % error))
            return
        path = url.path
        if self.server.role == "api" and path.startswith("/_control/"):
            if self.oversize:
                self.send_reply(text_reply(400, "request body too large"))
                return
            try:
                reply = self.control(method, path[len("/_control/"):], body)
            except BadRequest as error:
                reply = text_reply(400, str(error))
            except Exception:
                traceback.print_exc(file=sys.stderr)
                reply = text_reply(500, "Internal error in the Dropbox emulator (see its stderr)")
            self.send_reply(reply)
            return
        if path.startswith("/2/"):
            route = path[3:]
        elif path in ("/oauth2/token", "/oauth2/authorize") and self.server.role == "api":
            route = path[1:]
        else:
            self.send_reply(text_reply(404, "Not found: %s" % path))
            return
        self.serve_route(method, route, body)

    def serve_route(self, method, route, body):
        with self.state.lock:
            self.state.in_flight += 1
        try:
            self.answer_route(method, route, body)
        finally:
            with self.state.lock:
                self.state.in_flight -= 1

    def answer_route(self, method, route, body):
        state = self.state
        started = time.time()
        with state.lock:
            latency = state.config["latency_ms"]
            fault = self.take_fault(route)
        if latency:
            time.sleep(latency / 1000.0)
        if fault is not None and fault.delay_ms:
            time.sleep(fault.delay_ms / 1000.0)
        self.route_path = self.argument_path(route, body)
        if fault is not None and fault.status is not None:
            reply = self.fault_reply(fault, route)
        else:
            try:
                reply = self.route_reply(method, route, body)
            except BadRequest as error:
                reply = text_reply(400, 'Error in call to API function "%s": %s' % (route, error))
            except RouteError as error:
                reply = json_reply({"error_summary": error.summary + "..", "error": error.error}, 409)
            except Exception:  # a fault in the emulator itself: say so loudly, keep serving
                traceback.print_exc(file=sys.stderr)
                reply = text_reply(500, "Internal error in the Dropbox emulator (see its stderr)")
        with state.lock:
            if len(state.log) < LOG_LIMIT:
                record = {"route": route, "status": reply.status, "path": self.route_path,
                          "started": started, "time": time.time(), "method": method,
                          "host": self.server.role}
                if fault is not None:
                    record["fault"] = fault.kind()
                state.log.append(record)
        if fault is not None and (fault.drop or fault.truncate) and fault.status is None:
            self.send_broken(reply, fault.drop)
        elif fault is not None and fault.hold:
            self.send_held(reply)
        elif fault is not None and fault.body is not None and fault.status is None:
            self.send_hostile(reply, fault)
        else:
            self.send_reply(reply)

    def argument_path(self, route, body):
        """The path argument of a request, for the log; None when there is none or it is unreadable."""
        try:
            if route in CONTENT_ROUTES:
                raw = self.headers.get("Dropbox-API-Arg") or self.query.get("arg", [""])[0]
                value = json.loads(raw)
            elif route.startswith("files/"):
                value = json.loads(body.decode("utf-8"))
            else:
                return None
            path = value.get("path")
            return path if isinstance(path, str) else None
        except (ValueError, AttributeError, UnicodeDecodeError):
            return None

    def take_fault(self, route):
        for fault in self.state.faults:
            if fault.count == 0 or fault.route not in ("*", route):
                continue
            if fault.random.random() >= fault.probability:
                continue
            if fault.count > 0:
                fault.count -= 1
                if fault.count == 0:
                    self.state.faults.remove(fault)
            return fault
        return None

    def fault_reply(self, fault, route):
        status = fault.status
        if status == 429:
            return json_reply({"error_summary": "too_many_requests/..",
                               "error": {"reason": {".tag": "too_many_requests"},
                                         "retry_after": fault.retry_after}},
                              429, {"Retry-After": str(fault.retry_after)})
        if status == 401:
            tag = fault.error or "expired_access_token"
            return json_reply({"error_summary": tag + "/..", "error": {".tag": tag}}, 401)
        if status == 409:
            error = fault.error or {".tag": "other"}
            return json_reply({"error_summary": error.get(".tag", "other") + "/..", "error": error}, 409)
        headers = {"Retry-After": str(fault.retry_after)} if status == 503 else None
        reply = text_reply(status, "Error: %d %s (injected for %s)" % (status, http.server.BaseHTTPRequestHandler.responses.get(status, ("",))[0], route))
        reply.headers.update(headers or {})
        return reply

    def send_reply(self, reply):
        self.send_response(reply.status)
        for key, value in reply.headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(reply.body)))
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(reply.body)

    def send_broken(self, reply, abort):
        """Sends the full headers and part of the body, then ends the connection."""
        self.close_connection = True
        self.send_response(reply.status)
        for key, value in reply.headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(reply.body)))
        self.end_headers()
        cut = len(reply.body) // 2
        self.wfile.write(reply.body[:cut])
        self.wfile.flush()
        try:
            if abort:
                # A reset rather than an orderly close: the peer sees the connection die.
                self.connection.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
            elif not isinstance(self.connection, ssl.SSLSocket):
                self.connection.shutdown(socket.SHUT_WR)
        except OSError:
            pass

    def send_held(self, reply):
        """Sends the full headers and the first half of the body, then waits for
        /_control/release (or a reset) before the rest: a transfer stopped midway for as long as
        a test needs to look at what the peer has made of it so far."""
        self.send_response(reply.status)
        for key, value in reply.headers.items():
            self.send_header(key, value)
        self.send_header("Content-Length", str(len(reply.body)))
        if self.close_connection:
            self.send_header("Connection", "close")
        self.end_headers()
        cut = len(reply.body) // 2
        try:
            self.wfile.write(reply.body[:cut])
            self.wfile.flush()
        except OSError:
            return
        state = self.state
        deadline = time.monotonic() + HELD_REPLY_SECONDS
        with state.lock:
            state.held += 1
            releases = state.releases
            while state.releases == releases and time.monotonic() < deadline:
                state.released.wait(1.0)
            state.held -= 1
        try:
            self.wfile.write(reply.body[cut:])
        except OSError:
            pass

    def send_hostile(self, reply, fault):
        """Sends the reply's headers with a body that breaks their promise: one that never ends
        (no Content-Length), one longer than the reply (a Content-Length that counts the extra
        bytes), or the reply's body one byte at a time. Stops when the peer goes away."""
        self.close_connection = True
        self.send_response(reply.status)
        for key, value in reply.headers.items():
            self.send_header(key, value)
        if fault.body == "oversize":
            self.send_header("Content-Length", str(len(reply.body) + fault.extra_bytes))
        elif fault.body == "drip":
            self.send_header("Content-Length", str(len(reply.body)))
        self.send_header("Connection", "close")
        self.end_headers()
        try:
            if fault.body == "drip":
                for index in range(len(reply.body)):
                    if index > 0:
                        time.sleep(fault.drip_ms / 1000.0)
                    self.wfile.write(reply.body[index:index + 1])
                    self.wfile.flush()
                return
            self.wfile.write(reply.body)
            filler = b"x" * (64 * 1024)
            if fault.body == "oversize":
                left = fault.extra_bytes
                while left > 0:
                    self.wfile.write(filler[:left])
                    left -= len(filler)
                return
            deadline = time.monotonic() + ENDLESS_BODY_SECONDS
            while time.monotonic() < deadline:
                self.wfile.write(filler)
        except OSError:
            pass  # the peer stopped reading: what the fault is there to see

    # ---- Dropbox routes ----------------------------------------------------------------

    def route_reply(self, method, route, body):
        if route == "oauth2/authorize":
            if method != "GET":
                return text_reply(405, "Use GET")
            return self.authorize()
        if route == "oauth2/token":
            if method != "POST":
                return text_reply(405, "Use POST")
            return self.token(body)
        if route not in ROUTE_FIELDS:
            raise BadRequest("Unknown API function: \"%s\"" % route)
        is_content = route in CONTENT_ROUTES
        if is_content != (self.server.role == "content"):
            raise BadRequest("this function is served by the %s host" % ("content" if is_content else "API"))
        if method != "POST" and not (is_content and method == "GET"):
            return text_reply(405, "Use POST")
        token = self.bearer_token()
        with self.state.lock:
            problem = self.state.check_token(token)
        if problem:
            return json_reply({"error_summary": problem + "/..", "error": {".tag": problem}}, 401)
        if is_content:
            arguments = check_arguments(route, self.content_argument(route))
        else:
            self.check_content_type(("application/json", "application/json; charset=utf-8",
                                     "text/plain; charset=dropbox-cors-hack"))
            if route == "auth/token/revoke" and not body.strip():
                value = None
            else:
                try:
                    value = json.loads(body.decode("utf-8"))
                except (UnicodeDecodeError, ValueError) as error:
                    raise BadRequest("request body: could not decode input as JSON (%s)" % error)
            arguments = check_arguments(route, value)
        if self.oversize:
            if route not in UPLOAD_ROUTES:
                raise BadRequest("request body too large")
            raise RouteError({".tag": "payload_too_large"}, "payload_too_large/")
        handler = getattr(self, "route_" + route.replace("/", "_"))
        with self.state.lock:
            if route == "auth/token/revoke":
                return handler(token)
            if route in UPLOAD_ROUTES:
                return handler(arguments, body)
            return handler(arguments)

    def bearer_token(self):
        value = self.headers.get("Authorization")
        if value is None and "authorization" in self.query:
            value = self.query["authorization"][0]
        if not value:
            raise BadRequest('Must provide HTTP header "Authorization" or URL parameter "authorization".')
        scheme, _, token = value.partition(" ")
        if scheme.lower() != "bearer" or not token.strip():
            raise BadRequest('Invalid authorization value in HTTP header "Authorization": expected "Bearer <token>".')
        return token.strip()

    def check_content_type(self, accepted, allow_missing=False):
        value = self.headers.get("Content-Type")
        if value is None or value == "":
            if allow_missing:
                return
            raise BadRequest('Bad HTTP "Content-Type" header: missing. Expecting one of %s.' % ", ".join(accepted))
        if value.strip().lower() not in accepted:
            raise BadRequest('Bad HTTP "Content-Type" header: "%s". Expecting one of %s.' % (value, ", ".join(accepted)))

    def content_argument(self, route):
        raw = self.headers.get("Dropbox-API-Arg")
        if raw is None:
            if "arg" not in self.query:
                raise BadRequest('Must provide HTTP header "Dropbox-API-Arg" or URL parameter "arg".')
            raw = self.query["arg"][0]
        elif any(ord(character) > 0x7E or ord(character) < 0x20 for character in raw):
            raise BadRequest('HTTP header "Dropbox-API-Arg": characters outside ASCII must be written as \\uXXXX.')
        if route in UPLOAD_ROUTES:
            self.check_content_type(("application/octet-stream", "text/plain; charset=dropbox-cors-hack"))
        else:
            self.check_content_type(("application/octet-stream", "text/plain", "text/plain; charset=utf-8",
                                     "text/plain; charset=dropbox-cors-hack"), allow_missing=True)
        try:
            return json.loads(raw)
        except ValueError as error:
            raise BadRequest('HTTP header "Dropbox-API-Arg": could not decode input as JSON (%s)' % error)

    def existing(self, path, wrapper="path"):
        key = self.state.resolve(path)
        entry = self.state.lookup(key) if key is not None else None
        if entry is None:
            raise lookup_error("not_found", wrapper)
        return entry

    def route_files_get_metadata(self, arguments):
        path = arguments["path"]
        check_path(path, allow_id=True)
        key = self.state.resolve(path)
        entry = self.state.lookup(key) if key else None
        if entry is None:
            if arguments["include_deleted"] and key in self.state.deleted:
                display = self.state.deleted[key]
                return json_reply({".tag": "deleted", "name": display.rsplit("/", 1)[-1],
                                   "path_lower": key, "path_display": display})
            raise lookup_error("not_found")
        return json_reply(entry.metadata())

    def route_files_list_folder(self, arguments):
        path = arguments["path"]
        check_path(path, allow_root=True, allow_id=True)
        limit = arguments["limit"]
        if limit is not None and not 1 <= limit <= 2000:
            raise BadRequest("limit: must be between 1 and 2000")
        scope = ""
        if path:
            entry = self.existing(path)
            if not entry.is_folder:
                raise lookup_error("not_folder")
            scope = entry.path_display.lower()
        state = self.state
        items = state.listing(scope, arguments["recursive"])
        snapshot_id = state.new_snapshot(items)
        return json_reply(state.make_page(snapshot_id, 0, scope, arguments["recursive"], self.page_size(limit)))

    def route_files_list_folder_continue(self, arguments):
        state = self.state
        try:
            text = arguments["cursor"]
            if not text.startswith("AA"):
                raise ValueError("prefix")
            text = text[2:]
            cursor = json.loads(base64.urlsafe_b64decode(text + "=" * (-len(text) % 4)))
            scope, recursive, position = cursor["p"], bool(cursor["r"]), int(cursor["j"])
            generation = cursor["g"]
        except (ValueError, KeyError, TypeError):
            raise BadRequest('Invalid "cursor" parameter')
        if generation != state.generation or position > len(state.journal):
            raise RouteError({".tag": "reset"}, "reset/")
        if scope and scope not in state.entries:
            raise lookup_error("not_found")
        if "s" in cursor:
            return json_reply(state.make_page(cursor["s"], int(cursor["o"]), scope, recursive, self.page_size(None)))
        items = state.changes_since(position, scope, recursive)
        snapshot_id = state.new_snapshot(items)
        return json_reply(state.make_page(snapshot_id, 0, scope, recursive, self.page_size(None)))

    def page_size(self, limit):
        size = max(1, int(self.state.config["page_size"]))
        return min(size, limit) if limit else size

    def route_files_create_folder_v2(self, arguments):
        path = arguments["path"]
        check_path(path)
        state = self.state
        existing = state.lookup(path.lower())
        if existing is not None:
            if not arguments["autorename"]:
                raise write_error("conflict", "folder" if existing.is_folder else "file")
            path = state.free_name(state.display_path(path), lambda n: " (%d)" % n)
        state.ensure_parents(path)
        entry = Entry(True, state.display_path(path), state.new_id())
        state.insert(entry)
        return json_reply({"metadata": entry.metadata()})

    def route_files_delete_v2(self, arguments):
        path = arguments["path"]
        check_path(path, allow_id=True)
        entry = self.existing(path, "path_lookup")
        parent_rev = arguments["parent_rev"]
        if parent_rev is not None and (entry.is_folder or entry.rev != parent_rev):
            raise write_error("conflict", "file", "path_write")
        metadata = entry.metadata()
        self.state.remove(entry.path_display.lower())
        return json_reply({"metadata": metadata})

    def route_files_download(self, arguments):
        path = arguments["path"]
        check_path(path, allow_id=True)
        entry = self.existing(path)
        if entry.is_folder:
            raise lookup_error("not_file")
        if arguments["rev"] is not None and arguments["rev"] != entry.rev:
            raise lookup_error("not_found")
        return Reply(200, entry.data, "application/octet-stream",
                     {"Dropbox-API-Result": header_json(entry.metadata())})

    def route_files_upload(self, arguments, data):
        return self.commit(arguments, data, in_session=False)

    def commit(self, arguments, data, in_session):
        """Writes data as an upload (or a finished session) with these arguments asks."""
        state = self.state
        path = arguments["path"]
        check_path(path, allow_id=True)
        if path.startswith("rev:"):
            raise BadRequest("path: revisions cannot be written")
        mode, rev = self.write_mode(arguments["mode"])
        client_modified = None
        if arguments["client_modified"] is not None:
            client_modified = parse_timestamp(arguments["client_modified"])
            if client_modified is None:
                raise BadRequest("client_modified: '%s' is not a timestamp in the form YYYY-MM-DDTHH:MM:SSZ"
                                 % arguments["client_modified"])
        digest = content_hash(data)
        if arguments["content_hash"] is not None and arguments["content_hash"] != digest:
            raise RouteError({".tag": "content_hash_mismatch"}, "content_hash_mismatch/")
        if path.startswith("id:"):
            key = state.ids.get(path)
            if key is None:
                raise write_error("malformed_path", upload=not in_session)
            path = state.entries[key].path_display
        existing = state.lookup(path.lower())
        strict = arguments["strict_conflict"]
        if existing is not None and existing.is_folder:
            return self.upload_conflict(arguments, path, data, client_modified, "folder", in_session=in_session)
        if existing is None:
            if mode == "update" and strict:
                return self.upload_conflict(arguments, path, data, client_modified, "file", in_session=in_session)
            state.ensure_parents(path, upload=not in_session)
            return json_reply(state.write_file(path, data, client_modified).metadata())
        same = existing.content_hash == digest and (client_modified is None or client_modified == existing.client_modified)
        if mode == "overwrite" or (mode == "update" and rev == existing.rev):
            if same:
                return json_reply(existing.metadata())
            return json_reply(state.write_file(path, data, client_modified, existing).metadata())
        if existing.content_hash == digest and not strict:
            return json_reply(existing.metadata())
        return self.upload_conflict(arguments, path, data, client_modified, "file",
                                    conflicted_copy=(mode == "update"), in_session=in_session)

    def route_files_upload_session_start(self, arguments, data):
        if arguments["session_type"] not in (None, "sequential", {".tag": "sequential"}):
            raise BadRequest("session_type: only sequential sessions are served here")
        if arguments["content_hash"] is not None and arguments["content_hash"] != content_hash(data):
            raise RouteError({".tag": "content_hash_mismatch"}, "content_hash_mismatch/")
        session_id = self.state.new_session()
        session = self.state.sessions[session_id]
        session["data"] += data
        session["closed"] = arguments["close"]
        return json_reply({"session_id": session_id})

    def route_files_upload_session_append_v2(self, arguments, data):
        session, failure = self.state.session_at(arguments["cursor"])
        if session["closed"]:
            raise failure({".tag": "closed"}, "closed/")
        if len(session["data"]) + len(data) > int(self.state.config["max_file_size"]):
            raise failure({".tag": "too_large"}, "too_large/")
        if arguments["content_hash"] is not None and arguments["content_hash"] != content_hash(data):
            raise RouteError({".tag": "content_hash_mismatch"}, "content_hash_mismatch/")
        session["data"] += data
        session["closed"] = arguments["close"]
        return json_reply(None)

    def route_files_upload_session_finish(self, arguments, data):
        state = self.state
        commit = check_arguments("files/upload", arguments["commit"])
        session, failure = state.session_at(arguments["cursor"], "lookup_failed")
        if data and session["closed"]:
            raise failure({".tag": "closed"}, "closed/")
        if len(session["data"]) + len(data) > int(state.config["max_file_size"]):
            raise failure({".tag": "too_large"}, "too_large/")
        session["data"] += data
        if arguments["content_hash"] is not None and arguments["content_hash"] != content_hash(session["data"]):
            raise RouteError({".tag": "content_hash_mismatch"}, "content_hash_mismatch/")
        # The session's bytes become the file's, without a copy; a commit that fails leaves the
        # session as it is, for another finish.
        reply = self.commit(commit, session["data"], in_session=True)
        state.sessions.pop(arguments["cursor"]["session_id"], None)
        return reply

    def route_files_move_v2(self, arguments):
        state = self.state
        from_path, to_path = arguments["from_path"], arguments["to_path"]
        check_path(from_path, allow_id=True)
        check_path(to_path)
        source_key = state.resolve(from_path)
        source = state.lookup(source_key) if source_key else None
        if source is None:
            raise RouteError({".tag": "from_lookup", "from_lookup": {".tag": "not_found"}},
                             "from_lookup/not_found/")
        target_key = to_path.lower()
        if target_key.startswith(source_key + "/"):
            raise RouteError({".tag": "cant_move_folder_into_itself"}, "cant_move_folder_into_itself/")
        existing = state.lookup(target_key)
        if existing is not None and target_key != source_key:
            if not arguments["autorename"]:
                kind = "folder" if existing.is_folder else "file"
                raise RouteError({".tag": "to", "to": {".tag": "conflict", "conflict": {".tag": kind}}},
                                 "to/conflict/%s/" % kind)
            to_path = state.free_name(state.display_path(to_path), lambda n: " (%d)" % n)
        try:
            moved = state.move(source_key, to_path)
        except RouteError:
            raise RouteError({".tag": "to", "to": {".tag": "conflict", "conflict": {".tag": "file_ancestor"}}},
                             "to/conflict/file_ancestor/")
        return json_reply({"metadata": moved.metadata()})

    def upload_conflict(self, arguments, path, data, client_modified, kind, conflicted_copy=False,
                        in_session=False):
        state = self.state
        if not arguments["autorename"]:
            raise write_error("conflict", kind, upload=not in_session)
        display = state.display_path(path)
        if conflicted_copy:
            pattern = lambda n: " (conflicted copy)" if n == 1 else " (conflicted copy %d)" % n
        else:
            pattern = lambda n: " (%d)" % n
        return json_reply(state.write_file(state.free_name(display, pattern), data, client_modified).metadata())

    def write_mode(self, mode):
        if mode in ("add", "overwrite"):
            return mode, None
        if isinstance(mode, dict) and mode.get(".tag") in ("add", "overwrite") and len(mode) == 1:
            return mode[".tag"], None
        if isinstance(mode, dict) and mode.get(".tag") == "update":
            rev = mode.get("update")
            if not isinstance(rev, str) or len(rev) < 9 or any(c not in "0123456789abcdef" for c in rev):
                raise BadRequest("mode: update: rev must be at least 9 lower-case hex digits")
            return "update", rev
        raise BadRequest("mode: expected \"add\", \"overwrite\" or {\".tag\": \"update\", \"update\": rev}")

    def route_auth_token_revoke(self, token):
        record = self.state.tokens.get(token)
        if record is not None:
            self.state.grants[record["grant"]]["revoked"] = True
        return json_reply(None)

    # ---- OAuth 2 -----------------------------------------------------------------------

    def query_value(self, name):
        values = self.query.get(name)
        return values[0] if values else None

    def authorize(self):
        state = self.state
        client_id = self.query_value("client_id")
        redirect_uri = self.query_value("redirect_uri")
        challenge = self.query_value("code_challenge")
        method = self.query_value("code_challenge_method") or "plain"
        app_key = self.server.options.app_key
        if not client_id or (app_key and client_id != app_key):
            return text_reply(400, "Invalid client_id.")
        if self.query_value("response_type") != "code":
            return text_reply(400, "Invalid response_type: only \"code\" is supported.")
        if redirect_uri is None or not is_allowed_redirect(redirect_uri, client_id):
            return text_reply(400, "Invalid redirect_uri: it must be a loopback address or the app's own scheme.")
        if not challenge or not 43 <= len(challenge) <= 128 or method not in ("S256", "plain"):
            return text_reply(400, "Invalid code_challenge or code_challenge_method (PKCE is required).")
        access_type = self.query_value("token_access_type") or "online"
        if access_type not in ("online", "offline", "legacy"):
            return text_reply(400, "Invalid token_access_type.")
        params = []
        with state.lock:
            if state.config["deny_authorization"]:
                params.append(("error", "access_denied"))
                params.append(("error_description", "The user chose not to give your app access to their Dropbox account."))
            else:
                code = secrets.token_urlsafe(32)
                state.codes[code] = {"client_id": client_id, "redirect_uri": redirect_uri,
                                     "challenge": challenge, "method": method,
                                     "offline": access_type == "offline",
                                     "expires": time.time() + AUTH_CODE_LIFETIME}
                params.append(("code", code))
        state_value = self.query_value("state")
        if state_value is not None:
            params.append(("state", state_value))
        separator = "&" if urllib.parse.urlsplit(redirect_uri).query else ("" if redirect_uri.endswith("?") else "?")
        location = redirect_uri + separator + urllib.parse.urlencode(params)
        return Reply(302, b"", "text/plain; charset=utf-8", {"Location": location, "Cache-Control": "no-store"})

    def token(self, body):
        try:
            form = urllib.parse.parse_qs(body.decode("utf-8"), keep_blank_values=True, strict_parsing=bool(body))
        except (UnicodeDecodeError, ValueError):
            return self.oauth_error("invalid_request", "The request body is not a valid form.")
        form = {key: values[0] for key, values in form.items()}
        grant_type = form.get("grant_type")
        client_id = form.get("client_id")
        basic = self.headers.get("Authorization", "")
        if not client_id and basic.lower().startswith("basic "):
            try:
                client_id = base64.b64decode(basic[6:]).decode("utf-8").split(":", 1)[0]
            except (ValueError, UnicodeDecodeError):
                client_id = None
        app_key = self.server.options.app_key
        if not client_id or (app_key and client_id != app_key):
            return self.oauth_error("invalid_client", "Invalid client_id.", 400)
        state = self.state
        with state.lock:
            if grant_type == "authorization_code":
                return self.code_grant(form, client_id)
            if grant_type == "refresh_token":
                refresh = form.get("refresh_token") or ""
                for grant_id, grant in state.grants.items():
                    if grant["refresh_token"] and hmac.compare_digest(grant["refresh_token"], refresh):
                        if grant["revoked"]:
                            break
                        if grant["client_id"] is not None and grant["client_id"] != client_id:
                            return self.oauth_error("invalid_grant", "The refresh token belongs to another app.")
                        token, lifetime = state.issue_access_token(grant_id)
                        return json_reply({"access_token": token, "token_type": "bearer", "expires_in": lifetime})
                return self.oauth_error("invalid_grant", "refresh token is invalid or revoked")
        return self.oauth_error("unsupported_grant_type", "grant_type must be authorization_code or refresh_token")

    def code_grant(self, form, client_id):
        state = self.state
        code = form.get("code") or ""
        record = state.codes.pop(code, None)  # single use, whether or not the exchange succeeds
        if record is None or time.time() > record["expires"]:
            return self.oauth_error("invalid_grant", "code doesn't exist or has expired")
        if record["client_id"] != client_id:
            return self.oauth_error("invalid_grant", "code was issued to another app")
        if form.get("redirect_uri") != record["redirect_uri"]:
            return self.oauth_error("invalid_grant", "redirect_uri mismatch")
        verifier = form.get("code_verifier") or ""
        if not 43 <= len(verifier) <= 128 or any(c not in PKCE_CHARACTERS for c in verifier):
            return self.oauth_error("invalid_grant", "invalid code verifier")
        expected = record["challenge"]
        actual = pkce_challenge(verifier) if record["method"] == "S256" else verifier
        if not hmac.compare_digest(expected.encode(), actual.encode()):
            return self.oauth_error("invalid_grant", "invalid code verifier")
        return json_reply(state.issue_grant(record["offline"], client_id))

    def oauth_error(self, error, description, status=400):
        return json_reply({"error": error, "error_description": description}, status)

    # ---- control -----------------------------------------------------------------------

    def control(self, method, name, body):
        state = self.state

        def arguments():
            try:
                value = json.loads(body.decode("utf-8")) if body.strip() else {}
            except (UnicodeDecodeError, ValueError):
                raise BadRequest("body must be JSON")
            if not isinstance(value, dict):
                raise BadRequest("body must be a JSON object")
            return value

        def control_path(value):
            if not isinstance(value, str):
                raise BadRequest("path must be a string")
            check_path(value)
            return value

        def failure(status, message):
            return json_reply({"error": message}, status)

        with state.lock:
            if (method, name) == ("POST", "reset"):
                state.reset()
                state.releases += 1
                state.released.notify_all()
                return json_reply({})
            if (method, name) == ("GET", "tree"):
                entries = [state.entries[key].metadata() for key in sorted(state.entries)]
                return json_reply({"entries": entries})
            if name == "file" and method in ("GET", "PUT"):
                if method == "PUT" and self.query_value("path_json") is not None:
                    # A name another device gave that the API itself would refuse (a surrogate
                    # half without its partner), written as a JSON string.
                    try:
                        path = json.loads(self.query_value("path_json"))
                    except ValueError:
                        raise BadRequest("path_json must be a JSON string")
                    if not isinstance(path, str) or not path.startswith("/"):
                        raise BadRequest("path_json must be a JSON string of an absolute path")
                else:
                    path = control_path(self.query_value("path"))
                entry = state.lookup(path.lower())
                if method == "GET":
                    if entry is None or entry.is_folder:
                        return failure(404, "no such file")
                    return Reply(200, entry.data, "application/octet-stream")
                modified = self.query_value("client_modified")
                client_modified = parse_timestamp(modified) if modified is not None else None
                if modified is not None and client_modified is None:
                    raise BadRequest("client_modified must be YYYY-MM-DDTHH:MM:SSZ")
                if entry is not None and entry.is_folder:
                    return failure(409, "a folder exists at this path")
                try:
                    written = state.write_file(path, body, client_modified, entry)
                except RouteError:
                    return failure(409, "a file is in the way of the parent folders")
                return json_reply(written.metadata())
            if (method, name) == ("POST", "mkdir"):
                path = control_path(arguments().get("path"))
                entry = state.lookup(path.lower())
                if entry is not None:
                    if not entry.is_folder:
                        return failure(409, "a file exists at this path")
                    return json_reply(entry.metadata())
                try:
                    state.ensure_parents(path)
                except RouteError:
                    return failure(409, "a file is in the way of the parent folders")
                entry = Entry(True, state.display_path(path), state.new_id())
                state.insert(entry)
                return json_reply(entry.metadata())
            if (method, name) == ("POST", "delete"):
                path = control_path(arguments().get("path"))
                entry = state.lookup(path.lower())
                if entry is None:
                    return failure(404, "no such entry")
                metadata = entry.metadata()
                state.remove(path.lower())
                return json_reply(metadata)
            if (method, name) == ("POST", "move"):
                value = arguments()
                return self.control_move(control_path(value.get("from_path")), control_path(value.get("to_path")))
            if name == "config" and method in ("GET", "POST"):
                if method == "POST":
                    for key, item in arguments().items():
                        if key not in state.config:
                            raise BadRequest("unknown config key '%s'" % key)
                        if key == "deny_authorization":
                            state.config[key] = bool(item)
                        elif not isinstance(item, (int, float)) or isinstance(item, bool) or item < 0:
                            raise BadRequest("%s must be a non-negative number" % key)
                        else:
                            state.config[key] = item
                return json_reply(state.config)
            if name == "faults":
                if method == "POST":
                    try:
                        value = json.loads(body.decode("utf-8")) if body.strip() else {}
                        faults = [Fault(spec, self.server.options.seed)
                                  for spec in (value if isinstance(value, list) else [value])]
                    except (UnicodeDecodeError, ValueError, TypeError) as error:
                        raise BadRequest("faults: %s" % error)
                    state.faults.extend(faults)
                    return json_reply({"faults": [fault.describe() for fault in state.faults]})
                if method == "DELETE":
                    state.faults = []
                    return json_reply({})
                if method == "GET":
                    return json_reply({"faults": [fault.describe() for fault in state.faults]})
            if name == "log":
                if method == "GET":
                    return json_reply({"requests": state.log, "in_flight": state.in_flight})
                if method == "DELETE":
                    state.log = []
                    return json_reply({})
            if (method, name) == ("GET", "held"):
                return json_reply({"held": state.held})
            if (method, name) == ("POST", "release"):
                held = state.held
                state.releases += 1
                state.released.notify_all()
                return json_reply({"released": held})
            if (method, name) == ("POST", "tokens"):
                return json_reply(state.issue_grant(True, self.server.options.app_key or None))
            if (method, name) == ("POST", "expire_tokens"):
                now = time.time()
                for record in state.tokens.values():
                    record["expires"] = min(record["expires"], now)
                return json_reply({})
        return failure(404, "unknown control call %s /_control/%s" % (method, name))

    def control_move(self, from_path, to_path):
        state = self.state
        source_key, target_key = from_path.lower(), to_path.lower()
        source = state.lookup(source_key)
        if source is None:
            return json_reply({"error": "no such entry"}, 404)
        if target_key == source_key or target_key.startswith(source_key + "/"):
            if target_key != source_key:
                return json_reply({"error": "cannot move a folder into itself"}, 409)
        elif state.lookup(target_key) is not None:
            return json_reply({"error": "the destination exists"}, 409)
        try:
            moved = state.move(source_key, to_path)
        except RouteError:
            return json_reply({"error": "a file is in the way of the parent folders"}, 409)
        return json_reply(moved.metadata())


PKCE_CHARACTERS = frozenset("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~")


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True
    request_queue_size = 128

    def __init__(self, address, role, state, options, tls_context):
        self.role = role
        self.state = state
        self.options = options
        self.tls_context = tls_context
        if ":" in address[0]:
            self.address_family = socket.AF_INET6
        super().__init__(address, Handler)

    def finish_request(self, request, client_address):
        # The TLS handshake runs here, in the connection's own thread, so that a slow or
        # failing client never holds up accept().
        if self.tls_context is None:
            return super().finish_request(request, client_address)
        request.settimeout(Handler.timeout)
        secure = self.tls_context.wrap_socket(request, server_side=True)
        try:
            super().finish_request(secure, client_address)
        finally:
            try:
                secure.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        error = sys.exc_info()[1]
        if isinstance(error, (ConnectionError, ssl.SSLError, socket.timeout, TimeoutError, BrokenPipeError)):
            return
        if self.options.verbose:
            super().handle_error(request, client_address)


class Emulator:
    """Both servers over one state; usable in-process as well as from the command line."""

    def __init__(self, options):
        self.options = options
        self.state = State(options)
        context = None
        if options.cert:
            context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
            context.load_cert_chain(options.cert, options.key or None)
        self.api = Server((options.host, options.api_port), "api", self.state, options, context)
        self.content = Server((options.host, options.content_port), "content", self.state, options, context)
        self.threads = []

    def urls(self):
        scheme = "https" if self.options.cert else "http"
        host = self.options.host if ":" not in self.options.host else "[%s]" % self.options.host
        api = "%s://%s:%d" % (scheme, host, self.api.server_address[1])
        content = "%s://%s:%d" % (scheme, host, self.content.server_address[1])
        return {"api": api, "content": content, "auth": api, "control": api + "/_control"}

    def start(self):
        for server in (self.api, self.content):
            thread = threading.Thread(target=server.serve_forever, kwargs={"poll_interval": 0.2}, daemon=True)
            thread.start()
            self.threads.append(thread)

    def stop(self):
        for server in (self.api, self.content):
            server.shutdown()
            server.server_close()


def parse_options(argv=None):
    parser = argparse.ArgumentParser(description="Local Dropbox API v2 emulator for tests.")
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--api-port", type=int, default=0)
    parser.add_argument("--content-port", type=int, default=0)
    parser.add_argument("--cert", help="PEM certificate chain; serves HTTPS when given")
    parser.add_argument("--key", help="PEM private key of the certificate")
    parser.add_argument("--page-size", type=int, default=500)
    parser.add_argument("--token-lifetime", type=int, default=14400)
    parser.add_argument("--latency-ms", type=int, default=0)
    parser.add_argument("--max-upload-size", type=int, default=MAX_UPLOAD_SIZE,
                        help="the largest body of one upload request (Dropbox: 150 MiB)")
    parser.add_argument("--max-file-size", type=int, default=MAX_FILE_SIZE,
                        help="the largest file an upload session makes (Dropbox: 350 GB)")
    parser.add_argument("--app-key", default="", help="the only client_id accepted (any when empty)")
    parser.add_argument("--seed", type=int, default=None, help="default seed of probabilistic faults")
    parser.add_argument("--verbose", action="store_true", help="log requests to stderr")
    options = parser.parse_args(argv)
    if options.key and not options.cert:
        parser.error("--key needs --cert")
    if options.page_size < 1:
        parser.error("--page-size must be at least 1")
    return options


def watch_stdin(stop):
    """Stops the emulator when the parent closes our stdin (or dies). Only for a pipe or socket."""
    try:
        mode = os.fstat(sys.stdin.fileno()).st_mode
    except (OSError, ValueError, AttributeError):
        return
    if not (stat.S_ISFIFO(mode) or stat.S_ISSOCK(mode)):
        return

    def reader():
        try:
            while os.read(sys.stdin.fileno(), 4096):
                pass
        except OSError:
            pass
        stop.set()

    threading.Thread(target=reader, daemon=True).start()


def main(argv=None):
    options = parse_options(argv)
    emulator = Emulator(options)
    stop = threading.Event()
    for number in (signal.SIGTERM, signal.SIGINT):
        signal.signal(number, lambda *_: stop.set())
    emulator.start()
    sys.stdout.write(json.dumps(emulator.urls()) + "\n")
    sys.stdout.flush()
    watch_stdin(stop)
    while not stop.wait(0.5):
        pass
    emulator.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
