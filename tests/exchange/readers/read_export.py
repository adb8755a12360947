#!/usr/bin/python3
"""Reads an exported file with an independent reader and prints what it found as JSON.

read_export.py csv|xml|docx|xlsx FILE
"""
import csv
import json
import sys
import xml.etree.ElementTree as ET


def read_csv(path):
    with open(path, newline="", encoding="cp1252") as f:
        return {"rows": list(csv.reader(f, delimiter=";", quotechar='"', strict=True))}


def read_xml(path):
    root = ET.parse(path).getroot()
    records = []
    for daten in root.findall("Daten"):
        records.append([[child.tag, child.text or ""] for child in daten])
    return {"root": root.tag, "records": records}


def read_docx(path):
    import docx
    from docx.shared import Pt

    d = docx.Document(path)
    out = {"paragraphs": [], "tables": []}
    for p in d.paragraphs:
        runs = [{"text": r.text, "bold": bool(r.bold), "italic": bool(r.italic),
                 "size": r.font.size.pt if r.font.size else None, "font": r.font.name} for r in p.runs]
        out["paragraphs"].append({"text": p.text, "runs": runs})
    for t in d.tables:
        rows = []
        for row in t.rows:
            cells = []
            for cell in row.cells:
                runs = [r for p in cell.paragraphs for r in p.runs]
                cells.append({"text": cell.text, "bold": any(bool(r.bold) for r in runs),
                              "paragraphs": len(cell.paragraphs)})
            rows.append(cells)
        widths = [round(c.width / Pt(1)) if c.width is not None else None for c in t.columns]
        out["tables"].append({"rows": rows, "widths": widths})
    return out


def read_xlsx(path):
    import openpyxl

    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    cells = []
    for row in ws.iter_rows():
        cells.append([{"value": c.value, "type": c.data_type, "format": c.number_format,
                       "bold": bool(c.font.b), "size": c.font.sz,
                       "fill": c.fill.fgColor.rgb if c.fill and c.fill.fill_type == "solid" else None,
                       "wrap": bool(c.alignment.wrap_text)}
                      for c in row])
    widths = {k: v.width for k, v in ws.column_dimensions.items()}
    margins = {"left": ws.page_margins.left, "top": ws.page_margins.top}
    heights = {str(k): v.height for k, v in ws.row_dimensions.items() if v.height is not None}
    setup = ws.page_setup
    # An attribute the file leaves out has the schema's default: fitToWidth and
    # fitToHeight 1, the orientation "default".
    page = {"fitToPage": bool(ws.sheet_properties.pageSetUpPr and ws.sheet_properties.pageSetUpPr.fitToPage),
            "fitToWidth": 1 if setup.fitToWidth is None else int(setup.fitToWidth),
            "fitToHeight": 1 if setup.fitToHeight is None else int(setup.fitToHeight),
            "orientation": setup.orientation or "default",
            "paperSize": None if setup.paperSize is None else int(setup.paperSize)}
    return {"sheets": wb.sheetnames, "cells": cells, "widths": widths, "margins": margins,
            "heights": heights, "page": page}


if __name__ == "__main__":
    kind, path = sys.argv[1], sys.argv[2]
    result = {"csv": read_csv, "xml": read_xml, "docx": read_docx, "xlsx": read_xlsx}[kind](path)
    json.dump(result, sys.stdout, ensure_ascii=False)
