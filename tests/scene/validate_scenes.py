#!/usr/bin/env python3
"""The scene examples against the scene file's schema, as an editor checks them;
and scenes the reader refuses, which the schema must refuse too.

Usage: validate_scenes.py SCHEMA EXAMPLE…
"""
import copy
import json
import sys

import jsonschema


def main():
    schema_path, examples = sys.argv[1], sys.argv[2:]
    with open(schema_path, encoding="utf-8") as file:
        schema = json.load(file)
    jsonschema.Draft202012Validator.check_schema(schema)
    validator = jsonschema.Draft202012Validator(schema)

    failures = 0
    for path in examples:
        with open(path, encoding="utf-8") as file:
            scene = json.load(file)
        for error in validator.iter_errors(scene):
            print(f"{path}: {error.json_path}: {error.message}")
            failures += 1

    # Each a small change to a valid scene that the reader refuses.
    valid = {"columns": 64, "rows": 11, "zones": [{"items": [{"text": "a"}]}]}
    def item(**fields):
        scene = copy.deepcopy(valid)
        scene["zones"][0]["items"][0].update(fields)
        return scene

    def runs_item(runs):
        scene = copy.deepcopy(valid)
        scene["zones"][0]["items"][0] = {"runs": runs}
        return scene
    refused = {
        "an unknown effect": item(effect="scrol"),
        "an unknown field": dict(valid, colour="#FF0000"),
        "a colour that is not #RRGGBB": dict(valid, litColor="orange"),
        "no zones": dict(valid, zones=[]),
        "text and runs": item(runs=[]),
        "interval and speed": item(interval=100, speed=10),
        "a run of text and a field": runs_item([{"text": "a", "time": "HH:mm"}]),
        "a time without its zone": item(**{"from": "2026-12-14T10:00:00"}),
        "a topic with a wildcard": runs_item([{"topic": "station/#"}]),
        "a repeat of 0": item(repeat=0),
    }
    for name, scene in refused.items():
        if validator.is_valid(scene):
            print(f"the schema takes {name}: {json.dumps(scene)}")
            failures += 1

    print(f"{len(examples)} examples and {len(refused)} refused scenes checked, {failures} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
