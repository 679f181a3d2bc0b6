"""Helpers of the page's tests: a Mosquitto of the test's own with the
the fleet guide's password file and ACL, headless signs feeding DDP receivers on
loopback, the page's server, and headless Chromium driven by chromedriver."""

import json
import os
import resource
import shutil
import socket
import subprocess
import tempfile
import threading
import time

SKIP = 77
PREFIX = 'dotticker'

# Every directory the helpers make, removed by remove_directories().
directories = []


def directory(prefix):
    path = tempfile.mkdtemp(prefix=prefix)
    directories.append(path)
    return path


def remove_directories():
    """Removes the directories made, once the programs using them have ended."""
    for path in directories:
        shutil.rmtree(path, ignore_errors=True)

# The fleet guide's ACL, with a sign of a second platform; the broker tests use it too.
# The intruder is a sign account of no platform, whose state says what it likes.
ACL = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'mqtt', 'signs.acl')
USERS = ['operator', 'p1-north', 'p1-south', 'p2-north', 'intruder']


def environment(**more):
    runtime = directory('dotticker-runtime-')
    os.chmod(runtime, 0o700)
    return dict(os.environ, QT_QPA_PLATFORM='offscreen', XDG_RUNTIME_DIR=runtime, **more)


def free_port(kind=socket.SOCK_STREAM):
    with socket.socket(socket.AF_INET, kind) as probe:
        probe.bind(('127.0.0.1', 0))
        return probe.getsockname()[1]


def wait_for(condition, seconds, step=0.1):
    """Whether condition() came true within the time; the last value it gave."""
    deadline = time.monotonic() + seconds
    while True:
        value = condition()
        if value or time.monotonic() > deadline:
            return value
        time.sleep(step)


class Broker:
    """Mosquitto on 127.0.0.1, plain MQTT, with a password file and the ACL."""

    def __init__(self, directory):
        self.directory = directory
        self.port = free_port()
        passwords = os.path.join(directory, 'passwords')
        open(passwords, 'w').close()
        for user in USERS:
            subprocess.run(['mosquitto_passwd', '-b', passwords, user, user + '-pw'], check=True)
        os.chmod(passwords, 0o600)
        shutil.copy(ACL, os.path.join(directory, 'acl'))
        with open(os.path.join(directory, 'mosquitto.conf'), 'w') as config:
            # As root the broker would change to its own user, who cannot read the test's directory.
            user = 'user root\n' if os.getuid() == 0 else ''
            config.write(f'{user}per_listener_settings false\nallow_anonymous false\n'
                         f'password_file {passwords}\nacl_file {directory}/acl\n'
                         f'listener {self.port} 127.0.0.1\n')
        self.log = open(os.path.join(directory, 'mosquitto.log'), 'w')
        self.process = subprocess.Popen(['mosquitto', '-c', os.path.join(directory, 'mosquitto.conf')],
                                        stdout=self.log, stderr=subprocess.STDOUT)
        if not wait_for(self.listening, 10):
            raise RuntimeError('mosquitto did not start')

    def listening(self):
        try:
            socket.create_connection(('127.0.0.1', self.port), timeout=1).close()
            return True
        except OSError:
            return False

    def url(self):
        return f'mqtt://127.0.0.1:{self.port}'

    def retained(self, topic):
        """The retained message of a topic as JSON, None when there is none."""
        result = subprocess.run(['mosquitto_sub', '-h', '127.0.0.1', '-p', str(self.port), '-u', 'operator',
                                 '-P', 'operator-pw', '-t', topic, '-C', '1', '-W', '2'],
                                capture_output=True, text=True)
        return json.loads(result.stdout) if result.returncode == 0 and result.stdout.strip() else None

    def publish(self, topic, message, user='operator'):
        """Publishes message as JSON, retained, as user; None publishes the
        empty message that removes the topic's retained one."""
        payload = ['-n'] if message is None else ['-m', json.dumps(message)]
        subprocess.run(['mosquitto_pub', '-h', '127.0.0.1', '-p', str(self.port), '-u', user, '-P', user + '-pw',
                        '-t', topic, '-r', '-q', '1'] + payload, check=True, timeout=10)

    def stop(self):
        self.process.terminate()
        self.process.wait(10)
        self.log.close()


class DdpReceiver:
    """A DDP receiver on loopback: every pushed frame (a packet with the push
    flag ends it) kept as RGB bytes with the wall-clock time it came."""

    PUSH = 0x01
    HEADER = 10

    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(('127.0.0.1', 0))
        self.socket.settimeout(0.2)
        self.port = self.socket.getsockname()[1]
        self.frames = []
        self.buffer = bytearray()
        self.lock = threading.Lock()
        self.running = True
        self.thread = threading.Thread(target=self.receive, daemon=True)
        self.thread.start()

    def receive(self):
        while self.running:
            try:
                packet = self.socket.recv(2048)
            except socket.timeout:
                continue
            offset = int.from_bytes(packet[4:8], 'big')
            length = int.from_bytes(packet[8:10], 'big')
            data = packet[self.HEADER:self.HEADER + length]
            if len(self.buffer) < offset + length:
                self.buffer.extend(bytes(offset + length - len(self.buffer)))
            self.buffer[offset:offset + length] = data
            if packet[0] & self.PUSH:
                with self.lock:
                    self.frames.append((time.time(), bytes(self.buffer)))
                    del self.frames[:-2000]

    def since(self, start):
        """The frames that came from start on (time.time()), each with its time."""
        with self.lock:
            return [(moment, frame) for moment, frame in self.frames if moment >= start]

    def stop(self):
        self.running = False
        self.thread.join()
        self.socket.close()


class Sign:
    """dotticker-sign, headless, into a DDP receiver, one of the fleet."""

    def __init__(self, program, broker, directory, sign_id, groups, show):
        self.id = sign_id
        self.receiver = DdpReceiver()
        password = os.path.join(directory, sign_id + '.password')
        with open(password, 'w') as file:
            file.write(sign_id + '-pw\n')
        command = [program, '--headless', '--ddp', f'127.0.0.1:{self.receiver.port}', '--fps', '100',
                   '--mqtt', broker.url(), '--mqtt-user', sign_id, '--mqtt-password-file', password,
                   '--sign-id', sign_id] + sum([['--group', group] for group in groups], []) + show
        self.log = open(os.path.join(directory, sign_id + '.log'), 'w')
        self.process = subprocess.Popen(command, stdout=self.log, stderr=subprocess.STDOUT, env=environment())

    def kill(self):
        self.process.kill()
        self.process.wait(10)

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)
        self.receiver.stop()
        self.log.close()


class Server:
    """dotticker-fleet serve; its URL is the line it prints. Files: the most
    files it may open, when not the test's own limit."""

    def __init__(self, program, arguments, env=None, files=None):
        def limit_files():
            resource.setrlimit(resource.RLIMIT_NOFILE, (files, files))
        self.process = subprocess.Popen([program, 'serve'] + arguments, stdout=subprocess.PIPE,
                                        stderr=subprocess.PIPE, text=True, env=env or environment(),
                                        preexec_fn=limit_files if files else None)
        line = self.process.stdout.readline().strip()
        if not line.startswith('serving '):
            self.process.wait(10)
            raise RuntimeError('serve did not start: ' + line + self.process.stderr.read())
        self.url = line[len('serving '):]
        self.port = int(self.url.rstrip('/').rsplit(':', 1)[1])

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            self.process.wait(10)


def chromium():
    """Headless Chromium in a new empty profile, driven by chromedriver."""
    from selenium import webdriver
    from selenium.webdriver.chrome.service import Service
    options = webdriver.ChromeOptions()
    options.binary_location = shutil.which('chromium')
    for argument in ['--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
                     '--disable-background-networking', '--disable-component-update', '--disable-sync',
                     '--user-data-dir=' + directory('dotticker-chromium-'),
                     '--window-size=1100,700', '--force-device-scale-factor=1']:
        options.add_argument(argument)
    return webdriver.Chrome(service=Service(shutil.which('chromedriver')), options=options)


def have_browser():
    try:
        import selenium  # noqa: F401
    except ImportError:
        return False
    return shutil.which('chromium') is not None and shutil.which('chromedriver') is not None
