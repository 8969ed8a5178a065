"""Map group and Options opened from their menu items: the group's objects
and settings, Apply group with a forced mode and a scale, and the working
directories stored when Options closes with OK and kept as they were after
Cancel."""
import os
import sys

from tessaro_driver import Session, find, wait_for, walk


def text_of(window, name):
    return find(window, 'text', name).queryText().getText(0, -1)


def records(document, name):
    """The values of the object records `name` ("O 5": scale, "O 7": mode), in order."""
    lines = open(document).read().split('\n')
    return [lines[i + 1] for i, line in enumerate(lines) if line == name]


with Session(sys.argv) as s:
    document = s.demo + '/drape.aio'
    ed = s.start(document)
    ed.wait_splash_gone()
    ed.activate()

    ed.menu('Objects', 'Apply', 'Group')
    d = ed.dialog('Map group')
    group = wait_for('the group list', lambda: find(d, 'combo box', 'Group'))
    assert group.name == 'Group' and [a.name for a in walk(group)
                                      if a.getRoleName() == 'menu item'] == ['curtains', 'valance']
    cells = [a.name for a in walk(find(d, 'table')) if a.getRoleName() == 'table cell' and a.name]
    assert cells == ['Left curtain\nCOVER', 'Right curtain\nCOVER'], cells
    colorways = [a.name for a in walk(find(d, 'combo box', 'Colorway'))
                 if a.getRoleName() == 'menu item']
    assert colorways[:2] == ['Ivory', 'Indigo'], colorways
    assert not find(d, 'radio button', 'Flat cover').getState().contains(
        __import__('pyatspi').STATE_SENSITIVE)
    ed.click(find(d, 'check box', 'Force mapping mode'))
    ed.click(wait_for('Flat cover', lambda: (lambda r: r if r.getState().contains(
        __import__('pyatspi').STATE_SENSITIVE) else None)(find(d, 'radio button', 'Flat cover'))))
    wait_for('the forced mode listed', lambda: 'Left curtain\nFLAT' in [
        a.name for a in walk(find(d, 'table')) if a.getRoleName() == 'table cell'])
    ed.set_text(d, 'Scale %', '501')
    ed.press('Apply', d)
    box, shown, buttons = ed.message_box()
    assert shown == ['Please enter an integer between 0 and 500.'], shown
    ed.press(buttons[0], box)
    ed.gone(box, 'the message')
    ed.set_text(d, 'Scale %', '50')
    ed.screenshot(s.artefact('map_group.png'))
    ed.press('Apply', d)
    ed.gone(d, 'Map group')
    wait_for('the group mapped', lambda: ed.status(0) == 'Mapping group ok')
    ed.menu('File', 'Save')
    wait_for('the document saved', lambda: ed.status(0) == 'File saved!')
    assert records(document, 'O 7') == ['3', '3', '2'], records(document, 'O 7')
    assert [float(v) for v in records(document, 'O 5')] == [2.0, 2.0, 1.0]

    # Options: OK stores the directories, an empty one as the working directory.
    ed.menu('View', 'Options ...')
    d = ed.dialog('Options')
    for swatch in ('Bound color', 'Grid color', 'Horizontal vector color',
                   'Vertical vector color', 'Selection color'):
        assert find(d, 'panel', swatch), swatch
    ed.set_text(d, 'Background image', '/photos/rooms')
    ed.set_text(d, 'Pattern image', '')
    ed.screenshot(s.artefact('options.png'))
    ed.press('OK', d)
    ed.gone(d, 'Options')
    settings = open(s.env['KEX_REGISTRY_USER']).read()
    assert '/photos/rooms' in settings, settings
    ed.menu('View', 'Options ...')
    d = ed.dialog('Options')
    assert text_of(d, 'Background image') == '/photos/rooms'
    assert text_of(d, 'Pattern image') == s.dir, text_of(d, 'Pattern image')
    ed.set_text(d, 'AIO file', '/elsewhere')
    ed.press('Cancel', d)
    ed.gone(d, 'Options')
    assert '/elsewhere' not in open(s.env['KEX_REGISTRY_USER']).read()

    ed.menu('File', 'Exit')
    assert ed.finish() == 0
