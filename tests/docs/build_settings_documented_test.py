#!/usr/bin/env python3
"""Every build setting of cmake/BuildSettings.cmake is in the table of
docs/configuration.md, and the table names no setting that does not exist."""

import re
import sys


def main(settings_file, document):
    with open(settings_file) as cmake:
        defined = set(re.findall(r"^ulmira_setting\((ULMIRA_\w+)", cmake.read(), re.MULTILINE))
    with open(document) as markdown:
        text = markdown.read()
    section = text.split("## Build settings", 1)[1].split("\n## ", 1)[0]
    table = "\n".join(line for line in section.splitlines() if line.startswith("|"))
    documented = set(re.findall(r"`(ULMIRA_\w+)`", table))
    missing, unknown = sorted(defined - documented), sorted(documented - defined)
    for name in missing:
        print("not documented: " + name)
    for name in unknown:
        print("documented but not a build setting: " + name)
    if not defined:
        print("no settings found in " + settings_file)
    return 1 if missing or unknown or not defined else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
