#!/usr/bin/python3
"""Lists every test case that GoogleTest skipped, from the XML reports in the folders
given; exits with 1 when there is one. CTest counts a skipped case as passed, and CI
installs everything the tests need, so a skip there means a check did not run."""
import pathlib
import sys
import xml.etree.ElementTree as ET

uebersprungen = []
berichte = 0
for ordner in sys.argv[1:]:
    for datei in sorted(pathlib.Path(ordner).glob("*.xml")):
        berichte += 1
        for fall in ET.parse(datei).getroot().iter("testcase"):
            grund = fall.find("skipped")
            if grund is not None or fall.get("result") == "skipped":
                text = (grund.get("message") if grund is not None else "") or ""
                uebersprungen.append(f"{datei.stem}: {fall.get('classname')}.{fall.get('name')}: {text.strip()}")
if berichte == 0:
    print("no GoogleTest reports found in", " ".join(sys.argv[1:]))
    sys.exit(1)
for zeile in uebersprungen:
    print("SKIPPED", zeile)
print(f"{len(uebersprungen)} skipped test cases in {berichte} test programs")
sys.exit(1 if uebersprungen else 0)
