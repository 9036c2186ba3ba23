"""The page as laptop and phone users meet it, in a real browser (headless
chromium, SwiftShader WebGL): the wheel and a trackpad's pinch, touch with one
and two fingers, narrow windows, resizing, the help, the go-to box's links and
pastes, the copy buttons, and a browser without WebGL or WebAssembly.

Environment as page_test.py: ORDLINE_WEB_SITE and ORDLINE_BIN (ordline-calc
beside it)."""
import math
import os
import random
import re
import subprocess
import sys
import unittest
import urllib.parse

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import browser  # noqa: E402
import page_test  # noqa: E402
import pictures  # noqa: E402

CALC = os.path.join(os.path.dirname(page_test.ORDLINE), 'ordline-calc')
PHONE = (390, 844)
STATUS_GREEN = (0x80, 0xFF, 0x80)
BOX_BORDER = (0xC0, 0xA0, 0x40)


def calc(*args):
    return subprocess.run([CALC] + list(args), check=True, capture_output=True, text=True).stdout.strip()


def zoom_of(link):
    m = re.search(r'zoom=1e(-?[0-9.]+)', link)
    return float(m.group(1)) if m else 0.0


def goto_of(link):
    m = re.search(r'goto=([^&]*)', link)
    return m.group(1) if m else ''


def count_colour(pic, rgb, x0, y0, x1, y1, tolerance=8):
    n = 0
    for y in range(max(0, y0), min(pic.height, y1)):
        for x in range(max(0, x0), min(pic.width, x1)):
            if all(abs(a - b) <= tolerance for a, b in zip(pic.at(x, y), rgb)):
                n += 1
    return n


class InputTest(page_test.PageCase):
    def phone(self, scale=1):
        """A phone's screen: touch, a viewport of 390 x 844 CSS pixels."""
        self.browser.call('Emulation.setDeviceMetricsOverride', width=PHONE[0], height=PHONE[1],
                          deviceScaleFactor=scale, mobile=True)
        self.browser.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)

    def unscaled(self):
        self.assertEqual(self.browser.evaluate('visualViewport.scale'), 1, 'the page itself is not zoomed')

    def test_wheel_and_trackpad_pinch_zoom_the_line_about_the_pointer_never_the_page(self):
        W, H = page_test.W, page_test.H
        # Three notches about a quarter of the way in, and the same about three
        # quarters: the line zooms about the pointer, so the ordinal under the
        # centre line moves down in the first and up in the second.
        results = []
        for x in (W // 4, 3 * W // 4):
            self.open()
            for _ in range(3):
                self.browser.wheel(x, H // 2, -100)  # one notch of a mouse wheel
                self.browser.wait_frames(2)
            link = self.link()
            # A notch zooms as far as a tenth of a second of held Z: 0.3 e-folds.
            self.assertAlmostEqual(zoom_of(link), 3 * 0.3 / math.log(10), delta=0.01, msg=link)
            self.unscaled()
            results.append(goto_of(link))
        left, right = (urllib.parse.unquote(g) for g in results)
        self.assertEqual(calc('cmp', left, right), '-1', 'about the pointer: %s below %s' % (left, right))

        # A trackpad's pinch: fine deltas with Ctrl, as smooth as they come;
        # back out by the same amount to the view it started from.
        before = zoom_of(self.link())
        for _ in range(10):
            self.browser.wheel(3 * W // 4, H // 2, -10, modifiers=2)
            self.browser.wait_frames(1)
        pinched = self.link()
        self.assertAlmostEqual(zoom_of(pinched) - before, 10 * 0.1 * 0.3 / math.log(10), delta=0.01, msg=pinched)
        self.unscaled()
        self.assertEqual(self.browser.evaluate('window.devicePixelRatio'), 1, 'the browser did not zoom the page')
        self.assertEqual(self.browser.evaluate('[canvas.width, canvas.height]'), [W, H])
        for _ in range(10):
            self.browser.wheel(3 * W // 4, H // 2, 10, modifiers=2)
            self.browser.wait_frames(1)
        back = self.link()
        self.assertAlmostEqual(zoom_of(back), before, delta=0.002)
        self.assertEqual(goto_of(back), results[1], 'out about the same point: the same ordinal in the middle')

    def test_one_finger_drags_two_fingers_pinch_and_a_tap_clicks(self):
        self.phone()
        self.open()
        b = self.browser
        # One finger, mostly upwards in the middle band: zoom in, as a drag of the mouse.
        b.touch('touchStart', [(100, 420)])
        b.wait_frames(1)
        for i in range(1, 11):
            b.touch('touchMove', [(100 + i, 420 - 15 * i)])
            b.wait_frames(1)
        b.touch('touchEnd', [])
        b.wait_frames(2)
        dragged = self.link()
        self.assertGreater(zoom_of(dragged), 0.2, dragged)
        self.unscaled()
        # Mostly sideways: the view moves (another ordinal in the middle), the zoom stays.
        b.touch('touchStart', [(300, 420)])
        b.wait_frames(1)
        for i in range(1, 11):
            b.touch('touchMove', [(300 - 15 * i, 420 + i)])
            b.wait_frames(1)
        b.touch('touchEnd', [])
        b.wait_frames(2)
        moved = self.link()
        self.assertNotEqual(goto_of(moved), goto_of(dragged), 'the line moved')
        self.assertAlmostEqual(zoom_of(moved), zoom_of(dragged), delta=0.01)
        # Two fingers spreading from 90 to 250 pixels apart: the line follows them.
        b.touch('touchStart', [(150, 420)])
        b.touch('touchStart', [(150, 420), (240, 420)])
        b.wait_frames(1)
        for i in range(1, 11):
            b.touch('touchMove', [(150 - 8 * i, 420), (240 + 8 * i, 420)])
            b.wait_frames(1)
        b.touch('touchEnd', [])
        b.wait_frames(2)
        pinched = self.link()
        self.assertAlmostEqual(zoom_of(pinched) - zoom_of(moved), math.log10(250 / 90), delta=0.02, msg=pinched)
        self.unscaled()
        # A tap on the first switch of the notation row (bottom line) is a click.
        page = self.picture()
        y = PHONE[1] - 8
        x = self.first_switch_x(page, y)
        b.touch('touchStart', [(x, y - 4)])
        b.touch('touchEnd', [])
        b.wait_frames(3)
        rows = self.link().split('rows=')[1].split('&')[0]
        self.assertEqual(len(rows), 7, rows)
        self.assertEqual(sum(a != b for a, b in zip(rows, '1111110')), 1, 'the tap turned one switch: ' + rows)

    def first_switch_x(self, page, y):
        """Middle of the second run of lit columns on the line at y (the row's name, then its switches,
        which a narrow window's small font may run together)."""
        runs, x = [], 0
        while x < page.width:
            if any(page.lit(x, yy) for yy in range(y - 8, y + 2)):
                start, gap = x, 0
                while x < page.width and gap < 6:
                    gap = 0 if any(page.lit(x, yy) for yy in range(y - 8, y + 2)) else gap + 1
                    x += 1
                runs.append((start, x - gap))
            x += 1
        self.assertGreaterEqual(len(runs), 2, 'the row name and its switches')
        return (runs[1][0] + runs[1][1]) // 2

    def test_narrow_windows_keep_the_legend_and_rows_off_the_strip(self):
        # Each stroke of the strip is one colour from its top to its foot; a
        # text drawn across it would leave other colours there. The read-out
        # (large, low on the left) is not part of this.
        for scale in (1, 3):
            self.phone(scale)
            self.open()
            page = self.picture()
            W, H = page.width, page.height
            self.assertEqual((W, H), (PHONE[0] * scale, PHONE[1] * scale))
            ytop, tick = 0.1 * H, 0.05 * H
            crossed = []
            for x in range(W):
                if abs(x - W // 2) <= 1:
                    continue  # the centre line
                foot = ytop + (H - ytop) * x / W
                if 0.6 * H < foot < 0.94 * H:
                    continue  # where the read-out goes; below, the notation rows
                colours = {page.at(x, y) for y in range(int(foot - tick) + 3, int(foot) - 2)}
                if len(colours) > 1:
                    crossed.append(x)
            self.assertEqual(crossed, [], 'scale %d: columns whose stroke has another colour on it' % scale)

    def test_resizing_keeps_the_ordinal_under_the_centre_line(self):
        # The end view of a flight, a deep zoom and views reached by seeded
        # walks of the wheel about random points (off the centre): each keeps
        # the ordinal under the centre line across a resize, and the address
        # names it.
        b = self.browser
        views = [page_test.encode('goto=psi_{0}(Omega_{2})'), page_test.encode(page_test.VIEW), 1, 2]
        for view in views:
            b.call('Emulation.setDeviceMetricsOverride', width=1280, height=800, deviceScaleFactor=1, mobile=False)
            self.open(view if isinstance(view, str) else '')
            self.allow_clipboard()
            if not isinstance(view, str):
                walk = random.Random(view)
                for _ in range(walk.randint(3, 8)):
                    b.wheel(walk.randint(100, 1180), walk.randint(250, 550), -100 * walk.randint(1, 6))
                    b.wait_frames(2)
            before = self.copy_text()
            self.assertTrue(before)
            b.call('Emulation.setDeviceMetricsOverride', width=800, height=600, deviceScaleFactor=1, mobile=False)
            b.wait_frames(4)
            self.assertEqual(b.evaluate('[canvas.width, canvas.height]'), [800, 600])
            self.assertEqual(self.copy_text(), before, 'view %s' % view)
            link = self.link()
            # The address is true: opened at this size it shows the same ordinal.
            self.open(link[1:])
            self.assertEqual(self.copy_text(), before, 'the address after the resize: %s' % link)

    def test_f1_and_the_help_button_toggle_the_help(self):
        W, H = page_test.W, page_test.H
        self.open()
        home = self.picture()
        self.assertEqual(count_colour(home, BOX_BORDER, 0, 0, W, H, 0), 0)
        self.browser.press('F1', 'F1')
        help_shown = self.picture()
        self.assertGreater(count_colour(help_shown, BOX_BORDER, 0, 0, W, H, 0), W, 'the panel and its border')
        lit = len(pictures.lit_outside_strip(help_shown, lambda x, y: False))
        self.assertGreater(lit, 2 * len(pictures.lit_outside_strip(home, lambda x, y: False)), 'its lines')
        self.browser.press('F1', 'F1')
        self.assertEqual(pictures.strip_differences(self.picture(), home), [], 'F1 again closes it')
        # The ? button in the corner, visible on the page.
        self.assertTrue(self.browser.evaluate(
            'getComputedStyle(document.getElementById("help-button")).display != "none"'))
        self.browser.evaluate('document.getElementById("help-button").click()')
        self.browser.wait_frames(3)
        self.assertGreater(count_colour(self.picture(), BOX_BORDER, 0, 0, W, H, 0), W, 'the ? button opens it')

    def test_without_webgl_or_webassembly_the_page_says_so(self):
        # WebGL turned off in the browser; WebAssembly taken away before the
        # page's scripts run (as in a browser that lacks it).
        self.browser.close()
        for flags, script, word in ((['--disable-webgl', '--disable-3d-apis'], '', 'WebGL'),
                                    ([], 'delete window.WebAssembly;', 'WebAssembly')):
            self.browser = browser.Browser(page_test.W, page_test.H, extra_args=flags)
            if script:
                self.browser.call('Page.addScriptToEvaluateOnNewDocument', source=script)
            self.browser.open(self.site.url('index.html'), frames=0)
            # Without WebAssembly the page says so as it loads; without WebGL once
            # its code has loaded and asked for a context.
            text = self.browser.wait_for(
                lambda: self.browser.evaluate('document.getElementById("message").textContent'), 'the message')
            self.assertIn(word, text)
            self.assertEqual(self.browser.evaluate('document.getElementById("loading").style.display'), 'none',
                             'no loading notice over the message')
            self.assertFalse(self.browser.evaluate('Module.frames'), 'no frame drawn')
            self.browser.close()
        self.browser = browser.Browser(page_test.W, page_test.H)

    def test_loading_notice_until_the_first_frame_and_preview_tags(self):
        self.open()
        b = self.browser
        self.assertEqual(b.evaluate('document.getElementById("loading").style.display'), 'none')
        html = open(os.path.join(page_test.SITE, 'index.html')).read()
        self.assertIn('Loading', html)
        self.assertIn('<noscript>', html)
        for name in ('description', 'og:title', 'og:description', 'og:image'):
            content = b.evaluate('(document.querySelector(\'meta[name="%s"], meta[property="%s"]\') || {}).content'
                                 % (name, name))
            self.assertTrue(content, name)
        image = b.evaluate('document.querySelector(\'meta[property="og:image"]\').content')
        preview = pictures.read_png_file(os.path.join(page_test.SITE, image))
        self.assertGreater(len(pictures.lit_outside_strip(preview, lambda x, y: False)), 1000, 'a picture of a view')

    def test_box_mends_refused_links_and_reads_pasted_links_and_long_pastes(self):
        b = self.browser
        # A link whose ordinal lacks its closing parenthesis: the box holds the
        # ordinal alone; typing the parenthesis and Enter fly there.
        self.open(urllib.parse.quote('goto=psi_{0}(Omega_{2}&zoom=1e3', safe='=&'))
        self.allow_clipboard()
        b.type_text(')')
        b.press('Enter', 'Enter', '\r')
        b.settle()
        self.assertEqual(self.copy_text(), 'psi_{0}(Omega_{2})')

        # A whole link pasted in the box opens its view: its zoom and rows.
        def paste(text):
            b.evaluate('navigator.clipboard.writeText(%s)' % repr(text), await_promise=True)
            b.press('g', 'KeyG', 'g')
            b.key('keyDown', 'Control', 'ControlLeft', modifiers=2)
            b.call('Input.dispatchKeyEvent', type='keyDown', key='v', code='KeyV', modifiers=2, commands=['paste'])
            b.key('keyUp', 'v', 'KeyV', modifiers=2)
            b.key('keyUp', 'Control', 'ControlLeft')
            b.wait_frames(2)
            b.press('Enter', 'Enter', '\r')
            b.settle()

        paste(self.site.url('index.html#' + page_test.encode(page_test.VIEW)))
        link = self.link()
        self.assertAlmostEqual(zoom_of(link), 6.0, delta=0.01, msg=link)
        self.assertIn('rows=1111110,1011110', link)
        self.assertEqual(urllib.parse.unquote(goto_of(link)), 'psi_{0}(Omega_{2})')
        # A paste of 12 KB (more than the page's text events held: its
        # beginning was lost) reads whole. Leading zeros keep it shallow.
        paste('psi_{0}(Omega_{' + '0' * 12000 + '3})')
        self.assertEqual(self.copy_text(), 'psi_{0}(Omega_{3})')

    def test_seeded_gestures_never_stop_the_page(self):
        # Wheels of every size with and without Ctrl, one to three fingers
        # anywhere, taps, the help and the box, resizes: the page goes on
        # drawing, says nothing is wrong, and its address stays a view.
        self.phone()
        self.open()
        b = self.browser
        rng = random.Random(7)
        for step in range(120):
            kind = rng.choice(['wheel', 'touch', 'touch', 'key', 'resize'])
            if kind == 'wheel':
                b.wheel(rng.randint(0, 389), rng.randint(0, 843), rng.choice([-1, 1]) * 10 ** rng.uniform(0, 4),
                        modifiers=rng.choice([0, 2]))
            elif kind == 'touch':
                fingers = rng.randint(1, 3)
                points = [(rng.randint(0, 389), rng.randint(0, 843)) for _ in range(fingers)]
                b.touch('touchStart', points)
                for _ in range(rng.randint(0, 4)):
                    points = [(min(389, max(0, x + rng.randint(-80, 80))), min(843, max(0, y + rng.randint(-80, 80))))
                              for x, y in points]
                    b.touch('touchMove', points)
                b.touch('touchEnd', [])
            elif kind == 'key':
                key, code = rng.choice([('F1', 'F1'), ('g', 'KeyG'), ('Escape', 'Escape'), ('z', 'KeyZ'),
                                        ('Home', 'Home'), ('Backspace', 'Backspace')])
                b.key('keyDown', key, code, key if len(key) == 1 else '')
                b.key('keyUp', key, code)
            else:
                b.call('Emulation.setDeviceMetricsOverride', width=rng.choice([320, 390, 844, 1024]),
                       height=rng.choice([480, 844, 390]), deviceScaleFactor=1, mobile=True)
            if step % 10 == 0:
                b.wait_frames(1)
        b.wait_frames(5)
        self.assertEqual(b.evaluate('document.getElementById("message").textContent'), '', 'the page runs on')
        # Chromium notes when it could not cancel a touch it had already
        # given to a gesture of its own (synthetic touches piled up faster
        # than frames); that is the browser's notice, not the page's.
        ours = [m for m in b.console_messages()
                if m[0] in ('warning', 'error') and not m[1].startswith('Ignored attempt to cancel a touch')]
        self.maxDiff = None
        self.assertEqual(ours, [], 'console warnings or errors')
        link = self.link()
        if link:
            self.assertRegex(link, r'^#goto=[^&]+&zoom=1e-?[0-9.]+&rows=[01,]+&depth=-?[0-9]+$')

    def test_refusals_wrap_to_the_window(self):
        # A long reason in a narrow window: its red lines all end inside the
        # window, on more than one line.
        self.phone()
        self.open(urllib.parse.quote('rows=12&goto=omega', safe='=&'))
        page = self.picture()
        W, H = page.width, page.height
        red = [(x, y) for y in range(H // 2, H) for x in range(W) if page_test.reddish(page.at(x, y))]
        self.assertGreater(len(red), 50, 'the reason in red')
        self.assertLess(max(x for x, _ in red), W - 2, 'no red at the right edge: the reason wraps')
        rows = sorted({y for _, y in red})
        self.assertGreater(rows[-1] - rows[0], 40, 'on two lines or more')

    def test_copy_buttons_say_copied_and_copy_the_link(self):
        self.phone()
        self.open(page_test.encode('goto=psi_{0}(Omega_{2})'))
        self.allow_clipboard()
        b = self.browser
        self.assertTrue(b.evaluate('getComputedStyle(document.getElementById("bar")).display != "none"'),
                        'the bar of buttons on a touch screen')
        b.evaluate('navigator.clipboard.writeText("")', await_promise=True)
        b.evaluate('document.querySelector("#bar button[data-action=\'4\']").click()')
        b.wait_frames(2)
        page = self.picture()
        self.assertGreater(count_colour(page, STATUS_GREEN, 0, 0, page.width, page.height, 30), 20, 'copied')
        # The page hands the text to the clipboard's promise: it lands a little later.
        def clipboard_once_not(old, what):
            return b.wait_for(lambda: (lambda t: t != old and t)(
                b.evaluate('navigator.clipboard.readText()', await_promise=True)), what)

        self.assertEqual(clipboard_once_not('', 'the copied text'), 'psi_{0}(Omega_{2})')
        b.evaluate('document.querySelector("#bar button[data-action=\'5\']").click()')
        b.wait_frames(2)
        copied = clipboard_once_not('psi_{0}(Omega_{2})', 'the copied link')
        self.assertEqual(copied, b.evaluate('location.href'))
        self.assertRegex(urllib.parse.unquote(copied), r'#goto=psi_\{0\}\(Omega_\{2\}\)(&|$)')


if __name__ == '__main__':
    unittest.main()
