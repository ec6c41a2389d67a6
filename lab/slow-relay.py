#!/usr/bin/python3
"""Delaying TCP relay: the lab's slow host.

Listens on LISTEN_ADDR:PORT and forwards each connection to TARGET_ADDR:PORT.
Every chunk read from one side is written to the other side DELAY later, in
order, per direction (a pipelined link latency, not a rate limit): one SMB
request/response pair costs two delays. Setting up a connection costs one
round trip too, as a TCP handshake would, before the first byte is relayed.

The delays (milliseconds) are read from DELAY_FILE at start and again on
SIGHUP: "<to target> <back>" or one number for both directions.

STALL_FILE (read with it) holds "off" or "<requests> <connections> [<skip>]":
after <skip> connections relayed normally, each of the next <connections>
connections passes the target's messages on only while the client has sent at
most <requests> messages; the replies to its later requests are dropped while
the requests still reach the target, which is how a request gets applied and
its reply lost. The relay counts those connections down in the file itself, so
that reading it again (on any SIGHUP) never arms a spent stall.
"""

import argparse
import asyncio
import os
import signal
import socket
import sys

CHUNK = 65536
QUEUED_CHUNKS = 16      # per direction; bounds memory per connection
MAX_CONNECTIONS = 128   # 64 SLOWFLEET changes at once, each up to two connections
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


class Stall:
    def __init__(self, path):
        self.path = path
        self.replies = 0
        self.connections = 0
        self.skip = 0
        self.reload()

    def reload(self):
        try:
            with open(self.path, encoding="ascii") as f:
                text = f.read().strip()
        except FileNotFoundError:
            text = "off"
        except OSError as e:
            print(f"slow-relay: keeping stall, cannot read {self.path}: {e}", file=sys.stderr)
            return
        fields = text.split()
        if text == "off":
            self.connections = 0
        elif len(fields) in (2, 3) and all(v.isdigit() for v in fields) and int(fields[1]) > 0:
            self.replies, self.connections = int(fields[0]), int(fields[1])
            self.skip = int(fields[2]) if len(fields) == 3 else 0
        else:
            print(f"slow-relay: keeping stall, bad contents in {self.path}", file=sys.stderr)
            return
        print(f"slow-relay: stall {self.describe()}", file=sys.stderr, flush=True)

    def describe(self):
        if not self.connections:
            return "off"
        skip = f" after {self.skip} relayed normally" if self.skip else ""
        return f"after {self.replies} requests, next {self.connections} connections{skip}"

    def take(self):
        """The reply limit for a new connection, or None when it is relayed normally."""
        if not self.connections:
            return None
        if self.skip:
            self.skip -= 1
            self.save()
            return None
        self.connections -= 1
        self.save()
        return self.replies

    def save(self):
        # Replaced whole: `lab stall` reads it at any moment.
        tmp = f"{self.path}.relay"
        try:
            with open(tmp, "w", encoding="ascii") as f:
                f.write(f"{self.replies} {self.connections} {self.skip}\n" if self.connections else "off\n")
            os.replace(tmp, self.path)
        except OSError as e:
            print(f"slow-relay: cannot write {self.path}: {e}", file=sys.stderr, flush=True)


class Frames:
    """Cuts a direct-TCP stream into whole frames (a 4-byte header: a zero byte,
    then a 24-bit length); a frame may span chunks, a chunk hold several."""

    def __init__(self):
        self.buffer = b""

    def feed(self, data):
        self.buffer += data
        frames = []
        while len(self.buffer) >= 4:
            end = 4 + int.from_bytes(self.buffer[1:4], "big")
            if len(self.buffer) < end:
                break
            frames.append(self.buffer[:end])
            self.buffer = self.buffer[end:]
        return frames

    def rest(self):
        rest, self.buffer = self.buffer, b""
        return rest


class Stalled:
    """One stalled connection: every request goes to the target, but the target's
    messages reach the client only while it has sent at most `limit` requests.
    Counting requests, not replies, keeps an interim reply (STATUS_PENDING while
    Samba starts a service) from shifting the step that loses its reply."""

    def __init__(self, limit):
        self.limit = limit
        self.requests = 0
        self.forwarded = 0
        self.dropped = 0
        self.up = Frames()
        self.down = Frames()

    def from_client(self, data):
        self.requests += len(self.up.feed(data))
        return data

    def from_server(self, data):
        if not data:
            # A partial frame at the end goes on only while replies still do.
            rest = self.down.rest()
            return rest if self.requests <= self.limit else b""
        out = []
        for frame in self.down.feed(data):
            if self.requests <= self.limit:
                self.forwarded += 1
                out.append(frame)
            else:
                self.dropped += 1
        return b"".join(out)


def no_delay(writer):
    # Small messages must leave at once: Nagle would add its own latency.
    sock = writer.get_extra_info("socket")
    if sock is not None:
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)


async def pump(reader, writer, delay_of, through=None):
    """Copies reader to writer, holding each chunk back by delay_of() seconds;
    with `through`, only what through(chunk) lets pass."""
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
            out = data if through is None else through(data)
            if out:
                await queue.put((loop.time() + delay_of(), out))
            if not data:
                await queue.put((loop.time() + delay_of(), b""))
                break
        await sender
    finally:
        sender.cancel()


class Relay:
    def __init__(self, target, port, delays, stall):
        self.target = target
        self.port = port
        self.delays = delays
        self.stall = stall
        self.active = 0

    async def handle(self, client_reader, client_writer):
        if self.active >= MAX_CONNECTIONS:
            client_writer.close()
            return
        self.active += 1
        server_writer = None
        limit = self.stall.take()
        stalled = None if limit is None else Stalled(limit)
        try:
            no_delay(client_writer)
            await asyncio.sleep(self.delays.forward + self.delays.back)
            server_reader, server_writer = await asyncio.wait_for(
                asyncio.open_connection(self.target, self.port), CONNECT_TIMEOUT)
            no_delay(server_writer)
            up = asyncio.create_task(pump(client_reader, server_writer, lambda: self.delays.forward,
                                          stalled and stalled.from_client))
            down = asyncio.create_task(pump(server_reader, client_writer, lambda: self.delays.back,
                                            stalled and stalled.from_server))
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
            if stalled is not None:
                print(f"slow-relay: stalled connection ended: {stalled.requests} requests, "
                      f"{stalled.forwarded} replies forwarded, {stalled.dropped} dropped",
                      file=sys.stderr, flush=True)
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
    parser.add_argument("--stall-file", required=True)
    args = parser.parse_args()

    delays = Delays(args.delay_file)
    stall = Stall(args.stall_file)
    relay = Relay(args.target_addr, args.port, delays, stall)
    loop = asyncio.get_running_loop()

    def reload():
        delays.reload()
        stall.reload()
    loop.add_signal_handler(signal.SIGHUP, reload)
    stop = loop.create_future()
    for sig in (signal.SIGTERM, signal.SIGINT):
        loop.add_signal_handler(sig, stop.set_result, None)

    # A burst of MAX_CONNECTIONS connects must not overflow the accept queue.
    server = await asyncio.start_server(relay.handle, args.listen_addr, args.port, reuse_address=True,
                                        backlog=MAX_CONNECTIONS)
    print(f"slow-relay: {args.listen_addr}:{args.port} -> {args.target_addr}:{args.port}", file=sys.stderr, flush=True)
    async with server:
        await stop


if __name__ == "__main__":
    asyncio.run(main())
