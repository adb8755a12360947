#!/usr/bin/env python3
"""Draws the artwork of the contact groups, the contact log, the task list and the pin
board as SVG files beside this script. Run it after changing a picture and commit the
files; the resource name is the file name."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))


def write(name, size, body):
    w, h = size if isinstance(size, tuple) else (size, size)
    with open(os.path.join(HERE, name + ".svg"), "w") as f:
        f.write(f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" viewBox="0 0 {w} {h}">\n')
        f.write(body)
        f.write("</svg>\n")


# Group pictures: seven shapes in three colour families; picture 0 is the plain folder.
SHAPES = [
    # folder
    '<path d="M1.5 4.5h5l1.5 1.5h6.5v7.5h-13z" fill="{c}" stroke="{d}"/>',
    # house
    '<path d="M8 1.5l6.5 6h-2v6.5h-9v-6.5h-2z" fill="{c}" stroke="{d}"/><rect x="6.5" y="9.5" width="3" height="4.5" fill="#ffffff" stroke="{d}"/>',
    # heart
    '<path d="M8 14s-6.5-4-6.5-8a3.2 3.2 0 0 1 6.5-1 3.2 3.2 0 0 1 6.5 1c0 4-6.5 8-6.5 8z" fill="{c}" stroke="{d}"/>',
    # two people
    '<circle cx="5.5" cy="5" r="2.5" fill="{c}" stroke="{d}"/><circle cx="11" cy="5.5" r="2.2" fill="{c}" stroke="{d}"/><path d="M1.5 14c0-4 8-4 8 0z" fill="{c}" stroke="{d}"/><path d="M7.5 14c0-3.5 7-3.5 7 0z" fill="{c}" stroke="{d}"/>',
    # star
    '<path d="M8 1.5l1.9 4.2 4.6.4-3.5 3 1.1 4.5L8 11.2l-4.1 2.4 1.1-4.5-3.5-3 4.6-.4z" fill="{c}" stroke="{d}"/>',
    # ball
    '<circle cx="8" cy="8" r="6.3" fill="{c}" stroke="{d}"/><path d="M2 8h12M8 1.8v12.4" stroke="{d}" fill="none"/>',
    # briefcase
    '<rect x="1.5" y="5.5" width="13" height="8" rx="1" fill="{c}" stroke="{d}"/><path d="M5.5 5.5v-2h5v2" fill="none" stroke="{d}"/>',
]
COLOURS = [("#f7c948", "#8a6d00"), ("#6fa8e8", "#1f4f8a"), ("#7cc576", "#2e6b2a")]

for i in range(21):
    shape = SHAPES[i % 7]
    c, d = COLOURS[i // 7]
    body = "  " + shape.format(c=c, d=d) + "\n"
    write(f"GRPIMAG_{i}", 16, body)
    write(f"GRPPIC_{i}", 16, body)

# Direction of a contact-log entry: an arrow into and out of a tray.
write("CVML_IN", 11, '  <path d="M5.5 0.5v6M3 4l2.5 2.5L8 4" stroke="#2e7d32" stroke-width="1.4" fill="none"/><path d="M0.5 7.5v3h10v-3" stroke="#4b5e7c" fill="none"/>\n')
write("CVML_OUT", 11, '  <path d="M5.5 7v-6.5M3 3l2.5-2.5L8 3" stroke="#c62828" stroke-width="1.4" fill="none"/><path d="M0.5 7.5v3h10v-3" stroke="#4b5e7c" fill="none"/>\n')

# Task states: a tick box for normal tasks, an exclamation mark for urgent ones.
write("CVTASKLW_CM1", 12, '  <rect x="0.5" y="0.5" width="11" height="11" rx="2" fill="#ffffff" stroke="#15428b"/>\n')
write("CVTASKLW_CM2", 12, '  <rect x="0.5" y="0.5" width="11" height="11" rx="2" fill="#e6e6e6" stroke="#9e9e9e"/><path d="M2.5 6l2.5 2.5 4.5-5" stroke="#9e9e9e" stroke-width="1.6" fill="none"/>\n')
write("CVTASKLW_AT1", 12, '  <circle cx="6" cy="6" r="5.5" fill="#ffd27f" stroke="#c07800"/><path d="M6 2.5v4.5M6 8.5v1.2" stroke="#7a4a00" stroke-width="1.6"/>\n')
write("CVTASKLW_AT2", 12, '  <circle cx="6" cy="6" r="5.5" fill="#e53935" stroke="#8e0000"/><path d="M6 2.5v4.5M6 8.5v1.2" stroke="#ffffff" stroke-width="1.6"/>\n')
write("CVTASKLW_AT3", 12, '  <circle cx="6" cy="6" r="5.5" fill="#e6e6e6" stroke="#9e9e9e"/><path d="M3 6l2 2 4-4.5" stroke="#9e9e9e" stroke-width="1.6" fill="none"/>\n')

# Pins in four colours: on the card (16) and in the picker (15).
PINS = [("#e53935", "#8e0000"), ("#1e88e5", "#0d47a1"), ("#43a047", "#1b5e20"), ("#fdd835", "#8d7a00")]
for n, (c, d) in enumerate(PINS, start=1):
    pin = f'  <path d="M7.5 9.5L4 15" stroke="#6a6a6a" stroke-width="1.3"/><circle cx="9" cy="6" r="4.5" fill="{c}" stroke="{d}"/><circle cx="7.8" cy="4.8" r="1.3" fill="#ffffff" opacity="0.7"/>\n'
    write(f"CVPIBO_CLIP{n}", 16, pin)
    write(f"CVPINBOX_PIN{n}", 15, pin.replace('cx="9" cy="6" r="4.5"', 'cx="8.5" cy="5.5" r="4.3"'))

# The card's top-left corner, folded: the magenta triangle is cut away when the card is
# drawn (its top-left pixel is the card's transparent colour).
EDGES = [("#ef9f26", "#ffff9f"), ("#e27200", "#ffff9f"), ("#4b5e7c", "#ffff9f")]
for n, (frame, back) in enumerate(EDGES, start=1):
    body = (f'  <rect width="19" height="19" fill="{back}"/>'
            f'<path d="M0 0h8L0 8z" fill="#ff00ff"/>'
            f'<path d="M8 0.5H19M0.5 8V19" stroke="{frame}" fill="none"/>'
            f'<path d="M8 0L8 8L0 8z" fill="#f3e27a" stroke="{frame}"/>\n')
    write(f"CVPIBO_EDGE{n}", 19, body)
