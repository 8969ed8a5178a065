"""Editing with the mouse on the demo photograph: a bound drawn with clicks
and closed with the right button, two vectors of each kind, a meter through
its dialog, all in the saved document; a Ctrl-drag moves the object to
where the button is released, also when the last motion was dropped. The
document mapped in the window equals batch mode on it, and a crop gives the
same pixels as cutting the background file with ImageMagick.

(Pick colour and the image pivot start from the Object properties window,
which this test does not drive.)"""
import os
import subprocess
import sys

import pyatspi
from PIL import Image

from tessaro_driver import Photo, Session, object_block, wait_for, xdotool


BOUND = [(420, 100), (560, 100), (560, 300), (420, 300)]
VERTICALS = [[(410, 80), (410, 320)], [(570, 80), (570, 320)]]
HORIZONTALS = [[(400, 90), (580, 90)], [(400, 310), (580, 310)]]

with Session(sys.argv) as s:
    ed = s.start(s.demo + '/drape.aio')
    ed.wait_splash_gone()
    ed.activate()
    photo = Photo(ed, s.artefact('edits_start.png'))

    ed.menu('Objects', 'Add new')
    new_object = ed.tool('New object')
    wait_for('the new object mode',
             lambda: new_object.getState().contains(pyatspi.STATE_CHECKED))
    for x, y in BOUND:
        photo.click(x, y)
    photo.move(500, 200)
    photo.click(500, 200, '3')
    for kind, vectors in (('Trace vertical vectors', VERTICALS),
                          ('Trace horizontal vector', HORIZONTALS)):
        ed.menu('Objects', 'Create grid', kind)
        for vector in vectors:
            for x, y in vector:
                photo.click(x, y)
            photo.move(500, 200)  # the rubber line follows
            photo.click(500, 200, '3')
        photo.click(500, 200, '3')  # an empty vector: tracing ends
    ed.screenshot(s.artefact('edits_traced.png'))

    ed.menu('Image', 'Define meter')
    photo.click(100, 500)
    photo.move(300, 500)
    photo.click(300, 500)
    meter = ed.dialog('Set meter')
    ed.screenshot(s.artefact('edits_meter_dialog.png'))
    ed.key('ctrl+a')
    ed.type('1000')
    ed.key('Return')  # moves on to the group list; the dialog stays
    ed.press('OK', meter)
    ed.gone(meter, 'the meter dialog')

    edited = os.path.join(s.demo, 'edited.aio')
    ed.menu('File', 'Save file As...')
    ed.choose_file(ed.dialog('Save As'), edited)
    wait_for('the document', lambda: os.path.exists(edited))
    records, polylines = object_block(edited, 'Default01')
    assert polylines[0] == (0, BOUND + BOUND[:1]), polylines[0]
    assert polylines[1:] == [(1, v) for v in VERTICALS] + [(2, h) for h in HORIZONTALS], polylines
    assert records[21].split()[0] == '200' and float(records[21].split()[1]) == 1000, records[21]

    # Ctrl-drag in Move vector moves the whole object, to where the button
    # is released even when the motion before the release was dropped.
    ed.menu('Objects', 'Modify', 'Move vector')
    photo.move(500, 200)
    still = s.artefact('edits_before_drag.png')
    ed.screenshot(still)
    # The bound's top edge once moved by (20, 10), where only the photograph was.
    edge = photo.screen(500, 110)
    plain = Image.open(still).convert('RGB').getpixel(edge)
    xdotool('keydown', 'ctrl', 'mousedown', '1')
    photo.move(520, 210)
    dragging = s.artefact('edits_dragging.png')

    def object_follows():
        ed.screenshot(dragging)
        return Image.open(dragging).convert('RGB').getpixel(edge) != plain
    wait_for('the object dragged', object_follows)
    with ed.held_still():
        photo.move(540, 220)
        photo.move(560, 230)
        xdotool('mouseup', '1')
    xdotool('keyup', 'ctrl')
    ed.menu('Objects', 'Select')
    mtime = os.path.getmtime(edited)
    ed.key('ctrl+s')
    wait_for('the saved document', lambda: os.path.getmtime(edited) != mtime)
    records, polylines = object_block(edited, 'Default01')
    assert polylines[0][1] == [(x + 60, y + 30) for x, y in BOUND + BOUND[:1]], polylines[0]
    assert polylines[1][1] == [(x + 60, y + 30) for x, y in VERTICALS[0]], polylines[1]
    assert records[11].split()[0] == '2147483647', records[11]  # the pivot is unset

    # Reset meter: the same dialog with the length shut; OK clears the meters.
    ed.menu('Image', 'Reset meter')
    reset = ed.dialog('Reset meter')
    ed.screenshot(s.artefact('edits_reset_meter_dialog.png'))
    ed.press('OK', reset)
    ed.gone(reset, 'the meter dialog')
    mtime = os.path.getmtime(edited)
    ed.key('ctrl+s')
    wait_for('the saved document', lambda: os.path.getmtime(edited) != mtime)
    records, polylines = object_block(edited, 'Default01')
    assert records[21] == '0 0', records[21]

    ed.menu('File', 'Exit')  # saved: no question
    assert ed.finish() == 0

    # The new object joins the curtains with their pattern.
    text = open(edited).read()
    block = text.index('Default01')
    text = (text[:block] + text[block:].replace('O 4\n\n', 'O 4\ncurtains\n', 1)
            .replace('O 10\nnone\n', 'O 10\npatterns/damask.dorvik\n', 1))
    mapped_doc = os.path.join(s.demo, 'mapped.aio')
    open(mapped_doc, 'w').write(text)
    script = os.path.join(s.demo, 'mapped.txt')
    open(script, 'w').write(open(os.path.join(s.demo, 'drape.txt')).read()
                            .replace('_MODEL=drape.aio', '_MODEL=mapped.aio'))
    batch = os.path.join(s.dir, 'batch.tga')
    env = {k: v for k, v in s.env.items() if k != 'DISPLAY'}
    subprocess.run([s.program, '-b', 'mapped.txt', batch], cwd=s.demo, env=env, check=True,
                   stdout=subprocess.DEVNULL)

    ed = s.start(mapped_doc)
    ed.wait_splash_gone()
    ed.activate()
    ed.menu('Objects', 'Apply', 'All')
    ed.menu('File', 'Save image ...')
    out = os.path.join(s.dir, 'gui.tga')
    ed.choose_file(ed.dialog('Save image'), out)
    wait_for('the saved image', lambda: os.path.exists(out))
    a = Image.open(batch).convert('RGB')
    b = Image.open(out).convert('RGB')
    assert a.tobytes() == b.tobytes(), 'the window and the batch mapped differently'
    original = Image.open(os.path.join(s.demo, 'models/drape.tga')).convert('RGB')
    assert a.getpixel((520, 220)) != original.getpixel((520, 220)), 'the new object was not mapped'

    # Crop: the rectangle from image (100, 60) to (500, 400).
    before = s.artefact('edits_before_crop.png')
    photo = Photo(ed, before)
    ed.menu('Image', 'Crop ...')
    photo.move(100, 60)
    xdotool('mousedown', '1')
    photo.move(300, 200)
    photo.move(500, 400)
    # The dotted rectangle shows: its top edge's first dash is inverted.
    corner = (photo.screen(100, 60)[0] + 1, photo.screen(100, 60)[1])
    plain = Image.open(before).convert('RGB').getpixel(corner)
    cropping = s.artefact('edits_cropping.png')

    def rectangle_shown():
        ed.screenshot(cropping)
        return Image.open(cropping).convert('RGB').getpixel(corner) != plain
    wait_for('the rubber rectangle', rectangle_shown)
    xdotool('mouseup', '1')
    ed.answer(['Confirm crop?'], 'Yes')
    ed.answer(['Do you want to overwrite the image?'], 'No')
    cropped = os.path.join(s.dir, 'crop.tga')
    ed.choose_file(ed.dialog('Save imagine'), cropped)
    wait_for('the cropped image', lambda: os.path.exists(cropped))
    chooser = ed.dialog('Save As')  # the cut objects' document
    ed.key('Escape')
    ed.gone(chooser)
    wait_for('the main window back', lambda: ed.focused_window_name() == ed.title())
    ed.screenshot(s.artefact('edits_cropped.png'))
    expected = os.path.join(s.dir, 'expected.png')
    subprocess.run(['convert', os.path.join(s.demo, 'models/drape.tga'), '-crop',
                    '400x340+100+60', '+repage', expected], check=True)
    got = Image.open(cropped).convert('RGB')
    want = Image.open(expected).convert('RGB')
    assert got.size == want.size == (400, 340), (got.size, want.size)
    assert got.tobytes() == want.tobytes(), 'the crop differs from convert -crop'

    ed.menu('File', 'Exit')
    box, texts, buttons = ed.message_box()
    ed.press('No', box)
    assert ed.finish() == 0
