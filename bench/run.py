#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The benchmark: builds an optimised zelcust, generates the cases, and
reports for each the median wall time, the instruction count and the peak
resident memory beside the baselines (cat of the same files, a process that
does nothing) and the targets. The instruction counts and the memory gate
(exit status 1 while one is missed); the wall times are reported beside
them."""
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.join(ROOT, "build-bench")
CASES = os.path.join(BUILD, "cases")
ZELCUST = os.path.join(BUILD, "zelcust")
ZELCUST_LSP = os.path.join(BUILD, "zelcust-lsp")
DEVNULL = subprocess.DEVNULL


def sh(*cmd, **kw):
    subprocess.run(cmd, check=True, **kw)


def build():
    sh("cmake", "-S", ROOT, "-B", BUILD, "-DCMAKE_BUILD_TYPE=Release", "-DBUILD_TESTING=OFF", "-DZELCUST_STATIC_RUNTIME=ON",
       stdout=DEVNULL)
    sh("cmake", "--build", BUILD, "--target", "zelcust", stdout=DEVNULL)
    # The language server, where the distribution's nlohmann-json is there.
    subprocess.run(["cmake", "--build", BUILD, "--target", "zelcust-lsp"], stdout=DEVNULL, stderr=DEVNULL)


def run_once(cmd, cwd):
    start = time.perf_counter()
    subprocess.run(cmd, cwd=cwd, stdout=DEVNULL, stderr=DEVNULL)
    return time.perf_counter() - start


def walls(commands, rounds):
    """The median and the fastest wall time, in seconds, of each of
    `commands` (name -> (cmd, cwd)). The runs are interleaved, one of each
    command per round, so that a burst of load on a shared machine slows
    every command alike instead of one case."""
    times = {name: [] for name in commands}
    for name, (cmd, cwd) in commands.items():
        run_once(cmd, cwd)  # warms the page cache
    for _ in range(rounds):
        for name, (cmd, cwd) in commands.items():
            times[name].append(run_once(cmd, cwd))
    return {name: (statistics.median(t), min(t)) for name, t in times.items()}


def instructions(cmd, cwd):
    if not shutil.which("valgrind"):
        return None
    r = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null"] + cmd,
                       cwd=cwd, stdout=DEVNULL, stderr=subprocess.PIPE, text=True)
    m = re.search(r"Collected : (\d+)", r.stderr)
    return int(m.group(1)) if m else None


def peak_rss_kb(cmd, cwd):
    r = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, stdout=DEVNULL,
                       stderr=subprocess.PIPE, text=True)
    m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
    return int(m.group(1)) if m else None


def measure(name, cmd, cwd, files):
    cat = ["cat"] + files
    row = {"name": name, "cmd": cmd, "cat": cat, "cwd": cwd}
    row["instr"] = instructions(cmd, cwd)
    row["cat_instr"] = instructions(cat, cwd)
    row["true_instr"] = instructions(["true"], cwd)
    row["rss"] = peak_rss_kb(cmd, cwd)
    row["cat_rss"] = peak_rss_kb(cat, cwd)
    row["true_rss"] = peak_rss_kb(["true"], cwd)
    row["bytes"] = sum(os.path.getsize(os.path.join(cwd, f)) for f in files)
    return row


def time_rows(rows, empty, rounds):
    """Fills in the wall times of every row and returns zelcust's time on
    the empty configuration, all from the same interleaved rounds."""
    commands = {"empty": empty, "true": (["true"], rows[0]["cwd"])}
    for i, r in enumerate(rows):
        commands[i] = (r["cmd"], r["cwd"])
        commands[("cat", i)] = (r["cat"], r["cwd"])
    t = walls(commands, rounds)
    for i, r in enumerate(rows):
        r["time"], r["best"] = t[i]
        r["cat_time"], r["cat_best"] = t[("cat", i)]
        r["true_time"], r["true_best"] = t["true"]
    return t["empty"][0]


def write_peer_inputs(directory, size):
    """A .po file for msgfmt and a terminfo source for tic, each of about
    `size` bytes: the text-table compilers that zelcust is measured beside."""
    os.makedirs(directory, exist_ok=True)
    po = os.path.join(directory, "peer.po")
    with open(po, "w") as f:
        f.write('msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\n')
        n = 0
        while f.tell() < size:
            f.write('msgid "message number %d, with some text"\nmsgstr "Nachricht %d, mit etwas Text"\n\n' % (n, n))
            n += 1
    ti = os.path.join(directory, "peer.ti")
    with open(ti, "w") as f:
        n = 0
        while f.tell() < size:
            f.write("t%d|terminal number %d,\n\tam, xenl, cols#80, lines#24, it#8, bel=^G, cr=\\r,\n"
                    "\tclear=\\E[H\\E[J, cup=\\E[%%i%%p1%%d;%%p2%%dH, el=\\E[K, ind=\\n, kcuu1=\\EOA,\n" % (n, n))
            n += 1
    return po, ti


def lsp_session(directory, edits):
    """The bytes of a language-server session on the largest configuration:
    initialize, the main file opened, `edits` changes of it (each a new
    comment line), shutdown and exit."""
    path = os.path.join(directory, "zel.cfg")
    uri = "file://" + path
    with open(path, "rb") as f:
        text = f.read().decode("cp932")

    def framed(message):
        body = json.dumps(message).encode()
        return b"Content-Length: %d\r\n\r\n" % len(body) + body

    out = framed({"jsonrpc": "2.0", "id": 1, "method": "initialize", "params": {"capabilities": {}}})
    out += framed({"jsonrpc": "2.0", "method": "textDocument/didOpen",
                   "params": {"textDocument": {"uri": uri, "languageId": "zelcust", "version": 1, "text": text}}})
    for i in range(edits):
        out += framed({"jsonrpc": "2.0", "method": "textDocument/didChange",
                       "params": {"textDocument": {"uri": uri, "version": i + 2},
                                  "contentChanges": [{"text": text + "; edit %d\n" % i}]}})
    out += framed({"jsonrpc": "2.0", "id": 2, "method": "shutdown"}) + framed({"jsonrpc": "2.0", "method": "exit"})
    name = os.path.join(directory, "session%d" % edits)
    with open(name, "wb") as f:
        f.write(out)
    return name


def measure_lsp(largest):
    """What a change of the largest configuration costs the language server:
    instructions per change (sessions of 10 and of no changes), the wall
    time per change (200 changes), the peak memory after 10 and after 200."""
    if not os.path.exists(ZELCUST_LSP):
        return None
    sessions = {n: lsp_session(largest, n) for n in (0, 10, 200)}

    def run(cmd, n, counted=None):
        with open(sessions[n], "rb") as f:
            return subprocess.run(cmd, stdin=f, cwd=largest, stdout=DEVNULL, stderr=subprocess.PIPE, text=True)

    def instr(n):
        r = run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", ZELCUST_LSP], n)
        m = re.search(r"Collected : (\d+)", r.stderr)
        return int(m.group(1)) if m else None

    def rss(n):
        r = run(["/usr/bin/time", "-v", ZELCUST_LSP], n)
        m = re.search(r"Maximum resident set size \(kbytes\): (\d+)", r.stderr)
        return int(m.group(1)) if m else None

    row = {}
    if shutil.which("valgrind"):
        none, ten = instr(0), instr(10)
        row["instr"] = (ten - none) / 10 if none and ten else None
    times = []
    for _ in range(3):
        start = time.perf_counter()
        run([ZELCUST_LSP], 200)
        middle = time.perf_counter()
        run([ZELCUST_LSP], 0)
        times.append(((middle - start) - (time.perf_counter() - middle)) / 200)
    row["time"] = statistics.median(times)
    row["rss10"], row["rss200"] = rss(10), rss(200)
    # The CLI's compile of the same files, as it is by default, and as it
    # makes what the server publishes: every file read as its bytes say,
    # the unused names, JSON.
    row["cli"] = instructions([ZELCUST, "--check", "zel.cfg"], largest)
    row["cli_same"] = instructions([ZELCUST, "--check", "--input-charset=auto", "--warn=unused",
                                    "--diagnostics=json", "zel.cfg"], largest)
    return row


def fmt_instr(n):
    return "-" if n is None else "%.1fM" % (n / 1e6)


def main():
    runs = int(os.environ.get("BENCH_RUNS", "31"))
    build()
    shutil.rmtree(CASES, ignore_errors=True)
    largest = os.path.join(CASES, "largest")
    gen = os.path.join(ROOT, "bench", "gen_config.py")
    sh(sys.executable, gen, "largest", largest)
    sh(os.path.join(ROOT, "tools", "make_standin.sh"), os.path.join(largest, "zel.com"))
    dense_dir = os.path.join(CASES, "dense")
    os.makedirs(dense_dir)
    sh(os.path.join(ROOT, "tools", "make_standin.sh"), os.path.join(dense_dir, "zel.com"))
    for mb in (1, 2, 4, 8):
        sh(sys.executable, gen, "dense", os.path.join(dense_dir, "dense%d.cfg" % mb), str(mb))

    # zelcust's own fixed cost: an empty configuration.
    with open(os.path.join(dense_dir, "empty.cfg"), "w") as f:
        f.write("")
    # The cases just written are flushed first: their write-back would slow
    # the runs' own syncs.
    os.sync()

    rows = []
    files = sorted(f for f in os.listdir(largest) if f.endswith(".cfg"))
    check = subprocess.run([ZELCUST, "zel.cfg", "zel.com"], cwd=largest, capture_output=True)
    if check.returncode != 0:
        sys.exit("the largest configuration does not compile cleanly:\n" +
                 check.stdout.decode("cp932", "replace")[:2000])
    rows.append(measure("(a) largest legal", [ZELCUST, "zel.cfg", "zel.com"], largest, files))
    for mb in (1, 2, 4, 8):
        name = "dense%d.cfg" % mb
        rows.append(measure("(b) %d MB" % mb, [ZELCUST, name, "zel.com"], dense_dir, [name]))
    empty = ([ZELCUST, "empty.cfg", "zel.com"], dense_dir)
    empty_time = time_rows(rows, empty, runs)
    # The largest run against the empty one in rounds of their own: among
    # the large runs above, the empty run's writing and syncing wait longer,
    # which would flatter the ratio.
    pair = walls({"largest": (rows[0]["cmd"], rows[0]["cwd"]), "empty": empty}, runs)

    # The peers, on inputs of the size of the 1 MB dense file (tic takes
    # seconds a MB, and callgrind many times that); zelcust's cost per MB is
    # the same from 1 to 8 MB.
    peers = []
    peer_dir = os.path.join(CASES, "peers")
    po, ti = write_peer_inputs(peer_dir, rows[1]["bytes"])
    if shutil.which("msgfmt"):
        peers.append(("msgfmt", ["msgfmt", "-o", "/dev/null", po], po))
    if shutil.which("tic"):
        os.makedirs(os.path.join(peer_dir, "terminfo"), exist_ok=True)
        peers.append(("tic", ["tic", "-o", os.path.join(peer_dir, "terminfo"), ti], ti))
    peer_rows = []
    for name, cmd, path in peers:
        t = walls({name: (cmd, peer_dir)}, 3)[name]
        peer_rows.append({"name": name, "bytes": os.path.getsize(path), "time": t[0],
                          "instr": instructions(cmd, peer_dir), "rss": peak_rss_kb(cmd, peer_dir)})

    server = measure_lsp(largest)

    print("Wall times are medians of %d interleaved runs, with the fastest run in brackets;" % runs)
    print("instructions are counted by callgrind; peak resident memory by /usr/bin/time -v.")
    print("%-18s %9s %16s %14s %14s %8s %8s %7s %7s %7s" %
          ("case", "bytes", "wall ms", "cat ms", "true ms", "instr", "cat", "rss kB",
           "cat kB", "true kB"))
    for r in rows:
        print("%-18s %9d %7.2f (%6.2f) %6.2f (%5.2f) %6.2f (%5.2f) %8s %8s %7s %7s %7s" %
              (r["name"], r["bytes"], r["time"] * 1e3, r["best"] * 1e3, r["cat_time"] * 1e3,
               r["cat_best"] * 1e3, r["true_time"] * 1e3, r["true_best"] * 1e3,
               fmt_instr(r["instr"]), fmt_instr(r["cat_instr"]), r["rss"], r["cat_rss"],
               r["true_rss"]))

    for p in peer_rows:
        print("%-18s %9d %7.2f %47s %7s" % (p["name"], p["bytes"], p["time"] * 1e3, fmt_instr(p["instr"]), p["rss"]))
    if not peer_rows:
        print("(msgfmt and tic are not installed: no peers)")

    # The gates are what callgrind and the kernel count, which do not move
    # with the machine's load; the wall times, measured in the same run, are
    # reported beside them against their own targets and decide nothing.
    print()
    ok = True

    def line(text, value, limit, good, kind):
        print("%-62s %8.2f  (%s %s)  %s" % (text, value, kind, limit, "met" if good else "MISSED"))

    def gate(text, value, limit, good):
        nonlocal ok
        ok = ok and good
        line(text, value, limit, good, "gate")

    def reported(text, value, limit, good):
        line(text, value, limit, good, "wall target")

    def note(text, value):
        print("%-62s %8.2f" % (text, value))

    a = rows[0]
    b8 = rows[4]
    print("Gates: instructions (callgrind) and memory; make bench exits 1 while one is missed.")
    if b8["instr"]:
        per_mb = b8["instr"] / (b8["bytes"] / (1 << 20)) / 1e6
        gate("(b) M instructions per MB, 8 MB", per_mb, "<= 40", per_mb <= 40)
    if a["instr"]:
        gate("(a) M instructions of the largest legal configuration", a["instr"] / 1e6, "<= 9",
             a["instr"] <= 9e6)
    if all(r["instr"] for r in rows[1:]):
        instr_per_mb = [r["instr"] / (r["bytes"] / (1 << 20)) for r in rows[1:]]
        flat = max(instr_per_mb) / min(instr_per_mb)
        gate("(b) largest / smallest instructions per MB, 1 to 8 MB", flat, "<= 1.2", flat <= 1.2)
    worst = max(r["rss"] for r in rows)
    gate("peak resident memory, MB, worst case", worst / 1024, "< 8", worst < 8 * 1024)

    if server and server.get("instr") and server["cli_same"]:
        ratio = server["instr"] / server["cli_same"]
        gate("(c) language server: instructions of a change / the CLI's same compile", ratio, "<= 1.2",
             ratio <= 1.2)
        note("    M instructions of a change", server["instr"] / 1e6)
        note("    M instructions of zelcust --check --input-charset=auto --warn=unused --diagnostics=json",
             server["cli_same"] / 1e6)
        note("    the change / zelcust --check as it is by default", server["instr"] / server["cli"])
    if server:
        gate("(c) language server: peak memory, 200 changes / 10 changes", server["rss200"] / server["rss10"],
             "<= 1.1", server["rss200"] <= 1.1 * server["rss10"])
    else:
        print("(zelcust-lsp is not built: nlohmann-json is missing)")

    print()
    print("Wall times, reported beside the gates (medians: they move with the machine's load).")
    largest_alone, empty_alone = pair["largest"][0], pair["empty"][0]
    reported("(a) wall time / an empty run's wall time, in rounds of the two", largest_alone / empty_alone,
             "<= 1.3", largest_alone <= 1.3 * empty_alone)
    note("    the largest run, ms", largest_alone * 1e3)
    note("    the empty run, ms", empty_alone * 1e3)
    note("zelcust on an empty configuration among all the runs, ms", empty_time * 1e3)
    reported("(a) wall time / cat wall time", a["time"] / a["cat_time"], "<= 1.5",
             a["time"] <= 1.5 * a["cat_time"])
    # What no configuration can go below: starting, writing, syncing and
    # renaming the image.
    note("    zelcust on an empty configuration / the same cat", empty_time / a["cat_time"])
    mbps = b8["bytes"] / (1 << 20) / b8["time"]
    reported("(b) MB of configuration per second, 8 MB", mbps, ">= 100", mbps >= 100)
    note("    the same for the fastest run", b8["bytes"] / (1 << 20) / b8["best"])
    if server:
        note("(c) language server: ms of wall time a change, 200 changes", server["time"] * 1e3)
    per_mb = [(r["time"] - empty_time) / (r["bytes"] / (1 << 20)) for r in rows[1:]]
    spread = max(per_mb) / min(per_mb)
    reported("(b) largest / smallest time per MB, 1 to 8 MB (net of the empty run)", spread, "<= 1.2",
             spread <= 1.2)
    raw = [r["time"] / (r["bytes"] / (1 << 20)) for r in rows[1:]]
    note("    the same without subtracting anything", max(raw) / min(raw))

    print()
    print("Peers, on 1 MB of their own languages.")
    for p in peer_rows:
        mb = p["bytes"] / (1 << 20)
        print("%-62s %8.2f" % ("(b) %s's time per MB (1 MB) / zelcust's (8 MB)" % p["name"],
                               (p["time"] / mb) / (b8["time"] / (b8["bytes"] / (1 << 20)))))
        if p["instr"] and b8["instr"]:
            print("%-62s %8.2f" % ("    the same in instructions", (p["instr"] / mb) / (b8["instr"] / (b8["bytes"] / (1 << 20)))))
        print("%-62s %8.2f" % ("    its peak memory / zelcust's", p["rss"] / b8["rss"]))
    return 0 if ok else 1


if __name__ == "__main__":
    sys.exit(main())
