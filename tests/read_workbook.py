#!/usr/bin/env python3
"""Prints a workbook as a reader other than its writer sees it, for the tests.

read_workbook.py WORKBOOK OUTPUT writes to OUTPUT:
  sheets: <the sheet names, "|" between them>
  widths: <column letter>=<width in characters> ... (the columns given one)
then one line per row of the first sheet, its cells separated by " | ":
  text "..."         a string (JSON-quoted: blanks show)
  number N [FORMAT]  a number and its number format
  date AAAA-MM-GG [FORMAT]  a date (a number with a date format)
  -                  an empty cell
Exits 3 when the reader (python3-openpyxl) is missing.
"""
import datetime
import json
import sys

try:
    import openpyxl
except ImportError:
    sys.stderr.write("read_workbook.py: manca python3-openpyxl (scripts/setup.sh lo installa)\n")
    sys.exit(3)


def cell_text(cell):
    value = cell.value
    if value is None:
        return "-"
    if isinstance(value, datetime.datetime):
        return "date %s [%s]" % (value.date().isoformat(), cell.number_format)
    if isinstance(value, bool):
        return "bool %s" % value
    if isinstance(value, (int, float)):
        return "number %r [%s]" % (value, cell.number_format)
    return "text " + json.dumps(value, ensure_ascii=False)


def main():
    workbook = openpyxl.load_workbook(sys.argv[1])
    lines = ["sheets: " + "|".join(workbook.sheetnames)]
    sheet = workbook[workbook.sheetnames[0]]
    # Excel stores a width of n characters as n plus the cell's padding (5/7).
    widths = ["%s=%d" % (letter, int(dim.width))
              for letter, dim in sorted(sheet.column_dimensions.items())
              if dim.customWidth]
    lines.append("widths: " + " ".join(widths))
    for row in sheet.iter_rows():
        lines.append(" | ".join(cell_text(c) for c in row))
    with open(sys.argv[2], "w", encoding="utf-8") as out:
        out.write("\n".join(lines) + "\n")


main()
