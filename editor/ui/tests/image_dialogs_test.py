"""Image resize, Spin image, Color balance and Statistics opened from their
menu items: the figures they show, the checks on what is typed, and the
resized and turned image and document they write, to new files under the
names their choosers offer, in the format chosen there."""
import os
import sys

from PIL import Image, ImageStat

from tessaro_driver import (Session, chooser_formats, chooser_name, find, stork_public_size,
                            wait_for, walk)


def texts(window, name):
    """The contents of the text fields called `name`, in order."""
    return [a.queryText().getText(0, -1) for a in walk(window)
            if a.getRoleName() == 'text' and a.name == name]


def labels(window):
    return [a.name for a in walk(window) if a.getRoleName() == 'label']


def label_texts(window, name):
    """What the labels called `name` show."""
    return [a.queryText().getText(0, -1) for a in walk(window)
            if a.getRoleName() == 'label' and a.name == name]


def statistics(ed):
    """The image's size in pixels and the number of objects."""
    ed.menu('View', 'Properties ...')
    d = ed.dialog('Statistics')
    size = texts(d, 'Dimension:  (pixels)')
    count = texts(d, 'Number of bounds:')[0]
    ed.press('OK', d)
    ed.gone(d, 'Statistics')
    return [int(v) for v in size], int(count)


def first_point(document):
    """The first point of the first object's bound in a document."""
    lines = open(document).read().split('\n')
    return [int(v) for v in lines[lines.index('P 18') + 1].split()[:2]]


with Session(sys.argv) as s:
    document = s.demo + '/drape.aio'
    image = s.demo + '/models/drape.tga'
    # Where the editor keeps new backgrounds unless told otherwise.
    backgrounds = os.path.join(s.dir, 'images')
    os.makedirs(backgrounds)
    ed = s.start(document)
    ed.wait_splash_gone()
    ed.activate()

    ed.menu('View', 'Properties ...')
    d = ed.dialog('Statistics')
    assert texts(d, 'Background image') == [image], texts(d, 'Background image')
    assert texts(d, 'Dimension:  (pixels)') == ['800', '600']
    assert texts(d, '(mm)') == ['80', '60']
    assert texts(d, 'Resolution: (ppm)') == ['10']
    assert texts(d, 'Number of bounds:') == ['3']
    table = wait_for('the table of objects', lambda: find(d, 'table', 'Objects'))
    cells = [a.name for a in walk(table) if a.getRoleName() == 'table cell']
    assert cells[:2] == ['Left curtain', 'curtains'] and cells[6:8] == ['Valance', 'valance'], cells
    assert int(texts(d, 'Used memory (MB):')[0]) >= 1
    assert int(texts(d, 'Total memory (MB):')[0]) > 100
    ed.screenshot(s.artefact('statistics.png'))
    ed.press('OK', d)
    ed.gone(d, 'Statistics')
    before = first_point(document)

    # Resize: Enter shows the new size; a percentage out of range is refused.
    ed.menu('Image', 'Resize ...')
    d = ed.dialog('Image resize')
    assert find(d, 'check box', 'Keep aspect ratio') and find(d, 'check box',
                                                              'Overwrite original image')
    ed.set_text(d, 'Width %', '600')
    ed.key('Return')
    box, shown, buttons = ed.message_box()
    assert shown == ['Wrong scale value'], shown
    ed.press(buttons[0], box)
    ed.gone(box, 'the message')
    wait_for('both back to 100', lambda: texts(d, 'Width %') == ['100'])
    ed.set_text(d, 'Width %', '50')
    ed.key('Return')
    wait_for('the new size', lambda: '400' in labels(d) and '300' in labels(d))
    assert texts(d, 'Height %') == ['50']
    ed.screenshot(s.artefact('image_resize.png'))
    ed.press('OK', d)
    ed.gone(d, 'Image resize')
    # Over the original image, and the document saved with the objects halved.
    assert Image.open(image).size == (400, 300)
    assert first_point(document) == [v // 2 for v in before], (before, first_point(document))
    assert statistics(ed) == ([400, 300], 3)

    # Spin a quarter turn into new files, the image as Stork public under the
    # name offered: the document takes the new name.
    ed.menu('Image', 'Rotate ...')
    d = ed.dialog('Spin image')
    ed.click(find(d, 'radio button', '90'))
    ed.click(find(d, 'check box', 'Overwrite original image'))
    ed.click(find(d, 'push button', 'Browse ...'))  # the image's
    chooser = ed.dialog('Save imagine')
    # The formats it loads back, as the turned image is read from its file.
    wait_for('the formats that read back', lambda: chooser_formats(chooser) == (
        ['TrueVision TARGA', 'Stork public'], 'TrueVision TARGA'))
    wait_for('the name offered', lambda: chooser_name(chooser) == 'rotate.tga')
    ed.choose_format(chooser, 'Stork public')
    wait_for('the name of the format', lambda: chooser_name(chooser) == 'rotate.pub')
    ed.press('Save', chooser)
    ed.gone(chooser, 'the chooser')
    turned = os.path.join(backgrounds, 'rotate.pub')
    wait_for('the image file shown', lambda: turned in label_texts(d, 'Image'))
    ed.screenshot(s.artefact('spin_image.png'))
    ed.press('OK', d)
    ed.gone(d, 'Spin image')
    # The document is saved last: its name in the title tells the turn done.
    turned_doc = os.path.join(s.dir, 'rotate_drape.aio')
    wait_for('the new document as title', lambda: ed.title() == turned_doc)
    assert os.path.exists(turned_doc)
    assert stork_public_size(turned) == (300, 400)
    assert Image.open(image).size == (400, 300)
    assert statistics(ed) == ([300, 400], 3)

    # Resize into new files, the image under the name offered, in the first
    # format offered.
    ed.menu('Image', 'Resize ...')
    d = ed.dialog('Image resize')
    ed.click(wait_for('the switch', lambda: find(d, 'check box', 'Overwrite original image')))
    ed.click(find(d, 'push button', 'Browse ...'))  # the image's
    chooser = ed.dialog('Save imagine')
    wait_for('the formats that write colour rows', lambda: chooser_formats(chooser) == (
        ['TrueVision TARGA', 'PostScript (EPS)', 'Stork public'], 'TrueVision TARGA'))
    wait_for('the name offered', lambda: chooser_name(chooser) == 'resize.tga')
    ed.press('Save', chooser)
    ed.gone(chooser, 'the chooser')
    resized = os.path.join(backgrounds, 'resize.tga')
    wait_for('the image file shown', lambda: resized in label_texts(d, 'Image'))
    ed.set_text(d, 'Width %', '50')
    ed.key('Return')
    wait_for('the new size', lambda: '150' in labels(d) and '200' in labels(d))
    ed.press('OK', d)
    ed.gone(d, 'Image resize')
    wait_for('the new document as title',
             lambda: ed.title() == os.path.join(s.dir, 'resize_rotate.aio'))
    assert Image.open(resized).size == (150, 200), Image.open(resized).size
    assert statistics(ed) == ([150, 200], 3)

    # Color balance: the sliders show their values; OK brightens the picture.
    def brightness():
        shot = s.artefact('balance_view.png')
        ed.screenshot(shot)
        # The middle of the screen, where the picture shows.
        return ImageStat.Stat(Image.open(shot).convert('L').crop((560, 430, 720, 590))).mean[0]
    dark = brightness()
    ed.menu('Image', 'Color balance ...')
    d = ed.dialog('Color balance')
    assert texts(d, 'Gamma value') == ['1'], texts(d, 'Gamma value')
    find(d, 'slider', 'Contrast').queryValue().currentValue = -100
    wait_for('the contrast shown', lambda: texts(d, 'Contrast value') == ['-9.9'])
    find(d, 'slider', 'Contrast').queryValue().currentValue = 0
    find(d, 'slider', 'Brightness').queryValue().currentValue = 100
    wait_for('the brightness shown', lambda: texts(d, 'Brightness value') == ['10'])
    assert texts(d, 'Contrast value') == ['0']
    ed.screenshot(s.artefact('color_balance.png'))
    ed.press('OK', d)
    ed.gone(d, 'Color balance')
    wait_for('a brighter picture', lambda: brightness() > dark + 20)

    # The document was saved with the turn; the balance changed the picture only.
    ed.menu('File', 'Exit')
    assert ed.finish() == 0
