# SPDX-License-Identifier: MIT
"""The window tables' twips as the pixels the toolkit draws them at.

The toolkit (common/formkit/look.cpp) has 15 twips to a logical pixel and
rounds each edge to the nearest pixel, so that controls that touch in twips
touch in pixels; a size is the difference of its rounded edges.
"""

TWIPS_PER_PIXEL = 15


def px(twips):
    """One edge in pixels: the nearest, as the toolkit rounds."""
    return round(twips / TWIPS_PER_PIXEL)  # a whole number of twips never falls on a half pixel


def twips_rect(left, top, width, height):
    """A table's place and size in twips as pixels: edges rounded, not sizes."""
    return (px(left), px(top), px(left + width) - px(left), px(top + height) - px(top))


def centre(rect):
    """The middle of a rectangle (x, y, width, height) in whole pixels."""
    x, y, w, h = rect
    return x + w // 2, y + h // 2
