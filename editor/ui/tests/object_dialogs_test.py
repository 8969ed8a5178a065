"""Map group and Options opened from their menu items: the group's objects
and settings, a file that is not a pattern told once and the group's pattern
kept, a colorway that cannot be read told once in Map group and in Object
properties and the colorway kept, a new pattern taken back by Cancel, Apply
group with a forced mode and a scale, and the working directories stored
when Options closes with OK and kept as they were after Cancel."""
import os
import sys

import pyatspi

from tessaro_driver import Photo, Session, find, showing, wait_for, walk, xdotool

UNABLE = ['Unable to load new colorway!']
INSIDE_LEFT_CURTAIN = (200, 300)
ON_VALANCE = (400, 51)


def text_of(window, name):
    return find(window, 'text', name).queryText().getText(0, -1)


def colorways(dialog):
    return [a.name for a in walk(find(dialog, 'combo box', 'Colorway'))
            if a.getRoleName() == 'menu item']


def chosen_in(dialog, name):
    chosen = find(dialog, 'combo box', name).querySelection()
    return chosen.getSelectedChild(0).name if chosen.nSelectedChildren else None


def colorway_chosen(dialog):
    return chosen_in(dialog, 'Colorway')


def read_aloud(root):
    """What a screen reader takes from every part of root: its name, role,
    states and text. Parts that go away meanwhile are passed over."""
    said = []
    for a in walk(root):
        try:
            said.append((a.name, a.getRoleName(), a.getState().getStates()))
            said.append(a.queryText().getText(0, -1))
        except Exception:
            pass
    return said


def menu_item_showing(root, name):
    return next((a for a in walk(root) if a.getRoleName() == 'menu item' and a.name == name
                 and showing(a)), None)


def told_once(ed, done):
    """After the message of a failed colorway was answered: no second one
    comes before the change has ended, which done() tells."""
    wait_for('the change ended, or another message',
             lambda: done() or not ed.no_message_box())
    assert ed.no_message_box(), 'the failure was told twice'


def records(document, name):
    """The values of the object records `name` ("O 5": scale, "O 7": mode), in order."""
    lines = open(document).read().split('\n')
    return [lines[i + 1] for i, line in enumerate(lines) if line == name]


with Session(sys.argv) as s:
    document = s.demo + '/drape.aio'
    ed = s.start(document)
    ed.wait_splash_gone()
    ed.activate()

    # A file that is not a pattern is told once and leaves the group's
    # pattern; one that loads changes it, until Cancel gives the old one back.
    ed.menu('Objects', 'Apply', 'Group')
    d = ed.dialog('Map group')
    wait_for('the curtains listed', lambda: colorways(d)[:2] == ['Ivory', 'Indigo'])
    ed.press('Select pattern', d)
    ed.choose_file(ed.dialog('Open image'), s.demo + '/drape.txt')
    ed.answer(['Pattern not loaded'], 'OK')
    wait_for('the colorways kept', lambda: colorways(d)[:2] == ['Ivory', 'Indigo'] and
             find(d, 'combo box', 'Colorway').getState().contains(pyatspi.STATE_SENSITIVE))
    assert ed.no_message_box()

    # A colorway whose file has gone is told once; the list shows the one kept.
    damask = s.demo + '/patterns/damask.dorvik'
    assert colorway_chosen(d) == 'Ivory', colorway_chosen(d)
    os.rename(damask, damask + '.away')
    ed.click(find(d, 'combo box', 'Colorway'))
    ed.click(wait_for('the colorway Indigo', lambda: menu_item_showing(d, 'Indigo')))
    ed.answer(UNABLE, 'OK')
    told_once(ed, lambda: colorway_chosen(d) == 'Ivory')
    os.rename(damask + '.away', damask)

    ed.press('Select pattern', d)
    ed.choose_file(ed.dialog('Open image'), s.demo + '/models/drape.tga')
    wait_for('the photograph as the pattern', lambda: colorways(d) == [])
    ed.press('Cancel', d)
    ed.gone(d, 'Map group')
    ed.menu('File', 'Save')
    wait_for('the document saved', lambda: ed.status(0) == 'File saved!')
    patterns = records(document, 'O 10')
    assert [p.rsplit('/', 1)[-1] for p in patterns] == ['damask.dorvik'] * 2 + ['none'], patterns

    # The same in Object properties, from the preview's menu of colorways:
    # once the failure is told, the menu opens again on the right button.
    Photo(ed, s.artefact('object_dialogs_photo.png')).click(*INSIDE_LEFT_CURTAIN)
    ed.menu('Objects', 'Properties ...')
    window = ed.dialog('Object properties')
    wait_for('the left curtain in the window',
             lambda: find(window, 'text', 'Name').queryText().getText(0, -1) == 'Left curtain')
    preview = wait_for('the preview', lambda: find(window, 'panel', 'Preview'))
    os.rename(damask, damask + '.away')
    ed.point_at(preview)
    xdotool('click', '3')
    ed.click(wait_for('the colorway Indigo', lambda: menu_item_showing(ed.app, 'Indigo')))
    ed.answer(UNABLE, 'OK')
    ed.point_at(preview)
    xdotool('click', '3')
    told_once(ed, lambda: menu_item_showing(ed.app, 'Indigo'))
    ed.screenshot(s.artefact('object_properties_colorways.png'))
    ed.key('Escape')
    wait_for('the menu of colorways closed', lambda: not menu_item_showing(ed.app, 'Indigo'))
    os.rename(damask + '.away', damask)
    ed.key('Escape')
    ed.gone(window, 'the Object properties window')

    ed.menu('Objects', 'Apply', 'Group')
    d = ed.dialog('Map group')
    group = wait_for('the group list', lambda: find(d, 'combo box', 'Group'))
    assert group.name == 'Group' and [a.name for a in walk(group)
                                      if a.getRoleName() == 'menu item'] == ['curtains', 'valance']
    cells = [a.name for a in walk(find(d, 'table')) if a.getRoleName() == 'table cell' and a.name]
    assert cells == ['Left curtain\nCOVER', 'Right curtain\nCOVER'], cells
    assert colorways(d)[:2] == ['Ivory', 'Indigo'], colorways(d)
    assert not find(d, 'radio button', 'Flat cover').getState().contains(
        pyatspi.STATE_SENSITIVE)
    ed.click(find(d, 'check box', 'Force mapping mode'))
    ed.click(wait_for('Flat cover', lambda: (lambda r: r if r.getState().contains(
        pyatspi.STATE_SENSITIVE) else None)(find(d, 'radio button', 'Flat cover'))))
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

    # The valance in Cover has no pattern to apply. Once the message is
    # answered with Return, the keyboard is Object properties' again: Escape
    # closes it without a click into it. A screen reader reads the window
    # after the answer and all the editor's windows after Escape, turn after
    # turn, without the toolkit reporting a failed check.
    Photo(ed, s.artefact('object_dialogs_valance.png')).click(*ON_VALANCE)
    for turn in range(3):
        ed.menu('Objects', 'Properties ...')
        window = ed.dialog('Object properties')
        wait_for('the valance in the window', lambda: text_of(window, 'Name') == 'Valance')
        ed.click(find(window, 'combo box', 'Mode'))
        ed.click(wait_for('the mode Cover', lambda: menu_item_showing(window, 'Cover')))
        wait_for('Cover chosen', lambda: chosen_in(window, 'Mode') == 'Cover')
        ed.press('Apply', window)
        box, texts, _ = ed.message_box()
        assert texts == ['Pattern not loaded'], texts
        ed.key('Return')
        ed.gone(box, 'the message')
        wait_for('Object properties to have the keyboard again',
                 lambda: ed.focused_window_name() == 'Object properties')
        read_aloud(window)
        ed.key('Escape')
        ed.gone(window, 'the Object properties window')
        assert ed.no_message_box()
        for w in ed.top_levels():
            read_aloud(w)
        assert not ed.toolkit_warnings(), ed.toolkit_warnings()

    # Changed since it was saved: closing asks, and No ends.
    ed.menu('File', 'Exit')
    ed.answer(['Save aio file?'], 'No')
    assert ed.finish() == 0
