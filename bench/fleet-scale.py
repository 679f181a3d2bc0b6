#!/usr/bin/env python3
"""A fleet on this machine: SIGNS headless signs (default 50), each ticking every 25 ms and sending
40 frames a second of a 64 x 16 board over DDP to a receiver on loopback, all linked to one
Mosquitto of the script's own (plain MQTT on 127.0.0.1 with a password file). Reports the CPU
and the memory per sign (proportional and resident) and of the broker, the frames each sign sent
a second, and the time from the start of `dotticker-fleet set --group` to the moment the last
sign's published state shows the new lines, median and worst over ROUNDS rounds (default 20).

Usage: bench/fleet-scale.py [build directory] [signs] [rounds]"""
import json
import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

build = sys.argv[1] if len(sys.argv) > 1 else "build"
signs = int(sys.argv[2]) if len(sys.argv) > 2 else 50
rounds = int(sys.argv[3]) if len(sys.argv) > 3 else 20
sign_program = os.path.join(build, "sign", "dotticker-sign")
fleet_program = os.path.join(build, "fleet", "dotticker-fleet")
for program in (sign_program, fleet_program):
    if not os.access(program, os.X_OK):
        sys.exit(f"fleet-scale: {program} is missing; build {build} first")

PASSWORD = "bench-password"
CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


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


def proportional_mib(pid):
    """The process's share of memory: its own pages, and shared pages divided among their users."""
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith("Pss:"):
                return int(line.split()[1]) / 1024
    return 0.0


def wait_for(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if condition():
            return
        time.sleep(0.01)
    sys.exit(f"fleet-scale: {what} within {seconds} s")


class Receiver:
    """Counts the DDP datagrams that end a frame (push flag) for each sending port."""

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.settimeout(0.2)
        self.port = self.socket.getsockname()[1]
        self.frames = 0
        self.running = True
        self.thread = threading.Thread(target=self.run, daemon=True)
        self.thread.start()

    def run(self):
        while self.running:
            try:
                data, _ = self.socket.recvfrom(2048)
            except socket.timeout:
                continue
            if data and data[0] & 0x01:
                self.frames += 1


class States:
    """The signs' published states, as mosquitto_sub prints them, with their arrival times."""

    def __init__(self, port):
        self.process = subprocess.Popen(
            ["mosquitto_sub", "-h", "127.0.0.1", "-p", str(port), "-u", "operator", "-P", PASSWORD,
             "-t", "dotticker/sign/+/state", "-v"],
            stdout=subprocess.PIPE, text=True)
        self.latest = {}
        self.lock = threading.Lock()
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        for line in self.process.stdout:
            topic, _, payload = line.partition(" ")
            try:
                state = json.loads(payload)
            except ValueError:
                continue
            with self.lock:
                self.latest[topic.split("/")[2]] = (time.monotonic(), state)

    def showing(self, first_line):
        """The arrival time of the last sign's state showing first_line, or None while one does not."""
        with self.lock:
            times = [arrived for arrived, state in self.latest.values()
                     if state.get("online") and (state.get("lines") or [None])[0] == first_line]
            return max(times) if len(times) == signs else None


with tempfile.TemporaryDirectory() as directory:
    broker_port = free_port()
    passwords = os.path.join(directory, "passwords")
    open(passwords, "w").close()
    subprocess.run(["mosquitto_passwd", "-b", passwords, "operator", PASSWORD], check=True)
    configuration = os.path.join(directory, "mosquitto.conf")
    with open(configuration, "w") as file:
        file.write(f"allow_anonymous false\npassword_file {passwords}\nuser root\n"
                   f"max_connections -1\nlistener {broker_port} 127.0.0.1\n")
    broker = subprocess.Popen(["/usr/sbin/mosquitto", "-c", configuration],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    receiver = Receiver()
    environment = dict(os.environ, DOTTICKER_MQTT_PASSWORD=PASSWORD, QT_QPA_PLATFORM="offscreen")
    fleet = [fleet_program, "--mqtt", f"mqtt://127.0.0.1:{broker_port}", "--mqtt-user", "operator"]
    processes = []
    states = None
    try:
        wait_for(lambda: subprocess.run(fleet + ["list", "--wait", "1"], env=environment,
                                        capture_output=True).returncode == 0, 10, "the broker did not start")
        states = States(broker_port)
        for index in range(signs):
            processes.append(subprocess.Popen(
                [sign_program, "--headless", "--ddp", f"127.0.0.1:{receiver.port}", "--fps", "40",
                 "--interval", "25", "--width", "192", "--rows", "16", "--line", "電光掲示板 DotTicker",
                 "--mqtt", f"mqtt://127.0.0.1:{broker_port}", "--mqtt-user", "operator",
                 "--sign-id", f"sign-{index:02}", "--group", "bench"],
                env=environment, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for(lambda: states.showing("電光掲示板 DotTicker") is not None, 60, "not every sign came online")
        time.sleep(3)

        seconds = 10
        before = [cpu_seconds(process.pid) for process in processes]
        broker_before = cpu_seconds(broker.pid)
        frames_before = receiver.frames
        started = time.monotonic()
        time.sleep(seconds)
        elapsed = time.monotonic() - started
        sign_cpu = [(cpu_seconds(process.pid) - cpu) / elapsed for process, cpu in zip(processes, before)]
        broker_cpu = (cpu_seconds(broker.pid) - broker_before) / elapsed
        frames = (receiver.frames - frames_before) / elapsed / signs
        memory = [resident_mib(process.pid) for process in processes]
        share = [proportional_mib(process.pid) for process in processes]

        delays = []
        for round_number in range(rounds):
            first_line = f"round {round_number}: 東京行"
            started = time.monotonic()
            subprocess.run(fleet + ["set", "--group", "bench", "--line", first_line], env=environment, check=True)
            wait_for(lambda: states.showing(first_line) is not None, 30, "the signs did not follow the set")
            delays.append((states.showing(first_line) - started) * 1000)

        print(f"{signs} signs, each 64 x 16 dots, 40 ticks and 40 DDP frames a second, one Mosquitto, {os.cpu_count()} CPUs")
        print(f"CPU per sign:        {statistics.mean(sign_cpu) * 100:.1f} % of a core (most {max(sign_cpu) * 100:.1f} %)")
        print(f"memory per sign:     {statistics.mean(share):.1f} MiB proportional (shared pages divided), "
              f"{statistics.mean(memory):.1f} MiB resident (most {max(memory):.1f} MiB)")
        print(f"frames per sign:     {frames:.1f} a second")
        print(f"broker:              {broker_cpu * 100:.1f} % of a core, {resident_mib(broker.pid):.1f} MiB resident")
        print(f"set to last state:   median {statistics.median(delays):.0f} ms, worst {max(delays):.0f} ms ({rounds} rounds)")
    finally:
        for process in processes:
            process.terminate()
        for process in processes:
            try:
                process.wait(10)
            except subprocess.TimeoutExpired:
                process.kill()
        if states:
            states.process.terminate()
        broker.terminate()
        broker.wait(10)
        receiver.running = False
