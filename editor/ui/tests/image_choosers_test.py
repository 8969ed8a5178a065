"""The image file choosers: Open image lists the formats the plug-ins read
and starts on all of them together, so the demo's photograph shows at once."""
import sys

from tessaro_driver import Session, find, wait_for, walk

READERS = ['Calvera III Image', 'CST Scanner format', 'Photoshop Image', 'Robustelli',
           'Scitex Handshake', 'Stork 2000 MST format', 'Stork proprietary', 'Stork public',
           'TrueVision TARGA', 'Vemlo Image Format', 'Zedco IMDS file']


def filters(chooser):
    """The chooser's filter list: its entries and the one chosen."""
    combo = wait_for('the filter list', lambda: find(chooser, 'combo box'))
    return [a.name for a in walk(combo) if a.getRoleName() == 'menu item'], combo.name


def files_shown(chooser):
    return [a.name for a in walk(chooser) if a.getRoleName() == 'table cell' and a.name]


def set_text(ed, window, name, value):
    field = find(window, 'text', name)
    ed.click(field)
    ed.key('ctrl+a')
    ed.type(value)
    wait_for(name + ' typed', lambda: field.queryText().getText(0, -1) == value)


with Session(sys.argv) as s:
    document = s.demo + '/drape.aio'
    models = s.demo + '/models'
    ed = s.start(document)
    ed.wait_splash_gone()
    ed.activate()
    # Backgrounds are looked for beside the demo's photograph.
    ed.menu('View', 'Options ...')
    d = ed.dialog('Options')
    set_text(ed, d, 'Background image', models)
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

    ed.menu('File', 'Exit')
    assert ed.finish() == 0
