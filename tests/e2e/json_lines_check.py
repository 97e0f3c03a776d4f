#!/usr/bin/env python3
"""Checks a file of JSON lines against a JSON Schema: each line one object valid under it, the
last line, and only it, a summary. Says what is wrong with each line that fails; exit status 1
when any does, or when the file or the schema cannot be read (jsonschema missing included).

    json_lines_check.py SCHEMA LINES
"""
import json
import sys

import jsonschema


def main():
    schema_path, lines_path = sys.argv[1:3]
    with open(schema_path, encoding="utf-8") as schema_file:
        schema = json.load(schema_file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    with open(lines_path, "rb") as lines_file:
        raw = lines_file.read()
    text = raw.decode("utf-8")  # a byte that is not UTF-8 fails here
    if not text.endswith("\n"):
        print("the output does not end with a line end")
        return 1
    lines = text[:-1].split("\n")
    failures = 0
    for number, line in enumerate(lines, 1):
        try:
            value = json.loads(line)
        except ValueError as error:
            print(f"line {number}: not JSON ({error}): {line}")
            failures += 1
            continue
        for error in validator.iter_errors(value):
            print(f"line {number}: {error.message}: {line}")
            failures += 1
        is_summary = isinstance(value, dict) and value.get("kind") == "summary"
        if is_summary != (number == len(lines)):
            print(f"line {number}: the summary must be the last line, and only it: {line}")
            failures += 1
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
