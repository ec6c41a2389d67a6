#!/usr/bin/python3
"""Delaying TCP relay: the lab's slow host.

Listens on LISTEN_ADDR:PORT and forwards each connection to TARGET_ADDR:PORT.
Every chunk read from one side is written to the other side DELAY later, in
order, per direction (a pipelined link latency, not a rate limit): one SMB
request/response pair costs two delays. Setting up a connection costs one
round trip too, as a TCP handshake would, before the first byte is relayed.

The delays (milliseconds) are read from DELAY_FILE at start and again on
SIGHUP: "<to target> <back>" or one number for both directions.
"""

import argparse
import asyncio
import signal
import socket
import sys

CHUNK = 65536
QUEUED_CHUNKS = 16      # per direction; bounds memory per connection
MAX_CONNECTIONS = 32
CONNECT_TIMEOUT = 5.0


class Delays:
    def __init__(self, path):
        self.path = path
        self.forward = 0.0
        self.back = 0.0
        self.reload()

    def reload(self):
        try:
            with open(self.path, encoding="ascii") as f:
                fields = [int(v) for v in f.read().split()]
        except (OSError, ValueError) as e:
            print(f"slow-relay: keeping delays, cannot read {self.path}: {e}", file=sys.stderr)
            return
        if not 1 <= len(fields) <= 2 or min(fields) < 0:
            print(f"slow-relay: keeping delays, bad contents in {self.path}", file=sys.stderr)
            return
        self.forward = fields[0] / 1000
        self.back = fields[-1] / 1000
        print(f"slow-relay: delay {fields[0]} ms to target, {fields[-1]} ms back", file=sys.stderr, flush=True)


def no_delay(writer):
    # Small messages must leave at once: Nagle would add its own latency.
    sock = writer.get_extra_info("socket")
    if sock is not None:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)


async def pump(reader, writer, delay_of):
    """Copies reader to writer, holding each chunk back by delay_of() seconds."""
    loop = asyncio.get_running_loop()
    queue = asyncio.Queue(QUEUED_CHUNKS)

    async def send():
        while True:
            due, data = await queue.get()
            wait = due - loop.time()
            if wait > 0:
                await asyncio.sleep(wait)
            if not data:
                if writer.can_write_eof():
                    writer.write_eof()
                return
            writer.write(data)
            await writer.drain()

    sender = asyncio.create_task(send())
    try:
        while True:
            data = await reader.read(CHUNK)
            await queue.put((loop.time() + delay_of(), data))
            if not data:
                break
        await sender
    finally:
        sender.cancel()


class Relay:
    def __init__(self, target, port, delays):
        self.target = target
        self.port = port
        self.delays = delays
        self.active = 0

    async def handle(self, client_reader, client_writer):
        if self.active >= MAX_CONNECTIONS:
            client_writer.close()
            return
        self.active += 1
        server_writer = None
        try:
            no_delay(client_writer)
            await asyncio.sleep(self.delays.forward + self.delays.back)
            server_reader, server_writer = await asyncio.wait_for(
                asyncio.open_connection(self.target, self.port), CONNECT_TIMEOUT)
            no_delay(server_writer)
            up = asyncio.create_task(pump(client_reader, server_writer, lambda: self.delays.forward))
            down = asyncio.create_task(pump(server_reader, client_writer, lambda: self.delays.back))
            # Both directions end on their own (EOF is passed on); a failure in one ends both.
            done, pending = await asyncio.wait({up, down}, return_when=asyncio.FIRST_EXCEPTION)
            failures = [t.exception() for t in done if t.exception() is not None]
            if failures:
                for task in pending:
                    task.cancel()
                print(f"slow-relay: connection ended: {failures[0]!r}", file=sys.stderr, flush=True)
            await asyncio.gather(*pending, return_exceptions=True)
        except (OSError, asyncio.TimeoutError) as e:
            print(f"slow-relay: connection ended: {e!r}", file=sys.stderr, flush=True)
        finally:
            self.active -= 1
            for w in (client_writer, server_writer):
                if w is not None:
                    w.close()


async def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("listen_addr")
    parser.add_argument("target_addr")
    parser.add_argument("--port", type=int, default=445)
    parser.add_argument("--delay-file", required=True)
    args = parser.parse_args()

    delays = Delays(args.delay_file)
    relay = Relay(args.target_addr, args.port, delays)
    loop = asyncio.get_running_loop()
    loop.add_signal_handler(signal.SIGHUP, delays.reload)
    stop = loop.create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set_result, None)

    server = await asyncio.start_server(relay.handle, args.listen_addr, args.port, reuse_address=True)
    print(f"slow-relay: {args.listen_addr}:{args.port} -> {args.target_addr}:{args.port}", file=sys.stderr, flush=True)
    async with server:
        await stop


if __name__ == "__main__":
    asyncio.run(main())
