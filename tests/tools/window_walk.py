#!/usr/bin/env python3
"""A player's walk through the game in a real window: garage, ride, pause, settings, resume,
crash, result (and its advert), back to the garage; once with the keyboard alone and once
with the mouse alone. Input goes to the window through xdotool on an Xvfb display; each step
waits for the state it should reach, read from the game's own dumps (a script makes the
game dump its state every few frames), so a slow machine only makes the walk slower.

usage: window_walk.py OVERTAKE_BINARY [keyboard|mouse ...]
Exits 77 (a skip) with the reason when Xvfb or xdotool is missing.
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import time

DUMP_EVERY = 15          # frames between the game's dumps
STEP_TIMEOUT = 40.0      # seconds a step may take on a loaded machine
SKIP = 77


def fail(msg):
    print("window walk: FAILED: " + msg, flush=True)
    sys.exit(1)


class Game:
    def __init__(self, binary, display, work):
        self.display = display
        self.work = work
        self.dump = os.path.join(work, "state.json")
        script = os.path.join(work, "dumps.txt")
        with open(script, "w") as f:
            for frame in range(DUMP_EVERY, 60 * 60 * 10, DUMP_EVERY):
                f.write("%d dump %s\n" % (frame, self.dump))
        env = dict(os.environ, DISPLAY=display, SDL_VIDEODRIVER="x11", ALSOFT_DRIVERS="null")
        env.pop("SDL_AUDIODRIVER", None)
        self.proc = subprocess.Popen(
            [binary, "--windowed", "--quiet", "--seed", "1", "--data-dir",
             os.path.join(work, "data"), "--input", script],
            env=env, stdout=subprocess.DEVNULL, stderr=open(os.path.join(work, "game.log"), "w"))
        self.window = None
        self.last = None

    def xdotool(self, *args):
        r = subprocess.run(["xdotool"] + list(args), env=dict(os.environ, DISPLAY=self.display),
                           capture_output=True, text=True, timeout=30)
        return r.stdout.strip()

    def find_window(self):
        deadline = time.time() + STEP_TIMEOUT
        while time.time() < deadline:
            if self.proc.poll() is not None:
                fail("the game exited with %s" % self.proc.returncode)
            ids = self.xdotool("search", "--pid", str(self.proc.pid)).split()
            if ids:
                self.window = ids[-1]
                self.xdotool("windowfocus", "--sync", self.window)
                return
            time.sleep(0.2)
        fail("no window")

    def state(self):
        """The latest complete dump (a dump being written is skipped)."""
        try:
            with open(self.dump) as f:
                self.last = json.load(f)
        except (OSError, ValueError):
            pass
        return self.last

    def wait(self, what, test):
        deadline = time.time() + STEP_TIMEOUT
        while time.time() < deadline:
            if self.proc.poll() is not None:
                fail("the game exited with %s while waiting for %s" % (self.proc.returncode, what))
            s = self.state()
            if s is not None and test(State(s)):
                print("  ok: " + what, flush=True)
                return State(s)
            time.sleep(0.1)
        fail("timed out waiting for " + what)

    def key(self, *keys):
        self.xdotool("windowfocus", "--sync", self.window)
        for k in keys:
            self.xdotool("key", "--delay", "60", k)
            time.sleep(0.12)

    def key_down(self, k):
        self.xdotool("windowfocus", "--sync", self.window)
        self.xdotool("keydown", k)

    def key_up(self, k):
        self.xdotool("keyup", k)

    def window_point(self, rect):
        geo = {}
        for line in self.xdotool("getwindowgeometry", "--shell", self.window).splitlines():
            k, _, v = line.partition("=")
            geo[k] = int(v)
        w, h = geo["WIDTH"], geo["HEIGHT"]
        scale = min(w / 1280.0, h / 720.0)
        ox, oy = (w - 1280 * scale) / 2, (h - 720 * scale) / 2
        x, y = rect[0] + rect[2] / 2, rect[1] + rect[3] / 2
        return int(ox + x * scale), int(oy + y * scale)

    def move_to(self, path):
        rect = State(self.state()).rect(path)
        if rect is None:
            fail("no rectangle for " + path)
        x, y = self.window_point(rect)
        self.xdotool("mousemove", "--window", self.window, str(x), str(y))
        time.sleep(0.1)

    def click(self, path):
        self.move_to(path)
        self.xdotool("click", "1")
        time.sleep(0.15)

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()


class State:
    def __init__(self, dump):
        self.dump = dump
        self.objects = {o["path"]: o for o in dump["objects"]}

    def scene(self):
        return self.dump.get("scene")

    def shown(self, path):
        o = self.objects.get(path)
        return bool(o and o.get("activeInHierarchy"))

    def field(self, path, component, name):
        o = self.objects.get(path)
        for c in (o or {}).get("components", []):
            if c.get("type") == component:
                return c.get("fields", {}).get(name)
        return None

    def selected(self, path):
        o = self.objects.get(path)
        return bool(o) and any(c.get("fields", {}).get("selected") for c in o["components"])

    def rect(self, path):
        return self.field(path, "UiRect", "rect")


RACE = "RaceInterface/Overlays/"


def walk(game, device):
    keys = device == "keyboard"
    print("walk with the " + device, flush=True)
    game.find_window()
    game.wait("the garage" + (", Play selected" if keys else ""),
              lambda s: s.scene() == "Garage" and s.shown("GarageMenu/MainPanel") and
              (not keys or s.selected("GarageMenu/MainPanel/Play")))
    if keys:
        game.key("Return")
        game.wait("the drive modes, Select selected",
                  lambda s: s.selected("GarageMenu/ModePanel/Select"))
        game.key("Return")
        game.wait("the levels, Ride selected", lambda s: s.selected("GarageMenu/LevelPanel/Start"))
        game.key("Return")
    else:
        game.click("GarageMenu/MainPanel/Play")
        game.wait("the drive modes", lambda s: s.shown("GarageMenu/ModePanel"))
        game.click("GarageMenu/ModePanel/Select")
        game.wait("the levels", lambda s: s.shown("GarageMenu/LevelPanel"))
        game.click("GarageMenu/LevelPanel/Start")
    game.wait("the ride", lambda s: s.scene() == "Level1" and s.shown("RaceInterface/Hud/PauseButton")
              and s.dump.get("timeScale") == 1)

    if keys:
        game.key("Escape")
    else:
        game.click("RaceInterface/Hud/PauseButton")
    game.wait("paused", lambda s: s.shown(RACE + "Pause") and s.dump.get("timeScale") == 0)
    if keys:
        # One key at a time, each awaited: two taps inside one slow frame would count once.
        game.wait("Resume selected", lambda s: s.selected(RACE + "Pause/Card/Resume"))
        game.key("Down")
        game.wait("Retry selected", lambda s: s.selected(RACE + "Pause/Card/Retry"))
        game.key("Down")
        game.wait("Settings selected", lambda s: s.selected(RACE + "Pause/Card/Settings"))
        game.key("Return")
    else:
        game.click(RACE + "Pause/Card/Settings")
    game.wait("the in-race settings",
              lambda s: s.shown(RACE + "PauseSettings") and not s.shown(RACE + "Pause"))
    if keys:
        game.key("Escape")
    else:
        game.click(RACE + "PauseSettings/Card/Back")
    game.wait("back on the pause menu, alone",
              lambda s: s.shown(RACE + "Pause") and not s.shown(RACE + "PauseSettings"))
    if keys:
        game.key("Escape")
    else:
        game.click(RACE + "Pause/Card/Resume")
    game.wait("riding again", lambda s: not s.shown(RACE + "Pause") and s.dump.get("timeScale") == 1)

    # Into the road's edge: the right steering button, by its key or held by the pointer.
    steer = "RaceInterface/Hud/RiderControls/Controls/SteerButtons/SteerRight"
    if keys:
        game.key_down("Right")
    else:
        game.move_to(steer)
        game.xdotool("mousedown", "1")
    game.wait("the revive offer after the crash", lambda s: s.shown(RACE + "Revive"))
    if keys:
        game.key_up("Right")
    else:
        game.xdotool("mouseup", "1")
    game.wait("the result", lambda s: s.shown(RACE + "Result"))
    # Its advert can be closed only after a few seconds: by its close button, or Escape.
    game.wait("the advert's close button", lambda s: s.shown("_Ads/Interstitial/Close"))
    if keys:
        game.key("Escape")
    else:
        game.click("_Ads/Interstitial/Close")
    game.wait("the advert closed", lambda s: not s.shown("_Ads/Interstitial"))
    if keys:
        game.wait("Retry selected", lambda s: s.selected(RACE + "Result/Card/Retry"))
        game.key("Right")
        game.wait("Garage selected", lambda s: s.selected(RACE + "Result/Card/Exit"))
        game.key("Return")
    else:
        game.click(RACE + "Result/Card/Exit")
    game.wait("back in the garage", lambda s: s.scene() == "Garage" and
              s.shown("GarageMenu/MainPanel"))


def main():
    if len(sys.argv) < 2:
        print(__doc__)
        return 2
    binary = os.path.abspath(sys.argv[1])
    devices = sys.argv[2:] or ["keyboard", "mouse"]
    for tool in ("Xvfb", "xdotool"):
        if not shutil.which(tool):
            print("window walk: SKIPPED: %s is not installed (tools/install-deps installs it)" % tool)
            return SKIP
    for device in devices:
        with tempfile.TemporaryDirectory(prefix="overtake-walk-") as work:
            # Xvfb picks a free display and tells it on the pipe.
            r, w = os.pipe()
            xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(w), "-screen", "0", "1280x720x24",
                                     "-nolisten", "tcp"], pass_fds=(w,),
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            os.close(w)
            number = b""
            while not number.endswith(b"\n"):
                chunk = os.read(r, 16)
                if not chunk:
                    fail("Xvfb did not start")
                number += chunk
            os.close(r)
            game = Game(binary, ":" + number.decode().strip(), work)
            try:
                walk(game, device)
            except SystemExit:
                log = os.path.join(work, "game.log")
                if os.path.exists(log):
                    print(open(log).read()[-3000:])
                raise
            finally:
                game.stop()
                xvfb.terminate()
                xvfb.wait(10)
    print("window walk: passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
