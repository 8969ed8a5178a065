"""Image resize, Spin image, Color balance and Statistics opened from their
menu items: the figures they show, the checks on what is typed, and the
resized and turned image and document they write, to new files under the
names their choosers offer, in the format chosen there. A photograph whose
file ends early is resized and cropped as it shows, grey rows and all, and
the cropped picture keeps its resolution, in memory and in the file it is
written to; a turned one keeps its size in millimetres. A resize into the
files an earlier one wrote asks before it replaces them. On a first start a
resize into new files makes the folder for them; one it cannot write is told
with the file and the cause, and a folder under the new picture's name
without asking about replacing it."""
import os
import re
import struct
import shutil
import sys

from PIL import Image, ImageStat

from tessaro_driver import (GREY, Photo, Session, chooser_formats, chooser_name, find,
                            stork_public_size, wait_for, walk)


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


def open_cut_short(ed, path, objects):
    """Opens the photograph at path as the background (the objects, when
    there are, going) and gives the row where its file ended."""
    ed.menu('File', 'Open image ...')
    ed.choose_file(ed.dialog('Open image'), path)
    if objects:
        box, shown, buttons = ed.message_box()
        assert any('All bounds will be destroyed!' in t for t in shown), shown
        ed.press('Yes', box)
        ed.gone(box, 'the question')
    said = wait_for('the cut told', lambda: re.fullmatch(
        r'Image cut short at row (\d+) of 600: the rows below are grey', ed.status(0)))
    return int(said.group(1))


def rows_as(got, want, columns):
    """Whether each image row shows the pixels `want` gives for it, sampled."""
    return all(got.getpixel((x, y)) == want(x, y) for y in range(got.size[1]) for x in columns)


def image_figures(ed):
    """What Statistics shows of the background image: its file, its size in
    pixels and in millimetres, and its resolution."""
    ed.menu('View', 'Properties ...')
    d = ed.dialog('Statistics')
    figures = [texts(d, name) for name in
               ('Background image', 'Dimension:  (pixels)', '(mm)', 'Resolution: (ppm)')]
    ed.press('OK', d)
    ed.gone(d, 'Statistics')
    return figures


def opened(ed, path):
    """Opens the image at path as the background (there are no objects to
    lose) and gives what Statistics shows of it once it is the background."""
    ed.menu('File', 'Open image ...')
    ed.choose_file(ed.dialog('Open image'), path)
    return wait_for('the image at ' + path, lambda: (
        lambda figures: figures if figures[0] == [path] else None)(image_figures(ed)))


def write_fine_picture(path):
    """A grey Stork public picture of 400 x 300 pixels, 4 pixels per
    millimetre across and 12.5 down: 100 x 24 mm."""
    header = bytearray(100)
    # height, width, no drop, 12500 pixels per metre down, 4000 across, grey
    struct.pack_into('<iiiii', header, 4, 300, 400, 0, 12500, 4000)
    struct.pack_into('<h', header, 32, 1)
    with open(path, 'wb') as f:
        # Values that never match the margin's grey, by which the picture is found.
        f.write(bytes(header) + bytes((x + y) % 150 + 20 for y in range(300) for x in range(400)))


def crop_keeps_resolution(s, ed):
    """A picture of 4 pixels per millimetre across and 12.5 down, cropped
    into its own Stork public file: the file holds that resolution, so the
    picture reopened from it shows the millimetres it showed once cut."""
    path = os.path.join(s.dir, 'fine.pub')
    write_fine_picture(path)
    figures = opened(ed, path)
    assert figures == [[path], ['400', '300'], ['100', '24'], ['12']], figures
    picture = Photo(ed, s.artefact('fine_before_crop.png'))
    ed.menu('Image', 'Crop ...')
    picture.drag((100, 100), (200, 200), (300, 250))
    ed.answer(['Confirm crop?'], 'Yes')
    ed.answer(['Do you want to overwrite the image?'], 'Yes')
    wait_for('the cropped file', lambda: stork_public_header(path)[:2] == (150, 200))
    assert stork_public_header(path)[3:5] == (12500, 4000), stork_public_header(path)
    cut = image_figures(ed)
    assert cut == [[path], ['200', '150'], ['50', '12'], ['12']], cut
    # Another picture between, so the one read again is the file's.
    opened(ed, os.path.join(s.demo, 'models', 'drape.tga'))
    figures = opened(ed, path)
    assert figures == cut, (figures, cut)


def stork_public_header(path):
    """Height, width, drop, vertical and horizontal resolution (pixels per
    metre) of a Stork public file."""
    return struct.unpack_from('<iiiii', open(path, 'rb').read(), 4)


def resize_to_new_files(ed, percent):
    """Image > Resize at `percent` into the new files the dialog names,
    pressed: the dialog and the image and document it shows."""
    ed.menu('Image', 'Resize ...')
    d = ed.dialog('Image resize')
    ed.click(wait_for('the switch', lambda: find(d, 'check box', 'Overwrite original image')))

    def new_files():
        # The labels of the two rows answer to the same names.
        files = [t for t in label_texts(d, 'Image') + label_texts(d, 'Document') if '/' in t]
        return files if len(files) == 2 and all('/resize_' in f for f in files) else None
    shown = wait_for('the new files shown', new_files)
    ed.set_text(d, 'Width %', percent)
    ed.key('Return')
    ed.press('OK', d)
    return d, shown


def started(s, document, cwd=None):
    """A new editor with the document open, its window in front."""
    ed = s.start(document, cwd=cwd)
    ed.wait_splash_gone()
    ed.activate()
    return ed


# A document of one object on the picture named by its header.
SASH_DOCUMENT = """File version: Tessaro2 - Version 3.34
H 0
%s
H 1
1
H 2
0 0
ENDHEADER
MASKEDAREA
ENDMASKEDAREA
NEWOBJ
O 13
1
O 14
0
O 15
0
O 3
Sash
O 4
sash
ENDOBJ
P 16
0
P 17
5
P 18
100 50 300 50 300 250 100 250 100 50
"""


def turn_keeps_millimetres(s):
    """The picture of 100 x 24 mm, with an object on it, turned a quarter
    over its own file: the file holds the two resolutions swapped, so the
    picture shows 24 x 100 mm, and shows them again once its document is
    opened anew."""
    path = os.path.join(s.dir, 'sash.pub')
    write_fine_picture(path)
    document = os.path.join(s.dir, 'sash.aio')
    with open(document, 'w') as f:
        f.write(SASH_DOCUMENT % path)
    ed = started(s, document)
    figures = image_figures(ed)
    assert figures == [[path], ['400', '300'], ['100', '24'], ['12']], figures
    ed.menu('Image', 'Rotate ...')
    d = ed.dialog('Spin image')
    ed.press('OK', d)  # 90 degrees over the originals, as the dialog starts
    ed.gone(d, 'Spin image')
    # The document is saved last, with the object turned along.
    wait_for('the document saved', lambda: first_point(document) == [249, 100])
    assert stork_public_header(path) == (400, 300, 0, 4000, 12500), stork_public_header(path)
    turned = image_figures(ed)
    assert turned == [[path], ['300', '400'], ['24', '100'], ['4']], turned
    ed.menu('File', 'Exit')
    assert ed.finish() == 0
    ed = started(s, document)
    figures = image_figures(ed)
    assert figures == turned, (figures, turned)
    ed.menu('File', 'Exit')
    assert ed.finish() == 0


def images_a_file(images):
    """A plain file named images where the folder for new pictures would go:
    whether it is still as it was."""
    with open(images, 'w') as f:
        f.write('not a folder')
    return lambda: open(images).read() == 'not a folder'


def folder_as_new_picture(images):
    """A folder, with a file in it, under the name of the new picture:
    whether it is still as it was."""
    folder = os.path.join(images, 'resize_drape.tga')
    os.makedirs(folder)
    with open(os.path.join(folder, 'inside'), 'w') as f:
        f.write('kept')
    return lambda: (os.listdir(folder) == ['inside'] and
                    open(os.path.join(folder, 'inside')).read() == 'kept')


def resize_on_a_first_start(s):
    """With an empty profile started in a folder without images/, the folder
    for new pictures is named but not there: a resize into new files makes
    it and writes the picture and the document. Where a plain file named
    images stands instead, or a folder under the picture's name, the message
    names the picture's file and why, with no question before it, the dialog
    closes as for any resize that fails, and what stood there stays as it
    was."""
    profile = s.env['KEX_REGISTRY_USER']
    cases = [
        ('first', None, None, None),
        ('blocked', images_a_file, 'a part of the path is not a folder', 'resize_unwritten.png'),
        ('folder', folder_as_new_picture, 'a folder has that name', 'resize_folder.png'),
    ]
    try:
        for name, block, cause, picture in cases:
            here = os.path.join(s.dir, name)
            shutil.copytree(os.path.join(s.source, 'editor/demo/data'), here)
            s.env['KEX_REGISTRY_USER'] = os.path.join(here, 'user.reg')
            images = os.path.join(here, 'images')
            untouched = block(images) if block else None
            ed = started(s, os.path.join(here, 'drape.aio'), cwd=here)
            d, shown = resize_to_new_files(ed, '50')
            image = os.path.join(images, 'resize_drape.tga')
            document = os.path.join(here, 'resize_drape.aio')
            assert shown == [image, document], shown
            if block:
                ed.message_box()
                ed.screenshot(s.artefact(picture))
                ed.answer(['Cannot write %s: %s' % (image, cause)], 'OK')
                ed.answer(['Unable to resize the image!'], 'OK')
                ed.gone(d, 'Image resize')
                assert ed.no_message_box()
                assert untouched()
                assert not os.path.exists(document)
                assert statistics(ed) == ([800, 600], 3)
            else:
                ed.gone(d, 'Image resize')
                wait_for('the new document as title', lambda: ed.title() == document)
                assert ed.no_message_box()
                assert Image.open(image).size == (400, 300), Image.open(image).size
                assert statistics(ed) == ([400, 300], 3)
            ed.menu('File', 'Exit')
            assert ed.finish() == 0
    finally:
        s.env['KEX_REGISTRY_USER'] = profile


def earlier_resize_replaced_only_when_agreed(s):
    """Two resizes of the same picture into new files name the same files:
    the second asks about each; a No keeps the dialog open and both files as
    the first wrote them, Yes to both replaces them."""
    here = os.path.join(s.dir, 'again')
    shutil.copytree(os.path.join(s.source, 'editor/demo/data'), here)
    document = os.path.join(here, 'drape.aio')
    ed = started(s, document)
    d, (image, resized) = resize_to_new_files(ed, '50')
    assert [os.path.basename(f) for f in (image, resized)] == [
        'resize_drape.tga', 'resize_drape.aio'], (image, resized)
    ed.gone(d, 'Image resize')
    wait_for('the new document as title', lambda: ed.title() == resized)
    assert ed.no_message_box()
    first = [open(p, 'rb').read() for p in (image, resized)]
    assert Image.open(image).size == (400, 300), Image.open(image).size

    ed = started(s, document)
    d, shown = resize_to_new_files(ed, '25')
    assert shown == [image, resized], shown
    question = 'A file named "%s" already exists. Do you want to replace it?'
    ed.answer([question % 'resize_drape.tga'], 'No')
    ed.press('OK', d)  # still open
    ed.answer([question % 'resize_drape.tga'], 'Yes')
    # Asked again: the No before wrote nothing.
    assert [open(p, 'rb').read() for p in (image, resized)] == first
    ed.screenshot(s.artefact('replace_question.png'))
    ed.answer([question % 'resize_drape.aio'], 'No')
    ed.press('OK', d)
    ed.answer([question % 'resize_drape.tga'], 'Yes')
    assert [open(p, 'rb').read() for p in (image, resized)] == first
    ed.answer([question % 'resize_drape.aio'], 'Yes')
    ed.gone(d, 'Image resize')
    wait_for('the new document as title', lambda: ed.title() == resized)
    assert Image.open(image).size == (200, 150), Image.open(image).size
    assert open(resized, 'rb').read() != first[1]
    assert statistics(ed) == ([200, 150], 3)
    ed.menu('File', 'Exit')
    assert ed.finish() == 0


with Session(sys.argv) as s:
    document = s.demo + '/drape.aio'
    image = s.demo + '/models/drape.tga'
    # Two copies of the demo photograph that stopped at four fifths of its bytes.
    original = Image.open(image).convert('RGB')
    photo = open(image, 'rb').read()
    cut_to_resize = os.path.join(s.dir, 'cut_resize.tga')
    cut_to_crop = os.path.join(s.dir, 'cut_crop.tga')
    for path in (cut_to_resize, cut_to_crop):
        with open(path, 'wb') as f:
            f.write(photo[:len(photo) * 4 // 5])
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
    # Over the original image, and the document saved with the objects
    # halved: the document is written last.
    wait_for('the resized image', lambda: Image.open(image).size == (400, 300))
    wait_for('the document saved with the objects halved',
             lambda: first_point(document) == [v // 2 for v in before])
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
    wait_for('the formats that read back', lambda: chooser_formats(chooser) == (
        ['TrueVision TARGA', 'Stork public'], 'TrueVision TARGA'))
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

    # Resize of a photograph cut short: the rows it holds, halved, grey below.
    row = open_cut_short(ed, cut_to_resize, True)
    assert 300 < row < 590, row
    ed.menu('Image', 'Resize ...')
    d = ed.dialog('Image resize')
    ed.set_text(d, 'Width %', '50')
    ed.key('Return')
    wait_for('the new size', lambda: '400' in labels(d) and '300' in labels(d))
    ed.press('OK', d)
    ed.gone(d, 'Image resize')
    assert ed.no_message_box()
    resized = wait_for('the resized image', lambda: (
        lambda i: i if i.size == (400, 300) else None)(Image.open(cut_to_resize).convert('RGB')))
    assert rows_as(resized, lambda x, y: original.getpixel((2 * x, 2 * y))
                   if 2 * y < row else GREY, range(0, 400, 7)), 'not resized as it shows'
    assert statistics(ed) == ([400, 300], 0)

    # A crop reaching into the grey rows: cut as it shows, over its file.
    row = open_cut_short(ed, cut_to_crop, False)
    ed.menu('View', 'Zoom out')  # the whole picture shows, its grey rows too
    wait_for('zoom 1:2', lambda: ed.status(1) == '1:2')
    picture = Photo(ed, s.artefact('cut_before_crop.png'))
    ed.menu('Image', 'Crop ...')
    picture.drag((100, 300), (300, 450), (500, 590))
    ed.answer(['Confirm crop?'], 'Yes')
    ed.answer(['Do you want to overwrite the image?'], 'Yes')
    cropped = wait_for('the cropped image', lambda: (
        lambda i: i if i.size == (400, 290) else None)(Image.open(cut_to_crop).convert('RGB')))
    assert rows_as(cropped, lambda x, y: original.getpixel((100 + x, 300 + y))
                   if 300 + y < row else GREY, range(0, 400, 7)), 'not cut as it shows'
    wait_for('the cut told no more', lambda: ed.status(0) == 'Welcome to KEX software!')
    ed.screenshot(s.artefact('cut_cropped.png'))
    assert ed.no_message_box()
    # The cut picture has the resolution of the photograph it was cut from.
    ed.menu('View', 'Properties ...')
    d = ed.dialog('Statistics')
    assert texts(d, 'Dimension:  (pixels)') == ['400', '290'], texts(d, 'Dimension:  (pixels)')
    assert texts(d, '(mm)') == ['40', '29'], texts(d, '(mm)')
    assert texts(d, 'Resolution: (ppm)') == ['10'], texts(d, 'Resolution: (ppm)')
    ed.screenshot(s.artefact('cut_crop_statistics.png'))
    ed.press('OK', d)
    ed.gone(d, 'Statistics')

    crop_keeps_resolution(s, ed)

    # Without objects there is no work to save: Exit asks nothing.
    ed.menu('File', 'Exit')
    assert ed.finish() == 0

    earlier_resize_replaced_only_when_agreed(s)
    turn_keeps_millimetres(s)
    resize_on_a_first_start(s)
