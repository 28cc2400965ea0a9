#!/usr/bin/env python3
"""Writes tool/Fold.inc: for every character of the Basic Multilingual
Plane whose canonical decomposition is a base character and combining
marks, the pair (character, base), from Python's unicodedata. Run it again
after a new Unicode version: python3 tool/gen_fold.py > tool/Fold.inc"""
import unicodedata

print("// Made by tool/gen_fold.py from Python's unicodedata "
      f"(Unicode {unicodedata.unidata_version}); do not edit.")
print("// {character, its base}: the canonical decomposition without its marks.")
for cp in range(0xA0, 0x10000):
    if 0xD800 <= cp <= 0xDFFF:
        continue
    d = unicodedata.normalize("NFD", chr(cp))
    if len(d) < 2 or d == chr(cp):
        continue
    base, marks = d[0], d[1:]
    if unicodedata.combining(base) or not all(
            unicodedata.category(m) == "Mn" for m in marks):
        continue
    print(f"{{0x{cp:04X}, 0x{ord(base):04X}}},")
