"""The page in a real browser (headless chromium, SwiftShader WebGL) against
the desktop viewer's pictures of the same views (ordline --png).

Environment: ORDLINE_WEB_SITE, the folder make web builds (index.html,
ordline.js, ordline.wasm); ORDLINE_BIN, the desktop ordline."""
import json
import os
import random
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import pictures  # noqa: E402

SITE = os.environ.get('ORDLINE_WEB_SITE', '')
ORDLINE = os.environ.get('ORDLINE_BIN', '')
CALC = os.environ.get('ORDLINE_CALC', '')
W, H = 864, 648
SITE_FILES = {'/index.html', '/ordline.js', '/ordline.wasm'}
# The example of a shared view.
VIEW = 'goto=psi_{0}(Omega_{2})&zoom=1e6&rows=111111,101111&depth=-1'


def reddish(rgb):
    """The refusal's red (0xFF4040), blended with the black at glyph edges."""
    r, g, b = rgb
    return r > 120 and g < 0.45 * r and b < 0.45 * r


def desktop_picture(*options, size=(W, H)):
    with tempfile.TemporaryDirectory() as d:
        path = os.path.join(d, 'view.png')
        subprocess.run([ORDLINE, '--png', path, '--size', '%dx%d' % size] + list(options), check=True)
        return pictures.read_png_file(path)


def desktop_refusal(*options):
    """What the desktop says when it refuses a view (status 2)."""
    with tempfile.TemporaryDirectory() as d:
        r = subprocess.run([ORDLINE, '--png', os.path.join(d, 'view.png'), '--size', '%dx%d' % (W, H)] + list(options),
                           capture_output=True, text=True)
    assert r.returncode == 2, (r.returncode, r.stderr)
    return r.stderr


def tower(levels):
    """psi_0 of a tower of levels + 1 nested Omegas."""
    o = 'Omega'
    for _ in range(levels):
        o = 'Omega_{%s}' % o
    return 'psi_{0}(%s)' % o


def descent_target(seed, steps):
    """The compact text of a random descent from psi_0(I): each step to one of
    the first elements of the fundamental sequence, 0 excepted."""
    rng = random.Random(seed)

    def ask(line):
        return subprocess.run([CALC], input=line + '\n', capture_output=True, text=True, check=True).stdout.strip()

    o = 'psi_{0}(I)'
    for _ in range(steps):
        elements = ask('fs %s 6' % o).split(' ')
        nxt = elements[1 + rng.randrange(len(elements) - 1)]
        if nxt.endswith('+1') or nxt.isdigit():
            break
        o = nxt
    return ask('brief ' + o)


# 40 characters for psi_0 of a tower of 5001 Omegas.
DEEP_COMPACT = 'psi_{0}({Omega_{x}}^{[5000]}(Omega))'


def frame_rate_pixel(pic, x, y):
    """The frame rate (blue-grey, lower left) is on the page only: pictures leave it out."""
    if x >= pic.width // 4 or y < pic.height // 2:
        return False
    r, g, b = pic.at(x, y)
    return b > 1.4 * max(r, g) and abs(r - g) <= 0.25 * b


def encode(view):
    """The view as a link's fragment: each value URL-encoded."""
    parts = []
    for part in view.split('&'):
        key, value = part.split('=', 1)
        parts.append(key + '=' + urllib.parse.quote(value, safe=''))
    return '&'.join(parts)


class PageCase(unittest.TestCase):
    """A fresh browser and site server per test, and the helpers the page's tests share."""

    def setUp(self):
        self.assertTrue(os.path.isfile(os.path.join(SITE, 'ordline.wasm')), 'no site in %r: run make web' % SITE)
        self.assertTrue(os.access(ORDLINE, os.X_OK), 'no desktop ordline at %r' % ORDLINE)
        self.site = browser.Site(SITE)
        self.browser = browser.Browser(W, H)

    def tearDown(self):
        self.browser.close()
        self.site.close()

    def open(self, fragment=''):
        return self.browser.open(self.site.url('index.html' + ('#' + fragment if fragment else '')))

    def picture(self):
        return pictures.read_png(self.browser.screenshot_png())

    def allow_clipboard(self):
        self.browser.call('Browser.grantPermissions', origin=self.site.url('')[:-1],
                          permissions=['clipboardReadWrite', 'clipboardSanitizedWrite'])

    def copy_text(self):
        """Ctrl+C, then what the browser's clipboard holds."""
        self.browser.evaluate('navigator.clipboard.writeText("")', await_promise=True)
        self.browser.key('keyDown', 'Control', 'ControlLeft', modifiers=2)
        self.browser.press('c', 'KeyC', modifiers=2)
        self.browser.key('keyUp', 'Control', 'ControlLeft')
        # The page hands the text to the clipboard's promise: it lands a little later.
        return self.browser.wait_for(
            lambda: self.browser.evaluate('navigator.clipboard.readText()', await_promise=True), 'the copied text')

    def assertSamePicture(self, page, desktop, what, grey_columns=0):
        strip = pictures.strip_differences(page, desktop)
        # Up to grey_columns columns may differ in the shade of their grey alone.
        grey = [d for d in strip if len(set(d[1])) == 1 and len(set(d[2])) == 1]
        if len(strip) == len(grey) and len(grey) <= grey_columns:
            strip = []
        self.assertEqual(strip, [], '%s: strip columns (x, page, desktop) differ' % what)
        lit_page, lit_desktop, off_page, off_desktop = pictures.label_differences(
            page, desktop, lambda x, y: frame_rate_pixel(page, x, y))
        self.assertGreater(lit_desktop, 1000, '%s: the desktop picture has its labels' % what)
        for n, off, where in ((lit_page, off_page, 'page'), (lit_desktop, off_desktop, 'desktop')):
            self.assertLessEqual(len(off), pictures.LABEL_MISPLACED * n,
                                 '%s: lit pixels of the %s picture with none near in the other: %s'
                                 % (what, where, off[:20]))

    def link(self):
        return urllib.parse.unquote(self.browser.link())

    def arrived_picture(self):
        """The picture once a flight or placement has ended and the view is whole."""
        self.browser.settle()
        return self.picture()


class PageTest(PageCase):
    def test_home_frame_matches_the_desktop_without_errors_or_other_requests(self):
        first = self.open()
        print('navigation to first frame: %.2f s' % first)
        self.assertSamePicture(self.picture(), desktop_picture(), 'home view')
        ours = [m for m in self.browser.console_messages() if m[0] in ('warning', 'error')]
        self.assertEqual(ours, [], 'console warnings or errors')
        asked = {urllib.parse.urlparse(u).path for u in self.browser.requested_urls() if not u.startswith('data:')}
        self.assertEqual(asked, SITE_FILES, 'the page asks for its three files and nothing else')
        self.assertEqual(set(self.site.requests), SITE_FILES)

    def test_link_opens_its_view_as_the_desktop_shows_it(self):
        self.open(encode(VIEW))
        self.assertSamePicture(self.picture(), desktop_picture('--view', VIEW), 'linked view')
        # The braces as typed (not encoded) read the same.
        self.open(VIEW)
        self.assertSamePicture(self.picture(), desktop_picture('--view', VIEW), 'linked view, braces as typed')
        # Seven switches and a varphi(...) target, in Greek: the line around Gamma_0
        # with the seventh switch on in one row and off in the other.
        veblen = 'goto=\u03c6(1,0,0)&rows=1111111,1111110'
        self.open(encode(veblen))
        self.assertSamePicture(self.picture(), desktop_picture('--view', veblen), 'linked varphi view')
        self.assertIn('rows=1111111,1111110', self.link())

    def test_bad_link_shows_the_start_view_and_the_reason_in_red(self):
        home = desktop_picture()
        for fragment in ('goto=psi_(&zoom=1e3', 'zoom=1ex', 'rows=12', 'colour=red'):
            self.open(urllib.parse.quote(fragment, safe='=&'))
            page = self.picture()
            # The go-to box holds the link's text with the refusal below it, in
            # red; the strip above the box is the start view's.
            red = [y for y in range(H // 2, H) for x in range(W // 3) if reddish(page.at(x, y))]
            self.assertGreater(len(red), 50, fragment + ': the reason in red')
            box_top = min(red) - H // 20
            self.assertEqual(pictures.strip_differences(page, home, box_top), [], fragment + ': the start view')
            self.assertIn('#', self.browser.evaluate('location.href'), 'the link stays as it was')

    def settled_picture(self):
        """The picture once the view is whole: a deep view's first expansions
        are spread over frames, more of them in the slower wasm engine."""
        return self.arrived_picture()

    def red_rows(self, page):
        """Rows of the lower left that hold the refusal's red."""
        return [y for y in range(H // 2, H) for x in range(W // 3) if reddish(page.at(x, y))]

    def assertRunsOn(self):
        self.assertEqual(self.browser.evaluate('document.getElementById("message").textContent'), '',
                         'the page runs on')
        self.browser.wait_frames(5)

    def test_deep_links_open_as_on_the_desktop(self):
        # 150 and 400 levels: nothing the page does depends on the browser's
        # small native stack, so it draws what the desktop draws.
        for levels in (150, 400):
            self.open('goto=' + urllib.parse.quote(tower(levels), safe=''))
            self.assertSamePicture(self.picture(), desktop_picture('--goto', tower(levels)),
                                   'a tower of %d Omegas' % levels)
            self.assertRunsOn()
        # The compact text of 5000 levels nests past the zoom limit: refused as
        # the desktop refuses it, on the start view, the reason in red.
        self.assertIn('the ordinal lies beyond the zoom limit of the line', desktop_refusal('--goto', DEEP_COMPACT))
        self.open('goto=' + urllib.parse.quote(DEEP_COMPACT, safe=''))
        page = self.picture()
        red = self.red_rows(page)
        self.assertGreater(len(red), 50, 'the reason in red')
        self.assertEqual(pictures.strip_differences(page, desktop_picture(), min(red) - H // 20), [], 'the start view')
        self.assertRunsOn()

    def test_views_deep_along_random_descents_open_as_on_the_desktop(self):
        # Targets from random descents of psi_0(I) (fixed seeds), in their
        # compact texts, seen as --goto places them and zoomed to near the
        # plotter's wall: the plot, the labels and the read-out go as deep as
        # the desktop's do. (Deep views differ from the desktop's in the grey
        # shade of some strip columns, up to about one in forty near the wall;
        # the colours and the labels agree.)
        for seed in (1, 3, 4):
            target = descent_target(seed, 25)
            for zoom in ('', '&zoom=1e140'):
                view = 'goto=' + target + zoom
                self.open(encode(view))
                self.assertSamePicture(self.settled_picture(), desktop_picture('--view', view),
                                       'descent %d%s' % (seed, zoom), grey_columns=W // 40)
                self.assertRunsOn()

    def test_goto_box_places_deep_ordinals_as_the_desktop_does(self):
        self.open()
        self.allow_clipboard()
        deep = tower(400)
        desktop = desktop_picture('--goto', deep)
        # Pasted in full (3 KB), and typed in the compact form.
        self.browser.evaluate('navigator.clipboard.writeText(%s)' % json.dumps(deep), await_promise=True)
        self.browser.press('g', 'KeyG', 'g')
        self.paste()
        self.browser.press('Enter', 'Enter', '\r')
        self.assertSamePicture(self.arrived_picture(), desktop, 'flown to a pasted tower of 400 Omegas')
        self.assertRunsOn()
        self.browser.press('Home', 'Home')
        self.browser.settle()
        self.browser.press('g', 'KeyG', 'g')
        self.browser.type_text('psi_{0}({Omega_{x}}^{[400]}(Omega))')
        self.browser.press('Enter', 'Enter', '\r')
        self.assertSamePicture(self.arrived_picture(), desktop, 'flown to the typed compact text of the same')
        self.assertRunsOn()
        # 5000 levels: the box refuses it in red, as the desktop does, and the
        # view stays where it was.
        before = self.picture()
        self.browser.press('g', 'KeyG', 'g')
        self.browser.type_text(DEEP_COMPACT)
        self.browser.press('Enter', 'Enter', '\r')
        self.browser.wait_frames(5)
        page = self.picture()
        red = self.red_rows(page)
        self.assertGreater(len(red), 50, 'the reason in red')
        self.assertEqual(pictures.strip_differences(page, before, min(red) - H // 20), [], 'the view stays')
        self.assertRunsOn()

    def paste(self):
        """Ctrl+V: the browser's paste event, as a person's would be."""
        self.browser.key('keyDown', 'Control', 'ControlLeft', modifiers=2)
        self.browser.call('Input.dispatchKeyEvent', type='keyDown', key='v', code='KeyV', modifiers=2,
                          commands=['paste'])
        self.browser.key('keyUp', 'v', 'KeyV', modifiers=2)
        self.browser.key('keyUp', 'Control', 'ControlLeft')
        self.browser.wait_frames(2)

    def test_held_z_zooms_and_the_address_follows(self):
        self.open()
        self.allow_clipboard()
        home_readout = self.copy_text()
        self.assertTrue(home_readout)
        before = self.picture()

        self.assertEqual(self.browser.evaluate('location.hash'), '')
        # Held for a second of frames: a key zooms by the frame time (3 e-folds
        # a second), but a slow frame by at most 0.3 e-folds, so a second of a
        # loaded machine's few frames would zoom less. Held through ten frames
        # and a second, it zooms as a second at the full rate does.
        self.browser.key('keyDown', 'z', 'KeyZ', 'z')
        held = time.time()
        self.browser.wait_frames(10)
        self.browser.wait_for(lambda: time.time() - held >= 1.0, 'a second of held Z')
        self.browser.key('keyUp', 'z', 'KeyZ')
        self.browser.wait_frames(3)
        after = self.arrived_picture()

        self.assertGreater(len(pictures.strip_differences(after, before)), W // 4, 'the strip unfolded')
        self.assertNotEqual(self.copy_text(), home_readout, 'the read-out changed')
        link = self.link()
        self.assertRegex(link, r'^#goto=.+&zoom=1e[0-9.]+&rows=1111110&depth=-1$')
        zoom = float(link.split('zoom=1e')[1].split('&')[0])
        self.assertGreater(zoom, 0.5, 'a second of Z zooms in more than half a decade')

    def test_goto_box_flies_to_the_typed_ordinal_ctrl_c_copies_and_ctrl_v_pastes(self):
        self.open()
        self.allow_clipboard()
        self.browser.press('g', 'KeyG', 'g')
        self.browser.type_text('psi_0(Omega_2)')
        self.browser.press('Enter', 'Enter', '\r')
        self.assertSamePicture(self.arrived_picture(), desktop_picture('--goto', 'psi_0(Omega_2)'),
                               'flown to psi_0(Omega_2)')
        self.assertEqual(self.copy_text(), 'psi_{0}(Omega_{2})')
        # Home flies back to the start view.
        self.browser.press('Home', 'Home')
        self.assertEqual(pictures.strip_differences(self.arrived_picture(), desktop_picture()), [], 'home again')
        # Ctrl+V in the box pastes the copied text (the browser's paste event).
        self.browser.press('g', 'KeyG', 'g')
        self.paste()
        self.browser.press('Enter', 'Enter', '\r')
        self.assertEqual(pictures.strip_differences(self.arrived_picture(),
                                                    desktop_picture('--goto', 'psi_0(Omega_2)')), [],
                         'flown to the pasted ordinal')

    def test_p_downloads_the_frame_and_the_canvas_follows_size_and_pixel_ratio(self):
        self.open()
        with tempfile.TemporaryDirectory() as downloads:
            self.browser.call('Browser.setDownloadBehavior', behavior='allow', downloadPath=downloads)
            self.browser.press('p', 'KeyP', 'p')
            names = self.browser.wait_for(lambda: [n for n in os.listdir(downloads) if n.endswith('.png')],
                                          'the download')
            self.assertEqual(len(names), 1, 'one download')
            self.assertRegex(names[0], r'^ordline-[0-9]{8}-[0-9]{6}\.png$', 'named as the desktop names its pictures')
            # A picture leaves out the frame rate, as the desktop's does.
            saved = pictures.read_png_file(os.path.join(downloads, names[0]))
            self.assertSamePicture(saved, desktop_picture(), 'the downloaded frame')

        # A window twice as dense: the canvas has twice the pixels and draws
        # the frame the desktop draws at that size.
        self.browser.call('Emulation.setDeviceMetricsOverride', width=640, height=480, deviceScaleFactor=2,
                          mobile=False)
        self.open()
        self.assertEqual(self.browser.evaluate('[canvas.width, canvas.height]'), [1280, 960])
        self.assertSamePicture(self.picture(), desktop_picture(size=(1280, 960)), 'pixel ratio 2')
        # Another window size: the canvas follows.
        self.browser.call('Emulation.setDeviceMetricsOverride', width=700, height=500, deviceScaleFactor=1,
                          mobile=False)
        self.browser.wait_frames(3)
        self.assertEqual(self.browser.evaluate('[canvas.width, canvas.height]'), [700, 500])
        page = self.picture()
        self.assertEqual((page.width, page.height), (700, 500))
        self.assertGreater(len(pictures.lit_outside_strip(page, lambda x, y: False)), 1000, 'drawn at the new size')

    def drag(self, dx, dy, steps=10):
        self.browser.mouse('mousePressed', W // 2, H // 2, 'left', clickCount=1, buttons=1)
        for i in range(1, steps + 1):
            self.browser.mouse('mouseMoved', W // 2 + dx * i // steps, H // 2 + dy * i // steps, 'left', buttons=1)
            self.browser.wait_frames(1)
        self.browser.mouse('mouseReleased', W // 2 + dx, H // 2 + dy, 'left', clickCount=1)
        self.browser.wait_frames(2)

    def test_drags_and_switches_move_the_view_and_the_link(self):
        self.open()
        # A drag in the middle band: upwards zooms in, sideways moves the line.
        self.drag(0, -150)
        zoomed = self.link()
        self.assertRegex(zoomed, r'zoom=1e[0-9.]+', 'the upward drag zoomed in')
        self.assertGreater(float(zoomed.split('zoom=1e')[1].split('&')[0]), 0.1)
        self.drag(-150, 0)
        dragged = self.link()
        self.assertNotEqual(dragged.split('&')[0], zoomed.split('&')[0], 'another ordinal under the centre line')
        # The first switch of the notation row, on the bottom line: the run of
        # lit columns after the row's name.
        page = self.picture()
        y = H - 8
        runs, x = [], 0
        while x < W // 2:
            if any(page.lit(x, yy) for yy in range(y - 8, y + 2)):
                start = x
                gap = 0
                while x < W and gap < 6:
                    gap = 0 if any(page.lit(x, yy) for yy in range(y - 8, y + 2)) else gap + 1
                    x += 1
                runs.append((start, x - gap))
            x += 1
        self.assertGreaterEqual(len(runs), 2, 'the row name and its switches')
        switch = ((runs[1][0] + runs[1][1]) // 2, y - 4)
        self.browser.click(*switch)
        self.assertIn('rows=0111110', self.link(), 'the click turned the first switch off')
        # A wheel turn over a switch toggles it as a click does.
        self.browser.call('Input.dispatchMouseEvent', type='mouseWheel', x=switch[0], y=switch[1], deltaX=0,
                          deltaY=-120)
        self.browser.wait_frames(2)
        self.assertIn('rows=1111110', self.link(), 'the wheel turned it on again')


if __name__ == '__main__':
    unittest.main()
