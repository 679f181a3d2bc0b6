#!/usr/bin/env python3
"""Who may use the page, seen from the network, inside a network namespace of
the test's own:

- on a loopback address without a password the page answers, but not to a
  Host header naming another site, and not a change from another origin;
- bad options are refused at once; on any other address serve will not
  start without a password;
- with a password, on the namespace's own address, every request without
  the session is refused (the page, its files, the API, the WebSocket, a
  wrong password), after a wrong password none is tried for a second, and
  the right password opens a session that is let in;
- with a certificate the same is served over HTTPS, its cookie Secure.

Usage: page_access_test.py DOTTICKER-FLEET"""

import http.client
import os
import socket
import ssl
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'network'))
import netns  # noqa: E402
import pagetest  # noqa: E402
from checks import check, failures  # noqa: E402

ADDRESS = netns.RECEIVER_ADDRESS
PASSWORD = 'correct horse battery staple'


def connection(url, context=None):
    host, port = url.split('://')[1].strip('/').rsplit(':', 1)
    if url.startswith('https'):
        return http.client.HTTPSConnection(host, int(port), timeout=5, context=context)
    return http.client.HTTPConnection(host, int(port), timeout=5)


def request(url, method, path, body=None, headers=None, context=None):
    """Status, headers and body of one request."""
    link = connection(url, context)
    link.request(method, path, body=body, headers=headers or {})
    response = link.getresponse()
    answer = (response.status, dict(response.getheaders()), response.read())
    link.close()
    return answer


def upgrade_status(url, headers, context=None):
    """The status line's code of a request to open the WebSocket."""
    host = url.split('://')[1].strip('/')
    lines = [f'GET /live HTTP/1.1', f'Host: {headers.pop("Host", host)}', 'Upgrade: websocket',
             'Connection: Upgrade', 'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==', 'Sec-WebSocket-Version: 13']
    lines += [f'{name}: {value}' for name, value in headers.items()]
    name, port = host.rsplit(':', 1)
    raw = socket.create_connection((name, int(port)), timeout=5)
    if context:
        raw = context.wrap_socket(raw, server_hostname=name)
    raw.sendall(('\r\n'.join(lines) + '\r\n\r\n').encode())
    answer = raw.recv(1024).decode(errors='replace')
    raw.close()
    return int(answer.split()[1]) if answer.startswith('HTTP/1.1') else 0


def refuses_everything(url, context=None):
    origin = {'Origin': url.rstrip('/')}
    for method, path, body, headers in [('GET', '/', None, {}), ('GET', '/app.js', None, {}),
                                        ('GET', '/style.css', None, {}), ('GET', '/nothing', None, {}),
                                        ('POST', '/api/set', b'{"group":"g","state":{"rows":5}}', origin),
                                        ('POST', '/api/alert', b'{"group":"g","alert":{"text":"x"}}', origin),
                                        ('POST', '/login', b'password=wrong', origin),
                                        ('POST', '/login', b'password=' + PASSWORD.replace(' ', '+').encode(),
                                         {'Origin': 'http://elsewhere.example'})]:
        status, headers_back, _ = request(url, method, path, body, headers, context)
        check(status in (401, 403) and 'Set-Cookie' not in headers_back,
              f'without the password {method} {path} is refused (got {status})')
    check(upgrade_status(url, dict(origin), context) == 401, 'without the password the WebSocket is refused')


def logs_in(url, context=None, secure=False):
    form = b'password=' + PASSWORD.replace(' ', '+').encode()
    origin = {'Origin': url.rstrip('/'), 'Content-Type': 'application/x-www-form-urlencoded'}
    # Right after a wrong password even the right one waits its second. Only
    # a pair of tries that took less than a second, from before the first
    # was sent to the second's answer, shows it; a busy machine may need
    # several.
    for _ in range(10):
        time.sleep(1.1)
        sent = time.monotonic()
        check(request(url, 'POST', '/login', b'password=wrong', origin, context)[0] == 401, 'a wrong password is refused')
        status, headers, _ = request(url, 'POST', '/login', form, origin, context)
        if time.monotonic() - sent < 1:
            check(status == 429 and 'Set-Cookie' not in headers, f'the next password within a second is not tried ({status})')
            break
    else:
        check(False, 'no two tries within a second in ten attempts')
    time.sleep(1.1)
    status, headers, _ = request(url, 'POST', '/login', b'password=' + PASSWORD.replace(' ', '+').encode(),
                                 {'Origin': url.rstrip('/'), 'Content-Type': 'application/x-www-form-urlencoded'}, context)
    cookie = headers.get('Set-Cookie', '')
    check(status == 303 and 'HttpOnly' in cookie and 'SameSite=Strict' in cookie and ('Secure' in cookie) == secure,
          f'the password opens a session ({status}, {cookie})')
    session = {'Cookie': cookie.split(';')[0]}
    status, _, body = request(url, 'GET', '/', None, session, context)
    check(status == 200 and b'id="wall"' in body, f'the session is let in ({status})')
    status, _, _ = request(url, 'POST', '/api/set', b'{"group":"g","state":{"rows":5}}',
                           dict(session, Origin='http://elsewhere.example'), context)
    check(status == 403, f'a session\'s change from another origin is refused ({status})')
    check(upgrade_status(url, dict(session, Origin=url.rstrip('/')), context) == 101,
          'the session opens the WebSocket')


def main():
    netns.enter_namespace()
    netns.set_up_links()
    fleet = sys.argv[1]
    directory = pagetest.directory('dotticker-page-access-')
    password_file = os.path.join(directory, 'page.password')
    with open(password_file, 'w') as file:
        file.write(PASSWORD + '\n')
    # No broker: the page's guard does not depend on one.
    broker = ['--mqtt', 'mqtt://127.0.0.1:1']

    # Loopback without a password.
    server = pagetest.Server(fleet, broker + ['--listen', '127.0.0.1:0'])
    try:
        check(request(server.url, 'GET', '/')[0] == 200, 'on loopback the page needs no password')
        port = server.url.rstrip('/').rsplit(':', 1)[1]
        status, _, _ = request(server.url, 'GET', '/', None, {'Host': f'rebound.example:{port}'})
        check(status == 403, f'a Host header naming another site is refused ({status})')
        check(upgrade_status(server.url, {'Host': f'rebound.example:{port}', 'Origin': f'http://rebound.example:{port}'}) == 403,
              'so is its WebSocket')
        for origin in [{'Origin': 'http://elsewhere.example'}, {}]:
            status, _, body = request(server.url, 'POST', '/api/set', b'{"group":"g","state":{"rows":5}}', origin)
            check(status == 403, f'a change with origin {origin or "none"} is refused ({status}, {body})')
        check(upgrade_status(server.url, {'Origin': 'http://elsewhere.example'}) == 403,
              'a WebSocket from another origin is refused')
        status, _, body = request(server.url, 'POST', '/api/set', b'{"group":"g","state":{"rows":5}}',
                                  {'Origin': server.url.rstrip('/')})
        check(status == 503, f'the page\'s own change passes the guard and finds no broker ({status}, {body})')
    finally:
        server.stop()

    # Options serve refuses, at once, with one line and status 2.
    for arguments, message in [(['--listen', 'nohost'], '--listen: expected HOST:PORT'),
                               (['--listen', '127.0.0.1:65536'], '--listen: expected HOST:PORT'),
                               (['--listen', 'signs.example:8080'], '--listen: expected HOST:PORT'),
                               (['--fps', '0'], '--fps: expected a whole number from 1 to 30'),
                               (['--width', '2'], '--width: expected a whole number from 3 to 30000'),
                               (['--columns', '0'], '--columns: expected a whole number from 1 to 10000'),
                               (['--columns', '10001'], '--columns: expected a whole number from 1 to 10000'),
                               (['--columns', '64', '--width', '192'], '--columns and --width both give'),
                               (['--tls-cert', password_file], 'give --tls-cert and --tls-key together'),
                               (['--password-file', os.path.join(directory, 'missing')], 'missing')]:
        result = subprocess.run([fleet, 'serve'] + broker + arguments, capture_output=True, text=True, timeout=10,
                                env=pagetest.environment())
        check(result.returncode == 2 and result.stderr.startswith('dotticker-fleet: ') and message in result.stderr
              and result.stderr.count('\n') == 1, f'serve {" ".join(arguments)} is refused: {result.stderr!r}')

    # Elsewhere a password is needed to start at all.
    result = subprocess.run([fleet, 'serve'] + broker + ['--listen', f'{ADDRESS}:0'], capture_output=True, text=True,
                            timeout=10, env=pagetest.environment())
    check(result.returncode == 2 and 'password' in result.stderr, f'serve on {ADDRESS} without a password will not start')

    # With the password, from a file and from the environment.
    for arguments, environment in [(['--password-file', password_file], pagetest.environment()),
                                   ([], pagetest.environment(DOTTICKER_PAGE_PASSWORD=PASSWORD))]:
        server = pagetest.Server(fleet, broker + ['--listen', f'{ADDRESS}:0'] + arguments, env=environment)
        try:
            refuses_everything(server.url)
            logs_in(server.url)
            check(PASSWORD not in ' '.join(open(f'/proc/{server.process.pid}/cmdline').read().split('\0')),
                  'the password is not in the command line')
        finally:
            server.stop()

    # HTTPS with a certificate the test made.
    subprocess.run(['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-days', '1', '-subj', f'/CN={ADDRESS}',
                    '-addext', f'subjectAltName=IP:{ADDRESS}', '-keyout', os.path.join(directory, 'key.pem'),
                    '-out', os.path.join(directory, 'cert.pem')], check=True, capture_output=True)
    context = ssl.create_default_context(cafile=os.path.join(directory, 'cert.pem'))
    server = pagetest.Server(fleet, broker + ['--listen', f'{ADDRESS}:0', '--password-file', password_file,
                                              '--tls-cert', os.path.join(directory, 'cert.pem'),
                                              '--tls-key', os.path.join(directory, 'key.pem')])
    try:
        check(server.url.startswith('https://'), 'with a certificate the page is served over HTTPS')
        refuses_everything(server.url, context)
        logs_in(server.url, context, secure=True)
    finally:
        server.stop()

    pagetest.remove_directories()
    print('FAILED' if failures else 'PASSED')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
