"""Times whole-process runs of the three clients from inside the lab's client
namespace (bench/rpc/compare runs it through lab/lab exec).

    measure.py OURS_BINARY CLI_BINARY HOST RUNS

Prints one line per client: name and the best wall time in milliseconds
("ours" is the bare client library, "cli" the whole tollmere-cli command).
Passwords reach the clients on standard input, through an environment
variable of that one process, or through an authentication file readable by
us alone; never through argv.
"""
import os
import subprocess
import sys
import tempfile
import time

KEY = r"HKLM\SYSTEM\CurrentControlSet\Services\Cdrom"
HERE = os.path.dirname(os.path.abspath(__file__))


def timed(command, **kwargs):
    start = time.perf_counter()
    result = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, **kwargs)
    elapsed = time.perf_counter() - start
    if result.returncode != 0:
        raise SystemExit("measure: %s failed (%d): %s" % (command[0], result.returncode,
                                                         result.stderr.decode(errors="replace")))
    return elapsed


def main():
    ours, cli, host, runs = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    user = os.environ["TOLLMERE_LAB_ADMIN_USER"]
    password = os.environ["TOLLMERE_LAB_ADMIN_PASSWORD"]
    # The account lives on HOST1, whatever name the relay goes by.
    domain = "HOST1"
    value = "3"

    with tempfile.TemporaryDirectory(prefix="tollmere-bench-") as scratch:
        os.chmod(scratch, 0o700)
        auth = os.path.join(scratch, "auth")
        with open(os.open(auth, os.O_WRONLY | os.O_CREAT, 0o600), "w") as file:
            file.write("username = %s\npassword = %s\ndomain = %s\n" % (user, password, domain))

        def run_ours():
            return timed([ours, host, user, domain, value], input=(password + "\n").encode())

        def run_cli():
            action = "enable" if value == "3" else "disable"
            return timed([cli, action, host, "--user", user, "--domain", domain], input=(password + "\n").encode())

        def run_net():
            common = ["-S", host, "-A", auth]
            return (timed(["net", "rpc", "registry", "createkey", KEY] + common)
                    + timed(["net", "rpc", "registry", "setvalue", KEY, "Start", "dword", value] + common))

        def run_impacket():
            env = dict(os.environ, TOLLMERE_BENCH_PASSWORD=password)
            return timed(["/usr/bin/python3", os.path.join(HERE, "impacket_change.py"), host, user, domain, value],
                         env=env)

        clients = [("ours", run_ours), ("cli", run_cli), ("net", run_net), ("impacket", run_impacket)]
        best = {name: float("inf") for name, _ in clients}
        # Interleaved, so that a noisy moment hurts every client alike.
        for _ in range(runs):
            for name, run in clients:
                best[name] = min(best[name], run())
        for name, _ in clients:
            print("%s %.1f" % (name, best[name] * 1000.0))


if __name__ == "__main__":
    main()
