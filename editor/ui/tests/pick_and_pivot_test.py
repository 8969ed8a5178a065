"""Colours picked from the photograph and an image pivot set on it, both
started from the Object properties window, with the view zoomed out to 1:3:
the saved document holds them, and the window shows them."""
import subprocess
import sys

import pyatspi
from PIL import Image

from tessaro_driver import Photo, Session, find, move_pointer, object_block, showing, wait_for, \
    walk, xdotool

# Image points: the floor, the wall above the valance, and two points beside
# and inside the left curtain.
FLOOR = (300, 585)
WALL = (210, 12)
BESIDE = (18, 300)
INSIDE = (201, 301)


def colour_text(rgb):
    """A colour as the document writes it."""
    return '%d %d %d' % rgb


def shows(ed, acc, shot):
    """The colour in the middle of what acc shows on the screen."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    ed.screenshot(shot)
    return Image.open(shot).convert('RGB').getpixel((box.x + box.width // 2,
                                                     box.y + box.height // 2))


def screen_colour(ed, point, shot):
    ed.screenshot(shot)
    return Image.open(shot).convert('RGB').getpixel(point)


def near_in_photo(photo, background, rgb, point):
    """Whether the background has the colour rgb within a screen pixel of point."""
    x, y = point
    reach = photo.den
    return any(background.getpixel((x + dx, y + dy)) == rgb
               for dx in range(-reach, reach + 1) for dy in range(-reach, reach + 1))


def pick(ed, photo, window, start, point, swatch, name):
    """Starts picking with the control `start`, hovers over the image point,
    presses there, and returns the colour shown under the mouse."""
    ed.click(start)
    at = photo.screen(*point)
    move_pointer(*at)
    # The photograph shows without outlines, and the window follows the mouse;
    # both are read again until they agree, as the view redraws on its own time.
    def followed():
        seen = screen_colour(ed, at, s.artefact(name + '.png'))
        return seen if shows(ed, swatch, s.artefact(name + '_window.png')) == seen else None
    seen = wait_for('the hovered colour in the window', followed)
    xdotool('click', '1')
    return seen


with Session(sys.argv) as s:
    document = s.demo + '/drape.aio'
    background = Image.open(s.demo + '/models/drape.tga').convert('RGB')
    ed = s.start(document)
    ed.wait_splash_gone()
    ed.activate()
    ed.menu('View', 'Zoom out')
    ed.menu('View', 'Zoom out')
    wait_for('zoom 1:3', lambda: ed.status(1) == '1:3')
    photo = Photo(ed, s.artefact('pick_start.png'))

    # The valance, a colour: "Pick color" sets its colour.
    photo.click(400, 51)
    ed.menu('Objects', 'Properties ...')
    window = ed.dialog('Object properties')
    wait_for('the valance in the window',
             lambda: find(window, 'text', 'Name').queryText().getText(0, -1) == 'Valance')
    # Aside, as a user would move it, so that the whole picture shows.
    ids = xdotool('search', '--name', '^Object properties$').split()
    xdotool('windowmove', '--sync', ids[-1], '820', '60')
    preview = wait_for('the preview', lambda: find(window, 'panel', 'Preview'))
    colour = pick(ed, photo, window, find(window, 'push button', 'Pick color'), FLOOR, preview,
                  'pick_floor')
    assert near_in_photo(photo, background, colour, FLOOR), colour
    wait_for('the picked colour in the preview',
             lambda: shows(ed, preview, s.artefact('pick_floor_window.png')) == colour)

    # The left curtain, in Reference color: its swatch starts a pick that sets
    # the reference colour.
    photo.click(*INSIDE)
    wait_for('the left curtain in the window',
             lambda: find(window, 'text', 'Name').queryText().getText(0, -1) == 'Left curtain')
    ed.click(find(window, 'combo box', 'Mode'))
    ed.click(wait_for('the mode list', lambda: (lambda a: a if showing(a) else None)(
        find(window, 'menu item', 'Reference color'))))
    swatch = wait_for('the swatch', lambda: (lambda a: a if showing(a) else None)(
        find(window, 'panel', 'Reference color')))
    reference = pick(ed, photo, window, swatch, WALL, swatch, 'pick_wall')
    assert near_in_photo(photo, background, reference, WALL), reference
    assert reference != colour

    # The image pivot: a press outside the bound is refused, one inside sets it.
    set_pivot = wait_for('the button Set image pivot',
                         lambda: find(window, 'push button', 'Set image pivot'))
    row = set_pivot.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)

    def pivot_mark():
        """The check box beside "Set image pivot"."""
        return next(a for a in window_boxes() if row.y <= a.queryComponent().getExtents(
            pyatspi.DESKTOP_COORDS).y + 8 <= row.y + row.height)

    def window_boxes():
        return [a for a in walk(window) if a.getRoleName() == 'check box' and not a.name]

    ed.click(set_pivot)
    photo.click(*BESIDE)
    wait_for('Out of bound', lambda: ed.status(0) == 'Out of bound')
    ed.click(set_pivot)
    at = photo.screen(*INSIDE)
    move_pointer(*at)
    xdotool('click', '1')
    pivot = photo.image(*at)
    wait_for('the pivot marked in the window',
             lambda: pivot_mark().getState().contains(pyatspi.STATE_CHECKED))
    ed.screenshot(s.artefact('pick_and_pivot.png'))

    # Closing with unsaved work: Yes asks for the name even though the
    # document has one, and a cancelled choice keeps the window and the file.
    before = open(document).read()
    ed.menu('File', 'Exit')
    box, texts, _ = ed.message_box()
    assert texts == ['Save aio file?'], texts
    ed.press('Yes', box)
    chooser = ed.dialog('Save As')
    ed.screenshot(s.artefact('close_save_as.png'))
    ed.press('Cancel', chooser)
    ed.gone(chooser, 'the file chooser')
    assert ed.process.poll() is None
    assert open(document).read() == before

    ed.menu('File', 'Save')
    wait_for('the document saved', lambda: ed.status(0) == 'File saved!')
    records, _ = object_block(document, 'Valance')
    assert records[7] == '2' and records[9] == colour_text(colour), records
    records, _ = object_block(document, 'Left curtain')
    assert records[7] == '1' and records[8] == colour_text(reference), records
    assert records[11] == '%d %d' % pivot, (records[11], pivot)
    subprocess.run(['cp', document, s.artefact('pick_and_pivot.aio')], check=False)

    ed.menu('File', 'Exit')
    assert ed.finish() == 0
