"""Apply hides the outlines: after Apply current neither bounds nor vectors
show and View > Show/Hide bound and Show/Hide vectors are unchecked; after
Apply all and Apply group the bounds are. The mapped photograph shows no
outline, and the status bar's state icons show none either. A press right
on a bound's corner in Move point grabs that corner, not the point of a
vector beside it, the corner lands where the button is released even when
the last motion before it was dropped, and the bound stays in view."""
import os
import sys

import pyatspi
from PIL import Image

from tessaro_driver import Photo, Session, object_block, wait_for, walk, xdotool

# Bounds, vertical and horizontal vectors, the selected polyline.
OUTLINE = {(0, 0, 255), (0, 255, 255), (255, 0, 0), (240, 240, 0)}
SELECT = (240, 240, 0)
ICON_RED = (220, 0, 0)
INSIDE_LEFT_CURTAIN = (200, 300)
# The left curtain's second corner; vectors pass 7 and 10 pixels from it.
CORNER = (370, 76)
MOVED = (350, 100)


def view_checks(ed):
    """The check marks of Show/Hide bound and Show/Hide vectors."""
    ed.open_menu('View')
    checks = tuple(ed.menu_entry('View', name, must_show=True).getState().contains(
        pyatspi.STATE_CHECKED) for name in ('Show/Hide bound', 'Show/Hide vectors'))
    ed.close_menus()
    return checks


def outline_pixels(ed, photo, size, shot):
    """Pixels of the photograph on the screen in an outline's colour."""
    ed.screenshot(shot)
    image = Image.open(shot).convert('RGB')
    right, bottom = photo.screen(*size)
    return sum(image.getpixel((x, y)) in OUTLINE
               for y in range(photo.top, bottom) for x in range(photo.left, right))


def state_icons_shown(ed, shot):
    """Whether the status bar shows the bound or the vectors icon (both have
    red in them), right of the zoom pane."""
    labels = [a for a in walk(ed.main_window()) if a.getRoleName() == 'label']
    zoom = labels[1].queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    ed.screenshot(shot)
    image = Image.open(shot).convert('RGB')
    left = zoom.x + zoom.width
    return any(image.getpixel((x, y)) == ICON_RED for x in range(left, left + 120)
               for y in range(zoom.y - 6, zoom.y + zoom.height + 6))


def shows_no_outline(s, ed, photo, size, name):
    """Neither bounds nor vectors checked in the View menu, drawn over the
    photograph or shown by the state icons."""
    assert view_checks(ed) == (False, False), name
    # The redraw that follows the command may come a little after it.
    wait_for(name + ' without outlines',
             lambda: outline_pixels(ed, photo, size, s.artefact(name + '.png')) == 0)
    wait_for(name + ' without state icons',
             lambda: not state_icons_shown(ed, s.artefact(name + '_icons.png')))


def shows_near(image, photo, point, rgb):
    """Whether rgb shows within a screen pixel or two of the image point."""
    x, y = photo.screen(*point)
    return any(image.getpixel((x + dx, y + dy)) == rgb
               for dx in range(-2, 3) for dy in range(-2, 3))


with Session(sys.argv) as s:
    document = s.demo + '/drape.aio'
    size = Image.open(os.path.join(s.demo, 'models/drape.tga')).size
    ed = s.start(document)
    ed.wait_splash_gone()
    ed.activate()
    photo = Photo(ed, s.artefact('apply_start.png'))
    assert view_checks(ed) == (True, False)
    assert outline_pixels(ed, photo, size, s.artefact('apply_bounds.png')) > 0
    assert state_icons_shown(ed, s.artefact('apply_icons.png'))

    # Modify mode shows bounds and vectors; Apply current hides both.
    photo.click(*INSIDE_LEFT_CURTAIN)
    ed.menu('Objects', 'Modify', 'Move vector')
    assert view_checks(ed) == (True, True)
    assert outline_pixels(ed, photo, size, s.artefact('apply_outlines.png')) > 0
    ed.menu('Objects', 'Apply', 'Current')
    shows_no_outline(s, ed, photo, size, 'apply_current')

    # Show/Hide bound, then Apply all or Apply group hides the bounds again.
    for command in ('All', 'Group'):
        ed.key('F1')
        assert view_checks(ed) == (True, False)
        ed.menu('Objects', 'Apply', command)
        if command == 'Group':
            dialog = ed.dialog('Map group')
            ed.press('Apply', dialog)
            ed.gone(dialog, 'the Map group dialog')
            wait_for('the mapping', lambda: ed.status(0) == 'Mapping group ok')
        shows_no_outline(s, ed, photo, size, 'apply_' + command.lower())

    # A fresh start: the bound's corner is pressed and dragged in Move point.
    ed.menu('File', 'Exit')
    box, texts, buttons = ed.message_box()
    ed.press('No', box)
    assert ed.finish() == 0
    before = object_block(document, 'Left curtain')[1]
    ed = s.start(document)
    ed.wait_splash_gone()
    ed.activate()
    photo = Photo(ed, s.artefact('corner_start.png'))
    for point in (CORNER, MOVED):
        assert photo.image(*photo.screen(*point)) == point, point
    photo.click(*INSIDE_LEFT_CURTAIN)
    ed.menu('Objects', 'Modify', 'Move point')
    photo.move(*CORNER)
    xdotool('mousedown', '1')
    grab = s.artefact('corner_grabbed.png')

    def ring_shown():
        """The white inside of the ring round the grabbed corner, above the
        lines to its neighbours (left and below)."""
        ed.screenshot(grab)
        image = Image.open(grab).convert('RGB')
        x, y = photo.screen(*CORNER)
        return all(image.getpixel((x + dx, y + dy)) == (255, 255, 255)
                   for dx in range(-2, 3) for dy in (-3, -2))
    wait_for('the grabbed corner', ring_shown)
    # Two quick moves and the release reach the editor together: the second
    # motion is dropped, and the release alone says where the corner goes.
    with ed.held_still():
        photo.move(360, 90)
        photo.move(*MOVED)
        xdotool('mouseup', '1')
    shot = s.artefact('corner_moved.png')

    def bound_selected():
        ed.screenshot(shot)
        image = Image.open(shot).convert('RGB')
        # The bound's left edge, far from the corner moved.
        return shows_near(image, photo, (55, 317), SELECT) and shows_near(image, photo, MOVED,
                                                                          SELECT)
    wait_for('the bound shown as the selected polyline', bound_selected)
    ed.menu('Objects', 'Select')
    mtime = os.path.getmtime(document)
    ed.key('ctrl+s')
    wait_for('the saved document', lambda: os.path.getmtime(document) != mtime)
    after = object_block(document, 'Left curtain')[1]
    assert after[0][1][1] == MOVED, after[0]
    assert after[0][1][:1] + after[0][1][2:] == before[0][1][:1] + before[0][1][2:], after[0]
    assert after[1:] == before[1:], 'a vector moved'

    ed.menu('File', 'Exit')
    assert ed.finish() == 0
