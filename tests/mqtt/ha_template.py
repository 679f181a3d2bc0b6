#!/usr/bin/env python3
"""Renders one of Home Assistant's MQTT templates as Home Assistant does:
Jinja in a sandbox, with `value` the payload (or the command's value) and
`value_json` the payload parsed, left undefined when it is no JSON.

Reads one JSON object on stdin, {"template": T, "value": V}, and writes what
T renders to on stdout; a template Jinja cannot render ends with status 1."""

import json
import sys

from jinja2.sandbox import ImmutableSandboxedEnvironment

request = json.load(sys.stdin)
variables = {'value': request['value']}
try:
    variables['value_json'] = json.loads(request['value'])
except ValueError:
    pass
sys.stdout.write(ImmutableSandboxedEnvironment().from_string(request['template']).render(variables))
