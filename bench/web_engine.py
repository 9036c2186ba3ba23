"""The engine compiled to WebAssembly (ordline-calc-node.js, run by node: the
V8 engine of chromium) against the native calculator on the same fs commands.

The ordinals are random descents from psi_0(I) through fundamental sequences,
drawn with the native calculator (fixed seed); every command is then answered
by both, the answers must agree byte for byte, and the times are printed.

usage: /usr/bin/python3 bench/web_engine.py NATIVE_CALC NODE_CALC_JS [DESCENTS] [SEED]"""
import random
import subprocess
import sys
import time

native, wasm = sys.argv[1], sys.argv[2]
descents = int(sys.argv[3]) if len(sys.argv) > 3 else 100
rng = random.Random(int(sys.argv[4]) if len(sys.argv) > 4 else 1)
STEPS = 12      # depth of each descent
ELEMENTS = 50   # fs elements asked for per command
# V8's own call stack holds the wasm calls: chromium's 984 KB, which the
# engine's deepest answers keep within.
NODE_STACK_KB = 984


def ask(lines):
    out = subprocess.run([native], input='\n'.join(lines) + '\n', capture_output=True, text=True, check=True)
    return out.stdout.split('\n')


# Descents, all at once a step at a time: each ordinal goes to a random early
# element of its fundamental sequence.
ords = ['psi_{0}(I)'] * descents
commands = []
for step in range(STEPS):
    answers = ask(['fs %s 8' % o for o in ords])
    nxt = []
    for o, a in zip(ords, answers):
        elements = a.split(' ')
        if a.startswith('error') or not elements or not elements[0]:
            nxt.append(o)
            continue
        nxt.append(elements[rng.randrange(len(elements))])
    ords = nxt
    commands += ['fs %s %d' % (o, ELEMENTS) for o in ords if o != '0']

text = '\n'.join(commands) + '\n'
print('%d commands, %d bytes' % (len(commands), len(text)))
runs = {}
for name, cmd in (('native', [native]), ('wasm', ['node', '--no-experimental-fetch', '--stack-size=%d' % NODE_STACK_KB, wasm])):
    start = time.time()
    out = subprocess.run(cmd, input=text, capture_output=True, text=True)
    if out.returncode != 0:
        sys.exit('%s failed (%d): %s' % (name, out.returncode, out.stderr[-3000:].split('\n')[-8:]))
    runs[name] = (time.time() - start, out.stdout)
if runs['native'][1] != runs['wasm'][1]:
    sys.exit('the answers differ')
n = len(commands)
print('%d fs commands (%d elements each), answers identical' % (n, ELEMENTS))
print('native %.2f s, wasm under node %.2f s: %.2fx' % (runs['native'][0], runs['wasm'][0],
                                                      runs['wasm'][0] / runs['native'][0]))
