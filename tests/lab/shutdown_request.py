#!/usr/bin/python3
"""Sends one winreg BaseInitiateSystemShutdownEx (opnum 30) with impacket, which
(unlike `net rpc shutdown`) can ask for a time-out of 0. Prints the WERROR.
The account comes from the environment (TOLLMERE_LAB_ADMIN_USER/PASSWORD or,
with --plain-user, TOLLMERE_LAB_USER/USER_PASSWORD), never from argv.

  shutdown_request.py HOST TIMEOUT FORCE REBOOT REASON MESSAGE [--plain-user]
"""

import argparse
import os
import sys

from impacket.dcerpc.v5 import rrp, transport
from impacket.dcerpc.v5.dtypes import NULL, UCHAR, ULONG
from impacket.dcerpc.v5.ndr import NDRCALL
from impacket.dcerpc.v5.rpcrt import DCERPCException


class BaseInitiateSystemShutdownEx(NDRCALL):
    opnum = 30
    structure = (
        ("ServerName", rrp.PREGISTRY_SERVER_NAME),
        ("lpMessage", rrp.PRRP_UNICODE_STRING),
        ("dwTimeout", ULONG),
        ("bForceAppsClosed", UCHAR),
        ("bRebootAfterShutdown", UCHAR),
        ("dwReason", ULONG),
    )


class BaseInitiateSystemShutdownExResponse(NDRCALL):
    structure = (("ErrorCode", ULONG),)


def reason_code(text):
    value = int(text, 0)
    if not 0 <= value <= 0xFFFFFFFF:
        raise argparse.ArgumentTypeError("reason must fit in 32 bits unsigned")
    return value


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("host")
    parser.add_argument("timeout", type=int)
    parser.add_argument("force", type=int, choices=(0, 1))
    parser.add_argument("reboot", type=int, choices=(0, 1))
    parser.add_argument("reason", type=reason_code)
    parser.add_argument("message")
    parser.add_argument("--plain-user", action="store_true")
    args = parser.parse_args()

    prefix = "TOLLMERE_LAB_USER" if args.plain_user else "TOLLMERE_LAB_ADMIN_USER"
    user = os.environ[prefix]
    password = os.environ[prefix.replace("_USER", "_USER_PASSWORD") if args.plain_user else "TOLLMERE_LAB_ADMIN_PASSWORD"]

    rpc = transport.DCERPCTransportFactory(rf"ncacn_np:{args.host}[\pipe\winreg]")
    rpc.set_credentials(user, password, "")
    dce = rpc.get_dce_rpc()
    dce.connect()
    dce.bind(rrp.MSRPC_UUID_RRP)

    request = BaseInitiateSystemShutdownEx()
    request["ServerName"] = NULL
    request["lpMessage"] = args.message + "\x00" if args.message else NULL
    request["dwTimeout"] = args.timeout
    request["bForceAppsClosed"] = args.force
    request["bRebootAfterShutdown"] = args.reboot
    request["dwReason"] = args.reason
    try:
        response = dce.request(request)
        code = response["ErrorCode"]
    except DCERPCException as e:
        code = e.get_error_code()
    print(code)
    dce.disconnect()
    return 0


if __name__ == "__main__":
    sys.exit(main())
