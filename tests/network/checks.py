"""The failures a test script finds: each printed when found, all kept for
the script's exit status."""

failures = []


def fail(message):
    failures.append(message)
    print('FAIL: ' + message)


def check(condition, message):
    """Fails with message unless condition holds, and returns condition."""
    if not condition:
        fail(message)
    return condition
