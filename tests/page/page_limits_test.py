#!/usr/bin/env python3
"""What the page's server takes from a client, and for how long, against
dotticker-fleet serve on 127.0.0.1 with a Mosquitto of the test's own:

- a request whose headers go beyond 16 KiB is refused with 431, one whose
  body says it is larger than 64 KiB with 413, a chunked one with 411, each
  while the client is still sending, and the server keeps none of it;
- at most 64 connections are open, 16 from one client: one more is closed
  at once, while another client is still served; a lower limit of open files
  lowers the total, and at it the server is not busy;
- a request not whole within 10 s is refused with 408;
- a client that sends a wrong password waits a second before its next one is
  tried; the operator's right password from another address is taken at once;
- a page that stops reading its WebSocket is cut off once 4 MiB of messages
  wait for it, while a page that reads gets every message; a frame or a
  message of more than 4 KiB from a page closes its WebSocket.

Other clients than the operator connect from other loopback addresses
(127.0.0.2 and on), which Linux delivers on the loopback as 127.0.0.1.

Usage: page_limits_test.py DOTTICKER-FLEET"""

import base64
import json
import os
import select
import socket
import struct
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'network'))
import pagetest  # noqa: E402
from checks import check, failures  # noqa: E402

KIB = 1024
MIB = 1024 * KIB
CONNECTIONS = 64
CONNECTIONS_PER_CLIENT = 16
# Beyond what the kernel's buffers on both ends hold: a server that keeps
# reading without answering would take all of it.
FLOOD = 64 * MIB
PASSWORD = 'correct horse battery staple'


def connect(port, source='127.0.0.1'):
    link = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    link.bind((source, 0))
    link.settimeout(10)
    link.connect(('127.0.0.1', port))
    return link


def read_answers(link, count):
    """The status and body of each of count answers in a row; fewer when the
    connection ends first."""
    answers = []
    data = b''
    try:
        while len(answers) < count:
            while b'\r\n\r\n' not in data:
                chunk = link.recv(64 * KIB)
                if not chunk:
                    return answers
                data += chunk
            head, data = data.split(b'\r\n\r\n', 1)
            length = next((int(line.split(b':', 1)[1]) for line in head.split(b'\r\n')
                           if line.lower().startswith(b'content-length:')), 0)
            while len(data) < length:
                chunk = link.recv(64 * KIB)
                if not chunk:
                    return answers
                data += chunk
            answers.append((int(head.split()[1]), data[:length]))
            data = data[length:]
    except (ConnectionResetError, socket.timeout):
        pass
    return answers


def read_answer(link):
    """The status and body of one answer; None when the connection ends first."""
    answers = read_answers(link, 1)
    return answers[0] if answers else None


def get(link, port, path='/'):
    link.sendall(f'GET {path} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n'.encode())
    return read_answer(link)


def served(port, source, held=None):
    """Whether a new connection from source is served (True), closed at once
    (False), or neither within ten seconds (None). One served is kept open in
    held, when given."""
    try:
        link = connect(port, source)
    except (ConnectionRefusedError, socket.timeout):
        return None
    try:
        link.sendall(f'GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n'.encode())
        data = link.recv(64 * KIB)
    except (ConnectionResetError, BrokenPipeError):
        data = b''
    except socket.timeout:
        data = None
    if data and held is not None:
        held.append(link)
    else:
        link.close()
    return None if data is None else data.startswith(b'HTTP/1.1 200')


def flood(port, head, chunk):
    """Sends head, then chunk again and again until the server answers, the
    connection ends or FLOOD bytes are sent. The answer's status (None for
    none) and the bytes sent."""
    link = connect(port)
    sent = 0
    try:
        link.sendall(head)
        while sent < FLOOD:
            if select.select([link], [], [], 0)[0]:
                break
            link.sendall(chunk)
            sent += len(chunk)
    except (BrokenPipeError, ConnectionResetError, socket.timeout):
        pass
    answer = read_answer(link)
    link.close()
    return (answer[0] if answer else None), sent


def peak_memory(process):
    with open(f'/proc/{process.pid}/status') as status:
        return next(int(line.split()[1]) * KIB for line in status if line.startswith('VmHWM:'))


def cpu_seconds(process):
    with open(f'/proc/{process.pid}/stat') as stat:
        fields = stat.read().rsplit(')', 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf('SC_CLK_TCK')


# A WebSocket client of its own, of just what the test needs.

def open_live(port, receive_buffer=None):
    link = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    if receive_buffer:
        link.setsockopt(socket.SOL_SOCKET, socket.SO_RCVBUF, receive_buffer)
    link.settimeout(10)
    link.connect(('127.0.0.1', port))
    host = f'127.0.0.1:{port}'
    link.sendall((f'GET /live HTTP/1.1\r\nHost: {host}\r\nOrigin: http://{host}\r\nUpgrade: websocket\r\n'
                  f'Connection: Upgrade\r\nSec-WebSocket-Version: 13\r\n'
                  f'Sec-WebSocket-Key: {base64.b64encode(os.urandom(16)).decode()}\r\n\r\n').encode())
    head = b''
    while not head.endswith(b'\r\n\r\n'):
        byte = link.recv(1)
        if not byte:
            raise RuntimeError('the WebSocket was refused')
        head += byte
    if not head.startswith(b'HTTP/1.1 101'):
        raise RuntimeError('the WebSocket was refused: ' + head.decode(errors='replace'))
    return link


def receive_exactly(link, count):
    data = bytearray()
    while len(data) < count:
        chunk = link.recv(min(count - len(data), MIB))
        if not chunk:
            raise EOFError
        data += chunk
    return bytes(data)


def read_message(link):
    """The opcode and payload of the next whole message from the server."""
    payload = b''
    opcode = None
    while True:
        first, second = receive_exactly(link, 2)
        # A long message comes in several frames; the first says what it is.
        opcode = first & 0x0F if opcode is None else opcode
        length = second & 0x7F
        if length == 126:
            length = struct.unpack('>H', receive_exactly(link, 2))[0]
        elif length == 127:
            length = struct.unpack('>Q', receive_exactly(link, 8))[0]
        payload += receive_exactly(link, length)
        if first & 0x80:
            return opcode, payload


def client_frame(opcode, payload, final=True, length=None):
    """A frame as a client sends it, masked; length: the length its header gives."""
    length = len(payload) if length is None else length
    if length < 126:
        header = bytes([opcode | (0x80 if final else 0), 0x80 | length])
    elif length < 65536:
        header = bytes([opcode | (0x80 if final else 0), 0x80 | 126]) + struct.pack('>H', length)
    else:
        header = bytes([opcode | (0x80 if final else 0), 0x80 | 127]) + struct.pack('>Q', length)
    # A mask of zeros leaves the payload as it is.
    return header + bytes(4) + payload


def close_frame_in(data):
    """Whether the frames from the server in data, up to where they are
    whole, hold a close frame."""
    while len(data) >= 2:
        length, start = data[1] & 0x7F, 2
        if length == 126:
            length, start = struct.unpack('>H', data[2:4])[0], 4
        elif length == 127:
            length, start = struct.unpack('>Q', data[2:10])[0], 10
        if data[0] & 0x0F == 0x8:
            return True
        if len(data) < start + length:
            return False
        data = data[start + length:]
    return False


def live_closes(port, start, chunk):
    """Whether the server closes a WebSocket on which start, then chunk again
    and again, are sent, before FLOOD bytes have gone."""
    link = open_live(port)
    sent = 0
    received = b''
    try:
        link.sendall(start)
        while sent < FLOOD:
            if select.select([link], [], [], 0)[0]:
                data = link.recv(MIB)
                received += data
                if not data or close_frame_in(received):
                    return True
            link.sendall(chunk)
            sent += len(chunk)
    except (BrokenPipeError, ConnectionResetError):
        return True
    except socket.timeout:
        return False
    finally:
        link.close()
    return False


def publish(broker, topic, payload):
    subprocess.run(['mosquitto_pub', '-h', '127.0.0.1', '-p', str(broker.port), '-u', 'operator', '-P', 'operator-pw',
                    '-q', '1', '-r', '-t', topic, '-s'], input=payload, check=True)


def sizes_and_live(fleet, directory):
    broker = pagetest.Broker(directory)
    server = pagetest.Server(fleet, ['--mqtt', broker.url(), '--mqtt-user', 'operator', '--listen', '127.0.0.1:0'],
                             env=pagetest.environment(DOTTICKER_MQTT_PASSWORD='operator-pw'))
    port = server.port
    origin = f'Host: 127.0.0.1:{port}\r\nOrigin: http://127.0.0.1:{port}\r\n'
    try:
        # A body just within the limit is taken and published, once the server has its broker.
        state = json.dumps({'group': 'big', 'state': {'lines': ['x' * (60 * KIB)]}}).encode()

        def set_state():
            link = connect(port)
            link.sendall(f'POST /api/set HTTP/1.1\r\n{origin}Content-Length: {len(state)}\r\n\r\n'.encode() + state)
            answer = read_answer(link)
            link.close()
            return answer if answer and answer[0] != 503 else None
        answer = pagetest.wait_for(set_state, 10)
        check(answer is not None and answer[0] == 202, f'a body of 60 KiB is taken ({answer})')
        before = peak_memory(server.process)

        status, sent = flood(port, f'GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nX-Filler: '.encode(), b'a' * (64 * KIB))
        check(status == 431 and sent < FLOOD, f'a header line without end is refused with 431 ({status} after {sent} bytes)')
        status, sent = flood(port, f'GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n'.encode(), b'X-Filler: aaaa\r\n' * 4096)
        check(status == 431 and sent < FLOOD, f'headers without end are refused with 431 ({status} after {sent} bytes)')
        status, sent = flood(port, f'POST /api/set HTTP/1.1\r\n{origin}Content-Length: {200 * MIB}\r\n\r\n'.encode(),
                             b'{' * (64 * KIB))
        check(status == 413 and sent < FLOOD, f'a body of 200 MiB is refused with 413 ({status} after {sent} bytes)')
        status, sent = flood(port, f'POST /api/set HTTP/1.1\r\n{origin}Transfer-Encoding: chunked\r\n\r\n'.encode(),
                             b'10000\r\n' + b'{' * (64 * KIB) + b'\r\n')
        check(status == 411 and sent < FLOOD, f'a chunked body is refused with 411 ({status} after {sent} bytes)')
        growth = peak_memory(server.process) - before
        check(growth < 16 * MIB, f'the server kept none of what it refused (its peak memory grew {growth} bytes)')

        # A page sends nothing: a frame of 300 MiB, or a message of many small frames, closes its WebSocket.
        check(live_closes(port, client_frame(0x1, b'', length=300 * MIB), b'a' * (64 * KIB)),
              'a WebSocket frame of 300 MiB from a page closes it')
        check(live_closes(port, client_frame(0x1, b'a' * KIB, final=False),
                          client_frame(0x0, b'a' * KIB, final=False) * 64),
              'a WebSocket message that never ends closes it')

        # A page that reads gets every message; one that does not is cut off
        # once 4 MiB wait for it, not kept for ever. Messages that are not
        # pictures are never dropped, so a long set object is what fills the queue.
        reader = open_live(port)
        stalled = open_live(port, receive_buffer=4 * KIB)
        groups = [f'wide-{index}' for index in range(24)]
        received = []
        for group in groups:
            publish(broker, f'dotticker/group/{group}/set', json.dumps({'lines': [group * (512 * KIB // len(group))]}).encode())
            while True:
                kind, payload = read_message(reader)
                message = json.loads(payload) if kind == 0x1 else {}
                if message.get('type') == 'set' and message.get('name') in groups:
                    received.append(message['name'])
                    if message['name'] == group:
                        break
        check(received == groups, f'the page that reads gets every message, in order ({len(received)} of {len(groups)})')
        stalled_received = []
        try:
            while True:
                kind, payload = read_message(stalled)
                message = json.loads(payload) if kind == 0x1 else {}
                if message.get('type') == 'set' and message.get('name') in groups:
                    stalled_received.append(message['name'])
            cut_off = False
        except (EOFError, ConnectionResetError):
            cut_off = True
        except socket.timeout:
            cut_off = False
        check(cut_off and len(stalled_received) < len(groups),
              f'the page that stopped reading is cut off ({len(stalled_received)} of {len(groups)} messages reached it)')
        stalled.close()
        reader.close()
        fresh = open_live(port)
        snapshot = set()
        try:
            while not set(groups) <= snapshot:
                kind, payload = read_message(fresh)
                message = json.loads(payload) if kind == 0x1 else {}
                if message.get('type') == 'set':
                    snapshot.add(message.get('name'))
        except (EOFError, ConnectionResetError, socket.timeout):
            pass
        fresh.close()
        check(set(groups) <= snapshot, 'a page opened again gets every set object')
    finally:
        server.stop()
        broker.stop()


def connection_limits(fleet):
    server = pagetest.Server(fleet, ['--mqtt', 'mqtt://127.0.0.1:1', '--listen', '127.0.0.1:0'])
    port = server.port
    held = []
    operator = None
    try:
        # Kept-alive connections, each after an answer: they stay open for a minute.
        for _ in range(CONNECTIONS_PER_CLIENT):
            held.append(connect(port, '127.0.0.2'))
            check(get(held[-1], port)[0] == 200, 'a connection within its client\'s share is served')
        refused = [served(port, '127.0.0.2') for _ in range(4)]
        check(refused == [False] * 4, f'one client\'s connections beyond {CONNECTIONS_PER_CLIENT} are closed at once ({refused})')
        operator = connect(port)
        check(get(operator, port)[0] == 200, 'another client is still served')
        for client in ['127.0.0.3', '127.0.0.4', '127.0.0.5']:
            for _ in range(CONNECTIONS_PER_CLIENT if client != '127.0.0.5' else CONNECTIONS_PER_CLIENT - 1):
                held.append(connect(port, client))
                check(get(held[-1], port)[0] == 200, f'connection {len(held) + 1} of {CONNECTIONS} is served')
        check(served(port, '127.0.0.6') is False, f'a connection beyond {CONNECTIONS} is closed at once')
        for link in held[:CONNECTIONS_PER_CLIENT]:
            link.close()
        check(pagetest.wait_for(lambda: served(port, '127.0.0.6'), 10), 'once some close, a new client is served')
    finally:
        for link in held + ([operator] if operator else []):
            link.close()
        server.stop()


def file_limit(fleet):
    # The limit leaves 16 for the page's connections: the rest are the program's own.
    server = pagetest.Server(fleet, ['--mqtt', 'mqtt://127.0.0.1:1', '--listen', '127.0.0.1:0'], files=48)
    port = server.port
    held = []
    try:
        for _ in range(16):
            held.append(connect(port, '127.0.0.2'))
            check(get(held[-1], port)[0] == 200, 'a connection within the file limit is served')
        # Beyond, from other clients too, far past the file limit: each is closed at once.
        refused = [served(port, f'127.0.0.{3 + index % 4}', held) for index in range(40)]
        check(refused == [False] * 40, f'connections beyond what the open files allow are closed at once ({refused})')
        # Load can only make a busy server look less busy.
        start = cpu_seconds(server.process)
        time.sleep(2)
        busy = cpu_seconds(server.process) - start
        check(busy < 0.5, f'the server holding them is not busy ({busy} s of processor time in 2 s)')
        for link in held:
            link.close()
        check(pagetest.wait_for(lambda: served(port, '127.0.0.7'), 10), 'once they close, a new client is served')
    finally:
        for link in held:
            link.close()
        server.stop()
    message = server.process.stderr.read()
    check('at most 16 connections' in message, f'serve says it takes fewer connections: {message!r}')


def login_and_timeout(fleet):
    server = pagetest.Server(fleet, ['--mqtt', 'mqtt://127.0.0.1:1', '--listen', '127.0.0.1:0'],
                             env=pagetest.environment(DOTTICKER_PAGE_PASSWORD=PASSWORD))
    port = server.port
    half = connect(port)
    half.settimeout(30)
    half.sendall(f'GET / HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n'.encode())

    def send_passwords(source, *passwords):
        """A connection from source on which passwords are sent in one write, one request behind the other."""
        requests = b''
        for password in passwords:
            form = b'password=' + password.replace(' ', '+').encode()
            requests += (f'POST /login HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\nOrigin: http://127.0.0.1:{port}\r\n'
                         f'Content-Type: application/x-www-form-urlencoded\r\nContent-Length: {len(form)}\r\n\r\n'.encode()
                         + form)
        link = connect(port, source)
        link.sendall(requests)
        return link

    def statuses(link, count):
        """The statuses of count answers on link, None for each that does not come; link is closed."""
        answers = read_answers(link, count)
        link.close()
        return [answer[0] for answer in answers] + [None] * (count - len(answers))

    try:
        for _ in range(5):
            # The guesser's next password waits in the server's socket behind
            # the wrong one, so it is read within the pause however long the
            # server takes to work out the refusal (a busy machine can take a
            # second over the hash); the operator's is sent meanwhile.
            guesser = send_passwords('127.0.0.2', 'wrong', PASSWORD)
            operator = send_passwords('127.0.0.1', PASSWORD)
            guess, right = statuses(guesser, 2)
            check(guess in (401, 429), f'a guess is refused ({guess})')
            check(right == 429, f'right after a wrong password, the guesser\'s next is not tried ({right})')
            status = statuses(operator, 1)[0]
            check(status == 303, f'meanwhile the operator\'s right password is taken at once ({status})')
        answer = read_answer(half)
        check(answer is not None and answer[0] == 408, f'a request not whole within 10 s is refused with 408 ({answer})')
    finally:
        half.close()
        server.stop()


def main():
    fleet = sys.argv[1]
    directory = pagetest.directory('dotticker-page-limits-')
    sizes_and_live(fleet, directory)
    connection_limits(fleet)
    file_limit(fleet)
    login_and_timeout(fleet)
    pagetest.remove_directories()
    print('FAILED' if failures else 'PASSED')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
