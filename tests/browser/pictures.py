"""Screenshots as the browsers write them (PNG, 8 bits a channel, RGB or
RGBA, not interlaced) read with the standard library alone, and what the
report page's tests look for in them: the ink of text, and solid blocks of
one colour as wide and tall as a bar."""
import struct
import zlib


class Picture:
    def __init__(self, width, height, rows):
        self.width, self.height, self.rows = width, height, rows  # rows: bytes, 3 per pixel

    def pixel(self, x, y):
        row = self.rows[y]
        return tuple(row[3 * x:3 * x + 3])


def read_png(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    at, chunks, header = 8, [], None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            chunks.append(body)
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError("a PNG of depth %d, colour type %d, interlace %d" % (depth, colour, interlace))
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(b"".join(chunks))
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        if kind == 1:
            for i in range(channels, stride):
                line[i] = (line[i] + line[i - channels]) & 0xFF
        elif kind == 2:
            for i in range(stride):
                line[i] = (line[i] + previous[i]) & 0xFF
        elif kind == 3:
            for i in range(stride):
                left = line[i - channels] if i >= channels else 0
                line[i] = (line[i] + ((left + previous[i]) >> 1)) & 0xFF
        elif kind == 4:
            for i in range(stride):
                a = line[i - channels] if i >= channels else 0
                b = previous[i]
                c = previous[i - channels] if i >= channels else 0
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                nearest = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + nearest) & 0xFF
        previous = line
        if channels == 4:  # drop alpha: the pages are opaque
            line = bytes(b for i, b in enumerate(line) if i % 4 != 3)
        rows.append(bytes(line))
    return Picture(width, height, rows)


def luminance(rgb):
    return (0.2126 * rgb[0] + 0.7152 * rgb[1] + 0.0722 * rgb[2]) / 255


def background(picture):
    """The colour of most of the top-left corner's row: the page's."""
    counts = {}
    for x in range(0, picture.width, 4):
        colour = picture.pixel(x, 0)
        counts[colour] = counts.get(colour, 0) + 1
    return max(counts, key=counts.get)


def solid_blocks(picture, min_width=8, min_height=6):
    """The colours of blocks at least min_width x min_height pixels of one
    colour, other than the page's, with how many pixels of each row's run
    they hold: {colour: pixels}. A bar's fill is such a block; a glyph's
    stroke, a rule or an underline is not."""
    page = background(picture)
    found = {}
    for y in range(0, picture.height - min_height + 1, 2):
        row = picture.rows[y]
        x = 0
        while x < picture.width:
            colour = row[3 * x:3 * x + 3]
            end = x + 1
            while end < picture.width and row[3 * end:3 * end + 3] == colour:
                end += 1
            if end - x >= min_width and tuple(colour) != page:
                piece = row[3 * x:3 * end]
                if all(picture.rows[y + k][3 * x:3 * end] == piece for k in range(1, min_height)):
                    found[tuple(colour)] = found.get(tuple(colour), 0) + (end - x)
            x = end
    return found


def ink(picture, box=None):
    """How many pixels in box (x0, y0, x1, y1; the whole picture without
    one) stand out from the page's colour: darker than it on a light page,
    lighter on a dark one."""
    page = luminance(background(picture))
    x0, y0, x1, y1 = box or (0, 0, picture.width, picture.height)
    count = 0
    for y in range(max(y0, 0), min(y1, picture.height)):
        row = picture.rows[y]
        for x in range(max(x0, 0), min(x1, picture.width)):
            if abs(luminance(row[3 * x:3 * x + 3]) - page) > 0.35:
                count += 1
    return count
