#!/usr/bin/python3
"""Sends one WS-Discovery Probe on an interface and prints the endpoint
addresses (urn:uuid:...) that answered within the window, one per line.
Used by `lab wait` to see the targets' wsdd answering."""

import argparse
import re
import socket
import struct
import time
import uuid

GROUP = "239.255.255.250"
PORT = 3702

PROBE = """<?xml version="1.0" encoding="utf-8"?>
<soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope"
 xmlns:wsa="http://schemas.xmlsoap.org/ws/2004/08/addressing"
 xmlns:wsd="http://schemas.xmlsoap.org/ws/2005/04/discovery"
 xmlns:wsdp="http://schemas.xmlsoap.org/ws/2006/02/devprof">
<soap:Header><wsa:To>urn:schemas-xmlsoap-org:ws:2005:04:discovery</wsa:To>
<wsa:Action>http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe</wsa:Action>
<wsa:MessageID>{id}</wsa:MessageID></soap:Header>
<soap:Body><wsd:Probe><wsd:Types>wsdp:Device</wsd:Types></wsd:Probe></soap:Body>
</soap:Envelope>"""

ADDRESS = re.compile(rb"<wsa:Address>(urn:uuid:[0-9a-fA-F-]+)</wsa:Address>")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--interface", default="eth0")
    parser.add_argument("--window", type=float, default=0.5)
    args = parser.parse_args()

    index = socket.if_nametoindex(args.interface)
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    # The lab's namespaces have no route for 239/8: name the interface.
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_IF, struct.pack("4s4si", b"\0" * 4, b"\0" * 4, index))
    sock.setsockopt(socket.IPPROTO_IP, socket.IP_MULTICAST_TTL, 1)
    message_id = f"urn:uuid:{uuid.uuid4()}"
    sock.sendto(PROBE.format(id=message_id).encode(), (GROUP, PORT))

    seen = set()
    deadline = time.monotonic() + args.window
    while (left := deadline - time.monotonic()) > 0:
        sock.settimeout(left)
        try:
            data, _ = sock.recvfrom(65536)
        except socket.timeout:
            break
        if message_id.encode() not in data:
            continue
        for match in ADDRESS.finditer(data):
            endpoint = match.group(1).decode()
            if endpoint not in seen:
                seen.add(endpoint)
                print(endpoint)


if __name__ == "__main__":
    main()
