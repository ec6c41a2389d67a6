#!/usr/bin/python3
"""A Windows 10 workstation's service manager for the lab target WIN10.

smbd hands each named pipe to a Unix socket under `external_rpc_pipe:socket_dir`
(<socket-dir>/np/<pipe>). This fixture owns that folder: it serves svcctl (and
ntsvcs, the same) itself, links every other pipe to Samba's real socket, and
links winreg only while its RemoteRegistry service runs, so a stopped or
disabled service makes smbd answer the pipe's CREATE with
STATUS_OBJECT_NAME_NOT_FOUND, as Windows does.

State: RemoteRegistry's start type (2 auto, 3 demand, 4 disabled), its state
(1 stopped, 4 running) and the trigger-start mode. SIGHUP applies a state the
lab wrote to --set-file (disabled|stopped|running|trigger), clears the call
record, and removes --set-file as the acknowledgement. Every call is appended
to --calls as one line:

  time=<UTC ms> account=<name> admin=<0|1> call=<opnum's name> <key=value...> result=<Win32 code>

Run it by hand (as root, in the target's namespace):
  svcctl-fixture.py --socket-dir D --samba-np NCALRPC/np --state-file F --set-file F --calls F
"""

import argparse
import asyncio
import datetime
import os
import signal
import struct
import sys
import uuid

from impacket.dcerpc.v5 import scmr
from impacket.dcerpc.v5.dtypes import NULL

try:
    from samba.dcerpc import auth as samba_auth
    from samba.ndr import ndr_unpack
except ImportError:  # identity then comes from the SIDs alone
    samba_auth = None

SERVICE = "RemoteRegistry"
PIPES_OURS = ("svcctl", "ntsvcs")
# Pipes samba-dcerpcd serves; more are linked as they show up in its folder.
PIPES_SAMBA = ("lsarpc", "lsass", "samr", "netlogon", "srvsvc", "wkssvc", "initshutdown", "eventlog",
               "spoolss", "epmapper", "dssetup", "mdssvc", "fssagentrpc", "rpcecho", "netdfs", "ntlm_auth")

SVCCTL_SYNTAX = (uuid.UUID("367abb81-9844-35f1-ad32-98f038001003").bytes_le, 2, 0)
NDR32 = uuid.UUID("8a885d04-1ceb-11c9-9fe8-08002b104860").bytes_le + struct.pack("<I", 2)
SECONDARY_ADDR = b"\\PIPE\\ntsvcs\x00"

NCA_S_OP_RNG_ERROR = 0x1C010002
NCA_S_PROTO_ERROR = 0x1C01000B

# The answer smbd's named-pipe handshake expects (level 7, message mode), as samba-dcerpcd sends it.
NPAM_REPLY = bytes.fromhex("000000204e50414d07000000070000000200ff05000000000010000000000000" "00000000")

# Well-known SIDs, as NDR writes them: an administrator's token holds one of them.
SID_ADMINS = bytes.fromhex("01020000000000052000000020020000")  # S-1-5-32-544
SID_UNIX_ROOT = bytes.fromhex("01020000000000160100000000000000")  # S-1-22-1-0

ERROR_SUCCESS = 0
ERROR_ACCESS_DENIED = 5
ERROR_INVALID_HANDLE = 6
ERROR_INVALID_PARAMETER = 87
ERROR_INSUFFICIENT_BUFFER = 122
ERROR_INVALID_SERVICE_CONTROL = 1052
ERROR_SERVICE_ALREADY_RUNNING = 1056
ERROR_SERVICE_DISABLED = 1058
ERROR_SERVICE_DOES_NOT_EXIST = 1060
ERROR_SERVICE_NOT_ACTIVE = 1062
ERROR_DATABASE_DOES_NOT_EXIST = 1065

SC_MANAGER_CONNECT = 0x1
SC_MANAGER_ALL_ACCESS = 0xF003F
SERVICE_QUERY_CONFIG = 0x1
SERVICE_CHANGE_CONFIG = 0x2
SERVICE_QUERY_STATUS = 0x4
SERVICE_START = 0x10
SERVICE_STOP = 0x20
SERVICE_INTERROGATE = 0x80
SERVICE_ALL_ACCESS = 0xF01FF
SERVICE_USER_RIGHTS = 0x2018D  # what Windows grants an interactive user: read, query, interrogate
GENERIC_ALL = 0x10000000
MAXIMUM_ALLOWED = 0x02000000
NO_CHANGE = 0xFFFFFFFF

STOPPED, START_PENDING, RUNNING = 1, 2, 4
START_NAMES = {2: "auto", 3: "demand", 4: "disabled"}
PRESETS = {  # name: (start type, state, trigger, plain users may manage the service)
    "disabled": (4, STOPPED, False, False),
    "stopped": (3, STOPPED, False, False),
    "running": (3, RUNNING, False, False),
    "trigger": (2, STOPPED, True, False),
    # Service rights granted to everyone, the registry's still the administrators':
    # a plain user starts the service and then fails to write.
    "disabled-operators": (4, STOPPED, False, True),
}
# A trigger-started service needs a moment before its pipe answers.
TRIGGER_START_DELAY = 0.5

CONFIG = {
    "dwServiceType": 0x20,  # SERVICE_WIN32_SHARE_PROCESS
    "dwErrorControl": 1,
    "lpBinaryPathName": "%SystemRoot%\\system32\\svchost.exe -k localService -p",
    "lpLoadOrderGroup": "",
    "dwTagId": 0,
    "lpDependencies": "RPCSS/",
    "lpServiceStartName": "NT AUTHORITY\\LocalService",
    "lpDisplayName": "Remote Registry",
}


def log(msg):
    print(f"{now()} svcctl-fixture: {msg}", file=sys.stderr, flush=True)


def now():
    return datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.%f")[:-3] + "Z"


def config_size():
    # Bytes a Win32 QUERY_SERVICE_CONFIGW with its strings takes (64-bit layout).
    strings = ("lpBinaryPathName", "lpLoadOrderGroup", "lpDependencies", "lpServiceStartName", "lpDisplayName")
    return 56 + sum(2 * (len(CONFIG[k]) + 1) for k in strings)


class Identity:
    def __init__(self, account="?", admin=False):
        self.account = account
        self.admin = admin


def identity_from_npam(blob):
    """Account and admin flag from smbd's handshake request."""
    admin = SID_ADMINS in blob or SID_UNIX_ROOT in blob
    account = "?"
    if samba_auth is not None:
        # The session info sits at an 8-aligned offset that depends on the names before it.
        for off in range(16, len(blob) - 16, 8):
            try:
                t = ndr_unpack(samba_auth.session_info_transport, blob[off:], allow_remaining=True)
                info = t.session_info.info
                if info is not None and info.account_name:
                    account = str(info.account_name)
                    if info.domain_name:
                        account = f"{info.domain_name}\\{account}"
                    break
            except Exception:
                continue
    return Identity(account, admin)


class Service:
    def __init__(self, fixture):
        self.fixture = fixture
        self.start_type = 4
        self.state = STOPPED
        self.trigger = False
        self.operators = False

    def status(self):
        s = scmr.SERVICE_STATUS()
        s["dwServiceType"] = CONFIG["dwServiceType"]
        s["dwCurrentState"] = self.state
        s["dwControlsAccepted"] = 1 if self.state == RUNNING else 0  # SERVICE_ACCEPT_STOP
        s["dwWin32ExitCode"] = 0
        s["dwServiceSpecificExitCode"] = 0
        s["dwCheckPoint"] = 0
        s["dwWaitHint"] = 2000 if self.state == START_PENDING else 0
        return s


class Fixture:
    def __init__(self, args):
        self.args = args
        self.np_dir = os.path.join(args.socket_dir, "np")
        self.service = Service(self)
        self.handles = {}
        self.trigger_server = None
        self.pending_start = None

    # ------------------------------------------------------------ state

    def write_state(self):
        s = self.service
        tmp = self.args.state_file + ".tmp"
        with open(tmp, "w") as f:
            f.write(f"start={s.start_type} state={s.state} trigger={int(s.trigger)}\n")
        os.replace(tmp, self.args.state_file)

    def record(self, ident, call, args, result):
        line = f"time={now()} account={ident.account} admin={int(ident.admin)} call={call}"
        if args:
            line += " " + " ".join(f"{k}={v}" for k, v in args)
        line += f" result={result}\n"
        with open(self.args.calls, "a") as f:
            f.write(line)

    async def set_running(self, running):
        s = self.service
        if self.pending_start is not None:
            self.pending_start.cancel()
            self.pending_start = None
        s.state = RUNNING if running else STOPPED
        await self.place_winreg()
        self.write_state()

    async def place_winreg(self):
        """winreg: Samba's socket while running, our refusing listener while trigger-startable, else nothing."""
        path = os.path.join(self.np_dir, "winreg")
        s = self.service
        want_listener = s.state != RUNNING and s.trigger and s.start_type != 4
        if self.trigger_server is not None and not want_listener:
            self.trigger_server.close()
            await self.trigger_server.wait_closed()
            self.trigger_server = None
        if s.state == RUNNING:
            self.link(path, os.path.join(self.args.samba_np, "winreg"))
        elif want_listener:
            if self.trigger_server is None:
                remove(path)
                self.trigger_server = await asyncio.start_unix_server(self.trigger_open, path=path)
                os.chmod(path, 0o666)
        else:
            remove(path)

    def link(self, path, target):
        if os.path.islink(path) and os.readlink(path) == target:
            return
        tmp = path + ".new"
        remove(tmp)
        os.symlink(target, tmp)
        os.replace(tmp, path)

    def link_samba_pipes(self):
        names = set(PIPES_SAMBA)
        try:
            names.update(os.listdir(self.args.samba_np))
        except OSError:
            pass
        for name in names - set(PIPES_OURS) - {"winreg"}:
            if "/" in name or name.startswith("."):
                continue
            path = os.path.join(self.np_dir, name)
            if not os.path.lexists(path):
                self.link(path, os.path.join(self.args.samba_np, name))

    async def apply_set_file(self):
        path = self.args.set_file
        try:
            with open(path) as f:
                word = f.read().strip()
        except FileNotFoundError:
            return
        if word in PRESETS:
            s = self.service
            s.start_type, state, s.trigger, s.operators = PRESETS[word]
            open(self.args.calls, "w").close()
            await self.set_running(state == RUNNING)
            log(f"state set to {word}: start={s.start_type} state={s.state} trigger={int(s.trigger)}")
        else:
            log(f"ignored unknown state '{word}'")
        remove(path)

    # ------------------------------------------------------------ trigger start

    async def trigger_open(self, reader, writer):
        """A winreg open while trigger-startable: refuse it and start the service shortly after."""
        s = self.service
        # smbd maps only errnos, and none to STATUS_PIPE_NOT_AVAILABLE: closing after
        # the handshake request is the nearest, STATUS_CONNECTION_DISCONNECTED.
        try:
            await asyncio.wait_for(read_npam(reader), 5)
        except Exception:
            pass
        writer.close()
        if s.state == STOPPED and s.start_type != 4:
            s.state = START_PENDING
            self.write_state()
            self.record(Identity("-"), "PipeTrigger", [("pipe", "winreg")], 0)
            self.pending_start = asyncio.get_running_loop().create_task(self.finish_trigger_start())

    async def finish_trigger_start(self):
        await asyncio.sleep(TRIGGER_START_DELAY)
        self.pending_start = None
        if self.service.state == START_PENDING:
            self.service.state = RUNNING
            await self.place_winreg()
            self.write_state()
            log("trigger start done")

    # ------------------------------------------------------------ svcctl connections

    async def serve(self, reader, writer):
        conn = None
        try:
            blob = await read_npam(reader)
            ident = identity_from_npam(blob)
            writer.write(NPAM_REPLY)
            await writer.drain()
            conn = Connection(self, ident, writer)
            pdu = b""
            while True:
                hdr = await reader.readexactly(2)
                (n,) = struct.unpack("<H", hdr)
                pdu += await reader.readexactly(n)
                # Messages carry whole PDUs or pieces of one; split by frag_length.
                while len(pdu) >= 10:
                    (flen,) = struct.unpack_from("<H", pdu, 8)
                    if flen < 16:
                        raise ValueError(f"bad frag_length {flen}")
                    if len(pdu) < flen:
                        break
                    one, pdu = pdu[:flen], pdu[flen:]
                    await conn.handle_pdu(one)
        except (asyncio.IncompleteReadError, ConnectionError):
            pass
        except Exception as e:
            log(f"connection dropped: {e!r}")
        finally:
            # Handles die with their connection, as on Windows.
            for h in conn.my_handles if conn else ():
                self.handles.pop(h, None)
            writer.close()

    # ------------------------------------------------------------ main

    async def run(self):
        os.makedirs(self.np_dir, exist_ok=True)
        for name in os.listdir(self.np_dir):
            remove(os.path.join(self.np_dir, name))
        sock = os.path.join(self.np_dir, "svcctl")
        server = await asyncio.start_unix_server(self.serve, path=sock)
        os.chmod(sock, 0o666)
        self.link(os.path.join(self.np_dir, "ntsvcs"), "svcctl")
        self.link_samba_pipes()
        s = self.service
        s.start_type, state, s.trigger, s.operators = PRESETS[self.args.initial]
        open(self.args.calls, "a").close()
        await self.set_running(state == RUNNING)
        loop = asyncio.get_running_loop()
        hup = asyncio.Event()
        loop.add_signal_handler(signal.SIGHUP, hup.set)
        stop = asyncio.Event()
        loop.add_signal_handler(signal.SIGTERM, stop.set)
        loop.add_signal_handler(signal.SIGINT, stop.set)
        log(f"serving {sock}; RemoteRegistry {self.args.initial}")
        await self.apply_set_file()
        while not stop.is_set():
            try:
                await asyncio.wait_for(hup.wait(), 1.0)
            except asyncio.TimeoutError:
                pass
            if hup.is_set():
                hup.clear()
                await self.apply_set_file()
            self.link_samba_pipes()
        server.close()
        log("stopped")


async def read_npam(reader):
    (n,) = struct.unpack(">I", await reader.readexactly(4))
    if n > 0x00FFFFFF:
        raise ValueError("handshake too long")
    body = await reader.readexactly(n)
    if body[:4] != b"NPAM":
        raise ValueError("no NPAM handshake")
    return struct.pack(">I", n) + body


def handle_bytes(value):
    return bytes(value) if isinstance(value, (bytes, bytearray)) else bytes(value["Data"])


def wstr(value):
    # impacket gives a NULL string pointer as b"".
    if value is None or isinstance(value, (bytes, bytearray)) or value is NULL:
        return ""
    return str(value).rstrip("\x00")


def remove(path):
    try:
        os.unlink(path)
    except FileNotFoundError:
        pass


class Connection:
    def __init__(self, fixture, ident, writer):
        self.fx = fixture
        self.ident = ident
        self.writer = writer
        self.max_recv = 4280
        self.context_ok = set()
        self.stub = b""
        self.my_handles = set()

    def send(self, pdu):
        self.writer.write(struct.pack("<H", len(pdu)) + pdu)

    @staticmethod
    def header(ptype, flags, call_id, body):
        return struct.pack("<BBBB4sHHI", 5, 0, ptype, flags, b"\x10\x00\x00\x00", 16 + len(body), 0, call_id) + body

    async def handle_pdu(self, pdu):
        ver, minor, ptype, flags, drep, flen, auth_len, call_id = struct.unpack_from("<BBBB4sHHI", pdu)
        if ver != 5 or drep[0] != 0x10:
            raise ValueError("not a little-endian DCE/RPC v5 PDU")
        if ptype in (11, 14):  # bind, alter_context
            self.bind(ptype, call_id, pdu, auth_len)
        elif ptype == 0:
            alloc, ctx_id, opnum = struct.unpack_from("<IHH", pdu, 16)
            off = 24 + (16 if flags & 0x80 else 0)
            if flags & 0x01:
                self.stub = b""
            self.stub += pdu[off:flen - (auth_len + 8 if auth_len else 0)]
            if not flags & 0x02:
                return
            stub, self.stub = self.stub, b""
            if ctx_id not in self.context_ok:
                self.fault(call_id, ctx_id, NCA_S_PROTO_ERROR)
                return
            await self.call(call_id, ctx_id, opnum, stub)
        else:
            self.fault(call_id, 0, NCA_S_PROTO_ERROR)
        await self.writer.drain()

    def bind(self, ptype, call_id, pdu, auth_len):
        _, max_recv, assoc = struct.unpack_from("<HHI", pdu, 16)
        # Our fragments must fit what the client receives.
        self.max_recv = max(max_recv, 1024)
        if auth_len:
            # No RPC-level authentication here: the SMB session carries it.
            self.send(self.header(13, 0x03, call_id, struct.pack("<HB", 0, 1) + b"\x05\x00"))
            return
        n = pdu[24]
        off = 28
        results = b""
        for _ in range(n):
            ctx_id, n_ts = struct.unpack_from("<HB", pdu, off)
            abstract = pdu[off + 4:off + 24]
            transfers = [pdu[off + 24 + 20 * i:off + 44 + 20 * i] for i in range(n_ts)]
            off += 24 + 20 * n_ts
            if (abstract[:16], *struct.unpack("<HH", abstract[16:20])) != SVCCTL_SYNTAX:
                results += struct.pack("<HH", 2, 1) + b"\x00" * 20  # abstract syntax not supported
            elif NDR32 in transfers:
                self.context_ok.add(ctx_id)
                results += struct.pack("<HH", 0, 0) + NDR32
            else:
                results += struct.pack("<HH", 2, 2) + b"\x00" * 20  # transfer syntaxes not supported
        if assoc == 0:
            assoc = 0x12345
        addr = SECONDARY_ADDR if ptype == 11 else b""
        body = struct.pack("<HHIH", 4280, 4280, assoc, len(addr)) + addr
        body += b"\x00" * ((-(16 + len(body))) % 4)
        body += struct.pack("<B3x", n) + results
        self.send(self.header(12 if ptype == 11 else 15, 0x03, call_id, body))

    def fault(self, call_id, ctx_id, status):
        self.send(self.header(3, 0x03, call_id, struct.pack("<IHBBII", 32, ctx_id, 0, 0, status, 0)))

    def respond(self, call_id, ctx_id, stub):
        room = self.max_recv - 24
        first = True
        while True:
            chunk, stub = stub[:room], stub[room:]
            flags = (0x01 if first else 0) | (0 if stub else 0x02)
            self.send(self.header(2, flags, call_id, struct.pack("<IHBB", len(chunk) + len(stub), ctx_id, 0, 0) + chunk))
            first = False
            if not stub:
                break

    async def call(self, call_id, ctx_id, opnum, stub):
        handler = OPS.get(opnum)
        if handler is None:
            self.fx.record(self.ident, f"opnum{opnum}", [], f"fault-0x{NCA_S_OP_RNG_ERROR:08x}")
            self.fault(call_id, ctx_id, NCA_S_OP_RNG_ERROR)
            return
        req_class, name, fn = handler
        req = req_class()
        try:
            req.fromString(stub)
        except Exception as e:
            log(f"{name}: bad stub: {e!r}")
            self.fx.record(self.ident, name, [], f"fault-0x{NCA_S_PROTO_ERROR:08x}")
            self.fault(call_id, ctx_id, 0x6F7)  # RPC_X_BAD_STUB_DATA
            return
        args = []
        resp, code = await fn(self, req, args)
        resp["ErrorCode"] = code
        self.fx.record(self.ident, name, args, code)
        self.respond(call_id, ctx_id, resp.getData())

    # ------------------------------------------------------------ opnums

    def new_handle(self, kind, access):
        h = b"\x00" * 4 + uuid.uuid4().bytes
        self.fx.handles[h] = (kind, access)
        self.my_handles.add(h)
        return h

    def lookup(self, handle, kind):
        entry = self.fx.handles.get(handle_bytes(handle))
        if entry is None or entry[0] != kind:
            return None
        return entry[1]

    def may_manage(self):
        return self.ident.admin or self.fx.service.operators

    async def open_manager(self, req, args):
        db = wstr(req["lpDatabaseName"])
        access = req["dwDesiredAccess"]
        args += [("database", db or "-"), ("access", f"0x{access:x}")]
        resp = scmr.ROpenSCManagerWResponse()
        resp["lpScHandle"] = b"\x00" * 20
        if db and db.lower() != "servicesactive":
            return resp, ERROR_DATABASE_DOES_NOT_EXIST
        if not self.may_manage() and access & ~(SC_MANAGER_CONNECT | MAXIMUM_ALLOWED):
            return resp, ERROR_ACCESS_DENIED
        resp["lpScHandle"] = self.new_handle("manager", access)
        return resp, ERROR_SUCCESS

    async def open_service(self, req, args):
        name = wstr(req["lpServiceName"])
        access = req["dwDesiredAccess"]
        args += [("service", name), ("access", f"0x{access:x}")]
        resp = scmr.ROpenServiceWResponse()
        resp["lpServiceHandle"] = b"\x00" * 20
        if self.lookup(req["hSCManager"], "manager") is None:
            return resp, ERROR_INVALID_HANDLE
        if name.lower() != SERVICE.lower():
            return resp, ERROR_SERVICE_DOES_NOT_EXIST
        generic = access & 0xF0000000 or access & MAXIMUM_ALLOWED
        if self.may_manage():
            access = SERVICE_ALL_ACCESS if generic else access
        elif access & (GENERIC_ALL | 0x60000000) or access & ~(SERVICE_USER_RIGHTS | MAXIMUM_ALLOWED | 0x80000000):
            # A plain user may look at a service, not change, start or stop it.
            return resp, ERROR_ACCESS_DENIED
        else:
            access = SERVICE_USER_RIGHTS if generic else access
        resp["lpServiceHandle"] = self.new_handle("service", access)
        return resp, ERROR_SUCCESS

    def service_access(self, req_handle, need, resp):
        access = self.lookup(req_handle, "service")
        if access is None:
            return ERROR_INVALID_HANDLE
        if need and not access & need:
            return ERROR_ACCESS_DENIED
        return None

    async def query_status(self, req, args):
        resp = scmr.RQueryServiceStatusResponse()
        svc = self.fx.service
        resp["lpServiceStatus"] = svc.status()
        err = self.service_access(req["hService"], SERVICE_QUERY_STATUS, resp)
        args.append(("state", svc.state))
        return resp, err if err is not None else ERROR_SUCCESS

    async def query_config(self, req, args):
        resp = scmr.RQueryServiceConfigWResponse()
        svc = self.fx.service
        size = req["cbBufSize"]
        need = config_size()
        args += [("buffer", size), ("start", svc.start_type)]
        cfg = resp["lpServiceConfig"]
        for k in ("dwServiceType", "dwStartType", "dwErrorControl", "dwTagId"):
            cfg[k] = 0
        for k in ("lpBinaryPathName", "lpLoadOrderGroup", "lpDependencies", "lpServiceStartName", "lpDisplayName"):
            cfg[k] = NULL
        resp["pcbBytesNeeded"] = need
        err = self.service_access(req["hService"], SERVICE_QUERY_CONFIG, resp)
        if err is not None:
            resp["pcbBytesNeeded"] = 0
            return resp, err
        if size > 8192:
            return resp, ERROR_INVALID_PARAMETER
        if size < need:
            # Windows leaves the strings out of a short answer; Samba's client relies on it.
            return resp, ERROR_INSUFFICIENT_BUFFER
        for k, v in CONFIG.items():
            cfg[k] = v + "\x00" if isinstance(v, str) else v
        cfg["dwStartType"] = svc.start_type
        return resp, ERROR_SUCCESS

    async def change_config(self, req, args):
        resp = scmr.RChangeServiceConfigWResponse()
        resp["lpdwTagId"] = NULL
        svc = self.fx.service
        start = req["dwStartType"]
        args.append(("start", "keep" if start == NO_CHANGE else start))
        err = self.service_access(req["hService"], SERVICE_CHANGE_CONFIG, resp)
        if err is not None:
            return resp, err
        if start != NO_CHANGE:
            if start not in START_NAMES:
                return resp, ERROR_INVALID_PARAMETER
            svc.start_type = start
            # A disabled service no longer reacts to its trigger.
            await self.fx.place_winreg()
            self.fx.write_state()
        return resp, ERROR_SUCCESS

    async def start_service(self, req, args):
        resp = scmr.RStartServiceWResponse()
        svc = self.fx.service
        args.append(("argc", req["argc"]))
        err = self.service_access(req["hService"], SERVICE_START, resp)
        if err is not None:
            return resp, err
        if svc.start_type == 4:
            return resp, ERROR_SERVICE_DISABLED
        if svc.state != STOPPED:
            return resp, ERROR_SERVICE_ALREADY_RUNNING
        await self.fx.set_running(True)
        return resp, ERROR_SUCCESS

    async def control(self, req, args):
        resp = scmr.RControlServiceResponse()
        svc = self.fx.service
        code = req["dwControl"]
        args.append(("control", code))
        need = {1: SERVICE_STOP, 4: SERVICE_INTERROGATE}.get(code, 0)
        err = self.service_access(req["hService"], need, resp)
        if err is None:
            if code not in (1, 4):
                err = ERROR_INVALID_SERVICE_CONTROL
            elif svc.state == STOPPED:
                err = ERROR_SERVICE_NOT_ACTIVE
            elif code == 1:
                await self.fx.set_running(False)
        resp["lpServiceStatus"] = svc.status()
        return resp, err if err is not None else ERROR_SUCCESS

    async def close_handle(self, req, args):
        resp = scmr.RCloseServiceHandleResponse()
        h = handle_bytes(req["hSCObject"])
        entry = self.fx.handles.pop(h, None)
        self.my_handles.discard(h)
        args.append(("handle", entry[0] if entry else "unknown"))
        resp["hSCObject"] = b"\x00" * 20 if entry else h
        return resp, ERROR_SUCCESS if entry else ERROR_INVALID_HANDLE


OPS = {
    0: (scmr.RCloseServiceHandle, "RCloseServiceHandle", Connection.close_handle),
    1: (scmr.RControlService, "RControlService", Connection.control),
    6: (scmr.RQueryServiceStatus, "RQueryServiceStatus", Connection.query_status),
    11: (scmr.RChangeServiceConfigW, "RChangeServiceConfigW", Connection.change_config),
    15: (scmr.ROpenSCManagerW, "ROpenSCManagerW", Connection.open_manager),
    16: (scmr.ROpenServiceW, "ROpenServiceW", Connection.open_service),
    17: (scmr.RQueryServiceConfigW, "RQueryServiceConfigW", Connection.query_config),
    19: (scmr.RStartServiceW, "RStartServiceW", Connection.start_service),
}


def main():
    p = argparse.ArgumentParser(description="WIN10's service manager (svcctl) behind smbd")
    p.add_argument("--socket-dir", required=True, help="smbd's external_rpc_pipe:socket_dir")
    p.add_argument("--samba-np", required=True, help="Samba's own pipe sockets (<ncalrpc dir>/np)")
    p.add_argument("--state-file", required=True)
    p.add_argument("--set-file", required=True)
    p.add_argument("--calls", required=True)
    p.add_argument("--initial", choices=sorted(PRESETS), default="disabled")
    args = p.parse_args()
    asyncio.run(Fixture(args).run())


if __name__ == "__main__":
    main()
