"""A real browser for the page's tests: Debian's chromium, headless, with its
software WebGL (SwiftShader), driven through the DevTools protocol over a
websocket (python3-websocket), and a local HTTP server for the site folder
that records every request. Run with Debian's /usr/bin/python3."""
import base64
import functools
import http.server
import json
import os
import shutil
import subprocess
import tempfile
import threading
import time
import urllib.request

import websocket

CHROMIUM = os.environ.get('ORDLINE_CHROMIUM', '/usr/bin/chromium')
# Frames the page must have shown before a picture is taken: the first ones
# run while fonts and the first view are set up.
SETTLED_FRAMES = 5
# How long the page may take to reach a state the tests wait for (a frame, a
# settled view, a message): generous, since a loaded machine (CI on two cores
# with another suite beside) draws a frame in a second or more. Nothing waits
# this long on a quiet machine: each wait ends as soon as its condition holds.
PATIENCE = 120
# The page writes the view into the address at most this often
# (LINK_INTERVAL_SECONDS in web_main.cpp).
LINK_INTERVAL = 0.25


class Site:
    """The site folder on 127.0.0.1 at a free port; requests lists the paths asked for."""

    def __init__(self, folder):
        self.requests = []
        site = self

        class Handler(http.server.SimpleHTTPRequestHandler):
            def log_message(self, *args):
                pass

            def do_GET(self):
                site.requests.append(self.path)
                super().do_GET()

        Handler.extensions_map = dict(Handler.extensions_map, **{'.wasm': 'application/wasm'})
        self.server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=folder))
        self.port = self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def url(self, path):
        return 'http://127.0.0.1:%d/%s' % (self.port, path)

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    def __init__(self, width=864, height=648, extra_args=()):
        self.profile = tempfile.mkdtemp(prefix='ordline-chromium-')
        args = [CHROMIUM, '--headless=new', '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
                '--remote-debugging-port=0', '--user-data-dir=' + self.profile, '--no-first-run',
                '--window-size=%d,%d' % (width, height)] + list(extra_args) + ['about:blank']
        if os.geteuid() == 0:
            args.insert(1, '--no-sandbox')  # chromium refuses to run as root with its sandbox
        self.process = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        ws_url = None
        deadline = time.time() + PATIENCE
        while time.time() < deadline:
            line = self.process.stderr.readline()
            if not line:
                break
            if 'DevTools listening on' in line:
                ws_url = line.split()[-1]
                break
        if not ws_url:
            self.close()
            raise RuntimeError('chromium did not start')
        threading.Thread(target=self._drain, daemon=True).start()  # chromium's log, unread
        port = ws_url.split(':')[2].split('/')[0]
        targets = json.load(urllib.request.urlopen('http://127.0.0.1:%s/json/list' % port))
        page = [t for t in targets if t['type'] == 'page'][0]
        self.ws = websocket.create_connection(page['webSocketDebuggerUrl'], timeout=PATIENCE)
        self.next_id = 0
        self.events = []
        self.call('Runtime.enable')
        self.call('Log.enable')
        self.call('Page.enable')
        self.call('Network.enable')
        self.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=1,
                  mobile=False)
        # Headless windows never get the focus; the clipboard wants a focused page.
        self.call('Emulation.setFocusEmulationEnabled', enabled=True)
        self.width, self.height = width, height

    def _drain(self):
        for _ in self.process.stderr:
            pass

    def call(self, method, **params):
        self.next_id += 1
        self.ws.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            m = json.loads(self.ws.recv())
            if m.get('id') == self.next_id:
                if 'error' in m:
                    raise RuntimeError('%s: %s' % (method, m['error']))
                return m.get('result', {})
            self.events.append(m)

    def evaluate(self, expression, await_promise=False):
        r = self.call('Runtime.evaluate', expression=expression, returnByValue=True, awaitPromise=await_promise)
        if 'exceptionDetails' in r:
            raise RuntimeError('%s: %s' % (expression, r['exceptionDetails']))
        return r['result'].get('value')

    def open(self, url, frames=SETTLED_FRAMES):
        """Navigates and waits for settled frames and the view whole (frames=0: only the
        load); returns seconds from navigation to the first frame."""
        # A fresh document each time: a change of the fragment alone would
        # not load the page again.
        self.call('Page.navigate', url='about:blank')
        self.wait_for(lambda: self.evaluate('location.href') == 'about:blank', 'the blank page')
        start = time.time()
        self.call('Page.navigate', url=url)
        want_frames = frames > 0
        first = None
        deadline = start + PATIENCE
        while time.time() < deadline:
            frames = self.evaluate('(window.Module && Module.frames) || 0')
            if frames >= 1 and first is None:
                first = time.time() - start
            if frames >= SETTLED_FRAMES:
                self.settle()
                return first
            if not want_frames and self.evaluate('document.readyState') == 'complete':
                return None
            time.sleep(0.02)
        raise RuntimeError('the page showed no frames')

    def wait_for(self, condition, what, timeout=PATIENCE):
        """Polls condition() until it is true; its last value."""
        deadline = time.time() + timeout
        while True:
            value = condition()
            if value:
                return value
            if time.time() > deadline:
                raise RuntimeError('waited %d s for %s' % (timeout, what))
            time.sleep(0.02)

    def frames(self):
        return self.evaluate('Module.frames')

    def wait_frames(self, n):
        """Waits until n more frames have been shown."""
        target = self.frames() + n
        self.wait_for(lambda: self.frames() >= target, 'the page to show %d more frames' % n)

    def view_state(self):
        """(frames shown, whether a flight or a placement is under way, intervals left for
        later frames so far), read at once between two frames."""
        return tuple(self.evaluate('[Module.frames, Module._web_travelling(), Module._web_deferred()]'))

    def settle(self):
        """Waits until the view stays and is whole: no flight or placement under way before
        and after a frame that left no interval's expansion for later."""
        deadline = time.time() + PATIENCE
        while True:
            frames, travelling, deferred = self.view_state()
            self.wait_frames(1)
            _, travelling_after, deferred_after = self.view_state()
            if not travelling and not travelling_after and deferred_after == deferred:
                return
            if time.time() > deadline:
                raise RuntimeError('the view did not settle in %d s (travelling: %s, deferred: %s to %s)'
                                   % (PATIENCE, travelling_after, deferred, deferred_after))

    def link(self):
        """The address once it names the view shown: the page writes it on the first frame
        LINK_INTERVAL after it last looked, so a frame begun that long after now has."""
        since = time.time()
        while time.time() < since + LINK_INTERVAL + 0.05:
            time.sleep(0.02)
        self.wait_frames(1)
        return self.evaluate('location.hash')

    def screenshot_png(self, bare=True):
        """The page as shown; bare: without the page's own buttons and hint over the canvas."""
        if bare:
            self.evaluate('document.body.classList.add("bare")')
        try:
            return base64.b64decode(self.call('Page.captureScreenshot', format='png')['data'])
        finally:
            if bare:
                self.evaluate('document.body.classList.remove("bare")')

    def touch(self, kind, points):
        """One touch event; points: (x, y) of the fingers down, in CSS pixels."""
        self.call('Input.dispatchTouchEvent', type=kind,
                  touchPoints=[dict(x=x, y=y, id=i) for i, (x, y) in enumerate(points)])

    def wheel(self, x, y, delta_y, modifiers=0):
        self.call('Input.dispatchMouseEvent', type='mouseWheel', x=x, y=y, deltaX=0, deltaY=delta_y,
                  modifiers=modifiers)

    def key(self, kind, key, code, text='', modifiers=0):
        params = dict(type=kind, key=key, code=code, modifiers=modifiers)
        if text:
            params['text'] = text
        self.call('Input.dispatchKeyEvent', **params)

    def press(self, key, code, text='', modifiers=0):
        self.key('keyDown', key, code, text, modifiers)
        self.wait_frames(2)  # one pump sees it down, as a person's key press would be
        self.key('keyUp', key, code, '', modifiers)
        self.wait_frames(1)

    def type_text(self, text):
        for ch in text:
            self.press(ch, code_of(ch), ch, 8 if ch in SHIFTED or ch.isupper() else 0)

    def mouse(self, kind, x, y, button='none', **extra):
        self.call('Input.dispatchMouseEvent', type=kind, x=x, y=y, button=button, **extra)

    def click(self, x, y):
        self.mouse('mouseMoved', x, y)
        self.mouse('mousePressed', x, y, 'left', clickCount=1, buttons=1)
        self.wait_frames(2)
        self.mouse('mouseReleased', x, y, 'left', clickCount=1)
        self.wait_frames(2)

    def console_messages(self):
        """(level, text) of every console message and exception so far."""
        out = []
        for e in self.events:
            m, p = e.get('method'), e.get('params', {})
            if m == 'Runtime.consoleAPICalled':
                out.append((p['type'], ' '.join(str(a.get('value', a.get('description', ''))) for a in p['args'])))
            elif m == 'Log.entryAdded':
                out.append((p['entry']['level'], p['entry']['text']))
            elif m == 'Runtime.exceptionThrown':
                out.append(('error', json.dumps(p['exceptionDetails'])[:500]))
        return out

    def requested_urls(self):
        return [e['params']['request']['url'] for e in self.events if e.get('method') == 'Network.requestWillBeSent']

    def close(self):
        try:
            self.ws.close()
        except Exception:
            pass
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stderr.close()
        shutil.rmtree(self.profile, ignore_errors=True)


# US layout: the key codes of the characters the tests type.
SHIFTED = {'(': 'Digit9', ')': 'Digit0', '_': 'Minus', '{': 'BracketLeft', '}': 'BracketRight', '^': 'Digit6',
           '+': 'Equal'}
PLAIN = {',': 'Comma', '.': 'Period', '/': 'Slash', '-': 'Minus', '=': 'Equal', ' ': 'Space', '[': 'BracketLeft',
         ']': 'BracketRight'}


def code_of(ch):
    if ch.isalpha():
        return 'Key' + ch.upper()
    if ch.isdigit():
        return 'Digit' + ch
    return SHIFTED.get(ch) or PLAIN[ch]
