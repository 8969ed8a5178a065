"""Open, Apply all and Save image through the menus and the file choosers
give exactly the image that batch mode saves for the same document."""
import os
import subprocess
import sys

from PIL import Image

from tessaro_driver import Session, wait_for

with Session(sys.argv) as s:
    batch = os.path.join(s.dir, 'batch.tga')
    env = {k: v for k, v in s.env.items() if k != 'DISPLAY'}
    subprocess.run([s.program, '-b', 'drape.txt', batch], cwd=s.demo, env=env, check=True,
                   stdout=subprocess.DEVNULL)

    ed = s.start()
    ed.wait_splash_gone()
    ed.activate()
    document = s.demo + '/drape.aio'
    ed.menu('File', 'Open file ...')
    ed.choose_file(ed.dialog('Open'), document)
    wait_for('the document', lambda: ed.title() == document)

    ed.menu('Objects', 'Apply', 'All')
    ed.menu('File', 'Save image ...')
    chooser = ed.dialog('Save image')
    out = os.path.join(s.dir, 'gui.tga')
    ed.choose_file(chooser, out)
    wait_for('the saved image', lambda: os.path.exists(out))
    ed.screenshot(s.artefact('editor_mapped.png'))

    a = Image.open(batch).convert('RGB')
    b = Image.open(out).convert('RGB')
    assert a.size == b.size == (800, 600), (a.size, b.size)
    assert a.tobytes() == b.tobytes(), 'the images differ'
    assert a.getpixel((200, 300)) != Image.open(s.demo + '/models/drape.tga').convert(
        'RGB').getpixel((200, 300)), 'nothing was mapped'

    # Apply asks the view for select mode; any mode change leaves work unsaved.
    ed.menu('File', 'Exit')
    box, texts, buttons = ed.message_box()
    assert texts == ['Save aio file?'], texts
    ed.press('No', box)
    assert ed.finish() == 0
