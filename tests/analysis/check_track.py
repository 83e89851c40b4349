#!/usr/bin/env python3
"""Checks track files against the fixes vantel-decode printed.

usage: check_track.py EPOCHS.jsonl TRACK.gpx [TRACK.kml]

The GPX must parse with gpxpy and hold one point per fix, in order, with the
fix's position, time, fix kind, satellites used and HDOP; the KML must be
well-formed and hold the same points. Prints what differs and exits 1.
"""
import json
import sys
import xml.etree.ElementTree as ET

import gpxpy

KML = "{http://www.opengis.net/kml/2.2}"


def fixes(path):
    out = []
    with open(path, encoding="utf-8") as f:
        for line in f:
            e = json.loads(line)
            if e["fix"] in ("2D", "3D") and e["lat"] is not None:
                out.append(e)
    return out


def fail(message):
    print(message)
    sys.exit(1)


def check_gpx(path, expected):
    with open(path, encoding="utf-8") as f:
        gpx = gpxpy.parse(f)
    points = [p for t in gpx.tracks for s in t.segments for p in s.points]
    if len(points) != len(expected):
        fail(f"{path}: {len(points)} points for {len(expected)} fixes")
    for i, (p, e) in enumerate(zip(points, expected)):
        if abs(p.latitude - e["lat"]) > 1e-9 or abs(p.longitude - e["lon"]) > 1e-9:
            fail(f"{path}: point {i} at {p.latitude},{p.longitude}, fix at {e['lat']},{e['lon']}")
        if p.type_of_gpx_fix != e["fix"].lower():
            fail(f"{path}: point {i} fix {p.type_of_gpx_fix}, expected {e['fix']}")
        if e["hdop"] is not None and abs(p.horizontal_dilution - e["hdop"]) > 1e-3:
            fail(f"{path}: point {i} hdop {p.horizontal_dilution}, expected {e['hdop']}")
        if p.satellites != sum(e["used"].values()):
            fail(f"{path}: point {i} {p.satellites} satellites, expected {e['used']}")
        if e["date"] and p.time.strftime("%Y-%m-%d") != e["date"]:
            fail(f"{path}: point {i} time {p.time}, expected {e['date']} {e['utc']}")
        if e["alt"] is not None and abs(p.elevation - e["alt"]) > 1e-3:
            fail(f"{path}: point {i} elevation {p.elevation}, expected {e['alt']}")
    return points


def check_kml(path, points):
    root = ET.parse(path).getroot()
    marks = [m for m in root.iter(KML + "Placemark") if m.find(KML + "Point") is not None]
    if len(marks) != len(points):
        fail(f"{path}: {len(marks)} placemarks for {len(points)} points")
    for i, (m, p) in enumerate(zip(marks, points)):
        lon, lat = (float(v) for v in m.find(f"{KML}Point/{KML}coordinates").text.split(",")[:2])
        if abs(lat - p.latitude) > 1e-9 or abs(lon - p.longitude) > 1e-9:
            fail(f"{path}: placemark {i} at {lat},{lon}, GPX point at {p.latitude},{p.longitude}")
        when = m.find(f"{KML}TimeStamp/{KML}when")
        if p.time is not None and (when is None or not when.text.startswith(p.time.strftime("%Y-%m-%dT%H:%M:%S"))):
            fail(f"{path}: placemark {i} time differs from {p.time}")
    line = root.find(f".//{KML}LineString/{KML}coordinates").text.split()
    if len(line) != len(points):
        fail(f"{path}: the line has {len(line)} coordinates for {len(points)} points")


def main():
    if len(sys.argv) not in (3, 4):
        fail(__doc__)
    expected = fixes(sys.argv[1])
    if not expected:
        fail(f"{sys.argv[1]}: no fixes to check against")
    points = check_gpx(sys.argv[2], expected)
    if len(sys.argv) == 4:
        check_kml(sys.argv[3], points)
    print(f"{len(points)} fixes checked")


if __name__ == "__main__":
    main()
