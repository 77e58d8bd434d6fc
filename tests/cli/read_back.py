#!/usr/bin/env python3
"""tbeam-calc's output as a spreadsheet-style reader and a JSON reader take it.

  read_back.py PATH-TO-TBEAM-CALC [ROWS]

Checks that Python's csv module reads the CSV back to the same fields (pass-through text
with commas, quotes, line breaks and UTF-8 included), that every number reads back as the
same double as in the JSON Lines output, a schedule in US units with bars and moments too,
that a comma-decimal locale changes no byte, and
that the progress line goes to a terminal only, a few times a second, and is wiped at the end
(on a file of ROWS rows, 2000000 unless given: enough for a second or two), that it fits a
narrow terminal and is wiped when the program is interrupted.
"""
import csv
import fcntl
import io
import json
import os
import pty
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

PROGRAM = sys.argv[1]
PROGRESS_ROWS = int(sys.argv[2]) if len(sys.argv) > 2 else 2000000
HEADER = "bf,hf,bw,dPrime,AsPrime,d,As,fy,fc"
RESULTS = ("status,reason,Mn,failureCondition,passes,c,a,ab,epsT,fs,epsSPrime,fsPrime,Cc,Cs,T,"
           "strainClass,phi,phiMn,AsMin,meetsAsMin,meetsStrainLimit").split(",")
NUMBERS = set(HEADER.split(",")) | {"Mn", "c", "a", "ab", "epsT", "fs", "epsSPrime", "fsPrime",
                                    "Cc", "Cs", "T", "phi", "phiMn", "AsMin"}
failures = []


def check(condition, message):
    if not condition:
        failures.append(message)


def calc(arguments, stdin=b"", env=None):
    return subprocess.run([PROGRAM] + arguments, input=stdin, capture_output=True, env=env)


MARKS = ["B1", "B,2", 'say "hi"', "two\r\nlines", "Träger 3 – Achse A", "", "  padded  "]
SECTIONS = [
    "400,100,200,30,200,450,982,400,25",
    "250,60,150,40,157,450,982,400,20",
    "600,100,250,60,402,450,603,400,25",
    "150,50,100,40,0,250,982,400,20",
    "400,100,200,30,200,0,982,400,25",      # refused: d not positive
    "400,100,200,0,3000,450,982,400,25",    # no balance
    "400,100,200,30,200,450,982,400,27.5x",  # not a number
]


def schedule():
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(["mark"] + HEADER.split(",") + ["note"])
    for i, mark in enumerate(MARKS):
        writer.writerow([mark] + SECTIONS[i].split(",") + ["note, " + str(i)])
    return out.getvalue().encode("utf-8")


def check_csv_and_json():
    data = schedule()
    csv_run = calc(["--csv"], data)
    json_run = calc(["--csv", "--json"], data)
    check(csv_run.returncode == 1, f"exit status {csv_run.returncode}, expected 1")
    rows = list(csv.reader(io.StringIO(csv_run.stdout.decode("utf-8"), newline="")))
    objects = [json.loads(line) for line in json_run.stdout.decode("utf-8").splitlines()]
    check(rows[0] == ["mark", "note"] + HEADER.split(",") + RESULTS, f"header {rows[0]}")
    check(len(rows) == len(MARKS) + 1 and len(objects) == len(MARKS),
          f"{len(rows) - 1} CSV rows and {len(objects)} JSON objects for {len(MARKS)} sections")
    for i, (row, obj) in enumerate(zip(rows[1:], objects)):
        check(list(obj.keys()) == rows[0], f"row {i}: JSON keys {list(obj.keys())}")
        check(row[0] == MARKS[i] and row[1] == "note, " + str(i), f"row {i}: passed {row[:2]}")
        for name, text in zip(rows[0], row):
            value = obj[name]
            if name in NUMBERS and value is not None:
                check(float(text) == value and isinstance(value, (int, float)),
                      f"row {i} {name}: CSV {text!r}, JSON {value!r}")
            elif value is None:
                check(text == "" or (name == "fc" and text == "27.5x"),
                      f"row {i} {name}: {text!r} where JSON has null")
            elif isinstance(value, bool):
                check(text == ("true" if value else "false"), f"row {i} {name}: {text!r}")
            else:
                check(text == str(value), f"row {i} {name}: CSV {text!r}, JSON {value!r}")
    statuses = [obj["status"] for obj in objects]
    check(statuses == ["solved"] * 4 + ["invalid", "no-convergence", "invalid"],
          f"statuses {statuses}")
    crlf = calc(["--csv", "--crlf"], data)
    check(list(csv.reader(io.StringIO(crlf.stdout.decode("utf-8"), newline=""))) == rows,
          "the CR LF output reads as other rows")
    return csv_run.stdout


US_HEADER = ["Mark", "bf", "hf", "bw", "h", "cover", "stirrup", "bottom", "top", "fy", "fc",
             "Mu[kN-m]", "MuNeg", "determinate"]
US_BEAMS = [
    ["B-1", "40", "5", "12", "24", "1.5", "0.375", "4#8", "2#6", "60000", "4000", "500", "80",
     "no"],
    ["B-2, end", "40", "5", "12", "24", "1.5", "0.375", "4#9 / 2#8", "", "60000", "5000",
     "900", "", "Yes"],
    ["B-3", "40", "5", "12", "24", "1.5", "0.375", "4#13", "", "60000", "4000", "500", "", ""],
]


def us_schedule():
    out = io.StringIO()
    writer = csv.writer(out, lineterminator="\r\n")
    writer.writerow(US_HEADER)
    writer.writerows(US_BEAMS)
    return out.getvalue().encode("utf-8")


def check_us_schedule():
    """A schedule in inches with # bars and both moments, its keys with their units."""
    data = us_schedule()
    csv_run = calc(["--units", "us", "--csv"], data)
    json_run = calc(["--units", "us", "--json", "--csv"], data)
    check(csv_run.returncode == 1 and json_run.returncode == 1,
          f"US schedule exit statuses {csv_run.returncode}, {json_run.returncode}, expected 1")
    rows = list(csv.reader(io.StringIO(csv_run.stdout.decode("utf-8"), newline="")))
    objects = [json.loads(line) for line in json_run.stdout.decode("utf-8").splitlines()]
    check(len(rows) == len(US_BEAMS) + 1 and len(objects) == len(US_BEAMS),
          f"{len(rows) - 1} CSV rows and {len(objects)} JSON objects for {len(US_BEAMS)} beams")
    for name in ("bf[in]", "As[in2]", "dt[in]", "Mu[kip-ft]", "MuNeg[kip-ft]", "Mn[kip-ft]",
                 "fs[ksi]", "Cc[kip]", "negPhiMn[kip-ft]", "AsRequired[in2]", "profile"):
        check(name in rows[0], f"no column {name} in {rows[0]}")
    for i, (row, obj) in enumerate(zip(rows[1:], objects)):
        check(list(obj.keys()) == rows[0], f"US row {i}: JSON keys {list(obj.keys())}")
        for name, text in zip(rows[0], row):
            value = obj[name]
            if isinstance(value, bool):
                check(text == ("true" if value else "false"), f"US row {i} {name}: {text!r}")
            elif isinstance(value, (int, float)):
                check(float(text) == value, f"US row {i} {name}: CSV {text!r}, JSON {value!r}")
            elif value is None:
                check(text == "" or name == "bottom", f"US row {i} {name}: {text!r} for null")
            else:
                check(text == value, f"US row {i} {name}: CSV {text!r}, JSON {value!r}")
    check(objects[0]["Mark"] == "B-1" and objects[1]["Mark"] == "B-2, end", "US marks")
    check(objects[0]["As[in2]"] == 3.16 and objects[0]["determinate"] is False
          and objects[1]["determinate"] is True, f"US bars and determinate: {objects[:2]}")
    check(abs(objects[0]["Mu[kip-ft]"] * 1.3558179483314004 - 500) < 1e-9,
          f"Mu given in kN-m: {objects[0]['Mu[kip-ft]']} kip-ft")
    check(objects[2]["status"] == "invalid" and "#13" in objects[2]["reason"],
          f"the #13 beam: {objects[2]['status']}, {objects[2]['reason']}")
    check(csv_run.stderr.decode("utf-8").startswith("tbeam-calc: 3 beams: "),
          f"US summary: {csv_run.stderr!r}")
    return csv_run.stdout


def comma_locale(folder):
    path = os.path.join(folder, "locale")
    os.makedirs(path)
    built = subprocess.run(["localedef", "-i", "de_DE", "-f", "UTF-8",
                            os.path.join(path, "de_DE.UTF-8")], capture_output=True)
    env = dict(os.environ, LOCPATH=path, LC_ALL="de_DE.UTF-8", LANG="de_DE.UTF-8")
    sample = subprocess.run(["/usr/bin/printf", "%.1f", "1.5"], capture_output=True, env=env)
    if sample.stdout != b"1,5":
        failures.append(f"could not build a comma-decimal locale ({built.stderr!r}, "
                        f"{sample.stdout!r}); scripts/setup-deps installs locales")
        return None
    return env


def check_locale(expected, expected_us, folder):
    env = comma_locale(folder)
    if env is None:
        return
    check(calc(["--csv"], schedule(), env).stdout == expected, "a comma locale changed the CSV")
    check(calc(["--units", "us", "--csv"], us_schedule(), env).stdout == expected_us,
          "a comma locale changed the US schedule")
    one = ["250", "60", "150", "40", "157", "450", "982", "400", "20"]
    check(calc(one, env=env).stdout == calc(one).stdout, "a comma locale changed the report")


def run_on_terminal(arguments, stdin, hold=0.0):
    """Runs with standard error on a terminal and standard output on a pipe that is not
    read for the first hold seconds, so that a fast run is still under way when its
    progress line is due; gives the terminal's bytes, what the output held (its count of
    lines, and whether any of it looked like a progress line), the exit status and the
    seconds taken."""
    master, slave = pty.openpty()
    out_read, out_write = os.pipe()
    start = time.monotonic()
    child = subprocess.Popen([PROGRAM] + arguments, stdin=stdin, stdout=out_write, stderr=slave)
    os.close(slave)
    os.close(out_write)
    seen, lines, progress_in_output = bytearray(), 0, False
    out_open, terminal_open = True, True
    while out_open or terminal_open:
        held = time.monotonic() - start < hold
        watched = ([master] if terminal_open else []) + ([out_read] if out_open and not held else [])
        ready, _, _ = select.select(watched, [], [], 0.05)
        if out_read in ready:
            piece = os.read(out_read, 1 << 16)
            if not piece:
                out_open = False
            lines += piece.count(b"\n")
            progress_in_output |= b"rows/s" in piece or b"\r" in piece
        if master in ready:
            try:
                piece = os.read(master, 65536)
            except OSError:
                piece = b""
            if not piece:
                terminal_open = False
            seen += piece
        if not ready and child.poll() is not None and not held:
            break
    child.wait()
    elapsed = time.monotonic() - start
    os.close(master)
    os.close(out_read)
    return bytes(seen), (lines, progress_in_output), child.returncode, elapsed


def scan_terminal(arguments, marker):
    """Runs with standard output and error on one terminal; gives the lines it showed,
    whether marker was among them, and the exit status."""
    master, slave = pty.openpty()
    child = subprocess.Popen([PROGRAM] + arguments, stdin=subprocess.DEVNULL, stdout=slave,
                             stderr=slave)
    os.close(slave)
    lines, found, tail = 0, False, b""
    while True:
        try:
            piece = os.read(master, 1 << 16)
        except OSError:
            break
        if not piece:
            break
        lines += piece.count(b"\n")
        found = found or marker in tail + piece
        tail = piece[-len(marker):]
    child.wait()
    os.close(master)
    return lines, found, child.returncode


def terminals_available():
    try:
        master, slave = pty.openpty()
    except OSError as error:
        print(f"read_back: skipped the progress line on a terminal: {error}")
        return False
    os.close(master)
    os.close(slave)
    return True


def check_progress(folder):
    if not terminals_available():
        return
    path = os.path.join(folder, "big.csv")
    rows = PROGRESS_ROWS
    with open(path, "w") as f:
        f.write(HEADER + "\n" + (SECTIONS[0] + "\n") * rows)
    # The output is held for 0.7 s, past the half second after which the line shows, so a
    # machine fast enough to finish before then still shows it.
    seen, (lines, progress_in_output), status, elapsed = run_on_terminal(
        ["--csv", path], subprocess.DEVNULL, hold=0.7)
    check(status == 0, f"exit status {status}")
    check(lines == rows + 1 and not progress_in_output,
          "the output holds every row and nothing of the progress line")
    updates = seen.split(b"\r")[1:-1]
    shown = [u for u in updates if u.strip()]
    check(shown, f"no progress shown on a terminal in {elapsed:.1f} s: {seen[:200]!r}")
    check(all(b" rows, " in u and b" rows/s, " in u and b" left" in u for u in shown),
          f"progress lines without rows, rate or time left: {shown[:3]!r}")
    check(len(shown) <= elapsed / 0.25 + 1, f"{len(shown)} updates in {elapsed:.1f} s")
    check(seen.endswith(b"\r") and seen.split(b"\r")[-2].strip() == b"",
          f"the progress line is not wiped at the end: {seen[-120:]!r}")
    with open(path, "rb") as f:
        seen, _, status, _ = run_on_terminal(["--csv", "-"], f)
    check(seen == b"" and status == 0, f"progress shown for standard input: {seen[:120]!r}")
    # A terminal takes output slowly, so a fifth of the rows already lasts long enough.
    small = os.path.join(folder, "small.csv")
    with open(small, "w") as f:
        f.write(HEADER + "\n" + (SECTIONS[0] + "\n") * (rows // 5))
    start = time.monotonic()
    lines, found, status = scan_terminal(["--csv", small], b"rows/s")
    elapsed = time.monotonic() - start
    check(status == 0 and lines == rows // 5 + 1 and not found,
          "progress shown between the rows on the same terminal")
    if elapsed < 0.6:
        print(f"read_back: note: rows to a terminal took only {elapsed:.2f} s, too short to "
              "show that no progress line comes between them")


def run_held_on_terminal(arguments, columns, interrupt):
    """Runs with standard error on a terminal COLUMNS wide and standard output on a pipe
    that is not read for the first 0.7 s, so that the program is still running when its
    progress line shows (after 0.5 s). With interrupt, the program gets SIGINT once a
    progress line has shown, while it waits to write. Gives the terminal's bytes and the
    exit status."""
    master, slave = pty.openpty()
    fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 24, columns, 0, 0))
    out_read, out_write = os.pipe()
    child = subprocess.Popen([PROGRAM] + arguments, stdin=subprocess.DEVNULL, stdout=out_write,
                             stderr=slave)
    os.close(slave)
    os.close(out_write)
    start = time.monotonic()
    seen, interrupted, out_open = bytearray(), False, True
    while True:
        held = time.monotonic() - start < 0.7 or interrupted
        ready, _, _ = select.select([master] + ([out_read] if out_open and not held else []),
                                    [], [], 0.05)
        if out_read in ready:
            # A little at a time when the program is to be interrupted, so it stays busy.
            if not os.read(out_read, 4096 if interrupt else 1 << 16):
                out_open = False
        if master in ready:
            try:
                piece = os.read(master, 65536)
            except OSError:
                piece = b""
            if not piece:
                break
            seen += piece
        if interrupt and not interrupted and b" rows" in seen:
            child.send_signal(signal.SIGINT)
            interrupted = True
        if child.poll() is not None and not ready:
            break
        if time.monotonic() - start > 60:
            child.kill()
            break
    child.wait()
    os.close(master)
    os.close(out_read)
    return bytes(seen), child.returncode


def check_narrow_terminal_and_interrupt(folder):
    if not terminals_available():
        return
    path = os.path.join(folder, "narrow.csv")
    with open(path, "w") as f:
        f.write(HEADER + "\n" + (SECTIONS[0] + "\n") * (PROGRESS_ROWS // 10))
    seen, status = run_held_on_terminal(["--csv", path], 40, interrupt=False)
    shown = [u for u in seen.split(b"\r") if u.strip()]
    check(status == 0 and shown, f"no progress on a 40-column terminal ({status}): {seen[:200]!r}")
    check(all(len(u) <= 39 and b" rows" in u for u in shown) and b"\n" not in seen,
          f"progress lines that do not fit 40 columns: {shown[:3]!r}")
    seen, status = run_held_on_terminal(["--csv", path], 80, interrupt=True)
    pieces = seen.split(b"\r")
    check(status == -signal.SIGINT, f"exit status {status} after SIGINT, expected to die of it")
    check(any(b" rows/s" in u for u in pieces), f"no progress before SIGINT: {seen[:200]!r}")
    check(seen.endswith(b"\r") and pieces[-2].strip() == b"" and len(pieces[-2]) > 0,
          f"the progress line is not wiped after SIGINT: {seen[-120:]!r}")


with tempfile.TemporaryDirectory() as work:
    expected = check_csv_and_json()
    expected_us = check_us_schedule()
    check_locale(expected, expected_us, work)
    check_progress(work)
    check_narrow_terminal_and_interrupt(work)

if failures:
    print("read_back: " + "\nread_back: ".join(failures))
    sys.exit(1)
print("read_back: CSV and JSON read back, in SI and in US units, the locale changes nothing, progress on terminals only,"
      " within their width and wiped when interrupted")
