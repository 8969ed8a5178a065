"""The editor started on the demo document: the splash shows for about 1.8 s,
the main window shows the document with its bounds, the status bar its texts;
Exit ends the program cleanly."""
import sys
import time

from PIL import Image

from tessaro_driver import Session, showing, wait_for

with Session(sys.argv) as s:
    ed = s.start(s.demo + '/drape.aio')

    # The splash: a window of its own, 520 x 255, gone about 1.8 s later. A
    # busy machine may show it to the test late, but never before the editor
    # started: one gone within 1.3 s of the start showed too briefly, and one
    # seen more than 8 s before it went showed too long.
    splash = wait_for('the splash', ed.splash)
    seen = time.time()
    box = splash.queryComponent().getExtents(0)
    assert (box.width, box.height) == (520, 255), (box.width, box.height)
    ed.wait_splash_gone()
    gone = time.time()
    assert gone - ed.started >= 1.3 and gone - seen <= 8, (gone - ed.started, gone - seen)

    # Opened by the command line, the title still shows the version.
    assert ed.title() == 'Tessaro2 - Version 3.34', ed.title()
    wait_for('the zoom pane', lambda: ed.status(1) == '1:1')
    assert ed.status(0) == 'Welcome to KEX software!', ed.status(0)

    shot = s.artefact('editor_started.png')
    counts = [None]

    def painted():
        ed.screenshot(shot)
        pixels = list(Image.open(shot).convert('RGB').getdata())
        counts[0] = (pixels.count((0, 0, 255)), pixels.count((168, 168, 168)))
        # The blue bounds of the three objects; the square between the scroll bars.
        return counts[0][0] > 1000 and counts[0][1] >= 16 * 16
    try:
        wait_for('the bounds and the corner painted', painted)
    except AssertionError:
        raise AssertionError(counts[0]) from None

    ed.activate()
    ed.menu('File', 'Exit')
    code = ed.finish()
    assert code == 0, code
