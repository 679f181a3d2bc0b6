#!/usr/bin/env python3
"""The operator's page in headless Chromium, against a real Mosquitto (the
the fleet guide's password file and ACL) and three headless signs in clock mode:

- the wall shows the three boards grouped by group, their pictures change,
  and a picture the page shows is, dot for dot, the one the sign itself sent
  to its LED receiver (DDP) at the same position; every control has a
  label and is reached with the Tab key; the page fits a phone's width;
- editing a group's lines in the page publishes its lines alone, so its
  signs show them and keep their own rows and colours, and the other
  group's sign keeps its lines; a value out of range, refused by the
  browser or by the server, is not reported sent and its error is shown;
- an alert sent from the page appears on its sign's tile and ends;
- a sign account's state is not trusted: a group's form takes nothing from
  a sign claiming the group, and a state of the wrong types neither breaks
  the page nor lets the next Set publish another target's lines;
- a sign killed shows offline and stays in its group;
- a page of another origin can neither change a sign nor open the live feed.

Usage: page_browser_test.py DOTTICKER-FLEET DOTTICKER-SIGN [SCREENSHOT-DIRECTORY]"""

import http.server
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'network'))
from checks import check, failures  # noqa: E402
import pagetest  # noqa: E402
from pagetest import wait_for  # noqa: E402

WIDTH, ROWS = 96, 11
COLUMNS = WIDTH // 3
# p1-south is taller and darker than the rest of its group, which a set of the group's lines must not change.
SOUTH_ROWS, SOUTH_UNLIT = 16, '#202020'
EPOCH = '2026-01-01T00:00:00Z'
EPOCH_MS = 1767225600000
INTERVAL = 100
SHOW = ['--width', str(WIDTH), '--rows', str(ROWS), '--interval', str(INTERVAL), '--epoch', EPOCH]


def page_picture(driver, sign_id):
    """The picture on the sign's tile and the position the server drew it at:
    one RGB triple a dot (the dot's top-left pixel, as the LED output takes
    it). None before the first picture."""
    data = driver.execute_script("""
        const canvas = document.querySelector(`.sign[data-id="${arguments[0]}"] canvas`);
        if (!canvas || !canvas.dataset.position) return null;
        const pixels = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height);
        return {width: canvas.width, height: canvas.height, position: Number(canvas.dataset.position),
                data: Array.from(pixels.data)};
    """, sign_id)
    rows = SOUTH_ROWS if sign_id == 'p1-south' else ROWS
    if not data or data['width'] != COLUMNS * 3 or data['height'] != rows * 3:
        return None
    dots = bytearray()
    for row in range(rows):
        for column in range(COLUMNS):
            index = ((3 * row + 1) * data['width'] + 3 * column + 1) * 4
            dots += bytes(data['data'][index:index + 3])
    return data['position'], bytes(dots)


def page_dots(driver, sign_id):
    picture = page_picture(driver, sign_id)
    return picture[1] if picture else None


# How late a frame may reach the test's receiver, in columns: the sign, the
# receiver's thread and the page all wait their turn on a busy machine.
LATE_COLUMNS = 20


def matches_sign(driver, sign, attempts=10):
    """Whether a picture the page shows, with lit dots in it, is the one the
    sign sent at the same position: the sign's clock says which position a
    frame that came at a time shows. A frame comes after its column began
    (a column early at most, for the clocks' rounding), and late by a bound
    that load cannot reach; every line here is longer than that, so a
    frame of another pass never matches."""
    for _ in range(attempts):
        start = time.time() - 3
        picture = page_picture(driver, sign.id)
        time.sleep(0.5)
        if not picture or len(set(picture[1][index:index + 3] for index in range(0, len(picture[1]), 3))) < 2:
            continue
        position, dots = picture
        for moment, frame in sign.receiver.since(start):
            if frame == dots and -1 <= (moment * 1000 - EPOCH_MS) // INTERVAL - position <= LATE_COLUMNS:
                return True
    return False


def tile_text(driver, sign_id, part):
    return driver.execute_script(
        'const node = document.querySelector(`.sign[data-id="${arguments[0]}"] .${arguments[1]}`);'
        'return node ? node.textContent : null;', sign_id, part)


def form_value(driver, control):
    return driver.execute_script('const c = document.getElementById(arguments[0]); return c.type === "checkbox" ? c.checked : c.value;',
                                 control)


def has_option(driver, value):
    return driver.execute_script('return [...document.getElementById("target").options].some(o => o.value === arguments[0])', value)


def main():
    fleet, sign_program = sys.argv[1], sys.argv[2]
    screenshots = sys.argv[3] if len(sys.argv) > 3 else None
    if not pagetest.have_browser():
        print('SKIP: chromium, chromedriver or python3-selenium is not installed')
        return pagetest.SKIP
    directory = pagetest.directory('dotticker-page-')
    broker = pagetest.Broker(directory)
    signs = [pagetest.Sign(sign_program, broker, directory, 'p1-north', ['platform-1'], SHOW + ['--line', '東京 Tokyo 10:04']),
             pagetest.Sign(sign_program, broker, directory, 'p1-south', ['platform-1'],
                           SHOW + ['--line', 'Osaka 10:12', '--rows', str(SOUTH_ROWS), '--dark', SOUTH_UNLIT]),
             pagetest.Sign(sign_program, broker, directory, 'p2-north', ['platform-2'], SHOW + ['--line', 'Kyoto 10:20', '--light', '#FF8000'])]
    # The wall's boards in dot columns, the signs' in pixels: the same width.
    server = pagetest.Server(fleet, ['--mqtt', broker.url(), '--mqtt-user', 'operator', '--columns', str(COLUMNS),
                                     '--listen', '127.0.0.1:0'],
                             env=pagetest.environment(DOTTICKER_MQTT_PASSWORD='operator-pw'))
    foreign = http.server.ThreadingHTTPServer(('127.0.0.1', 0), http.server.SimpleHTTPRequestHandler)
    threading.Thread(target=foreign.serve_forever, daemon=True).start()
    driver = pagetest.chromium()
    from selenium.common.exceptions import JavascriptException
    from selenium.webdriver.common.action_chains import ActionChains
    from selenium.webdriver.common.by import By
    from selenium.webdriver.common.keys import Keys
    from selenium.webdriver.support.ui import Select
    try:
        driver.get(server.url)
        check(wait_for(lambda: driver.execute_script(
            'return document.querySelectorAll(".sign[data-online=true] canvas[data-position]").length') == 3, 20),
            'the wall shows three live boards')
        check(driver.execute_script('return [...document.querySelectorAll(".group h2")].map(h => h.textContent)')
              == ['Group platform-1', 'Group platform-2'], 'the boards are grouped by their groups')
        first = page_dots(driver, 'p1-north')
        check(wait_for(lambda: page_dots(driver, 'p1-north') not in (None, first), 5), 'the pictures change')
        for sign in signs:
            check(matches_sign(driver, sign), f'a picture of {sign.id} on the page is the one the sign sent at its position')
        if screenshots:
            driver.save_screenshot(os.path.join(screenshots, 'page-wall.png'))
        # For screen readers every control has a label and every board a text; the keyboard reaches every control.
        unlabelled = driver.execute_script(
            'return [...document.querySelectorAll("input, select, textarea")].filter(c => c.labels.length === 0).map(c => c.id)')
        check(unlabelled == [], f'every control has a label: {unlabelled}')
        check(driver.execute_script('return [...document.querySelectorAll(".sign canvas")].every(c => c.getAttribute("aria-label"))'),
              'every board has a text alternative')
        controls = set(driver.execute_script('return [...document.querySelectorAll("button, input, select, textarea")].map(c => c.id || c.textContent)'))
        reached = set()
        driver.execute_script('document.activeElement.blur()')
        for _ in range(len(controls) + 5):
            ActionChains(driver).send_keys(Keys.TAB).perform()
            reached.add(driver.execute_script('const c = document.activeElement; return c.id || c.textContent'))
        check(controls <= reached, f'the keyboard reaches every control: {sorted(controls - reached)}')

        # At a phone's width nothing runs off the side.
        driver.set_window_size(390, 800)
        check(wait_for(lambda: driver.execute_script(
            'return document.documentElement.scrollWidth <= window.innerWidth'), 5), 'the page fits a phone\'s width')
        if screenshots:
            driver.save_screenshot(os.path.join(screenshots, 'page-phone.png'))
        driver.set_window_size(1100, 700)

        # A group's lines edited in the page: only they are published, and each sign keeps its own rows and colours.
        Select(driver.find_element(By.ID, 'target')).select_by_value('group/platform-1')
        lines = driver.find_element(By.ID, 'lines')
        lines.clear()
        lines.send_keys('Changed one\nChanged two')
        driver.find_element(By.ID, 'set').click()
        check(wait_for(lambda: driver.find_element(By.ID, 'result').text.startswith('Sent to dotticker/group/platform-1/set'), 10),
              'the page reports the set as sent: ' + driver.find_element(By.ID, 'result').text)
        group_set = broker.retained('dotticker/group/platform-1/set')
        check(group_set == {'lines': ['Changed one', 'Changed two']}, f'the group\'s set holds the lines alone: {group_set}')
        for sign_id in ['p1-north', 'p1-south']:
            check(wait_for(lambda: (broker.retained(f'dotticker/sign/{sign_id}/state') or {}).get('lines')
                           == ['Changed one', 'Changed two'], 10), f'{sign_id} shows the group\'s new lines')
            check(wait_for(lambda: (tile_text(driver, sign_id, 'line') or '').find('Changed') >= 0, 10),
                  f'{sign_id}\'s tile tells of the new lines')
        south = broker.retained('dotticker/sign/p1-south/state') or {}
        check(south.get('rows') == SOUTH_ROWS and south.get('unlitColor') == SOUTH_UNLIT,
              f'p1-south keeps its own rows and unlit colour: {south.get("rows")}, {south.get("unlitColor")}')
        check((broker.retained('dotticker/sign/p2-north/state') or {}).get('lines') == ['Kyoto 10:20'],
              'the other group\'s sign keeps its lines')
        check(matches_sign(driver, signs[0]), 'after the change the page shows what p1-north shows')
        check(matches_sign(driver, signs[1]), 'after the change the page shows what p1-south shows')

        # A value the browser refuses is not sent, and the status line no longer says the last set was.
        driver.execute_script('document.getElementById("rows").value = "500";')
        driver.find_element(By.ID, 'set').click()
        result = driver.find_element(By.ID, 'result').text
        check(not result.startswith('Sent') and 'Rows' in result, f'a value the browser refuses is reported not sent: {result}')
        # A value out of range the server refuses: with the reader's message.
        driver.execute_script('const rows = document.getElementById("rows"); rows.removeAttribute("max"); rows.value = "500";')
        driver.find_element(By.ID, 'set').click()
        check(wait_for(lambda: 'rows: expected a whole number from 1 to 100' in driver.find_element(By.ID, 'result').text, 10),
              'a refused set shows its error: ' + driver.find_element(By.ID, 'result').text)
        check((broker.retained('dotticker/group/platform-1/set') or {}).get('rows') != 500, 'the refused set was not published')
        driver.execute_script('const rows = document.getElementById("rows"); rows.max = "100"; rows.value = "11";')

        # A sign's spacing and brightness from the form: only they are published, and the page's
        # picture is still the one the sign sends to its LEDs, spaced and dimmed alike.
        Select(driver.find_element(By.ID, 'target')).select_by_value('sign/p1-north')
        for control, value in [('spacing', '6'), ('brightness', '40')]:
            field = driver.find_element(By.ID, control)
            field.clear()
            field.send_keys(value)
        driver.find_element(By.ID, 'set').click()
        check(wait_for(lambda: broker.retained('dotticker/sign/p1-north/set') == {'spacing': 6, 'brightness': 40}, 10),
              'the sign\'s set holds the spacing and brightness alone: ' + str(broker.retained('dotticker/sign/p1-north/set')))
        check(wait_for(lambda: {key: (broker.retained('dotticker/sign/p1-north/state') or {}).get(key)
                                for key in ['spacing', 'brightness']} == {'spacing': 6, 'brightness': 40}, 10),
              'p1-north reports its new spacing and brightness')
        check(matches_sign(driver, signs[0]), 'the page shows p1-north spaced and dimmed as its LEDs are')
        check(form_value(driver, 'brightness') == '40', 'the form shows the sign\'s brightness')

        # An alert that appears and ends.
        Select(driver.find_element(By.ID, 'target')).select_by_value('sign/p2-north')
        driver.find_element(By.ID, 'alert-text').send_keys('Delay 5 min')
        seconds = driver.find_element(By.ID, 'alert-seconds')
        seconds.clear()
        seconds.send_keys('3')
        driver.find_element(By.ID, 'send-alert').click()
        check(wait_for(lambda: tile_text(driver, 'p2-north', 'alert') == 'Alert: Delay 5 min', 10), 'the alert appears on its tile')
        if screenshots:
            time.sleep(2)   # the alert scrolled into view on the board
            driver.execute_script('window.scrollTo(0, 0)')
            driver.save_screenshot(os.path.join(screenshots, 'page-alert.png'))
        check(wait_for(lambda: tile_text(driver, 'p2-north', 'alert') == '', 15), 'the alert ends')

        # A sign account says what it likes of itself. Claiming platform 2, it gives the group's form nothing:
        # the group has no set object, so the form starts empty (the page is reloaded so that the
        # intruder, named first, is the first sign of the group the page knows).
        broker.publish('dotticker/sign/intruder/state', {'online': True, 'groups': ['platform-2'], 'lines': ['Hostile'],
                                                         'rows': 8, 'unlitColor': '#123456', 'line': 0}, user='intruder')
        driver.refresh()
        check(wait_for(lambda: tile_text(driver, 'intruder', 'line') == 'Line 1/1: Hostile', 10), 'the intruder\'s tile is on the wall')
        Select(driver.find_element(By.ID, 'target')).select_by_value('group/platform-2')
        prefilled = [form_value(driver, control) for control in ['lines', 'rows', 'unlit']]
        check(prefilled == ['', '11', '#008080'], f'a group\'s form takes nothing from a sign claiming the group: {prefilled}')

        # A state of the wrong types: the page goes on, and a Set of the group it claims publishes
        # what the operator changed there, not the lines of the target chosen before.
        Select(driver.find_element(By.ID, 'target')).select_by_value('sign/p2-north')
        check(form_value(driver, 'lines') == 'Kyoto 10:20', 'a sign\'s form starts from what the sign shows')
        broker.publish('dotticker/sign/intruder/state', {'online': True, 'groups': ['platform-3'], 'lines': 'not-an-array',
                                                         'line': 0}, user='intruder')
        check(wait_for(lambda: has_option(driver, 'group/platform-3'), 10), 'the group the intruder claims can be chosen')
        check('lines' in (tile_text(driver, 'intruder', 'error') or ''), 'the intruder\'s tile names the field it got wrong: '
              + str(tile_text(driver, 'intruder', 'error')))
        Select(driver.find_element(By.ID, 'target')).select_by_value('group/platform-3')
        check(form_value(driver, 'lines') == '', 'the form of the claimed group starts empty: ' + repr(form_value(driver, 'lines')))
        speed = driver.find_element(By.ID, 'speed')
        speed.clear()
        speed.send_keys('20')
        driver.find_element(By.ID, 'set').click()
        check(wait_for(lambda: broker.retained('dotticker/group/platform-3/set') == {'speed': 20}, 10),
              'the group\'s set holds only the speed changed: ' + str(broker.retained('dotticker/group/platform-3/set')))
        # The page's own guard, whatever the server relays: a message of the wrong types throws nothing.
        try:
            driver.execute_script("""
                showSign({type: 'sign', id: 'forged', online: true, groups: 'platform-1', lines: 'not-an-array', line: 7,
                          running: 'no', alert: {}, error: 5});
                chooseTarget('sign/forged');""")
            forged = [tile_text(driver, 'forged', part) for part in ['status', 'line', 'alert', 'error']] + [form_value(driver, 'lines')]
        except JavascriptException as error:
            forged = error.msg
        check(forged == ['online', '', '', '', ''], f'the page reads a forged message\'s wrong fields as not given: {forged}')
        driver.execute_script("showSign({type: 'sign', id: 'forged', removed: true});")
        broker.publish('dotticker/group/platform-3/set', None)
        broker.publish('dotticker/sign/intruder/state', None, user='intruder')

        # A sign killed reads offline at once (its will), greyed where it was.
        signs[1].kill()
        check(wait_for(lambda: driver.execute_script(
            'const t = document.querySelector(".sign[data-id=p1-south]"); return t.dataset.online === "false" && t.classList.contains("offline");'),
            10), 'the killed sign shows offline')
        check(tile_text(driver, 'p1-south', 'status') == 'offline', 'its status says offline')
        section = driver.execute_script('return document.querySelector(".sign[data-id=p1-south]").closest(".group").querySelector("h2").textContent')
        check(section == 'Group platform-1', f'the killed sign stays in its group: {section}')
        if screenshots:
            driver.save_screenshot(os.path.join(screenshots, 'page-offline.png'))

        # A page of another origin: its change and its live feed are refused.
        driver.get(f'http://127.0.0.1:{foreign.server_address[1]}/')
        outcome = driver.execute_async_script("""
            const done = arguments[arguments.length - 1];
            const server = arguments[0];
            const outcome = {messages: 0};
            fetch(server + 'api/set', {method: 'POST', mode: 'no-cors', headers: {'Content-Type': 'text/plain'},
                                       body: JSON.stringify({group: 'platform-1', state: {lines: ['Forged']}})})
              .catch(() => {});
            const socket = new WebSocket(server.replace('http', 'ws') + 'live');
            socket.onmessage = () => { outcome.messages += 1; };
            socket.onopen = () => { outcome.opened = true; };
            // Done once refused, however long that takes; a socket still open
            // after 20 s fails the check below.
            socket.onclose = () => { outcome.closed = true; done(outcome); };
            setTimeout(() => done(outcome), 20000);
        """, server.url)
        check(outcome.get('closed') and not outcome.get('opened') and outcome['messages'] == 0,
              f'a WebSocket from another origin is refused: {outcome}')
        time.sleep(0.5)
        check((broker.retained('dotticker/group/platform-1/set') or {}).get('lines') == ['Changed one', 'Changed two'],
              'a set from another origin changes nothing')
    finally:
        driver.quit()
        foreign.shutdown()
        server.stop()
        for sign in signs:
            sign.stop()
        broker.stop()
        # A failed run leaves the broker's and the signs' logs behind.
        if not failures:
            pagetest.remove_directories()
    print('FAILED' if failures else 'PASSED')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
