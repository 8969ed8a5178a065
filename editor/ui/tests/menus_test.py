"""The menus carry every entry with its label, mnemonic and shown
accelerator, and nothing else; the toolbar's buttons carry their tooltips;
entries are enabled by the state; a highlighted entry's prompt shows in the
status bar."""
import sys

from tessaro_driver import MENU_ROLES, Session, showing, wait_for, walk

# As the resource has it: "-" a separator, a tab before the accelerator shown,
# a list a submenu.
MENUS = [
    ('&File', ['&New\tCtrl+N', '&Open file ...\tCtrl+O', '&Save\tCtrl+S', 'Save file &As...', '-',
               'Open &image ...', 'Save i&mage ...', '-', '&Print...\tCtrl+P', 'Print Pre&view',
               '-', 'E&xit']),
    ('&Image', ['&Rotate ...', 'Re&size ...', '&Crop ...', '-', 'Color &balance ...', '-',
                'Define meter', 'Reset meter', '-', 'Activate masked area']),
    ('&Objects', ['&Select', 'Add &new', 'Masked area', '&Share bound \tSPACE',
                  ('&Create grid', ['Trace &vertical vectors', 'Trace &horizontal vector']),
                  '-', '&Properties ...', '-',
                  ('&Apply', ['&Current', '&Group', '&All']),
                  '-', '&Unmap current object', 'Smooth bound',
                  ('Modify', ['Delete point', 'Insert point', 'Move point', 'Delete polyline',
                              'Move vector', 'Copy vector'])]),
    ('&View', ['Show/Hide bound\tF1', 'Show/Hide vectors\tF2', 'Show/Hide masked area\tF3',
               '&Show/Hide grid\tF4', 'Show/Hide meters', '-', 'Zoom all\tF8', 'Zoom out\tF9',
               'Zoom in\tF10', '-', 'Toolbar', '-', 'Options ...', 'Properties ...']),
    ('&Help', ['&About Tessaro 2...', '-', 'Manual']),
]

TOOLTIPS = ['New document', 'Open document', 'Save document', 'Open image', 'Print',
            'Print Preview', ' Select object', 'New object', 'Horizontal', 'Vertical',
            'Masked area', ' Move vector', ' Delete', ' Add point', ' Del point', ' Move point',
            ' Copy vector', 'Grid', 'Apply current', 'Apply group', 'Unmap', 'Properties', '']


def expected_binding(label, top):
    """The key binding an entry shows on the bus: mnemonic and accelerator."""
    text, _, accel = label.partition('\t')
    mnemonic = text[text.index('&') + 1].lower() if '&' in text else ''
    if top and mnemonic:
        mnemonic = '<Alt>' + mnemonic
    if accel.startswith('Ctrl+'):
        accel = '<Primary>' + accel[5:].lower()
    elif accel == 'SPACE':
        accel = 'space'
    return text.replace('&', ''), mnemonic, accel


def check_menu(node, entries, where):
    children = [c for c in node if c is not None]
    assert len(children) == len(entries), (where, [c.name for c in children])
    for child, entry in zip(children, entries):
        if entry == '-':
            assert child.getRoleName() == 'separator', (where, child.name)
            continue
        label, sub = entry if isinstance(entry, tuple) else (entry, None)
        name, mnemonic, accel = expected_binding(label, where == 'menu bar')
        assert child.name == name, (where, child.name, name)
        assert child.getRoleName() in MENU_ROLES, (where, name, child.getRoleName())
        binding = child.queryAction().getKeyBinding(0).split(';')
        assert binding[0] == mnemonic, (where, name, binding)
        assert (binding[2] if len(binding) > 2 else '') == accel, (where, name, binding)
        if sub:
            check_menu(child, sub, where + '/' + name)


with Session(sys.argv) as s:
    ed = s.start()
    ed.wait_splash_gone()
    window = ed.main_window()
    bar = next(a for a in walk(window) if a.getRoleName() == 'menu bar')
    check_menu(bar, [(label, entries) for label, entries in MENUS], 'menu bar')

    buttons = [a for a in walk(window) if a.getRoleName() in ('push button', 'toggle button')
               and a.parent.parent.getRoleName() == 'tool bar']
    assert [b.name for b in buttons] == TOOLTIPS, [b.name for b in buttons]

    # Without a document or an image most of File is off.
    ed.activate()
    ed.open_menu('File')
    enabled = {name: ed.menu_entry('File', name).getState().contains(
        __import__('pyatspi').STATE_SENSITIVE) for name in
        ('New', 'Open file ...', 'Save', 'Save file As...', 'Open image ...', 'Save image ...',
         'Print...', 'Exit')}
    assert enabled == {'New': False, 'Open file ...': True, 'Save': False,
                       'Save file As...': False, 'Open image ...': True,
                       'Save image ...': False, 'Print...': False, 'Exit': True}, enabled

    # The prompt of the entry under the mouse, and the text before it after.
    before = ed.status(0)
    assert before == 'Welcome to Tessaro2!', before
    ed.point_at(ed.menu_entry('File', 'Open file ...', must_show=True))
    wait_for('the prompt', lambda: ed.status(0) == 'Open an existing document')
    ed.close_menus()
    wait_for('the text back', lambda: ed.status(0) == before)

    ed.menu('File', 'Exit')
    assert ed.finish() == 0
