"""The ACL that the fleet guide shows is the one the broker and page tests
run with: tests/mqtt/signs.acl must hold it whole, line for line (it adds a
comment before it and a sign of a second platform after it).

fleet_guide_acl_test.py FLEET_GUIDE SIGNS_ACL"""

import sys

GUIDE, ACL = sys.argv[1:3]
NAME = '`/etc/mosquitto/dotticker.acl`'


def main():
    with open(GUIDE, encoding='utf-8') as file:
        text = file.read()
    start = text.find('```\n', text.find(NAME))
    if text.find(NAME) < 0 or start < 0:
        print(f'FAIL: the guide shows no {NAME}')
        return 1
    shown = text[start + 4:text.index('```\n', start + 4)]
    with open(ACL, encoding='utf-8') as file:
        used = file.read()
    if shown not in used:
        print(f'FAIL: {ACL} does not hold the guide\'s ACL whole:\n--- guide\n{shown}--- tests\n{used}')
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
