"""A Resize or a Spin into new files that cannot write its picture (a plain
file named images stands where the folder for new pictures goes) tells why
in message boxes answered with Return; once the last is answered and the
dialog has closed, the keys reach the main window again without a click,
turn after turn."""
import os
import shutil
import sys

import pyatspi

from tessaro_driver import Session, find, wait_for

TURNS = 6  # of each command


def new_files_chosen(ed, d):
    """The dialog set to write new files, not over the originals."""
    switch = wait_for('the switch', lambda: find(d, 'check box', 'Overwrite original image'))
    if switch.getState().contains(pyatspi.STATE_CHECKED):
        ed.click(switch)
    wait_for('new files', lambda: not switch.getState().contains(pyatspi.STATE_CHECKED))


def answer_all(ed, d):
    """Answers each box with Return, as a user does, until the dialog is
    gone; the texts of the boxes in turn."""
    told = []
    while True:
        box = wait_for('a message box or the dialog gone', lambda: (
            next((w for w in ed.top_levels()
                  if w.getRoleName() == 'alert' and w.getState().contains(pyatspi.STATE_SHOWING)),
                 None) or (not d.getState().contains(pyatspi.STATE_SHOWING) and 'gone')))
        if box == 'gone' and ed.no_message_box():
            return told
        if box == 'gone':
            continue
        _, texts, _ = ed.message_box()
        ed.key('Return')
        ed.gone(box, 'the box telling ' + texts[0])
        told.append(texts[0])


with Session(sys.argv) as s:
    here = os.path.join(s.dir, 'blocked')
    shutil.copytree(os.path.join(s.source, 'editor/demo/data'), here)
    s.env['KEX_REGISTRY_USER'] = os.path.join(here, 'user.reg')
    images = os.path.join(here, 'images')
    with open(images, 'w') as f:
        f.write('not a folder')
    ed = s.start(os.path.join(here, 'drape.aio'), cwd=here)
    ed.wait_splash_gone()
    ed.activate()
    start = wait_for('the zoom pane', lambda: ed.status(1) if ':' in ed.status(1) else None)
    ed.key('F10')
    zoomed = wait_for('zoom in', lambda: ed.status(1) if ed.status(1) != start else None)

    commands = [('Resize ...', 'Image resize', 'resize', 'Unable to resize the image!'),
                ('Rotate ...', 'Spin image', 'rotate', 'Unable to rotate the image!')]
    for turn in range(TURNS):
        for entry, title, prefix, failed in commands:
            ed.menu('Image', entry)
            d = ed.dialog(title)
            new_files_chosen(ed, d)
            ed.press('OK', d)
            told = answer_all(ed, d)
            image = os.path.join(images, prefix + '_drape.tga')
            assert told[-1] == failed, told
            assert 'Cannot write %s: a part of the path is not a folder' % image in told, told
            ed.zoom_keys_reach_the_view('%s, turn %d' % (title, turn + 1), start, zoomed)
    assert open(images).read() == 'not a folder'
    ed.menu('File', 'Exit')
    assert ed.finish() == 0
