"""Open image of a file the host refuses says why, naming the file. Open
image of a photograph whose file ends early shows the rows it holds, grey
below them, and the status bar says where it was cut. File > Open file ...
with unsaved work asks as closing does, Cancel keeping the work; a file that
holds no document is refused with a message, the work kept. A document
opened or dropped after Modify and Select shows its bounds. A document
dropped on the window asks the same before the work goes, then whether the
bounds may go, each No and Cancel keeping the work."""
import os
import re
import shutil
import struct
import sys

import pyatspi
from PIL import Image

from tessaro_driver import GREY, Photo, Session, wait_for

BLUE = (0, 0, 255)
CYAN = (0, 255, 255)
BOUNDS_GO = ['All bounds will be destroyed!\nProceed?']
INSIDE_LEFT_CURTAIN = (200, 300)


def shot_of_box(ed, box, name):
    """A screenshot once the message box shows its text on the screen."""
    shot = s.artefact(name)

    def painted():
        ed.screenshot(shot)
        e = box.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        inside = Image.open(shot).convert('L').crop((e.x, e.y, e.x + e.width, e.y + e.height))
        return sum(1 for v in inside.getdata() if v < 80) > 100
    wait_for('the message box on the screen', painted)


def bound_pixels(ed, name, colour=BLUE):
    """How many pixels of the screen show the blue of the bounds (or another
    colour of the outlines)."""
    shot = s.artefact(name)
    ed.screenshot(shot)
    return list(Image.open(shot).convert('RGB').getdata()).count(colour)


def modify_then_select(ed, name):
    """Objects > Modify on the left curtain, which shows its vectors, then
    Objects > Select: bounds and vectors are both on."""
    Photo(ed, s.artefact(name + '.png')).click(*INSIDE_LEFT_CURTAIN)
    ed.menu('Objects', 'Modify', 'Move vector')
    wait_for('the vectors of modify mode',
             lambda: bound_pixels(ed, name + '_modify.png', CYAN) > 100)
    ed.menu('Objects', 'Select')


with Session(sys.argv) as s:
    document = s.demo + '/drape.aio'
    # The demo photograph as a copy that stopped at four fifths of its bytes.
    photo = open(s.demo + '/models/drape.tga', 'rb').read()
    cut = os.path.join(s.dir, 'cut.tga')
    with open(cut, 'wb') as f:
        f.write(photo[:len(photo) * 4 // 5])
    other = os.path.join(s.demo, 'other.aio')
    shutil.copy(document, other)
    empty = os.path.join(s.demo, 'empty.aio')
    open(empty, 'w').close()

    ed = s.start(document)
    ed.wait_splash_gone()
    ed.activate()
    wait_for('the zoom pane', lambda: ed.status(1) == '1:1')
    wait_for('the bounds painted', lambda: bound_pixels(ed, 'open_and_load_start.png') > 1000)

    # Open image of a file the host refuses says why, naming the file: a
    # TARGA shorter than the host's probe, and a file no plug-in knows.
    tiny = os.path.join(s.dir, 'tiny.tga')
    with open(tiny, 'wb') as f:
        f.write(struct.pack('<BBBHHBHHHHBB', 0, 0, 2, 0, 0, 0, 0, 0, 2, 2, 24, 0x20) + bytes(12))
    notes = os.path.join(s.dir, 'notes.txt')
    with open(notes, 'w') as f:
        f.write('n' * 200)
    title = ed.title()
    for path, why in ((tiny, 'the file is too short to be an image'),
                      (notes, 'no plug-in reads this file')):
        ed.menu('File', 'Open image ...')
        ed.choose_file(ed.dialog('Open image'), path)
        ed.answer(BOUNDS_GO, 'No')
        box, texts, buttons = ed.message_box()
        assert texts == ['Cannot load the background image ' + path + ': ' + why], texts
        shot_of_box(ed, box, 'open_and_load_refused_' + os.path.basename(path) + '.png')
        ed.press(buttons[0], box)
        ed.gone(box, 'the message')
        assert ed.title() == title, ed.title()
    assert bound_pixels(ed, 'open_and_load_image_refused.png') > 1000

    # Open image of the cut photograph, the objects kept.
    ed.menu('File', 'Open image ...')
    ed.choose_file(ed.dialog('Open image'), cut)
    box, texts, buttons = ed.message_box()
    assert any('All bounds will be destroyed!' in t for t in texts), texts
    ed.press('No', box)
    ed.gone(box, 'the question')
    wait_for('the title', lambda: ed.title() == 'Tessaro')
    said = wait_for('the cut told', lambda: re.fullmatch(
        r'Image cut short at row (\d+) of 600: the rows below are grey', ed.status(0)))
    row = int(said.group(1))
    assert 300 < row < 600, row
    picture = Photo(ed, s.artefact('open_and_load_cut.png'))
    assert (picture.num, picture.den) == (1, 1)
    shot = Image.open(s.artefact('open_and_load_cut.png')).convert('RGB')
    source = Image.open(s.demo + '/models/drape.tga').convert('RGB')

    def shown(y, top):
        """Image row y as the screen shows it, with the picture's first row
        at `top`, and as the file holds it, in pairs where no bound covers it."""
        pairs = [(shot.getpixel((picture.left + x, top + y)), source.getpixel((x, y)))
                 for x in range(0, 800, 4)]
        return [p for p in pairs if p[0] != BLUE]

    def same(y, top):
        pairs = shown(y, top)
        return sum(a == b for a, b in pairs) > len(pairs) * 9 // 10
    # At 1:1 each row of the file has its own row on the screen, from the top.
    top = picture.top
    assert same(1, top) and same(100, top), 'the rows are not where the file has them'
    assert same(row - 1, top), 'the last row read is not shown'
    for y in (row, (row + 600) // 2, 599):
        assert {a for a, _ in shown(y, top)} == {GREY}, y
    assert bound_pixels(ed, 'open_and_load_kept.png') > 1000

    # The work is not saved: opening another document asks first; Cancel keeps it.
    ed.menu('File', 'Open file ...')
    ed.choose_file(ed.dialog('Open'), other)
    box, texts, buttons = ed.message_box()
    assert texts == ['Save aio file?'], texts
    assert sorted(buttons) == ['Cancel', 'No', 'Yes'], buttons
    shot_of_box(ed, box, 'open_and_load_question.png')
    ed.press('Cancel', box)
    ed.gone(box, 'the question')
    assert ed.title() == 'Tessaro', ed.title()
    assert ed.status(0).startswith('Image cut short'), ed.status(0)
    assert bound_pixels(ed, 'open_and_load_cancelled.png') > 1000

    # A file of no bytes holds no document: refused before any question.
    ed.menu('File', 'Open file ...')
    ed.choose_file(ed.dialog('Open'), empty)
    box, texts, buttons = ed.message_box()
    assert texts == ['Error: ' + empty + ' is not a Tessaro document'], texts
    shot_of_box(ed, box, 'open_and_load_refused.png')
    ed.press(buttons[0], box)
    ed.gone(box, 'the message')
    assert ed.title() == 'Tessaro', ed.title()
    assert bound_pixels(ed, 'open_and_load_refused_kept.png') > 1000

    # No lets the work go: the other document opens on its own photograph.
    # Opened after Modify and Select, it has no current object whose vectors
    # could show: its bounds show, as View > Show/Hide bound says.
    modify_then_select(ed, 'open_and_load_before_other')
    ed.menu('File', 'Open file ...')
    ed.choose_file(ed.dialog('Open'), other)
    box, texts, buttons = ed.message_box()
    assert texts == ['Save aio file?'], texts
    ed.press('No', box)
    ed.gone(box, 'the question')
    wait_for('the other document', lambda: ed.title() == other)
    assert not ed.status(0).startswith('Image cut short'), ed.status(0)
    wait_for('the bounds of the other document',
             lambda: bound_pixels(ed, 'open_and_load_other.png') > 1000)

    # A document dropped on the window asks as Open file ... does before any
    # of the work goes, then whether the bounds may go: No keeps it all.
    ed.drop(document)
    ed.answer(['Save aio file?'], 'Cancel')
    assert ed.title() == other, ed.title()
    ed.drop(document)
    ed.answer(['Save aio file?'], 'No')
    ed.answer(BOUNDS_GO, 'No')
    assert ed.title() == other, ed.title()
    # Yes saves the work under a name chosen, and it stays open on No.
    saved = os.path.join(s.demo, 'saved.aio')
    ed.drop(document)
    ed.answer(['Save aio file?'], 'Yes')
    ed.choose_file(ed.dialog('Save As'), saved)
    ed.answer(BOUNDS_GO, 'No')
    assert ed.title() == saved, ed.title()
    assert 'Left curtain' in open(saved).read()
    # The work saved: only the bounds are asked about; Yes opens the document.
    ed.drop(document)
    ed.answer(BOUNDS_GO, 'Yes')
    wait_for('the dropped document', lambda: ed.title() == document)
    # Dropped after Modify and Select, a document shows its bounds as well.
    modify_then_select(ed, 'open_and_load_before_drop')
    ed.drop(other)
    ed.answer(['Save aio file?'], 'No')
    ed.answer(BOUNDS_GO, 'Yes')
    wait_for('the other document dropped', lambda: ed.title() == other)
    wait_for('the bounds of the dropped document',
             lambda: bound_pixels(ed, 'open_and_load_dropped.png') > 1000)

    # The modes changed since the last save: closing asks.
    ed.menu('File', 'Exit')
    ed.answer(['Save aio file?'], 'No')
    assert ed.finish() == 0
