"""Runs tollmere-cli over a list of the lab's computers from inside its client
namespace (bench/cli/fleet runs it through lab/lab exec) and measures the run.

    measure_fleet.py CLI ACTION LIST_FILE PARALLEL

Prints one line: computers, wall seconds, peak resident MB of the command, results
"ok", seconds of CPU its network thread used, and the command's own CPU seconds.
The password reaches the command on standard input.
"""
import json
import os
import resource
import subprocess
import sys
import threading
import time


def thread_cpu(pid, name):
    """CPU seconds of the named thread of pid so far, or None once it is gone."""
    tick = os.sysconf("SC_CLK_TCK")
    try:
        for tid in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/comm" % (pid, tid)) as comm:
                if comm.read().strip() != name:
                    continue
            with open("/proc/%d/task/%s/stat" % (pid, tid)) as stat:
                fields = stat.read().rsplit(")", 1)[1].split()
            return (int(fields[11]) + int(fields[12])) / tick
    except OSError:
        return None
    return None


def main():
    cli, action, targets, parallel = sys.argv[1:5]
    with open(targets) as file:
        count = sum(1 for line in file if line.strip())
    password = os.environ["TOLLMERE_LAB_ADMIN_PASSWORD"] + "\n"
    command = [cli, action, "--targets", targets, "--parallel", parallel, "--json",
               "--user", os.environ["TOLLMERE_LAB_ADMIN_USER"]]
    start = time.perf_counter()
    process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    network = [0.0]

    def sample():
        while process.poll() is None:
            seconds = thread_cpu(process.pid, "tollmere-net")
            if seconds is not None:
                network[0] = seconds
            time.sleep(0.05)

    sampler = threading.Thread(target=sample)
    sampler.start()
    out, err = process.communicate(password.encode())
    wall = time.perf_counter() - start
    sampler.join()
    usage = resource.getrusage(resource.RUSAGE_CHILDREN)
    ok = 0
    for line in out.decode().splitlines():
        if json.loads(line).get("result") == "ok":
            ok += 1
    if process.returncode not in (0, 1):
        raise SystemExit("measure_fleet: the command failed (%d): %s" % (process.returncode, err.decode()))
    print("%d %.3f %.1f %d %.2f %.2f" % (count, wall, usage.ru_maxrss / 1024, ok, network[0],
                                        usage.ru_utime + usage.ru_stime))


if __name__ == "__main__":
    main()
