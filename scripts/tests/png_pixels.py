"""The pixels of an 8-bit RGB or RGBA PNG, for the headless runs' checks.

    python3 png_pixels.py FILE X0 Y0 X1 Y1 KIND ...

prints, for each rectangle [X0, X1) x [Y0, Y1) and kind, how many of its
pixels are of that kind: "bright" (all three channels above 200), "green"
(green above 150, red and blue below 120) or "red" (red above 150, green
and blue below 120). Rectangles and kinds repeat in fives.
"""
import struct
import sys
import zlib


def read_png(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG")
    pos, chunks, width, height, channels = 8, b"", 0, 0, 0
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in (2, 6):
                raise ValueError("not an 8-bit RGB or RGBA PNG")
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            chunks += body
        pos += 12 + length
    raw = zlib.decompress(chunks)
    stride = width * channels
    rows, above = [], bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        filt, cur = line[0], bytearray(line[1:])
        for x in range(stride):
            left = cur[x - channels] if x >= channels else 0
            up = above[x]
            corner = above[x - channels] if x >= channels else 0
            if filt == 1:
                cur[x] = (cur[x] + left) & 255
            elif filt == 2:
                cur[x] = (cur[x] + up) & 255
            elif filt == 3:
                cur[x] = (cur[x] + (left + up) // 2) & 255
            elif filt == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                cur[x] = (cur[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(cur))
        above = cur
    return width, height, channels, rows


KINDS = {
    "bright": lambda r, g, b: r > 200 and g > 200 and b > 200,
    "green": lambda r, g, b: g > 150 and r < 120 and b < 120,
    "red": lambda r, g, b: r > 150 and g < 120 and b < 120,
}


def count(image, x0, y0, x1, y1, kind):
    width, height, channels, rows = image
    test = KINDS[kind]
    n = 0
    for y in range(max(0, y0), min(height, y1)):
        row = rows[y]
        for x in range(max(0, x0), min(width, x1)):
            i = x * channels
            n += 1 if test(row[i], row[i + 1], row[i + 2]) else 0
    return n


if __name__ == "__main__":
    image = read_png(sys.argv[1])
    args = sys.argv[2:]
    for k in range(0, len(args), 5):
        x0, y0, x1, y1 = (int(v) for v in args[k:k + 4])
        print(count(image, x0, y0, x1, y1, args[k + 4]))
