#!/usr/bin/env python3
"""A soak of the running app: seeded random pans, zooms, taps on markers (galleries and
photos), the favourites and subscription lists and subscribing, against the sample backend,
for a bounded time, while the app's resident memory is sampled from /proc/<pid>/status.

    python3 scripts/soak.py [--minutes 5] [--seed 1] [--settle 30] [--phone|--tablet]
                            [--vector] [--budget-mib N] [--build DIR] [--shots DIR]

It needs a built tree (the yestermap and yestermap-sample-backend targets), xvfb-run and xdotool
(both in scripts/bootstrap.sh). Without a display of its own it runs itself under xvfb-run, in a
private session (scripts/test-session.sh) so the user's keyring and folders stay untouched.

It prints the peak resident memory (VmHWM), the settled one (the median of the last samples
after --settle seconds without input) and the sum of the caches' caps as the app logged them
at start; it exits 1 if the app died or its window never appeared.
"""

import argparse
import math
import os
import random
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
MIB = 1024 * 1024

# Before the program had one memory budget its caches' caps were fixed: tiles 128 MiB,
# photos 100 MiB, marker images 64 MiB.
FIXED_CAPS_MIB = {"tiles": 128, "images": 100, "marker images": 64}


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--minutes", type=float, default=5, help="time of random input (default 5)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the random input (default 1)")
    parser.add_argument("--settle", type=float, default=30, help="seconds without input before the settled figure")
    parser.add_argument("--sample", type=float, default=0.5, help="seconds between memory samples")
    parser.add_argument("--build", default=os.environ.get("YESTERMAP_BUILD_DIR", os.path.join(ROOT, "build")))
    parser.add_argument("--budget-mib", type=int, help="YESTERMAP_MEMORY_BUDGET_MIB for the app")
    parser.add_argument("--vector", action="store_true", help="the sample backend's vector map style")
    parser.add_argument("--shots", help="folder for screenshots (needs ImageMagick's import)")
    parser.add_argument("--shot-every", type=float, default=60, help="seconds between screenshots (default 60)")
    device = parser.add_mutually_exclusive_group()
    device.add_argument("--phone", action="store_const", dest="device", const="--phone")
    device.add_argument("--tablet", action="store_const", dest="device", const="--tablet")
    parser.set_defaults(device="--phone")
    return parser.parse_args()


def run_under_xvfb():
    """Runs this script again under its own virtual display and private session."""
    for tool in ("xvfb-run", "xdotool"):
        if not shutil.which(tool):
            sys.exit(f"soak: {tool} is missing; scripts/bootstrap.sh installs it")
    command = ["xvfb-run", "-a", "-s", "-screen 0 1280x1024x24 -nolisten tcp",
               "bash", os.path.join(ROOT, "scripts", "test-session.sh"), sys.executable] + sys.argv
    environment = dict(os.environ, YM_SOAK_DISPLAY="1")
    sys.exit(subprocess.call(command, env=environment))


def start_backend(build):
    binary = os.path.join(build, "tools", "sample-backend", "yestermap-sample-backend")
    process = subprocess.Popen([binary, "--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
    deadline = time.monotonic() + 20
    while time.monotonic() < deadline:
        line = process.stdout.readline()
        if not line:
            break
        found = re.match(r"^listening on (http://127\.0\.0\.1:\d+)$", line.strip())
        if found:
            # Keep draining its output so that it never blocks on a full pipe.
            threading.Thread(target=lambda: process.stdout.read(), daemon=True).start()
            return process, found.group(1)
    process.kill()
    sys.exit("soak: the sample backend did not start")


def app_environment(base, vector, budget_mib):
    environment = dict(os.environ)
    environment.update({
        "YESTERMAP_ARCHIVE_URL": base,
        "YESTERMAP_DATABASE_URL": base,
        "YESTERMAP_FUNCTIONS_URL": base + "/{project}/{region}/{name}",
        "YESTERMAP_PUSH_GATEWAY_URL": base + "/push",
        "YESTERMAP_PLACES_URL": base,
        "YESTERMAP_GEOCODER_URL": base,
        # The sample backend takes any key; each run makes up its own.
        "YESTERMAP_MAPS_API_KEY": "sample-" + os.urandom(8).hex(),
        "YESTERMAP_MAP_STYLE_URL": base + "/map/vector/style.json" if vector else "builtin:basemap",
    })
    if budget_mib:
        environment["YESTERMAP_MEMORY_BUDGET_MIB"] = str(budget_mib)
    return environment


def xdotool(*arguments, check=False):
    result = subprocess.run(["xdotool", *map(str, arguments)], capture_output=True, text=True, timeout=20)
    if check and result.returncode != 0:
        raise RuntimeError(f"xdotool {' '.join(map(str, arguments))}: {result.stderr.strip()}")
    return result.stdout


def find_window(pid, timeout=60):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for window in xdotool("search", "--onlyvisible", "--pid", pid).split():
            geometry = dict(re.findall(r"^(\w+)=(\d+)$", xdotool("getwindowgeometry", "--shell", window), re.M))
            if int(geometry.get("WIDTH", 0)) > 100 and int(geometry.get("HEIGHT", 0)) > 100:
                return window, int(geometry["X"]), int(geometry["Y"]), int(geometry["WIDTH"]), int(geometry["HEIGHT"])
        time.sleep(0.5)
    return None


class Memory:
    """Samples VmRSS and VmHWM of a process until stopped."""

    def __init__(self, pid, interval):
        self.pid = pid
        self.interval = interval
        self.samples = []  # (seconds since start, rss KiB, hwm KiB)
        self._stop = threading.Event()
        self._start = time.monotonic()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def read(self):
        try:
            with open(f"/proc/{self.pid}/status") as status:
                fields = dict(line.split(":", 1) for line in status if ":" in line)
            return int(fields["VmRSS"].split()[0]), int(fields["VmHWM"].split()[0])
        except (OSError, KeyError, ValueError):
            return None

    def _run(self):
        while not self._stop.is_set():
            sample = self.read()
            if sample:
                self.samples.append((time.monotonic() - self._start, *sample))
            self._stop.wait(self.interval)

    def stop(self):
        self._stop.set()
        self._thread.join()


class Driver:
    """Random input in the app's window, in points of the device it stands in for."""

    def __init__(self, window, seed):
        self.window, self.x, self.y, self.width, self.height = window
        self.random = random.Random(seed)
        self.counts = {}

    def at(self, fx, fy):
        return self.x + int(self.width * fx), self.y + int(self.height * fy)

    def move(self, point):
        xdotool("mousemove", point[0], point[1])

    def click(self, point):
        self.move(point)
        xdotool("click", "1")

    def drag(self, start, end, steps=8):
        self.move(start)
        xdotool("mousedown", "1")
        for step in range(1, steps + 1):
            self.move((start[0] + (end[0] - start[0]) * step // steps, start[1] + (end[1] - start[1]) * step // steps))
            time.sleep(0.015)
        xdotool("mouseup", "1")

    def map_point(self):
        # Clear of the search button above and the buttons and slider below.
        return self.at(self.random.uniform(0.1, 0.9), self.random.uniform(0.2, 0.75))

    def back(self):
        # A pushed screen goes back with its top-left button, a presented one closes with its
        # top-right one; on the map that one opens the search, so it is pressed every other time.
        xdotool("key", "Escape")
        time.sleep(0.2)
        self.click(self.at(0.06, 0.075))
        if self.random.random() < 0.5:
            time.sleep(0.3)
            self.click(self.at(0.913, 0.084))

    def step(self):
        actions = [
            (25, self.pan),
            (18, self.zoom),
            (22, self.tap_map),
            (5, self.favourites),
            (6, self.subscriptions),
            (6, self.subscribe),
            (5, self.scroll_list),
            (3, self.years),
            (10, self.back),
        ]
        total = sum(weight for weight, _ in actions)
        pick = self.random.uniform(0, total)
        for weight, action in actions:
            pick -= weight
            if pick <= 0:
                break
        self.counts[action.__name__] = self.counts.get(action.__name__, 0) + 1
        action()
        return action.__name__

    def pan(self):
        start = self.map_point()
        length = self.random.uniform(0.1, 0.5) * self.width
        direction = self.random.uniform(0, 6.283)
        end = (int(start[0] + length * math.cos(direction)), int(start[1] + length * math.sin(direction)))
        end = (min(max(end[0], self.x + 5), self.x + self.width - 5), min(max(end[1], self.y + 5), self.y + self.height - 5))
        self.drag(start, end)

    def zoom(self):
        self.move(self.map_point())
        # Mostly in, as a user looking for photos does; out again now and then.
        button = "4" if self.random.random() < 0.55 else "5"
        xdotool("click", "--repeat", self.random.randint(1, 4), "--delay", "60", button)

    def tap_map(self):
        # A photo's marker opens the gallery of the photos around it; a cluster zooms in.
        self.click(self.map_point())
        time.sleep(0.8)
        # In a gallery: page through the photos, as a user swiping does.
        for _ in range(self.random.randint(0, 6)):
            middle = self.random.uniform(0.3, 0.7)
            sign = self.random.choice((-1, 1, 1))
            self.drag(self.at(0.5 + 0.3 * sign, middle), self.at(0.5 - 0.3 * sign, middle))
            time.sleep(0.3)

    def years(self):
        # One of the year slider's two handles, some way along.
        handle = self.random.choice((0.43, 0.905))
        self.drag(self.at(handle, 0.918), self.at(handle + self.random.uniform(-0.3, 0.3), 0.918))

    def favourites(self):
        self.click(self.at(0.198, 0.918))
        time.sleep(0.5)
        self.scroll_list()

    def subscriptions(self):
        self.click(self.at(0.085, 0.918))
        time.sleep(0.5)
        self.click(self.at(0.5, self.random.uniform(0.2, 0.6)))

    def subscribe(self):
        self.click(self.at(0.91, 0.866))
        time.sleep(0.5)
        self.click(self.at(0.5, self.random.uniform(0.5, 0.9)))

    def scroll_list(self):
        self.move(self.at(0.5, self.random.uniform(0.3, 0.7)))
        xdotool("click", "--repeat", self.random.randint(2, 10), "--delay", "30", self.random.choice("4555"))


def caps_from_log(path):
    """The caches' caps the app logged at start, or None when this build logs none."""
    try:
        with open(path, errors="replace") as log:
            text = log.read()
    except OSError:
        return None
    found = re.search(r"memory: budget (\d+) MiB for a window of (\d+)x(\d+) pixels: tiles (\d+), images (\d+), "
                      r"marker images (\d+), vector tiles (\d+) MiB", text)
    if not found:
        return None
    budget, width, height, tiles, images, markers, vector = map(int, found.groups())
    return {"budget": budget, "window": f"{width}x{height}", "tiles": tiles, "images": images,
            "marker images": markers, "vector tiles": vector}


def main():
    arguments = parse_arguments()
    if os.environ.get("YM_SOAK_DISPLAY") != "1":
        run_under_xvfb()

    app_binary = os.path.join(arguments.build, "app", "yestermap")
    if not os.access(app_binary, os.X_OK):
        sys.exit(f"soak: no app at {app_binary}; build the yestermap and yestermap-sample-backend targets first")
    backend, base = start_backend(arguments.build)
    work = tempfile.mkdtemp(prefix="soak-")
    log_path = os.path.join(work, "app.log")
    app = None
    status = 0
    try:
        with open(log_path, "w") as log:
            app = subprocess.Popen([app_binary, arguments.device], stdout=log, stderr=subprocess.STDOUT,
                                   env=app_environment(base, arguments.vector, arguments.budget_mib))
        memory = Memory(app.pid, arguments.sample)
        window = find_window(app.pid)
        if not window:
            print(f"soak: the app's window did not appear; its log: {log_path}", file=sys.stderr)
            status = 1
            return status
        xdotool("windowactivate", window[0])
        time.sleep(3)  # the launch screen and the first markers
        driver = Driver(window, arguments.seed)
        print(f"soak: seed {arguments.seed}, {arguments.minutes:g} min of input, window {window[3]}x{window[4]}, "
              f"app pid {app.pid}", flush=True)
        end = time.monotonic() + arguments.minutes * 60
        next_shot = time.monotonic()
        steps = 0
        while time.monotonic() < end and app.poll() is None:
            action = driver.step()
            steps += 1
            time.sleep(driver.random.uniform(0.05, 0.4))
            if arguments.shots and time.monotonic() >= next_shot:
                os.makedirs(arguments.shots, exist_ok=True)
                subprocess.run(["import", "-window", "root", os.path.join(arguments.shots, f"soak-{steps:05d}-{action}.png")],
                               capture_output=True, timeout=20)
                next_shot = time.monotonic() + arguments.shot_every
        if app.poll() is not None:
            print(f"soak: the app ended during the soak (status {app.returncode}); its log: {log_path}",
                  file=sys.stderr)
            status = 1
            return status
        # Leave every screen, then no input at all while it settles.
        for _ in range(4):
            driver.back()
            time.sleep(0.3)
        input_end = time.monotonic() - memory._start
        time.sleep(arguments.settle)
        memory.stop()
        if app.poll() is not None:
            print(f"soak: the app ended while settling (status {app.returncode}); its log: {log_path}",
                  file=sys.stderr)
            status = 1
            return status

        samples = memory.samples
        peak_rss = max(rss for _, rss, _ in samples)
        hwm = max(hwm for _, _, hwm in samples)
        settling = [rss for at, rss, _ in samples if at >= input_end + arguments.settle * 2 / 3] or [samples[-1][1]]
        settled = statistics.median(settling)
        caps = caps_from_log(log_path)
        print(f"soak: {steps} actions: " + ", ".join(f"{name} {count}" for name, count in sorted(driver.counts.items())))
        print(f"soak: peak RSS {hwm / 1024:.0f} MiB (VmHWM; sampled peak {peak_rss / 1024:.0f} MiB)")
        print(f"soak: settled RSS {settled / 1024:.0f} MiB ({arguments.settle:g} s after the last input)")
        if caps:
            listed = ", ".join(f"{name} {caps[name]}" for name in ("tiles", "images", "marker images", "vector tiles"))
            total = caps["tiles"] + caps["images"] + caps["marker images"]
            print(f"soak: cache caps {total} MiB ({listed} MiB, the last not yet in use; "
                  f"budget {caps['budget']} MiB, window {caps['window']} pixels)")
        else:
            listed = ", ".join(f"{name} {cap}" for name, cap in FIXED_CAPS_MIB.items())
            print(f"soak: cache caps {sum(FIXED_CAPS_MIB.values())} MiB ({listed} MiB: this build's fixed caps)")
    finally:
        if app and app.poll() is None:
            app.send_signal(signal.SIGTERM)
            try:
                app.wait(10)
            except subprocess.TimeoutExpired:
                app.kill()
                app.wait()
        backend.terminate()
        try:
            backend.wait(10)
        except subprocess.TimeoutExpired:
            backend.kill()
        if status == 0:
            shutil.rmtree(work, ignore_errors=True)
    return status


if __name__ == "__main__":
    sys.exit(main())
