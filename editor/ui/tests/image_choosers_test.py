"""The image file choosers: Open image and the pattern chooser list the
formats the plug-ins read and start on all of them together, so the demo's
photograph shows at once; a pattern chooser's file that does not load keeps
the object's pattern; a crop saved under the name offered is written as
TARGA, the first format its chooser offers."""
import os
import sys

import pyatspi
from PIL import Image

from tessaro_driver import Photo, Session, find, object_block, wait_for, walk, xdotool

READERS = ['Calvera III Image', 'CST Scanner format', 'Photoshop Image', 'Robustelli',
           'Scitex Handshake', 'Stork 2000 MST format', 'Stork proprietary', 'Stork public',
           'TrueVision TARGA', 'Vemlo Image Format', 'Zedco IMDS file']
INSIDE_LEFT_CURTAIN = (201, 301)


def filters(chooser):
    """The chooser's filter list: its entries and the one chosen."""
    combo = wait_for('the filter list', lambda: find(chooser, 'combo box'))
    return [a.name for a in walk(combo) if a.getRoleName() == 'menu item'], combo.name


def files_shown(chooser):
    return [a.name for a in walk(chooser) if a.getRoleName() == 'table cell' and a.name]


def screen_part(ed, acc, shot):
    """What acc shows on the screen, as an image."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    ed.screenshot(shot)
    return Image.open(shot).convert('RGB').crop((box.x, box.y, box.x + box.width,
                                                 box.y + box.height))


with Session(sys.argv) as s:
    document = s.demo + '/drape.aio'
    models = s.demo + '/models'
    ed = s.start(document)
    ed.wait_splash_gone()
    ed.activate()
    # Backgrounds are looked for beside the demo's photograph.
    ed.menu('View', 'Options ...')
    d = ed.dialog('Options')
    ed.set_text(d, 'Background image', models)
    ed.press('OK', d)
    ed.gone(d, 'Options')

    # Open image: every reader, between all images and all files; the
    # photograph shows without a change of filter.
    ed.menu('File', 'Open image ...')
    chooser = ed.dialog('Open image')
    entries, chosen = filters(chooser)
    assert entries == ['All images'] + READERS + ['All files'], entries
    assert chosen == 'All images', chosen
    wait_for('the photograph listed', lambda: 'drape.tga' in files_shown(chooser))
    ed.screenshot(s.artefact('open_image_chooser.png'))
    ed.key('Escape')
    ed.gone(chooser, 'the chooser')

    # The left curtain's pattern: a file that is not one is refused, and the
    # curtain keeps the damask, in the window and in the document.
    photo = Photo(ed, s.artefact('choosers_start.png'))
    photo.click(*INSIDE_LEFT_CURTAIN)
    ed.menu('Objects', 'Properties ...')
    window = ed.dialog('Object properties')
    wait_for('the left curtain in the window',
             lambda: find(window, 'text', 'Name').queryText().getText(0, -1) == 'Left curtain')
    preview = wait_for('the preview', lambda: find(window, 'panel', 'Preview'))
    damask = screen_part(ed, preview, s.artefact('pattern_before.png'))
    assert len(set(damask.getdata())) > 2, 'no pattern in the preview'
    ed.click(preview)
    chooser = ed.dialog('Open image')
    assert filters(chooser) == (['All images'] + READERS + ['All files'], 'All images')
    ed.choose_file(chooser, document)
    ed.answer(['Pattern not loaded'], 'OK')
    wait_for('the damask still in the preview', lambda: screen_part(
        ed, preview, s.artefact('pattern_after.png')).tobytes() == damask.tobytes())
    ed.press('Apply', window)  # maps with the damask, without asking for a pattern
    wait_for('the curtain mapped', lambda: ed.status(0) == 'Mapping object ok!')
    assert ed.no_message_box()
    ed.key('Escape')
    ed.gone(window, 'the properties window')
    ed.menu('File', 'Save')
    wait_for('the document saved', lambda: ed.status(0) == 'File saved!')
    records, _ = object_block(document, 'Left curtain')
    assert records[10].endswith('damask.dorvik'), records[10]

    # Crop to a new file under the name offered: "crop" becomes crop.tga.
    ed.menu('Image', 'Crop ...')
    photo.move(100, 60)
    xdotool('mousedown', '1')
    photo.move(300, 200)
    photo.move(500, 400)
    xdotool('mouseup', '1')
    ed.answer(['Confirm crop?'], 'Yes')
    ed.answer(['Do you want to overwrite the image?'], 'No')
    chooser = ed.dialog('Save imagine')
    # Save image's formats, the one that reads the photograph back first.
    entries, chosen = filters(chooser)
    assert entries == ['TrueVision TARGA', 'PostScript (EPS)', 'Stork public'], entries
    assert chosen == 'TrueVision TARGA', chosen
    ed.screenshot(s.artefact('crop_save_chooser.png'))
    ed.press('Save', chooser)
    ed.gone(chooser, 'the chooser')
    cropped = os.path.join(models, 'crop.tga')
    wait_for('the cropped image', lambda: os.path.exists(cropped))
    assert not os.path.exists(os.path.join(models, 'crop'))
    chooser = ed.dialog('Save As')  # the cut objects' document
    ed.key('Escape')
    ed.gone(chooser)
    wait_for('the main window back', lambda: ed.focused_window_name() == ed.title())
    ed.screenshot(s.artefact('choosers_cropped.png'))
    assert Image.open(cropped).size == (400, 340), Image.open(cropped).size
    assert Image.open(models + '/drape.tga').size == (800, 600)
    ed.menu('View', 'Properties ...')
    d = ed.dialog('Statistics')
    shown = [a.queryText().getText(0, -1) for a in walk(d) if a.getRoleName() == 'text']
    assert cropped in shown and '400' in shown and '340' in shown, shown
    ed.screenshot(s.artefact('crop_statistics.png'))
    ed.press('OK', d)
    ed.gone(d, 'Statistics')

    ed.menu('File', 'Exit')
    box, texts, buttons = ed.message_box()
    ed.press('No', box)
    assert ed.finish() == 0
