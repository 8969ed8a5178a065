"""The image file choosers: Open image and the pattern chooser list the
formats the plug-ins read and start on all of them together, so the demo's
photograph shows at once; a pattern chooser's file that does not load keeps
the object's pattern; a crop saved under the name offered is written as
TARGA, the first format its chooser offers, and another format chosen in the
list gives the name its extension and the file its kind unless the name is
typed with the extension of another; a folder under the name so given is
told, not asked about. A crop offers only formats that a plug-in reads back,
as its file becomes the background: a name typed with the extension of
PostScript, which Save image offers, is one of no format offered. A
background whose file no longer reads is named, with the cause, by the crop
and the resize that read it."""
import os
import sys

import pyatspi
from PIL import Image

from tessaro_driver import (Photo, Session, chooser_formats, chooser_name, find, object_block,
                            stork_public_size, wait_for, walk, xdotool)

READERS = ['Calvera III Image', 'CST Scanner format', 'Photoshop Image', 'Robustelli',
           'Scitex Handshake', 'Stork 2000 MST format', 'Stork proprietary', 'Stork public',
           'TrueVision TARGA', 'Vemlo Image Format', 'Zedco IMDS file']
INSIDE_LEFT_CURTAIN = (201, 301)


def files_shown(chooser):
    return [a.name for a in walk(chooser) if a.getRoleName() == 'table cell' and a.name]


def screen_part(ed, acc, shot):
    """What acc shows on the screen, as an image."""
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    ed.screenshot(shot)
    return Image.open(shot).convert('RGB').crop((box.x, box.y, box.x + box.width,
                                                 box.y + box.height))


def crop_to_new_file(ed, photo, *corners):
    """Image > Crop over the picture from its first corner through the others,
    confirmed, to a new file: the chooser that names it."""
    ed.menu('Image', 'Crop ...')
    photo.move(*corners[0])
    xdotool('mousedown', '1')
    for corner in corners[1:]:
        photo.move(*corner)
    xdotool('mouseup', '1')
    ed.answer(['Confirm crop?'], 'Yes')
    ed.answer(['Do you want to overwrite the image?'], 'No')
    return ed.dialog('Save imagine')


def document_not_saved(ed):
    """The cut objects' document offered for saving, declined."""
    chooser = ed.dialog('Save As')
    ed.key('Escape')
    ed.gone(chooser)
    wait_for('the main window back', lambda: ed.focused_window_name() == ed.title())


def statistics_texts(ed, shot):
    """The texts that Statistics shows, taken as it shows them to shot."""
    ed.menu('View', 'Properties ...')
    d = ed.dialog('Statistics')
    shown = [a.queryText().getText(0, -1) for a in walk(d) if a.getRoleName() == 'text']
    ed.screenshot(shot)
    ed.press('OK', d)
    ed.gone(d, 'Statistics')
    return shown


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
    entries, chosen = chooser_formats(chooser)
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
    assert chooser_formats(chooser) == (['All images'] + READERS + ['All files'], 'All images')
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
    chooser = crop_to_new_file(ed, photo, (100, 60), (300, 200), (500, 400))
    # The formats that read the cut photograph back, the one that keeps every
    # colour first.
    entries, chosen = chooser_formats(chooser)
    assert entries == ['TrueVision TARGA', 'Stork public'], entries
    assert chosen == 'TrueVision TARGA', chosen
    ed.screenshot(s.artefact('crop_save_chooser.png'))
    ed.press('Save', chooser)
    ed.gone(chooser, 'the chooser')
    cropped = os.path.join(models, 'crop.tga')
    wait_for('the cropped image', lambda: os.path.exists(cropped))
    assert not os.path.exists(os.path.join(models, 'crop'))
    document_not_saved(ed)
    ed.screenshot(s.artefact('choosers_cropped.png'))
    assert Image.open(cropped).size == (400, 340), Image.open(cropped).size
    assert Image.open(models + '/drape.tga').size == (800, 600)
    shown = statistics_texts(ed, s.artefact('crop_statistics.png'))
    assert cropped in shown and '400' in shown and '340' in shown, shown

    # Crop again, choosing the other format: the name offered follows the
    # list and the file written is a Stork public one.
    photo = Photo(ed, s.artefact('choosers_before_second_crop.png'))
    chooser = crop_to_new_file(ed, photo, (0, 0), (200, 200), (360, 300))
    wait_for('the name offered', lambda: chooser_name(chooser) == 'crop.tga')
    ed.choose_format(chooser, 'Stork public')
    wait_for('the name crop.pub', lambda: chooser_name(chooser) == 'crop.pub')
    ed.screenshot(s.artefact('crop_other_format.png'))
    ed.press('Save', chooser)
    ed.gone(chooser, 'the chooser')
    stork = os.path.join(models, 'crop.pub')
    wait_for('the Stork public file', lambda: os.path.exists(stork))
    document_not_saved(ed)
    width, height = stork_public_size(stork)
    assert 0 < width <= 400 and 0 < height <= 340, (width, height)
    assert not os.path.exists(os.path.join(models, 'crop.eps'))
    assert Image.open(cropped).size == (400, 340)  # the first crop's file stays

    # Save image with a name typed without extension: it takes the one of the
    # format chosen in the list. Replacing a file that only the name so put
    # right names is asked; No shows the chooser again.
    kept = open(stork, 'rb').read()
    ed.menu('File', 'Save image ...')
    chooser = ed.dialog('Save image')
    ed.choose_format(chooser, 'Stork public')
    ed.choose_file(chooser, os.path.join(models, 'crop'))
    ed.answer(['A file named "crop.pub" already exists. Do you want to replace it?'], 'No')
    chooser = ed.dialog('Save image')
    wait_for('the format kept', lambda: chooser_formats(chooser)[1] == 'Stork public')
    wait_for('the name put right', lambda: chooser_name(chooser) == 'crop.pub')
    ed.key('Escape')
    ed.gone(chooser, 'the chooser')
    assert open(stork, 'rb').read() == kept
    # A folder that the name so put right names is no file to replace: the
    # write tells it without a question, and the folder stays as it was.
    folder = os.path.join(models, 'folder.pub')
    os.makedirs(folder)
    with open(os.path.join(folder, 'inside'), 'w') as f:
        f.write('kept')
    ed.menu('File', 'Save image ...')
    chooser = ed.dialog('Save image')
    ed.choose_format(chooser, 'Stork public')
    ed.choose_file(chooser, os.path.join(models, 'folder'))
    ed.answer(['Cannot write %s: a folder has that name' % folder], 'OK')
    ed.answer(['File open error!'], 'OK')
    assert ed.no_message_box()
    assert os.listdir(folder) == ['inside']
    assert open(os.path.join(folder, 'inside')).read() == 'kept'
    # A name typed with the extension of another format offered names that
    # format.
    ed.menu('File', 'Save image ...')
    chooser = ed.dialog('Save image')
    ed.choose_format(chooser, 'Stork public')
    copy = os.path.join(models, 'copy.tga')
    ed.choose_file(chooser, copy)
    wait_for('the copy', lambda: os.path.exists(copy))
    assert Image.open(copy).size == (width, height), Image.open(copy).size
    assert not os.path.exists(os.path.join(models, 'copy.pub'))
    assert not os.path.exists(os.path.join(models, 'crop'))

    # Crop to a name typed as PostScript, with TARGA chosen: a TARGA file
    # with that extension after the typed name, which becomes the background.
    photo = Photo(ed, s.artefact('choosers_before_eps_crop.png'))
    chooser = crop_to_new_file(ed, photo, (0, 0), (width // 2, height // 2), (width, height))
    wait_for('TARGA chosen', lambda: chooser_formats(chooser)[1] == 'TrueVision TARGA')
    ed.choose_file(chooser, os.path.join(models, 'shot.eps'))
    shot = os.path.join(models, 'shot.eps.tga')
    wait_for('the TARGA file', lambda: os.path.exists(shot))
    document_not_saved(ed)
    assert not os.path.exists(os.path.join(models, 'shot.eps'))
    assert Image.open(shot).format == 'TGA', Image.open(shot).format
    # The whole picture, but for a pixel the zoom may round away.
    size = Image.open(shot).size
    assert width - 1 <= size[0] <= width and height - 1 <= size[1] <= height, size
    shown = statistics_texts(ed, s.artefact('eps_crop_statistics.png'))
    assert shot in shown, shown

    # The background's file turned into one no plug-in reads: the crop and
    # the resize that read it say which file and why, and change nothing.
    with open(shot, 'wb') as f:
        f.write(b'%!PS-Adobe-3.0 EPSF-3.0\n' * 10)
    unread = ['Cannot load the background image %s: the plug-in cannot read such an image' % shot]
    photo = Photo(ed, s.artefact('choosers_before_unread_crop.png'))
    ed.menu('Image', 'Crop ...')
    photo.drag((0, 0), (size[0] // 2, size[1] // 2))
    ed.answer(['Confirm crop?'], 'Yes')
    ed.answer(unread, 'OK')
    wait_for('the main window back', lambda: ed.focused_window_name() == ed.title())
    ed.menu('Image', 'Resize ...')
    d = ed.dialog('Image resize')
    ed.press('OK', d)
    ed.answer(unread, 'OK')
    ed.answer(['Unable to resize the image!'], 'OK')
    ed.gone(d, 'Image resize')
    assert ed.no_message_box()
    shown = statistics_texts(ed, s.artefact('unread_statistics.png'))
    assert shot in shown and str(size[0]) in shown and str(size[1]) in shown, shown

    ed.menu('File', 'Exit')
    box, texts, buttons = ed.message_box()
    ed.press('No', box)
    assert ed.finish() == 0
