"""Pictures for the browser tests: PNG reading (8-bit RGB or RGBA, as chromium
and the viewer's --png write them) and the comparison of a page's frame with
the desktop's picture of the same view.

The comparison has two parts. The strip: the colour of every column, read at
the middle of its stroke (the stroke of column x runs from y(x) - ticklen down
to y(x), y(x) = ytop + (H - ytop) * x / W); the two rasterisers draw the
strokes with the same pixels, so the colours must be equal column for column.
The labels and read-outs: the lit pixels away from the strip; a lit pixel
counts as placed when the other picture has one within LABEL_REACH pixels
(glyph edges are blended differently by SwiftShader and llvmpipe), and at most
LABEL_MISPLACED of them may be unplaced."""
import struct
import zlib

# A pixel is lit when any channel exceeds this (the background is black).
LIT = 80
# Glyph edges: how far a lit pixel may lie from one in the other picture.
LABEL_REACH = 1
# Lit pixels with no lit pixel within LABEL_REACH in the other picture, as a
# share of the lit pixels.
LABEL_MISPLACED = 0.01


class Picture:
    def __init__(self, width, height, rgb):
        self.width, self.height, self.rgb = width, height, rgb  # rgb: bytes, 3 per pixel

    def at(self, x, y):
        i = 3 * (y * self.width + x)
        return self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]

    def lit(self, x, y):
        i = 3 * (y * self.width + x)
        return max(self.rgb[i], self.rgb[i + 1], self.rgb[i + 2]) > LIT


def read_png(data):
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        raise ValueError('not a PNG')
    pos, idat, width = 8, b'', 0
    while pos < len(data):
        n, kind = struct.unpack('>I4s', data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b'IHDR':
            width, height, depth, colour, _, _, interlace = struct.unpack('>IIBBBBB', body)
            if depth != 8 or colour not in (2, 6) or interlace:
                raise ValueError('only 8-bit RGB or RGBA, not interlaced')
            channels = 3 if colour == 2 else 4
        elif kind == b'IDAT':
            idat += body
        elif kind == b'IEND':
            break
    raw = zlib.decompress(idat)
    stride = width * channels
    out = bytearray(width * height * 3)
    prev = bytearray(stride)
    at = 0
    for y in range(height):
        f = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        if f == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 255
        elif f == 2:
            for i in range(stride):
                line[i] = (line[i] + prev[i]) & 255
        elif f == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + prev[i]) >> 1)) & 255
        elif f == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = prev[i]
                c = prev[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 255
        if channels == 3:
            out[y * width * 3:(y + 1) * width * 3] = line
        else:
            row = out[y * width * 3:(y + 1) * width * 3]
            row[0::3], row[1::3], row[2::3] = line[0::4], line[1::4], line[2::4]
            out[y * width * 3:(y + 1) * width * 3] = row
        prev = line
    return Picture(width, height, bytes(out))


def read_png_file(path):
    with open(path, 'rb') as f:
        return read_png(f.read())


def strip_y(pic, x):
    ytop = 0.1 * pic.height
    return ytop + (pic.height - ytop) * x / pic.width


def stroke_middle(pic, x):
    return int(strip_y(pic, x) - 0.025 * pic.height)


def in_strip(pic, x, y):
    """Pixels near the strip's strokes (and their lean)."""
    ys = strip_y(pic, x)
    return ys - 0.05 * pic.height - 3 <= y <= ys + 3


def strip_differences(a, b, below=None):
    """Columns whose stroke colour differs: [(x, colour in a, colour in b)];
    only the strokes above y = below when it is given."""
    out = []
    for x in range(a.width):
        y = stroke_middle(a, x)
        if 0 <= y < (a.height if below is None else below) and a.at(x, y) != b.at(x, y):
            out.append((x, a.at(x, y), b.at(x, y)))
    return out


def lit_outside_strip(pic, skip):
    pts = set()
    for y in range(pic.height):
        for x in range(pic.width):
            if pic.lit(x, y) and not in_strip(pic, x, y) and not skip(x, y):
                pts.add((x, y))
    return pts


def unplaced(pts, other):
    r = LABEL_REACH
    return [p for p in pts
            if not any((p[0] + dx, p[1] + dy) in other for dx in range(-r, r + 1) for dy in range(-r, r + 1))]


def label_differences(a, b, skip=lambda x, y: False):
    """(lit pixels in a, in b, unplaced ones of a, of b), away from the strip."""
    la, lb = lit_outside_strip(a, skip), lit_outside_strip(b, skip)
    return len(la), len(lb), unplaced(la, lb), unplaced(lb, la)
