"""The screensaver's settings file against the form of the daemon's own hacks' files.

Usage: saver_config.py OURS.xml DIR-OF-THEIRS

Checks that OURS uses only elements that the hacks' files in DIR use, each with only attributes
that they give that element, that it names the hack quorvane and starts it with --root, that
every number has its default within its range, and that it carries what every hack's file
carries: the updater element, the "Show frame rate" box and a credit line in its description. Then prints, one a line, the command lines
the settings dialog can make of it (--root, then each option's argument at its default, its
ends and each choice), for the caller to try on the program. Exits 1 with a line per fault.
"""

import glob
import re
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
    if root.find("xscreensaver-updater") is None:
        faults.append("no <xscreensaver-updater/>")
    showfps = root.find(".//boolean[@id='showfps']")
    if (showfps is None or showfps.get("arg-set") != "--fps"
            or showfps.get("_label") != "Show frame rate"):
        faults.append("no \"Show frame rate\" box that gives --fps")
    description = root.findtext("_description") or ""
    if not re.search(r"^Written by .+; \d{4}\.$", description, re.MULTILINE):
        faults.append("the description has no credit line \"Written by ...; YEAR.\"")
    command = root.find("command")
    if command is None or command.get("arg") != "--root":
        faults.append("the hack is not started with --root")

    lines = []
    for number in root.iter("number"):
        texts = [number.get(k) for k in ("low", "high", "default")]
        low, high, default = (float(t) for t in texts)
        if not low <= default <= high:
            faults.append("%s: default %s outside %s..%s"
                          % (number.get("id"), texts[2], texts[0], texts[1]))
        # The slider's ends and default as written, and a value between: a whole number on a
        # slider of whole numbers, else one with decimals.
        whole = all(re.fullmatch(r"-?\d+", t) for t in texts)
        between = "%d" % ((low + high) // 3) if whole else "%.2f" % ((low + high) / 3)
        for value in texts + [between]:
            lines.append(number.get("arg").replace("%", value))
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
