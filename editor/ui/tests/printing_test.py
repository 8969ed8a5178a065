"""Printing from the File menu: the layout page, then the platform's print
dialog printing to a PDF file. The page is rendered (poppler) to find the
image where its layout puts it inside the margins and the caption line under
it. Print Preview shows the page in a window of its own, with the same
margins; opened from the menu, the toolbar or the keyboard, it has the
keyboard every time, and once it closes the keys reach the main window
again."""
import os
import re
import shutil
import subprocess
import sys

import pyatspi
from PIL import Image

from tessaro_driver import Session, find, wait_for, walk

DPI = 100  # the rendering's
MM = DPI / 25.4
MARGIN = round(10 * MM)  # the margins of the page setup, on every side


def print_to_pdf(ed, s, name):
    """Prints through the platform's dialog to a PDF file; its path."""
    native = wait_for('the print dialog', lambda: next(
        (w for w in ed.top_levels() if w.getRoleName() == 'dialog' and w.name == 'Print'), None))
    ed.click(wait_for('the file printer', lambda: find(native, 'table cell', 'Print to File')))
    wait_for('PDF chosen', lambda: find(native, 'radio button', 'PDF'))
    ed.click(find(native, 'radio button', 'PDF'))
    ed.screenshot(s.artefact(name + '_dialog.png'))
    ed.press('Print', native)
    out = os.path.join(s.dir, 'output.pdf')  # where the dialog puts it: the working directory
    wait_for('the PDF', lambda: os.path.exists(out) and
             subprocess.run(['pdfinfo', out], capture_output=True).returncode == 0)
    kept = s.artefact(name + '.pdf')
    shutil.move(out, kept)
    return kept


def render(pdf, png):
    """The page rendered: its size, the picture's box (the rows that are one
    run of colour as long as the longest) and the box of everything inked."""
    subprocess.run(['pdftoppm', '-r', str(DPI), '-png', '-singlefile', pdf, png[:-4]], check=True)
    page = Image.open(png).convert('L')
    w, h = page.size
    px = page.load()
    runs = []  # per row: the longest run of colour, as (start, end)
    ink = [w, h, 0, 0]
    for y in range(h):
        best, start = (0, 0), None
        for x in range(w + 1):
            inked = x < w and px[x, y] < 250
            if inked and start is None:
                start = x
                ink = [min(ink[0], x), min(ink[1], y), ink[2], y + 1]
            elif not inked and start is not None:
                best = max(best, (start, x), key=lambda r: r[1] - r[0])
                ink[2] = max(ink[2], x)
                start = None
        runs.append(best)
    longest = max(r[1] - r[0] for r in runs)
    picture = [y for y, r in enumerate(runs) if r[1] - r[0] >= longest - 2]
    left, right = runs[picture[0]]
    return (w, h), (left, picture[0], right, picture[-1] + 1), tuple(ink)


def inside_margins(size, ink):
    """Nothing printed nearer to the sheet's edges than its margins."""
    return (ink[0] >= MARGIN - 1 and ink[1] >= MARGIN - 1 and ink[2] <= size[0] - MARGIN + 1
            and ink[3] <= size[1] - MARGIN + 1)


def preview_margins(ed, preview, shot):
    """The picture's distance from the left and the top edge of the sheet
    that the preview shows, as parts of the sheet's width. The sheet has a
    black border on the preview's background; the picture is the first
    colour inside it that is not the paper's white."""
    ed.screenshot(shot)
    image = Image.open(shot).convert('RGB')
    f = preview.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    black, white = (0, 0, 0), (255, 255, 255)
    middle = f.y + f.height // 2
    across = [image.getpixel((x, middle)) for x in range(f.x, f.x + f.width)]
    left = f.x + across.index(black) + 1
    right = f.x + across.index(black, left - f.x)
    background = image.getpixel((left - 3, middle))
    border = [image.getpixel((left - 1, y)) for y in range(f.y, middle)]
    top = f.y + border.index(black, border.index(background)) + 1
    centre = (left + right) // 2
    picture_top = next(y for y in range(top, middle) if image.getpixel((centre, y)) != white)
    picture_left = next(x for x in range(left, right)
                        if image.getpixel((x, picture_top + 5)) != white)
    return (picture_left - left) / (right - left), (picture_top - top) / (right - left)


def words(pdf):
    return subprocess.run(['pdftotext', pdf, '-'], capture_output=True, text=True,
                          check=True).stdout


with Session(sys.argv) as s:
    image = s.demo + '/models/drape.tga'
    ed = s.start(s.demo + '/drape.aio')
    ed.wait_splash_gone()
    ed.activate()

    # Real size with the full caption: 800 x 600 pixels at 10 per millimetre
    # is 80 x 60 mm from the top left corner of the page's margins.
    ed.menu('File', 'Print...')
    d = ed.dialog('Print')
    labels = [a.name for a in walk(d) if a.getRoleName() == 'label']
    assert 'Real dimension (mm):' in labels and '80, 60' in labels, labels
    ed.click(find(d, 'radio button', 'Ono to one'))
    ed.click(find(d, 'text', 'Title'))
    ed.type('Drape')
    for check in ('Date', 'Time', 'File name'):
        ed.click(find(d, 'check box', check))
    ed.screenshot(s.artefact('print_setup.png'))
    ed.press('OK', d)
    ed.gone(d, 'the layout page')
    pdf = print_to_pdf(ed, s, 'print_real_size')
    text = words(pdf)
    assert re.search(r'TESSARO 2 \(KEX\) Drape\. +\d\d/\d\d/\d\d \d\d:\d\d:\d\d +' +
                     re.escape(image), text), text
    size, box, ink = render(pdf, s.artefact('print_real_size.png'))
    want = (MARGIN, MARGIN, MARGIN + round(80 * MM), MARGIN + round(60 * MM))
    assert all(abs(a - b) <= 2 for a, b in zip(box, want)), (box, want)
    # The caption's line just below the picture from the same margin,
    # nothing further down.
    assert box[3] < ink[3] <= box[3] + round(6 * MM), (box, ink)
    assert abs(ink[0] - MARGIN) <= 2, (box, ink)
    assert inside_margins(size, ink), (size, ink)

    # Cancelled, the layout page keeps the layout chosen but not the title.
    ed.menu('File', 'Print...')
    d = ed.dialog('Print')
    assert find(d, 'text', 'Title').queryText().getText(0, -1) == 'Drape'
    ed.click(find(d, 'radio button', 'Scale to page'))
    ed.click(find(d, 'text', 'Title'))
    ed.type(' room')
    ed.press('Cancel', d)
    ed.gone(d, 'the layout page')
    ed.menu('File', 'Print...')
    d = ed.dialog('Print')
    assert find(d, 'radio button', 'Scale to page').getState().contains(
        __import__('pyatspi').STATE_CHECKED)
    assert find(d, 'text', 'Title').queryText().getText(0, -1) == 'Drape'
    ed.press('OK', d)
    ed.gone(d, 'the layout page')
    pdf = print_to_pdf(ed, s, 'print_scale_to_page')
    size, box, ink = render(pdf, s.artefact('print_scale_to_page.png'))
    # As wide as the page between its margins, its proportions kept.
    width = size[0] - 2 * MARGIN
    want = (MARGIN, MARGIN, size[0] - MARGIN, MARGIN + round(width * 600 / 800))
    assert all(abs(a - b) <= 2 for a, b in zip(box, want)), (box, want)
    assert box[3] < ink[3] <= box[3] + round(6 * MM), (box, ink)
    assert inside_margins(size, ink), (size, ink)
    assert 'TESSARO 2 (KEX) Drape.' in words(pdf)

    # The same margins as on paper: 10 mm of the sheet's 210. The preview
    # may show the sheet before the page is painted on it: measured again
    # until it shows them, or the time is up.
    def check_preview_margins(preview):
        wait_for('one page to show', lambda: any(a.name == '/ 1' for a in walk(preview)))
        measured = [None]

        def sheet_with_margins():
            measured[0] = preview_margins(ed, preview, s.artefact('print_preview.png'))
            return all(abs(m - 10 / 210) < 0.005 for m in measured[0])
        try:
            wait_for('the sheet drawn with its margins', sheet_with_margins)
        except AssertionError:
            pass
        margins = measured[0]
        assert margins is not None and all(abs(m - 10 / 210) < 0.005 for m in margins), margins

    def preview_by_keys():
        ed.key('alt+f')
        ed.menu_entry('File', 'Print Preview', must_show=True)
        ed.key('v')

    # However it is opened, the preview has the keyboard every time: Escape
    # closes it without a click, and the keys then reach the main window
    # again (F8 undoes a zoom made through the menu before the preview).
    start = wait_for('the zoom pane', lambda: ed.status(1) if ':' in ed.status(1) else None)
    for how, open_preview in (('the menu', lambda: ed.menu('File', 'Print Preview')),
                              ('the toolbar', lambda: ed.click(ed.tool('Print Preview'))),
                              ('Alt+F, V', preview_by_keys)):
        ed.menu('View', 'Zoom in')
        wait_for('zoom in before the preview from ' + how, lambda: ed.status(1) != start)
        open_preview()
        preview = ed.dialog('Print Preview')
        if how == 'the menu':
            check_preview_margins(preview)
        wait_for('the preview from ' + how + ' to have the keyboard',
                 lambda: ed.focused_window_name() == 'Print Preview')
        ed.key('Escape')
        ed.gone(preview, 'the preview from ' + how)
        wait_for('the main window to have the keyboard after the preview from ' + how,
                 lambda: ed.focused_window_name() == ed.title())
        ed.key('F8')
        wait_for('zoom all after the preview from ' + how, lambda: ed.status(1) == start)

    # Its Close button closes it as well.
    ed.menu('File', 'Print Preview')
    preview = ed.dialog('Print Preview')
    ed.press('Close', preview)
    ed.gone(preview, 'the preview')

    # The keys work again at once, without a click on the view: F10 zooms
    # in and Ctrl+P opens the layout page.
    wait_for('the main window to have the keyboard',
             lambda: ed.focused_window_name() == ed.title())
    start = wait_for('the zoom pane', lambda: ed.status(1) if ':' in ed.status(1) else None)
    ed.key('F10')
    wait_for('zoom in after the preview', lambda: ed.status(1) != start)
    ed.key('ctrl+p')
    d = ed.dialog('Print')
    assert find(d, 'radio button', 'Scale to page') is not None
    ed.press('Cancel', d)
    ed.gone(d, 'the layout page')

    ed.menu('File', 'Exit')
    assert ed.finish() == 0
