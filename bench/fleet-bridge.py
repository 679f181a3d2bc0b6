#!/usr/bin/env python3
"""How many signs a station's broker and its bridge to a central broker carry, on this machine.

For each count of signs, afresh: a central Mosquitto and STATIONS station brokers (default 1) of the
script's own on 127.0.0.1, each with the README's configuration (its settings, TLS, a password for
every user, the README's ACL with a user for each sign), each station bridged to the centre by
examples/mosquitto-bridge/station.conf (its station's name in place of the example's), as the
README's recipe has them. Then dotticker-sign-swarm (bench/SignSwarm.cpp): that many sign links,
shared among the stations, each a sign's own MQTT link with its own user, its line moving on every
--line-every milliseconds so that it publishes its state as a showing sign does; once every sign
reads online at the centre, --steady seconds of that load, then --rounds sets of the group at the
centre (one in each station's tree), a second apart. Reports the brokers' and the swarm's CPU and
memory over the steady window, and the time from each set's publish at the centre to each sign's
link taking it (median and 99th percentile over every sign of every round), to the last sign of a
round, and to the last sign's state showing it back at the centre. A count whose round does not end
within a minute is reported as not kept up with.

Usage: bench/fleet-bridge.py [--build DIR] [--signs 10,100,1000] [--stations 1] [--rounds 20]
                             [--line-every 5000] [--steady 20] [--save-every-minute]"""
import argparse
import json
import os
import re
import resource
import socket
import statistics
import subprocess
import sys
import tempfile
import time

parser = argparse.ArgumentParser(usage=__doc__.rsplit("Usage: ", 1)[1])
parser.add_argument("--build", default="build")
parser.add_argument("--signs", default="10,100,1000", help="counts of signs, each measured afresh")
parser.add_argument("--stations", type=int, default=1)
parser.add_argument("--rounds", type=int, default=20)
parser.add_argument("--line-every", type=int, default=5000, help="milliseconds a line shows")
parser.add_argument("--steady", type=int, default=20, help="seconds of the steady window")
parser.add_argument("--save-every-minute", action="store_true",
                    help="each broker saves its database once a minute, not at each change as the README's does")
options = parser.parse_args()
counts = [int(count) for count in options.signs.split(",")]
source = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
swarm_program = os.path.join(options.build, "bench", "dotticker-sign-swarm")
if not os.access(swarm_program, os.X_OK):
    sys.exit(f"fleet-bridge: {swarm_program} is missing; build the target dotticker-sign-swarm in {options.build} first")

PASSWORD = "bench-password"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


def readme_block(after):
    """The README's first fenced block after the text After."""
    with open(os.path.join(source, "README.md"), encoding="utf-8") as readme:
        text = readme.read()
    start = text.index("```\n", text.index(after)) + 4
    return text[start:text.index("```\n", start)]


SETTINGS = readme_block("`/etc/mosquitto/conf.d/dotticker.conf`").split("\nlistener ")[0] + "\n"
if options.save_every_minute:
    SETTINGS = SETTINGS.replace("autosave_on_changes true", "autosave_on_changes false")
    SETTINGS = re.sub(r"^autosave_interval .*$", "autosave_interval 60", SETTINGS, flags=re.M)
ACL = readme_block("`/etc/mosquitto/dotticker.acl`")
with open(os.path.join(source, "examples", "mosquitto-bridge", "station.conf")) as file:
    BRIDGE = file.read()
with open(os.path.join(source, "examples", "mosquitto-bridge", "central.acl")) as file:
    CENTRAL_ACL = file.read()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / CLOCK_TICKS


def resident_mib(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def run(*arguments, directory):
    subprocess.run(arguments, cwd=directory, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def many_files():
    """As many open files as the hard limit allows: a connection is one."""
    _, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (hard, hard))


class Broker:
    """A Mosquitto in a directory of its own: the README's settings, a CA and a certificate for
    127.0.0.1, a password file of Users, an ACL, one TLS listener, and More after it."""

    def __init__(self, directory, users, acl, more=""):
        self.directory = directory
        os.makedirs(directory)
        self.port = free_port()
        with open(os.path.join(directory, "server.ext"), "w") as file:
            file.write("subjectAltName=IP:127.0.0.1\n")
        curve = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
        run("openssl", "req", "-x509", *curve, "-keyout", "ca.key", "-out", "ca.crt", "-days", "2",
            "-subj", "/CN=Bench CA", directory=directory)
        run("openssl", "req", *curve, "-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=127.0.0.1",
            directory=directory)
        run("openssl", "x509", "-req", "-in", "server.csr", "-CA", "ca.crt", "-CAkey", "ca.key", "-CAcreateserial",
            "-out", "server.crt", "-days", "2", "-extfile", "server.ext", directory=directory)
        with open(os.path.join(directory, "passwords"), "w") as file:
            file.writelines(f"{user}:{PASSWORD}\n" for user in users)
        run("mosquitto_passwd", "-U", "passwords", directory=directory)
        with open(os.path.join(directory, "acl"), "w") as file:
            file.write(acl)
        settings = re.sub(r"^password_file .*$", f"password_file {directory}/passwords", SETTINGS, flags=re.M)
        settings = re.sub(r"^acl_file .*$", f"acl_file {directory}/acl", settings, flags=re.M)
        with open(os.path.join(directory, "mosquitto.conf"), "w") as file:
            file.write(settings + f"persistence_location {directory}/\n"
                       + ("user root\n" if os.geteuid() == 0 else "")
                       + f"log_dest file {directory}/broker.log\n"
                       + f"listener {self.port} 127.0.0.1\n"
                       + f"cafile {directory}/ca.crt\ncertfile {directory}/server.crt\nkeyfile {directory}/server.key\n"
                       + more)
        self.process = subprocess.Popen(["/usr/sbin/mosquitto", "-c", os.path.join(directory, "mosquitto.conf")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, preexec_fn=many_files)
        deadline = time.monotonic() + 10
        while True:
            try:
                socket.create_connection(("127.0.0.1", self.port), 0.2).close()
                return
            except OSError:
                if time.monotonic() > deadline or self.process.poll() is not None:
                    sys.exit(f"fleet-bridge: the broker in {directory} does not start")
                time.sleep(0.05)

    def stop(self):
        self.process.terminate()
        self.process.wait(30)


def percentile(values, share):
    """The nearest-rank percentile."""
    ordered = sorted(values)
    return ordered[max(0, -(-len(ordered) * share // 100) - 1)]


def measure(signs, directory):
    ids = [f"bench-{index:04}" for index in range(signs)]
    names = [f"s{number:02}" for number in range(options.stations)]
    centre = Broker(os.path.join(directory, "centre"), ["operator"] + [f"station-{name}" for name in names],
                    ACL + "".join("\n" + CENTRAL_ACL.replace("ueno", name) for name in names))
    stations = []
    for number, name in enumerate(names):
        bridge = BRIDGE.replace("ueno", name)
        for key, value in (("address", f"127.0.0.1:{centre.port}"), ("bridge_cafile", f"{centre.directory}/ca.crt"),
                           ("remote_password", PASSWORD)):
            bridge = re.sub(rf"^{key} .*$", f"{key} {value}", bridge, flags=re.M)
        own = ids[number::options.stations]
        acl = ACL + "".join(f"\nuser {id}\ntopic read dotticker/group/platform-1/set\ntopic read dotticker/group/platform-1/alert\n"
                            for id in own)
        stations.append(Broker(os.path.join(directory, name), ["operator"] + own, acl, bridge))
    swarm = None
    try:
        arguments = [swarm_program, "--centre", f"mqtts://127.0.0.1:{centre.port}", "--centre-ca", f"{centre.directory}/ca.crt",
                     "--signs", str(signs), "--rounds", str(options.rounds), "--line-every", str(options.line_every),
                     "--steady", str(options.steady)]
        for name, station in zip(names, stations):
            arguments += ["--station", f"mqtts://127.0.0.1:{station.port}", "--station-ca", f"{station.directory}/ca.crt",
                          "--tree", f"dotticker/station/{name}"]
        swarm = subprocess.Popen(arguments, env=dict(os.environ, DOTTICKER_MQTT_PASSWORD=PASSWORD),
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, preexec_fn=many_files)
        processes = {"stations": [station.process.pid for station in stations], "centre": [centre.process.pid],
                     "swarm": [swarm.pid]}
        result = {"signs": signs, "down": [], "last": [], "up": []}
        for line in swarm.stdout:
            if line.startswith("up "):
                result["online"] = float(line.split()[1])
            elif line == "steady\n":
                cpu_before = {name: sum(map(cpu_seconds, pids)) for name, pids in processes.items()}
                started = time.monotonic()
            elif line == "rounds\n":
                elapsed = time.monotonic() - started
                result["cpu"] = {name: (sum(map(cpu_seconds, pids)) - cpu_before[name]) / elapsed
                                 for name, pids in processes.items()}
                result["memory"] = {name: sum(map(resident_mib, pids)) for name, pids in processes.items()}
            elif line.startswith("{"):
                round_times = json.loads(line)
                result["down"] += round_times["down"]
                result["last"].append(max(round_times["down"]))
                result["up"].append(max(round_times["up"]))
        if swarm.wait() != 0:
            result["failed"] = swarm.stderr.read().strip().removeprefix("dotticker-sign-swarm: ")
        return result
    finally:
        if swarm and swarm.poll() is None:
            swarm.kill()
            swarm.wait()
        for station in stations:
            station.stop()
        centre.stop()


results = []
with tempfile.TemporaryDirectory() as directory:
    for signs in counts:
        results.append(measure(signs, os.path.join(directory, str(signs))))
        print(f"{signs} signs: {results[-1].get('failed', 'done')}", file=sys.stderr)

with open("/proc/cpuinfo") as cpuinfo:
    model = next((line.split(":", 1)[1].strip() for line in cpuinfo if line.startswith("model name")), "?")
print(f"{os.cpu_count()} CPUs ({model}), load {os.getloadavg()[0]:.1f}; {options.stations} station(s); "
      f"a state every {options.line_every / 1000:g} s a sign; {options.rounds} sets at the centre; "
      + ("each broker saves once a minute" if options.save_every_minute else "each broker saves at each change (the README's)"))
print("| Signs | States a second | Station brokers | Central broker | Swarm | Set to a sign: median | 99th | "
      "To the last sign: median | worst | To its state at the centre: median | worst |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
for result in results:
    row = f"| {result['signs']:,} | {result['signs'] * 1000 / options.line_every:,.0f} "
    if "cpu" in result:
        cpu, memory = result["cpu"], result["memory"]
        row += (f"| {cpu['stations'] * 100:.1f} %, {memory['stations']:.0f} MiB | {cpu['centre'] * 100:.1f} %, {memory['centre']:.0f} MiB "
                f"| {cpu['swarm'] * 100:.1f} %, {memory['swarm']:.0f} MiB ")
    else:
        row += "| | | "
    if "failed" in result:
        row += f"| not kept up with: {result['failed']} | | | | | |"
    else:
        row += (f"| {statistics.median(result['down']):.1f} ms | {percentile(result['down'], 99):.1f} ms "
                f"| {statistics.median(result['last']):.1f} ms | {max(result['last']):.1f} ms "
                f"| {statistics.median(result['up']):.1f} ms | {max(result['up']):.1f} ms |")
    print(row)
