#!/usr/bin/python3
"""ardour_editor_test.py BUNDLE: the Linux bundle's editor inside Ardour 7's GUI, under Xvfb and openbox,
driven through XTest as a user would. A session with the plug-in on a track opens with the editor
shown; then: a knob dragged and the editor's Undo clicked, a help menu row clicked, Space pressed
after a click in the editor (Ardour's transport must roll) and the window's strip beyond the 360 px
view looked at after another window covered it.

Debian's python3 runs this (python3-pil). Every check runs and is reported; any failure, or an
environment that cannot start, exits with status 1. On failure the work folder with Ardour's log
and a screenshot is kept."""
import os
import select
import shutil
import signal
import socket
import struct
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

try:
    from PIL import ImageGrab
except ImportError:
    sys.exit("FAIL the host environment: this python3 has no PIL (run Debian's /usr/bin/python3, package python3-pil)")

HERE = os.path.dirname(os.path.abspath(__file__))
SCANNER = "/usr/lib/ardour7/ardour-vst3-scanner"
TOOLS = ["ardour", "ardour7-lua", "Xvfb", "openbox", "xdotool", "xwininfo", "xprop", "xmessage"]
SESSION = "hosttest"
SCREEN = (1600, 1200)
# Ardour's OSC surface listens here; with "address-only" off it answers to the asking port.
OSC_PORT = 3819
START_SECONDS = 60
REACTION_SECONDS = 5

VIEW_WIDTH, VIEW_HEIGHT = 360, 510
DECAY_CENTRE = (180, 215)
DECAY_VALUE_BOX = (141, 310, 78, 23)
UNDO_BUTTON = (274, 16)
HELP_BUTTON = (338, 16)
MENU_PANEL = (130, 37, 222, 191)
# The About row's right part: under it, with the menu closed, lies no control.
ABOUT_ROW = (300, 208)
ABOUT_BOX = (22, 162, 316, 186)
CLOSE_ABOUT = (311, 187)
# A press without a move: the knob takes the focus and keeps its value.
LOW_CUT_CENTRE = (256, 383)
COVER_COLOUR = (255, 0, 255)

# No first-run wizard (the ".a7" mark beside it), the dummy backend offered and started at once.
ARDOUR_CONFIG = """<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device=""
               sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0"
               lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence"
               lru="1"><MIDIDevices/></State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
"""


class Failure(Exception):
    pass


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while True:
        result = probe()
        if result:
            return result
        if time.monotonic() > deadline:
            raise Failure(f"{what} within {seconds} s")
        time.sleep(0.05)


def run(args, env, what, seconds=120):
    done = subprocess.run(args, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                          timeout=seconds)
    if done.returncode != 0:
        raise Failure(f"{what} failed with status {done.returncode}:\n{done.stdout}")
    return done.stdout


# Up to the newline, which Xvfb may write on its own: closing the pipe before it would kill Xvfb.
def read_line(fd, seconds):
    deadline = time.monotonic() + seconds
    line = b""
    while not line.endswith(b"\n"):
        ready, _, _ = select.select([fd], [], [], max(0.0, deadline - time.monotonic()))
        chunk = os.read(fd, 16) if ready else b""
        if not chunk:
            break
        line += chunk
    return line.decode().strip()


def require_tools():
    missing = [tool for tool in TOOLS if not shutil.which(tool)]
    if not os.access(SCANNER, os.X_OK):
        missing.append(SCANNER)
    if missing:
        raise Failure("missing " + ", ".join(missing) + " (scripts/install-deps.sh installs them)")


def throwaway_home(root, bundle):
    config = os.path.join(root, "config", "ardour7")
    os.makedirs(config)
    open(os.path.join(config, ".a7"), "w").close()
    with open(os.path.join(config, "config"), "w") as f:
        f.write(ARDOUR_CONFIG)
    env = {key: value for key, value in os.environ.items() if not key.startswith(("DISPLAY", "XDG_"))}
    env.update(HOME=root, XDG_CONFIG_HOME=os.path.join(root, "config"), XDG_CACHE_HOME=os.path.join(root, "cache"),
               VST3_PATH=os.path.dirname(bundle), LANG="C.UTF-8", LC_ALL="C.UTF-8")
    return env


# Ardour lists only VST 3 bundles its scanner has indexed.
def build_session(root, bundle, env):
    run([SCANNER, "-q", bundle], dict(env, LD_LIBRARY_PATH="/usr/lib/ardour7"), "Ardour's VST 3 scanner")
    folder = os.path.join(root, SESSION)
    log = run(["ardour7-lua", os.path.join(HERE, "ardour_session.lua"), folder, SESSION], env,
              "ardour7-lua building the session")
    path = os.path.join(folder, SESSION + ".ardour")
    if not os.path.exists(path):
        raise Failure("ardour7-lua made no session:\n" + log)
    tree = ET.parse(path)
    route = tree.find(".//Routes/Route[@name='Reverb']")
    plugin = None if route is None else route.find("Processor[@type='vst3']")
    if plugin is None:
        raise Failure("the session has no track holding the plug-in:\n" + log)
    open_editor_on_load(tree, route.get("id"), plugin.get("id"))
    answer_osc_queries(tree)
    tree.write(path, encoding="UTF-8", xml_declaration=True)
    return path


# Ardour reopens the plug-in windows a session saved as visible.
def open_editor_on_load(tree, route_id, plugin_id):
    root = tree.getroot()
    extra = root.find("Extra")
    if extra is None:
        extra = ET.SubElement(root, "Extra")
    ui = extra.find("UI")
    if ui is None:
        ui = ET.SubElement(extra, "UI")
    ET.SubElement(ui, "Window", {"name": f"P-{route_id}-{plugin_id}", "visible": "1", "x-off": "60", "y-off": "60",
                                 "x-size": "-1", "y-size": "-1", "custom-ui": "1"})


def answer_osc_queries(tree):
    osc = tree.find(".//ControlProtocols/Protocol[@name='Open Sound Control (OSC)']")
    if osc is None:
        raise Failure("the session lists no OSC surface")
    osc.set("active", "1")
    osc.set("address-only", "0")


class Desktop:
    """Xvfb, openbox and Ardour, each in its own process group, ended by their ids."""

    def __init__(self, root, env):
        self.root = root
        self.env = env
        self.processes = []

    def start(self, name, args, **options):
        log = open(os.path.join(self.root, name + ".log"), "w")
        process = subprocess.Popen(args, env=self.env, stdout=log, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                   start_new_session=True, **options)
        self.processes.append((name, process))
        return process

    def start_display(self):
        read_end, write_end = os.pipe()
        # No reset when the last client leaves: Xvfb would write its number again, into a closed pipe.
        self.start("xvfb", ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{SCREEN[0]}x{SCREEN[1]}x24",
                            "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        number = read_line(read_end, START_SECONDS)
        os.close(read_end)
        if not number:
            raise Failure("Xvfb did not start:\n" + self.log("xvfb"))
        self.env["DISPLAY"] = ":" + number
        self.start("openbox", ["openbox", "--sm-disable"])
        wait_for("openbox did not take the screen", self.window_manager_running, START_SECONDS)

    def window_manager_running(self):
        self.check_alive()
        found = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=self.env, capture_output=True,
                               text=True)
        return "window id" in found.stdout

    def check_alive(self):
        for name, process in self.processes:
            if process.poll() is not None:
                raise Failure(f"{name} exited with status {process.returncode}:\n{self.log(name)}")

    def log(self, name):
        with open(os.path.join(self.root, name + ".log"), errors="replace") as f:
            return f.read()[-4000:]

    def xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self.env, check=True, capture_output=True)

    def grab(self, x, y, width, height):
        return ImageGrab.grab(bbox=(x, y, x + width, y + height), xdisplay=self.env["DISPLAY"])

    def save_screenshot(self):
        try:
            ImageGrab.grab(xdisplay=self.env["DISPLAY"]).save(os.path.join(self.root, "screen.png"))
        except OSError:
            pass  # the display is gone; the logs tell why


    def stop(self):
        for _, process in reversed(self.processes):
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGTERM)
                try:
                    process.wait(5)
                except subprocess.TimeoutExpired:
                    os.killpg(process.pid, signal.SIGKILL)
                    process.wait()


def window_ids(env, top):
    tree = subprocess.run(["xwininfo", "-tree", "-id", top], env=env, capture_output=True, text=True).stdout
    return [line.split()[0] for line in tree.splitlines() if line.strip().startswith("0x")]


def is_xembed_client(env, window):
    info = subprocess.run(["xprop", "-id", window, "_XEMBED_INFO"], env=env, capture_output=True, text=True).stdout
    return "=" in info


def geometry(env, window):
    fields = {}
    for line in subprocess.run(["xwininfo", "-id", window], env=env, capture_output=True, text=True).stdout.splitlines():
        key, _, value = line.strip().partition(":")
        fields[key] = value.strip()
    return tuple(int(fields[k]) for k in ("Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"))


class Editor:
    """The plug-in's embedded window inside Ardour's plug-in window; points are view pixels at 1x."""

    def __init__(self, desktop):
        self.desktop = desktop
        env = desktop.env
        self.top = wait_for("Ardour showed no plug-in window", lambda: self.find_top(desktop), START_SECONDS)
        self.window = wait_for("the plug-in window holds no XEmbed client",
                               lambda: next((w for w in window_ids(env, self.top) if is_xembed_client(env, w)), None),
                               START_SECONDS)
        self.x, self.y, self.width, self.height = geometry(env, self.window)
        if self.width < VIEW_WIDTH or self.height != VIEW_HEIGHT:
            raise Failure(f"the editor's window is {self.width} x {self.height}, not a 360 x 510 view at 1x")

    @staticmethod
    def find_top(desktop):
        desktop.check_alive()
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", r"Orvex Lumeo \(by Orvex\)"],
                               env=desktop.env, capture_output=True, text=True).stdout.split()
        return found[0] if found else None

    def absolute(self, x, y):
        return self.x + x, self.y + y

    def click(self, point):
        self.desktop.xdotool("mousemove", "--sync", *self.absolute(*point), "click", "1")

    def drag(self, start, dy):
        self.desktop.xdotool("mousemove", "--sync", *self.absolute(*start), "mousedown", "1")
        for step in range(1, 9):
            self.desktop.xdotool("mousemove", "--sync", *self.absolute(start[0], start[1] + dy * step // 8))
        self.desktop.xdotool("mouseup", "1")

    # The pointer off every window, so no hover state shows in what is grabbed.
    def park_pointer(self):
        self.desktop.xdotool("mousemove", "--sync", SCREEN[0] - 1, SCREEN[1] - 1)

    def grab(self, rect):
        x, y, width, height = rect
        return self.desktop.grab(*self.absolute(x, y), width, height).tobytes()

    # Whether the area shows something drawn (more than one colour) that stays as it is.
    def shows(self, rect):
        first = self.grab(rect)
        time.sleep(0.1)
        return len(set(first[i:i + 3] for i in range(0, len(first), 3))) > 1 and self.grab(rect) == first

    def wait_for(self, what, probe):
        return wait_for(what, lambda: self.desktop.check_alive() or probe(), REACTION_SECONDS)


class Osc:
    def __init__(self):
        self.socket = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
        self.socket.bind(("127.0.0.1", 0))
        self.socket.settimeout(0.5)

    @staticmethod
    def padded(text):
        data = text.encode()
        return data + b"\0" * (4 - len(data) % 4)

    def send(self, path):
        self.socket.sendto(self.padded(path) + self.padded(","), ("127.0.0.1", OSC_PORT))

    def transport_speed(self):
        self.send("/transport_speed")
        try:
            while True:
                reply = self.socket.recv(256)
                if reply.startswith(self.padded("/transport_speed")):
                    return struct.unpack(">d", reply[-8:])[0]
        except socket.timeout:
            return None

    # The speed in a tuple, so that a stopped transport (0.0) counts as an answer to wait for.
    def first_answer(self):
        speed = self.transport_speed()
        return None if speed is None else (speed,)


def check_undo_after_drag(editor):
    editor.park_pointer()
    # Ardour may raise its main window over the editor's for a moment after mapping them.
    editor.wait_for("the editor's Decay value box never showed", lambda: editor.shows(DECAY_VALUE_BOX))
    before = editor.grab(DECAY_VALUE_BOX)
    editor.drag(DECAY_CENTRE, -40)
    editor.park_pointer()
    editor.wait_for("the drag did not change Decay", lambda: editor.grab(DECAY_VALUE_BOX) != before)
    editor.click(UNDO_BUTTON)
    editor.park_pointer()
    editor.wait_for("Undo did not bring Decay back", lambda: editor.grab(DECAY_VALUE_BOX) == before)


def check_help_row_click(editor):
    editor.park_pointer()
    closed = editor.grab(ABOUT_BOX)
    closed_menu = editor.grab(MENU_PANEL)
    editor.click(HELP_BUTTON)
    editor.park_pointer()
    editor.wait_for("the Help button opened no menu", lambda: editor.grab(MENU_PANEL) != closed_menu)
    open_menu = editor.grab(ABOUT_BOX)
    editor.click(ABOUT_ROW)
    editor.park_pointer()
    editor.wait_for("clicking the About row opened no About panel",
                    lambda: editor.grab(ABOUT_BOX) not in (closed, open_menu))
    editor.click(CLOSE_ABOUT)
    editor.park_pointer()
    editor.wait_for("the About panel did not close", lambda: editor.grab(ABOUT_BOX) == closed)


def check_space_after_click(editor, osc):
    speed, = editor.wait_for("Ardour's OSC surface did not answer on UDP port 3819", osc.first_answer)
    if speed != 0:
        raise Failure(f"the transport rolls at {speed} before Space")
    editor.click(LOW_CUT_CENTRE)
    editor.desktop.xdotool("key", "space")
    try:
        editor.wait_for("Space after a click on a knob did not start Ardour's transport",
                        lambda: (osc.transport_speed() or 0) != 0)
    finally:
        osc.send("/transport_stop")
        editor.wait_for("Ardour's transport did not stop", lambda: osc.transport_speed() == 0)


# The whole window, strip beyond the 360 px view and all, must be painted again once uncovered.
def check_window_repainted(editor):
    margin = 40
    cover = subprocess.Popen([
        "xmessage", "-buttons", "", "-xrm", "*background: #ff00ff", "-xrm", "*foreground: #ff00ff", "-xrm",
        "*borderColor: #ff00ff", "-geometry",
        f"{editor.width + 2 * margin}x{editor.height + 2 * margin}+{editor.x - margin}+{editor.y - margin}", " "],
        env=editor.desktop.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        editor.wait_for("another window did not cover the editor", lambda: all(cover_columns(editor)))
    finally:
        cover.terminate()
        cover.wait()
    try:
        editor.wait_for("the window was not painted again", lambda: not still_covered(editor))
    except Failure:
        columns = still_covered(editor)
        if not columns:
            raise
        raise Failure(f"columns {columns[0]} to {columns[-1]} of the {editor.width} px window kept the other "
                      f"window's pixels ({VIEW_WIDTH} px are the view)") from None


# The window's columns, each as whether it shows the cover's colour from top to bottom.
def cover_columns(editor):
    image = editor.desktop.grab(editor.x, editor.y, editor.width, editor.height).convert("RGB")
    pixels = image.load()
    return [all(pixels[x, y] == COVER_COLOUR for y in range(editor.height)) for x in range(editor.width)]


def still_covered(editor):
    return [x for x, covered in enumerate(cover_columns(editor)) if covered]


def run_checks(editor, osc):
    checks = [("Undo after a knob drag", lambda: check_undo_after_drag(editor)),
              ("a help menu row clicked with the mouse", lambda: check_help_row_click(editor)),
              ("Space reaches Ardour after a click in the editor", lambda: check_space_after_click(editor, osc)),
              ("the whole window repainted after another covered it", lambda: check_window_repainted(editor))]
    failed = 0
    for name, check in checks:
        try:
            check()
            print(f"PASS {name}")
        except Failure as failure:
            failed += 1
            print(f"FAIL {name}: {failure}")
    return failed


def main(bundle):
    require_tools()
    if not os.path.isdir(bundle):
        raise Failure(f"no bundle at {bundle}")
    root = tempfile.mkdtemp(prefix="lumeo-ardour-")
    env = throwaway_home(root, os.path.abspath(bundle))
    desktop = Desktop(root, env)
    failed = 1
    try:
        session = build_session(root, os.path.abspath(bundle), env)
        desktop.start_display()
        desktop.start("ardour", ["ardour", session])
        editor = Editor(desktop)
        print(f"Ardour shows the editor in a {editor.width} x {editor.height} window")
        failed = run_checks(editor, Osc())
    except Failure as failure:
        print(f"FAIL the host environment: {failure}")
    finally:
        if failed and "DISPLAY" in env:
            desktop.save_screenshot()
        desktop.stop()
    if failed:
        print(f"Ardour's log, the session and a screenshot are in {root}")
        return 1
    shutil.rmtree(root)
    return 0


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit("usage: ardour_editor_test.py BUNDLE")
    try:
        sys.exit(main(sys.argv[1]))
    except Failure as failure:
        sys.exit(f"FAIL the host environment: {failure}")
