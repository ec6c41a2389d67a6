#!/usr/bin/python3
"""WIN10's service manager and pipes through impacket, for what Samba's `net` cannot do.

  win10_scm.py [--user] change START         RChangeServiceConfigW on RemoteRegistry: prints the Win32 code
  win10_scm.py [--user] open SERVICE ACCESS  ROpenServiceW (ACCESS in hex): prints the Win32 code
  win10_scm.py opnum N                       an opnum the service manager lacks: prints the fault's name
  win10_scm.py pipe NAME                     opens \\NAME on IPC$: prints "ok" or the NT status

The administrator by default, the plain user with --user; passwords come from
the lab's environment.
"""

import os
import sys

from impacket.dcerpc.v5 import scmr, transport
from impacket.dcerpc.v5.rpcrt import DCERPCException
from impacket.smbconnection import SessionError, SMBConnection

HOST = os.environ.get("TOLLMERE_LAB_WIN10_HOST", "WIN10")


def credentials(user):
    if user:
        return os.environ["TOLLMERE_LAB_USER"], os.environ["TOLLMERE_LAB_USER_PASSWORD"]
    return os.environ["TOLLMERE_LAB_ADMIN_USER"], os.environ["TOLLMERE_LAB_ADMIN_PASSWORD"]


def bind(user):
    t = transport.DCERPCTransportFactory(rf"ncacn_np:{HOST}[\pipe\svcctl]")
    t.set_credentials(*credentials(user))
    dce = t.get_dce_rpc()
    dce.connect()
    dce.bind(scmr.MSRPC_UUID_SCMR)
    return dce


def code_of(call):
    try:
        call()
        return 0
    except DCERPCException as e:
        # A fault has no Win32 code, only its name ("nca_s_op_rng_error").
        return e.error_code if e.error_code is not None else e.error_string


def main(argv):
    user = "--user" in argv
    argv = [a for a in argv if a != "--user"]
    if len(argv) < 2:
        sys.exit(__doc__)
    what = argv[0]
    if what == "pipe":
        c = SMBConnection(HOST, HOST, timeout=10)
        c.login(*credentials(user))
        tid = c.connectTree("IPC$")
        try:
            c.closeFile(tid, c.openFile(tid, "\\" + argv[1]))
            print("ok")
        except SessionError as e:
            print(e.getErrorString()[0])
        return
    dce = bind(user)
    manager = scmr.hROpenSCManagerW(dce, dwDesiredAccess=scmr.SC_MANAGER_CONNECT)["lpScHandle"]
    if what == "change":
        handle = {}

        def change():
            handle["h"] = scmr.hROpenServiceW(dce, manager, "RemoteRegistry\x00",
                                              scmr.SERVICE_CHANGE_CONFIG | scmr.SERVICE_QUERY_CONFIG)["lpServiceHandle"]
            scmr.hRChangeServiceConfigW(dce, handle["h"], dwStartType=int(argv[1]))

        print(code_of(change))
        if "h" in handle:
            scmr.hRCloseServiceHandle(dce, handle["h"])
    elif what == "open":
        result = {}

        def open_it():
            result["h"] = scmr.hROpenServiceW(dce, manager, argv[1] + "\x00", int(argv[2], 16))["lpServiceHandle"]

        print(code_of(open_it))
        if "h" in result:
            scmr.hRCloseServiceHandle(dce, result["h"])
    elif what == "opnum":
        request = scmr.RDeleteService()
        request.opnum = int(argv[1])
        request["hService"] = manager
        print(code_of(lambda: dce.request(request)))
    else:
        sys.exit(__doc__)
    scmr.hRCloseServiceHandle(dce, manager)
    dce.disconnect()


if __name__ == "__main__":
    main(sys.argv[1:])
