"""The engine compiled to WebAssembly (ordline-calc-node.js) under node with
chromium's native stack (984 KB, --stack-size=984), against the native
calculator: the deepest ordinals the parser takes, written out and compact,
answer byte for byte the same. Nothing the engine does may rest on the
desktop's 1 GiB stack.

Environment: ORDLINE_CALC, the native ordline-calc; ORDLINE_CALC_NODE, the
ordline-calc-node.js that make web builds."""
import os
import subprocess
import unittest

CALC = os.environ.get('ORDLINE_CALC', '')
CALC_NODE = os.environ.get('ORDLINE_CALC_NODE', '')
# V8's stack for wasm calls in chromium.
BROWSER_STACK_KB = 984


def tower(levels):
    o = 'Omega'
    for _ in range(levels):
        o = 'Omega_{%s}' % o
    return 'psi_{0}(%s)' % o


# Chains of every kind of nesting step, to the parser's bound of 20,000
# levels, and one level past it (refused alike).
DEEP = [
    tower(400),
    tower(990),
    'psi_{0}({Omega_{x}}^{[5000]}(Omega))',
    'psi_{0}({Omega_{x}}^{[19999]}(Omega))',
    'psi_{0}({Omega_{x}}^{[20000]}(Omega))',
    '{omega^{x}}^{[4000]}(omega)',
    '{epsilon_{x}}^{[3000]}(0)',
    'psi_{0}({psi_{1}(x)}^{[3000]}(0))',
    'psi_{0}({psi_{1}(x)}^{[2000]}(0))+omega.2',
]


class EngineTest(unittest.TestCase):
    def setUp(self):
        self.assertTrue(os.access(CALC, os.X_OK), 'no native ordline-calc at %r' % CALC)
        self.assertTrue(os.path.isfile(CALC_NODE), 'no ordline-calc-node.js at %r: run make web' % CALC_NODE)

    def answers(self, command, lines):
        r = subprocess.run(command, input=''.join(l + '\n' for l in lines), capture_output=True, text=True,
                           timeout=240)
        self.assertEqual(r.returncode, 0, '%s: %s' % (command[0], r.stderr[-2000:]))
        return r.stdout.split('\n')

    def test_deep_commands_answer_as_the_native_calculator_on_the_browsers_stack(self):
        lines = []
        for o in DEEP:
            lines += ['show ' + o, 'show %s 000001' % o, 'show %s 111110' % o, 'brief ' + o, 'brief %s 010101' % o,
                      'cat ' + o, 'cmp %s %s' % (o, o), 'cmp %s %s' % (o, DEEP[0]), 'fs %s 6' % o]
        native = self.answers([CALC], lines)
        wasm = self.answers(['node', '--no-experimental-fetch', '--stack-size=%d' % BROWSER_STACK_KB, CALC_NODE], lines)
        self.assertEqual(len(wasm), len(native))
        for line, a, b in zip(lines, native, wasm):
            self.assertEqual(b, a, line[:80])
        # The answers reach the depth asked for: long texts, and refusals only where due.
        self.assertGreater(max(len(a) for a in native), 100000)
        refused = [l[:60] for l, a in zip(lines, native) if a.startswith('error')]
        self.assertTrue(all('[20000]' in l for l in refused), refused)
        self.assertEqual(len(refused), 9)


if __name__ == '__main__':
    unittest.main()
