#!/usr/bin/env python3
"""Checks the JSON tally of tqvtotal on standard input against the schema
named as the argument (docs/tally.schema.json) with the jsonschema package:
status 0 when it holds, 1 with every violation on standard error when not,
77 with the reason when the package is not installed."""
import json
import sys

try:
    import jsonschema
except ImportError:
    print("Skipped: needs python3-jsonschema (tools/test.sh installs it)", file=sys.stderr)
    sys.exit(77)


def main():
    with open(sys.argv[1], encoding="utf-8") as file:
        schema = json.load(file)
    validator_class = jsonschema.validators.validator_for(schema)
    validator_class.check_schema(schema)
    validator = validator_class(schema)
    document = json.loads(sys.stdin.buffer.read().decode("utf-8", errors="strict"))
    errors = sorted(validator.iter_errors(document), key=lambda error: list(error.absolute_path))
    for error in errors:
        print("/".join(str(part) for part in error.absolute_path) + ": " + error.message, file=sys.stderr)
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
