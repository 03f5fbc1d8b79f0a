#!/usr/bin/env python3
"""The team programs' --csv, --json and --ics read back with real parsers (the csv and json
modules, Debian's python3-icalendar) and held against the sources they were made from: the
game log and the schedule, line by line, and the plain text's page lines.

Usage: formats_test.py BUILD_DIR SOURCE_DIR (teams/data/source)
"""
import csv
import io
import json
import re
import subprocess
import sys

try:
    import icalendar
except ImportError:
    print("SKIP: python3-icalendar is not installed (scripts/setup test installs it)")
    sys.exit(77)

build, source = sys.argv[1], sys.argv[2]
PROGRAMS = """ALE-BAL ALE-BOS ALE-CLE ALE-DET ALE-MIL ALE-NY ALE-TOR ALW-CAL ALW-CHI ALW-KC ALW-MIN
ALW-OAK ALW-SEA ALW-TEX NLE-CHI NLE-MON NLE-NY NLE-PHI NLE-PIT NLE-STL NLW-ATL NLW-CIN NLW-HOU
NLW-LA NLW-SD NLW-SF""".split()
# The programs' Retrosheet codes and nicknames, written out here so that a fault in the
# program's own table shows.
CODES = """BAL BOS CLE DET MIL NYA TOR CAL CHA KCA MIN OAK SEA TEX CHN MON NYN PHI PIT SLN ATL CIN HOU
LAN SDN SFN""".split()
NICKNAMES = dict(zip(CODES, ["Orioles", "Red Sox", "Indians", "Tigers", "Brewers", "Yankees",
                             "Blue Jays", "Angels", "White Sox", "Royals", "Twins", "Athletics",
                             "Mariners", "Rangers", "Cubs", "Expos", "Mets", "Phillies",
                             "Pirates", "Cardinals", "Braves", "Reds", "Astros", "Dodgers",
                             "Padres", "Giants"]))
failures = []


def fail(message):
    failures.append(message)
    if len(failures) <= 40:
        print("FAIL:", message)


def run(program, *options):
    done = subprocess.run([f"{build}/{program}", *options], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL, check=False)
    if done.returncode != 0:
        fail(f"{program} {' '.join(options)}: exit {done.returncode}: {done.stderr[:200]!r}")
    return done.stdout


def iso(yyyymmdd):
    return f"{yyyymmdd[:4]}-{yyyymmdd[4:6]}-{yyyymmdd[6:]}"


def attendance_of(field):
    # The game log gives a doubleheader's crowd once, on its second game; 0 and empty are none.
    return field if field not in ("", "0") else ""


def innings_of(line_score):
    return len(re.findall(r"\(\d+\)|[0-9x]", line_score))


# The game log: a game by (date, game of the day, visitor, home); each team's record after it.
games = {}
record = {code: [0, 0] for code in CODES}
with open(f"{source}/season1991/gamelog1991.csv", newline="") as f:
    for row in csv.reader(f):
        date, number, visitor, home = row[0], row[1], row[3], row[6]
        v_runs, h_runs = int(row[9]), int(row[10])
        winner, loser = (home, visitor) if h_runs > v_runs else (visitor, home)
        record[winner][0] += 1
        record[loser][1] += 1
        games[(iso(date), number, visitor, home)] = {
            "runs": {visitor: v_runs, home: h_runs},
            "day_night": {"D": "Day", "N": "Night"}.get(row[12], ""),
            "park_id": row[16],
            "innings": innings_of(row[19]),
            "record": {visitor: tuple(record[visitor]), home: tuple(record[home])},
            "attendance": attendance_of(row[17]),
            "minutes": row[18] if row[18] not in ("", "0") else "",
            "winning_pitcher": row[22],
            "losing_pitcher": row[24],
            "saving_pitcher": row[26] if row[26] != "(none)" else "",
        }
# The schedule: a game by (date, visitor, home), with its day or night.
scheduled = {}
with open(f"{source}/1991SKED.TXT", newline="") as f:
    for row in csv.reader(f):
        scheduled[(iso(row[0]), row[3], row[6])] = "Night" if row[9] == "n" else "Day"

# The postseason: a game by (date, visitor, home), its series' rounds in order.
postseason = {}
series_record = {}
with open(f"{source}/season1991/postseason1991.csv", newline="") as f:
    rows_ps = list(csv.reader(f))
for row in rows_ps:
    round_name = {("AL", "AL"): "ALCS", ("NL", "NL"): "NLCS"}.get((row[4], row[7]), "World Series")
    visitor, home, v_runs, h_runs = row[3], row[6], int(row[9]), int(row[10])
    winner, loser = (home, visitor) if h_runs > v_runs else (visitor, home)
    for team, won in ((winner, 1), (loser, 0)):
        counts = series_record.setdefault((round_name, team), [0, 0])
        counts[0 if won else 1] += 1
    postseason[(iso(row[0]), visitor, home)] = {
        "series": round_name, "series_game": str(int(row[8])),
        "runs": {visitor: v_runs, home: h_runs}, "park_id": row[16],
        "day_night": {"D": "Day", "N": "Night"}.get(row[12], ""),
        "innings": innings_of(row[19]), "attendance": attendance_of(row[17]),
        "minutes": row[18] if row[18] not in ("", "0") else "",
        "winning_pitcher": row[94], "losing_pitcher": row[96],
        "saving_pitcher": row[98] if row[98] != "(none)" else "",
        "record": {visitor: tuple(series_record[(round_name, visitor)]),
                   home: tuple(series_record[(round_name, home)])},
    }
seen_postseason = {}

seen_games = {}
seen_scheduled = {}
all_uids = set()
PLAYED = {"played", "make-up", "moved game"}
NOT_AS_SCHEDULED = {"postponed", "moved", "not played"}


def page_lines(program):
    """The season lines of the plain text: between its schedule heading and its season page."""
    text = run(program).decode()
    body = text.split("\n1991 Schedule\n", 1)[1].split("\n1991 Season\n", 1)[0]
    months = {"April", "May", "June", "July", "August", "September", "October"}
    return [line for line in body.split("\n") if line and line not in months]


def check_postseason_row(program, code, row):
    opponent = row["opponent_code"]
    visitor, host = (opponent, code) if row["home_away"] == "home" else (code, opponent)
    key = (row["date"], visitor, host)
    game = postseason.get(key)
    if game is None:
        fail(f"{program} line {row['line']}: no postseason game {key}")
        return
    seen_postseason.setdefault(key, []).append(code)
    result = "W" if game["runs"][code] > game["runs"][opponent] else "L"
    wanted = {"series": game["series"], "series_game": game["series_game"], "result": result,
              "runs": str(game["runs"][code]), "opponent_runs": str(game["runs"][opponent]),
              "wins": str(game["record"][code][0]), "losses": str(game["record"][code][1])}
    for field in ("park_id", "day_night", "attendance", "minutes", "winning_pitcher",
                  "losing_pitcher", "saving_pitcher"):
        wanted[field] = game[field]
    wanted["innings"] = str(game["innings"])
    for field, value in wanted.items():
        if row[field] != value:
            fail(f"{program} postseason {key}: {field} {row[field]!r}, the game log {value!r}")


def check_row(program, code, row, page_line):
    where = f"{program} line {row['line']} ({page_line!r})"
    opponent = row["opponent_code"]
    home = row["home_away"] == "home"
    visitor, host = (opponent, code) if home else (code, opponent)
    # The page's own line says the same.
    month_day = f"{int(row['date'][5:7])}/{int(row['date'][8:])}"
    if not page_line.startswith(row["weekday"]) or (" vs " if home else " at ") not in page_line:
        fail(f"{where}: weekday or home/away differ from the page")
    if row["opponent"] not in page_line:
        fail(f"{where}: opponent {row['opponent']} not on the page's line")
    short_month = ["Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct"][int(row["date"][5:7]) - 4]
    if page_line[4:10] != f"{short_month} {int(row['date'][8:]):2d}":
        fail(f"{where}: date {row['date']} ({month_day}) is not the page's")
    status = row["status"]
    if status in PLAYED:
        key = (row["date"], row["game"] or "0", visitor, host)
        game = games.get(key)
        if game is None:
            fail(f"{where}: no game {key} in the game log")
            return
        seen_games.setdefault(key, []).append(code)
        result = "W" if game["runs"][code] > game["runs"][opponent] else "L"
        wanted = {"runs": str(game["runs"][code]), "opponent_runs": str(game["runs"][opponent]),
                  "result": result, "innings": str(game["innings"]),
                  "day_night": game["day_night"], "park_id": game["park_id"],
                  "wins": str(game["record"][code][0]), "losses": str(game["record"][code][1])}
        for field in ("attendance", "minutes", "winning_pitcher", "losing_pitcher",
                      "saving_pitcher"):
            wanted[field] = game[field]
        for field, value in wanted.items():
            if row[field] != value:
                fail(f"{where}: {field} {row[field]!r}, the game log {value!r}")
        score = f"{result} {row['runs']}-{row['opponent_runs']}"
        if score not in page_line or f"{row['wins']}-{row['losses']}" not in page_line:
            fail(f"{where}: the page's line does not say {score}, {row['wins']}-{row['losses']}")
        if (status == "make-up") == (row["scheduled_date"] == row["date"]):
            fail(f"{where}: status {status} against scheduled {row['scheduled_date']}")
        if status == "moved game" and (row["date"], host, visitor) not in scheduled:
            fail(f"{where}: a moved game whose schedule had it at the other park")
        if status != "played" and status.replace(" game", "") not in page_line:
            fail(f"{where}: the page's line has no mark {status}")
    elif status in NOT_AS_SCHEDULED:
        if row["result"] or row["runs"]:
            fail(f"{where}: a result on a line of a game not played there")
        if status == "not played" and "Not played" not in page_line:
            fail(f"{where}: not played, the page says otherwise")
        if status == "postponed" and "Postponed to" not in page_line and "Moved up" not in page_line:
            fail(f"{where}: postponed, the page says otherwise")
        if status == "moved" and "Moved, played" not in page_line:
            fail(f"{where}: moved, the page says otherwise")
        if status != "not played" and not row["played_date"]:
            fail(f"{where}: {status} without where it went")
    else:
        fail(f"{where}: unknown status {status!r}")
    if status in ("played",) or status in NOT_AS_SCHEDULED:
        key = (row["scheduled_date"], visitor, host)
        if key not in scheduled:
            fail(f"{where}: no scheduled game {key}")
        else:
            seen_scheduled.setdefault(key, []).append(code)
            if status in NOT_AS_SCHEDULED and row["day_night"] != scheduled[key]:
                fail(f"{where}: day_night {row['day_night']}, the schedule {scheduled[key]}")


def check_calendar(program, code, rows, ics):
    lines = ics.split(b"\r\n")
    if not ics.endswith(b"\r\n") or b"\n" in ics.replace(b"\r\n", b""):
        fail(f"{program} --ics: a line not ended by CR LF")
    if any(len(line) > 75 for line in lines):
        fail(f"{program} --ics: a line longer than 75 octets")
    if not any(line.startswith(b" ") for line in lines):
        fail(f"{program} --ics: no folded line (the notice is longer than 75 octets)")
    calendar = icalendar.Calendar.from_ical(ics)
    events = [c for c in calendar.walk() if c.name == "VEVENT"]
    played = [e for e in events if e.get("STATUS") != "CANCELLED"]
    cancelled = [e for e in events if e.get("STATUS") == "CANCELLED"]
    rows_played = [r for r in rows if r["status"] in PLAYED or r["status"] == "postseason"]
    rows_cancelled = [r for r in rows if r["status"] in NOT_AS_SCHEDULED]
    if len(played) != len(rows_played) or len(cancelled) != len(rows_cancelled):
        fail(f"{program} --ics: {len(played)} games and {len(cancelled)} cancelled, "
             f"the page {len(rows_played)} and {len(rows_cancelled)}")
        return
    for event, row in zip(played, rows_played):
        opponent = row["opponent_code"]
        vs = " vs " if row["home_away"] == "home" else " at "
        innings = "" if row["innings"] == "9" else f" ({row['innings']})"
        summary = (f"{NICKNAMES[code]}{vs}{NICKNAMES[opponent]}: "
                   f"{row['result']} {row['runs']}-{row['opponent_runs']}{innings}")
        if str(event["SUMMARY"]) != summary:
            fail(f"{program} --ics: SUMMARY {event['SUMMARY']!r}, not {summary!r}")
        if event.decoded("DTSTART").isoformat() != row["date"]:
            fail(f"{program} --ics: {summary} on {event.decoded('DTSTART')}, not {row['date']}")
        if str(event["LOCATION"]) != f"{row['park']}, {row['city']}":
            fail(f"{program} --ics: LOCATION {event['LOCATION']!r}")
        description = str(event["DESCRIPTION"])
        wanted = [f"{row['wins']}-{row['losses']}", f"W {row['winning_pitcher']} (",
                  f"L {row['losing_pitcher']} ("]
        if row["saving_pitcher"]:
            wanted.append(f"S {row['saving_pitcher']} (")
        if row["attendance"]:
            wanted.append(f"Attendance {int(row['attendance']):,}.")
        if row["minutes"]:
            wanted.append(f"Time {int(row['minutes']) // 60}:{int(row['minutes']) % 60:02d}.")
        for text in wanted:
            if text not in description:
                fail(f"{program} --ics: DESCRIPTION {description!r} lacks {text!r}")
    for event, row in zip(cancelled, rows_cancelled):
        if event.decoded("DTSTART").isoformat() != row["scheduled_date"]:
            fail(f"{program} --ics: a cancelled game on {event.decoded('DTSTART')}")
        went = row["played_date"]
        months = ["Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct"]
        where = {"postponed": f"{months[int(went[5:7]) - 4]} {int(went[8:])}" if went else "",
                 "moved": "Moved, played", "not played": "Not played"}[row["status"]]
        if where not in str(event["DESCRIPTION"]):
            fail(f"{program} --ics: cancelled {row['scheduled_date']} does not say {where!r}")
    for event in events:
        uid = str(event["UID"])
        if uid in all_uids:
            fail(f"{program} --ics: UID {uid} twice")
        all_uids.add(uid)


for program, code in zip(PROGRAMS, CODES):
    csv_bytes = run(program, "--csv")
    if b"\n" in csv_bytes.replace(b"\r\n", b""):
        fail(f"{program} --csv: a line not ended by CR LF")
    rows = list(csv.DictReader(io.StringIO(csv_bytes.decode("utf-8"), newline="")))
    objects = json.loads(run(program, "--json").decode("utf-8"))
    lines = page_lines(program)
    postseason_rows = [r for r in rows if r["status"] == "postseason"]
    rows = rows[:len(rows) - len(postseason_rows)]
    if len(rows) != len(lines) or any(r["status"] == "postseason" for r in rows):
        fail(f"{program} --csv: {len(rows)} rows before the postseason's, the page {len(lines)} lines")
    for row in postseason_rows:
        check_postseason_row(program, code, row)
    # The JSON's objects are the CSV's rows, numbers as numbers and nothing as null.
    as_text = [{k: "" if v is None else str(v) for k, v in o.items()} for o in objects]
    if as_text != rows + postseason_rows:
        fail(f"{program}: --json and --csv differ")
    if any(isinstance(o["runs"], str) for o in objects):
        fail(f"{program} --json: runs as text")
    for row, line in zip(rows, lines):
        check_row(program, code, row, line)
    ics = run(program, "--ics")
    if run(program, "--ics") != ics:
        fail(f"{program} --ics: two runs give other bytes")
    check_calendar(program, code, rows + postseason_rows, ics)

# Every game of the log on both teams' pages once, every scheduled game on both once.
for key in games:
    if sorted(seen_games.get(key, [])) != sorted([key[2], key[3]]):
        fail(f"game {key} is on the pages of {seen_games.get(key)}")
for key in postseason:
    if sorted(seen_postseason.get(key, [])) != sorted([key[1], key[2]]):
        fail(f"postseason game {key} is on the pages of {seen_postseason.get(key)}")
for key in scheduled:
    if sorted(seen_scheduled.get(key, [])) != sorted([key[1], key[2]]):
        fail(f"scheduled game {key} is on the pages of {seen_scheduled.get(key)}")

# The Orioles' calendar, as a calendar program imports it.
orioles = icalendar.Calendar.from_ical(run("ALE-BAL", "--ics"))
events = [c for c in orioles.walk() if c.name == "VEVENT"]
cancelled = sum(1 for e in events if e.get("STATUS") == "CANCELLED")
if (len(events) - cancelled, cancelled) != (162, 4):
    fail(f"ALE-BAL --ics: {len(events) - cancelled} games and {cancelled} cancelled, not 162 and 4")

# The parts of the season: the standings on a date against the game log's records through it.
def records_through(date):
    counts = {code: [0, 0] for code in CODES}
    for (day, _, visitor, home), game in games.items():
        if day <= date:
            for side in (visitor, home):
                other = home if side == visitor else visitor
                counts[side][0 if game["runs"][side] > game["runs"][other] else 1] += 1
    return counts


for date, typed in (("1991-08-13", "Aug 13"), ("1991-04-08", "4/8"), ("1991-10-06", "6 Oct")):
    table = list(csv.DictReader(io.StringIO(run("ALE-BAL", "--standings", typed, "--csv").decode(),
                                            newline="")))
    counts = records_through(date)
    if len(table) != 26 or {r["team_code"] for r in table} != set(CODES):
        fail(f"--standings {typed}: {len(table)} rows, not the 26 teams")
    for r in table:
        if r["date"] != date or [int(r["wins"]), int(r["losses"])] != counts[r["team_code"]]:
            fail(f"--standings {typed}: {r['team_code']} {r['wins']}-{r['losses']} on {r['date']},"
                 f" the game log {counts[r['team_code']]} through {date}")
final = run("ALE-BAL", "--standings", "10/6").decode().split("\n")
plain = run("ALE-BAL").decode().split("\nFinal standings\n", 1)[1].split("\n\n     The", 1)[0]
if final[1] != "Final standings" or "\n".join(final[3:]).rstrip("\n") != plain.rstrip("\n"):
    fail("--standings 10/6 is not the plain text's final standings")

# One game's record: its line score and box against the source lines, every Orioles' game.
box = {}
with open(f"{source}/season1991/gamelog1991-box.csv", newline="") as f:
    for row in csv.reader(f):
        box[(iso(row[0]), row[1], row[2], row[3])] = row
with open(f"{source}/season1991/gamelog1991.csv", newline="") as f:
    log_lines = {(iso(r[0]), r[1], r[3], r[6]): r for r in csv.reader(f)}
for key, row in log_lines.items():
    if "BAL" not in (key[2], key[3]):
        continue
    options = ["--game", key[0]] + ([key[1]] if key[1] != "0" else []) + ["--json"]
    records = json.loads(run("ALE-BAL", *options))
    if len(records) != 1:
        fail(f"ALE-BAL {' '.join(options)}: {len(records)} records")
        continue
    r, b = records[0], box[key]
    wanted = {"visitor_code": key[2], "home_code": key[3], "visitor_line_score": row[19],
              "home_line_score": row[20], "visitor_runs": int(row[9]), "home_runs": int(row[10]),
              "visitor_hits": int(b[5]), "visitor_errors": int(b[28]), "home_hits": int(b[33]),
              "home_errors": int(b[56]), "visitor_at_bats": int(b[4]), "home_at_bats": int(b[32]),
              "visitor_starter": row[28], "home_starter": row[30],
              "date": key[0], "winning_pitcher": row[22]}
    for field, value in wanted.items():
        if r.get(field) != value:
            fail(f"ALE-BAL {' '.join(options)}: {field} {r.get(field)!r}, the source {value!r}")
opening = run("ALE-BAL", "--game", "4/8").decode()
for text in ("CHA 030 005 010", "BAL 100 000 000", "Jack McDowell", "Jeff Ballard", "50,213",
             "2:35"):
    if text not in opening:
        fail(f"ALE-BAL --game 4/8 lacks {text!r}:\n{opening}")

# The postseason: the Twins' 12 games, none for the Orioles.
twins = list(csv.DictReader(io.StringIO(run("ALW-MIN", "--postseason", "--csv").decode(),
                                        newline="")))
if [r["series"] for r in twins] != ["ALCS"] * 5 + ["World Series"] * 7:
    fail(f"ALW-MIN --postseason --csv: {[r['series'] for r in twins]}")
if run("ALE-BAL", "--postseason", "--csv").count(b"\r\n") != 1:
    fail("ALE-BAL --postseason --csv: rows for a team not in the postseason")
if "Game 7" not in run("ALW-MIN", "--postseason").decode():
    fail("ALW-MIN --postseason: no game 7")

# What does not fit ends with 2 and one line.
for options in (["--standings", "8/32"], ["--standings", "Smarch 3"], ["--game", "1990-08-13"],
                ["--standings"], ["--game", "4/9"], ["--ics", "--standings", "8/13"],
                ["--csv", "--json"], ["--postseason", "--game", "8/13"]):
    done = subprocess.run([f"{build}/ALE-BAL", *options], capture_output=True, check=False)
    if done.returncode != 2 or done.stdout or done.stderr.count(b"\n") != 1:
        fail(f"ALE-BAL {' '.join(options)}: exit {done.returncode}, {done.stderr!r}")

if failures:
    print(f"{len(failures)} failures")
    sys.exit(1)
print(f"26 teams: {len(games)} games, {len(postseason)} of the postseason and {len(scheduled)} "
      "scheduled games, each on both pages; "
      f"{len(all_uids)} UIDs, each once")
