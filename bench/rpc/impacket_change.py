"""One whole change with impacket, for bench/rpc/compare.

    impacket_change.py HOST USER DOMAIN VALUE   (password in TOLLMERE_BENCH_PASSWORD)

The same steps as our client: SMB to IPC$, bind winreg, open HKLM, create the
key (non-volatile), set the DWORD.
"""
import os
import sys

from impacket.dcerpc.v5 import rrp, transport


def main():
    host, user, domain, value = sys.argv[1:5]
    password = os.environ.pop("TOLLMERE_BENCH_PASSWORD", "")
    rpc = transport.DCERPCTransportFactory(r"ncacn_np:%s[\pipe\winreg]" % host)
    rpc.set_credentials(user, password, domain)
    dce = rpc.get_dce_rpc()
    dce.connect()
    dce.bind(rrp.MSRPC_UUID_RRP)
    hklm = rrp.hOpenLocalMachine(dce)["phKey"]
    key = rrp.hBaseRegCreateKey(dce, hklm, "SYSTEM\\CurrentControlSet\\Services\\Cdrom\x00",
                                dwOptions=0,  # non-volatile, as ours
                                samDesired=0xF003F)["phkResult"]  # KEY_ALL_ACCESS, as ours
    rrp.hBaseRegSetValue(dce, key, "Start\x00", rrp.REG_DWORD, int(value))
    return 0


if __name__ == "__main__":
    sys.exit(main())
