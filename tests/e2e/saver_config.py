"""The screensaver's settings file against the form of the daemon's own hacks' files.

Usage: saver_config.py OURS.xml DIR-OF-THEIRS

Checks that OURS uses only elements that the hacks' files in DIR use, each with only attributes
that they give that element, that it names the hack quorvane and starts it with --root, and
that every number has its default within its range. Then prints, one a line, the command lines
the settings dialog can make of it (--root, then each option's argument at its default, its
ends and each choice), for the caller to try on the program. Exits 1 with a line per fault.
"""

import glob
import shlex
import sys
import xml.etree.ElementTree as ET


def main():
    ours_path, theirs_dir = sys.argv[1], sys.argv[2]
    theirs = glob.glob(theirs_dir + "/*.xml")
    if not theirs:
        print("no hack settings files in " + theirs_dir)
        return 1
    allowed = {}
    for path in theirs:
        for element in ET.parse(path).iter():
            allowed.setdefault(element.tag, set()).update(element.attrib)

    faults = []
    root = ET.parse(ours_path).getroot()
    for element in root.iter():
        if element.tag not in allowed:
            faults.append("element <%s> is in none of the hacks' files" % element.tag)
            continue
        for attribute in element.attrib:
            if attribute not in allowed[element.tag]:
                faults.append("<%s %s=...> is in none of the hacks' files" % (element.tag, attribute))
    if root.tag != "screensaver" or root.get("name") != "quorvane" or not root.get("_label"):
        faults.append("the file is no <screensaver name=\"quorvane\" _label=...>")
    command = root.find("command")
    if command is None or command.get("arg") != "--root":
        faults.append("the hack is not started with --root")

    lines = []
    for number in root.iter("number"):
        low, high, default = (int(number.get(k)) for k in ("low", "high", "default"))
        if not low <= default <= high:
            faults.append("%s: default %d outside %d..%d" % (number.get("id"), default, low, high))
        for value in (low, default, high):
            lines.append(number.get("arg").replace("%", str(value)))
    for element in list(root.iter("option")) + list(root.iter("boolean")):
        if element.get("arg-set"):
            lines.append(element.get("arg-set"))
    if faults:
        for fault in faults:
            print(fault)
        return 1
    for line in lines:
        print(" ".join(shlex.quote(w) for w in ["--root"] + shlex.split(line)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
