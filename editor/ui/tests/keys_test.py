"""Keys as the accelerator table binds them: F10, F9 and F8 zoom, F1 reaches
Show/Hide bound, a disabled command's key and keys shown but not bound do
nothing. The About box and the Manual message; the keys reach the view again
once a dialog or window closes; closing with unsaved work asks first."""
import sys

import pyatspi

from tessaro_driver import Photo, Session, find, showing, wait_for

with Session(sys.argv) as s:
    ed = s.start(s.demo + '/drape.aio')
    ed.wait_splash_gone()
    ed.activate()
    start = wait_for('the zoom pane', lambda: ed.status(1) if ':' in ed.status(1) else None)

    ed.key('F10')
    wait_for('zoom in', lambda: ed.status(1) != start)
    zoomed = ed.status(1)
    ed.key('F9')
    wait_for('zoom out', lambda: ed.status(1) == start)
    ed.key('F10')
    wait_for('zoom in again', lambda: ed.status(1) == zoomed)
    ed.key('F8')
    wait_for('zoom all', lambda: ed.status(1) == start)

    # Show/Hide grid is off without a current object; New has no key although
    # the menu shows Ctrl+N; Share bound is off outside a new bound. Had any of
    # them acted, a message box would hold the F10 that follows.
    for key in ('F4', 'ctrl+n', 'space'):
        ed.key(key)
        ed.key('F10')
        wait_for('zoom in after ' + key, lambda: ed.status(1) == zoomed)
        assert ed.no_message_box(), key
        ed.key('F9')
        wait_for('zoom out after ' + key, lambda: ed.status(1) == start)

    # F1 is Show/Hide bound, not help.
    bound = ed.menu_entry('View', 'Show/Hide bound')
    ed.key('F1')
    ed.open_menu('View')
    wait_for('bounds hidden', lambda: not bound.getState().contains(pyatspi.STATE_CHECKED))
    ed.close_menus()
    ed.key('F1')
    ed.open_menu('View')
    wait_for('bounds shown', lambda: bound.getState().contains(pyatspi.STATE_CHECKED))
    ed.close_menus()

    # Once a dialog, a message or a window of the editor closes, the keys
    # reach the view again without a click on it.
    def keys_reach_the_view(after):
        ed.zoom_keys_reach_the_view(after, start, zoomed)

    ed.menu('Help', 'About Tessaro 2...')
    about = ed.dialog('Tessaro2 - Version 3.34')
    ed.screenshot(s.artefact('about.png'))
    ed.key('Escape')
    ed.gone(about, 'the About box')
    keys_reach_the_view('the About box')

    ed.menu('Help', 'Manual')
    box, texts, buttons = ed.message_box()
    assert any('download' in t and 'PDF' in t for t in texts), texts
    ed.press(buttons[0], box)
    ed.gone(box, 'the Manual message')
    keys_reach_the_view('the Manual message')

    # The modeless Object properties window, on the valance, closed with Escape.
    Photo(ed, s.artefact('keys_photo.png')).click(400, 51)
    ed.menu('Objects', 'Properties ...')
    window = ed.dialog('Object properties')
    wait_for('the valance in the window',
             lambda: find(window, 'text', 'Name').queryText().getText(0, -1) == 'Valance')
    ed.key('Escape')
    ed.gone(window, 'the Object properties window')
    keys_reach_the_view('the Object properties window')

    # A new object makes unsaved work: closing asks, Cancel stays, No ends.
    ed.menu('Objects', 'Add new')
    ed.menu('File', 'Exit')
    box, texts, buttons = ed.message_box()
    assert texts == ['Save aio file?'], texts
    assert sorted(buttons) == ['Cancel', 'No', 'Yes'], buttons
    ed.screenshot(s.artefact('close_question.png'))
    ed.press('Cancel', box)
    ed.gone(box, 'the question')
    assert ed.process.poll() is None
    ed.menu('File', 'Exit')
    box, texts, buttons = ed.message_box()
    ed.press('No', box)
    assert ed.finish() == 0
