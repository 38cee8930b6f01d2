"""The window as a screen reader reads it over AT-SPI: each screen's tree, the
rows' names and states, the focus event of a move, an item's new state after it
is completed, the Statistics chart's bars as named values, the recurring list's
rows and its period picker's controls, and the header's add button run through
its action.

Usage: atspi_screens.py ZORVANE_CLI DATA_DIR (the window runs on DATA_DIR)."""
import subprocess
import sys
import time

import pyatspi
from gi.repository import GLib

cli, data = sys.argv[1], sys.argv[2]
failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what)
    if not condition:
        failures.append(what)


def pump(seconds=0.05):
    end = time.monotonic() + seconds
    context = GLib.MainContext.default()
    while time.monotonic() < end:
        while context.iteration(False):
            pass
        time.sleep(0.01)


def wait_for(condition, what, seconds=20):
    end = time.monotonic() + seconds
    while time.monotonic() < end:
        try:
            value = condition()
        except Exception:  # an object can go while it is read
            value = None
        if value:
            passed.append(what)
            print("ok   " + what)
            return value
        pump(0.1)
    check(False, what)
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None:
            for node in walk(app):
                try:
                    print("  ", node.getRoleName(), repr(node.name), node.childCount)
                except Exception:
                    pass
    raise SystemExit(report())


def report():
    print("%d passed, %d failed" % (checks_passed(), len(failures)))
    return 1 if failures else 0


passed = []


def checks_passed():
    return len(passed)


def expect(condition, what):
    check(condition, what)
    if condition:
        passed.append(what)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and (app.name or "").lower() == "zorvane":
            return app
    return None


def walk(node):
    yield node
    for child in node:
        if child is not None:
            yield from walk(child)


def walk_desktop():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None:
            yield from walk(app)


def find(root, role, name=None):
    for node in walk(root):
        if node.getRole() == role and (name is None or node.name == name):
            return node
    return None


def states(node):
    return node.getState()


def rows(lst):
    return [lst.getChildAtIndex(i) for i in range(lst.childCount)]


def key(name):
    subprocess.run(["xdotool", "key", "--clearmodifiers", name], check=True)


app = wait_for(application, "the window is on the accessibility bus")
window = app.getChildAtIndex(0)

# The project list: a list named by its screen, one item per project.
projects = wait_for(lambda: find(app, pyatspi.ROLE_LIST), "the project list is a list")
names = [row.name for row in rows(projects)]
expect(names == ["Home", "Work"], "the project list's items are its projects: %s" % names)
expect(all(row.getRole() == pyatspi.ROLE_LIST_ITEM for row in rows(projects)),
       "each project row is a list item")
expect(rows(projects)[0].getState().contains(pyatspi.STATE_SELECTED), "the first project is selected")
expect(projects.name == "Zorvane", "the list is named by its screen: %r" % projects.name)
new_project = find(app, pyatspi.ROLE_PUSH_BUTTON, "New project")
expect(new_project is not None, "the header's + is a button named New project")
if new_project is not None:
    actions = new_project.queryAction()
    expect(actions.nActions >= 1 and actions.getName(0) == "Press", "the + button can be pressed")
soft_keys = [button.name for button in walk(app) if button.getRole() == pyatspi.ROLE_PUSH_BUTTON]
expect("Options" in soft_keys, "the soft keys are named without their arrow: %s" % soft_keys)

# Delete asks first: the question is a dialog that reads its text; Escape says No.
subprocess.run(["xdotool", "windowfocus", "--sync", subprocess.run(
    ["xdotool", "search", "--sync", "--onlyvisible", "--name", "Zorvane"], check=True,
    capture_output=True, text=True).stdout.split()[0]], check=True)
projects.queryComponent().grabFocus()
pump(0.3)
key("Delete")
box = wait_for(lambda: next((node for node in walk_desktop() if node.getRole() in
                             (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)), None),
               "Delete shows its question as a dialog")
texts = [node.name for node in walk(box)] + [box.description]
expect(any("Home" in (text or "") for text in texts), "the dialog reads its question: %s" % texts)
key("Escape")
wait_for(lambda: not any(node.getRole() in (pyatspi.ROLE_ALERT, pyatspi.ROLE_DIALOG)
                         for node in walk_desktop()), "Escape closes the question")
expect([row.name for row in rows(projects)] == ["Home", "Work"], "and deletes nothing")

# Statistics, from the Options menu by the keys: a chart of named values, one
# per bar, the chosen one followed by the focus; Tab switches to weeks.
stats_focus = []


def on_stats_focus(event):
    if event.detail1 == 1:
        stats_focus.append(event.source.name)


pyatspi.Registry.registerEventListener(on_stats_focus, "object:state-changed:focused")
projects.queryComponent().grabFocus()
pump(0.3)
key("alt+o")
pump(0.5)
key("Up")
key("Up")
key("Return")
chart = wait_for(lambda: find(app, pyatspi.ROLE_CHART), "Statistics shows a chart")
wait_for(lambda: chart.childCount == 30, "the chart has a bar for each of 30 days")
bars = rows(chart)
expect(all(bar.name.endswith(": 0 completed") for bar in bars),
       "each bar is named by its day and number: %r" % bars[-1].name)
expect(bars[-1].queryValue().currentValue == 0, "each bar's value is its number")
pump(0.3)
key("Left")
wait_for(lambda: bars[-2].name in stats_focus, "Left sends the focus to the day before")
key("Tab")
wait_for(lambda: chart.childCount == 26, "Tab shows the 26 weeks")
expect(rows(chart)[-1].name.startswith("Week of "), "a week's bar names its Monday: %r"
       % rows(chart)[-1].name)
pyatspi.Registry.deregisterEventListener(on_stats_focus, "object:state-changed:focused")
key("Escape")
wait_for(lambda: find(app, pyatspi.ROLE_CHART) is None, "Escape goes back to the project list")

# The Settings screen, from the Options menu by the keys: the style toggle is a
# check box with its state, and Space on it (reached with Tab) changes that state.
checked_told = []


def on_checked(event):
    checked_told.append((event.source.name if event.source else None, event.detail1))


pyatspi.Registry.registerEventListener(on_checked, "object:state-changed:checked")
projects.queryComponent().grabFocus()
pump(0.3)
key("alt+o")
pump(0.5)
key("s")  # Settings' mnemonic
toggle = wait_for(lambda: find(app, pyatspi.ROLE_CHECK_BOX), "the style toggle is a check box")
expect(toggle.name == "Black Style:", "it is named by its label: %r" % toggle.name)
expect(not toggle.getState().contains(pyatspi.STATE_CHECKED), "the white style: not checked")
key("Tab")
wait_for(lambda: toggle.getState().contains(pyatspi.STATE_FOCUSED), "Tab reaches the toggle")
key("space")
wait_for(lambda: toggle.getState().contains(pyatspi.STATE_CHECKED), "Space checks it")
wait_for(lambda: ("Black Style:", 1) in checked_told, "the bus is told it is checked")
key("space")
wait_for(lambda: not toggle.getState().contains(pyatspi.STATE_CHECKED), "Space again unchecks it")
wait_for(lambda: ("Black Style:", 0) in checked_told, "the bus is told it is unchecked")
key("Return")
wait_for(lambda: find(app, pyatspi.ROLE_CHECK_BOX) is None or not toggle.getState().contains(
    pyatspi.STATE_SHOWING), "Return leaves the Settings screen")

# Work's recurring list, from its row menu by the keys: a list named by its
# screen, each row a list item named by its text and its period in words; the
# period picker (Return, then Return on the entry) has a name on each control.
for period, text in [("week:mon,thu", "water the plants"), ("days:10", "defrost the freezer")]:
    subprocess.run([cli, "--data-dir", data, "recurring", "Work", "add", period, text], check=True,
                   stdout=subprocess.DEVNULL)
projects.queryComponent().grabFocus()
pump(0.3)
key("Down")
wait_for(lambda: rows(projects)[1].getState().contains(pyatspi.STATE_SELECTED), "Down selects Work")
key("shift+F10")
pump(0.5)
key("Up")
key("Up")
key("Return")
recurring = wait_for(lambda: next((node for node in walk(app) if node.getRole() == pyatspi.ROLE_LIST
                                   and node.name == "Work - Recurring"), None),
                     "the recurring list is a list named Work - Recurring")
recurring_rows = [(row.getRole(), row.name) for row in rows(recurring)]
expect(recurring_rows == [(pyatspi.ROLE_LIST_ITEM, "water the plants, Every week on Mon, Thu"),
                          (pyatspi.ROLE_LIST_ITEM, "defrost the freezer, Every 10 days")],
       "its rows are list items named by text and period: %s" % [n for _, n in recurring_rows])
expect(find(app, pyatspi.ROLE_PUSH_BUTTON, "Add") is not None, "the header's + is a button named Add")
soft_keys = [button.name for button in walk(app) if button.getRole() == pyatspi.ROLE_PUSH_BUTTON]
expect("Menu" in soft_keys, "the Menu soft key is named: %s" % soft_keys)
recurring.queryComponent().grabFocus()
pump(0.3)
key("Return")
entry = wait_for(lambda: find(app, pyatspi.ROLE_TEXT) or find(app, pyatspi.ROLE_ENTRY),
                 "Return on a recurring item opens the entry dialog")
expect(entry.name != "", "the entry field is named: %r" % entry.name)
key("Return")
kind = wait_for(lambda: find(app, pyatspi.ROLE_COMBO_BOX), "then the period picker's kind box")
# Over AT-SPI a combo box's name is its current choice: a reader names it by its label.
kind_labels = [relation.getTarget(i).name for relation in kind.getRelationSet()
               if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY
               for i in range(relation.getNTargets())]
expect(kind_labels == ["Repeat"], "the kind box is labelled Repeat: %s (named %r)"
       % (kind_labels, kind.name))
weekdays = [box.name for box in walk(app) if box.getRole() == pyatspi.ROLE_CHECK_BOX
            and box.getState().contains(pyatspi.STATE_SHOWING)]
expect(weekdays == ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"],
       "each weekday box is named by its day: %s" % weekdays)
checked = [box.name for box in walk(app) if box.getRole() == pyatspi.ROLE_CHECK_BOX
           and box.getState().contains(pyatspi.STATE_CHECKED)]
expect(checked == ["Monday", "Thursday"], "the item's days are checked: %s" % checked)
key("Down")  # the next kind, every month on a day
number = wait_for(lambda: next((node for node in walk(app) if node.getRole() == pyatspi.ROLE_SPIN_BUTTON
                                and node.getState().contains(pyatspi.STATE_SHOWING)), None),
                  "a month shows the day's number field")
expect(number.name == "Day of the month", "it is named by its label: %r" % number.name)
soft_keys = [button.name for button in walk(app) if button.getRole() == pyatspi.ROLE_PUSH_BUTTON
             and button.getState().contains(pyatspi.STATE_SHOWING)]
expect(all(soft_keys), "every button of the picker is named: %s" % soft_keys)
key("Escape")
wait_for(lambda: find(app, pyatspi.ROLE_COMBO_BOX) is None, "Escape leaves the picker unchanged")
expect([row.name for row in rows(recurring)][0] == "water the plants, Every week on Mon, Thu",
       "and the item keeps its period")
key("Escape")
wait_for(lambda: [row.name for row in rows(projects)][:2] == ["Home", "Work"]
         and not any(node.getRole() == pyatspi.ROLE_LIST and node.name == "Work - Recurring"
                     for node in walk(app)), "Escape goes back to the project list")
projects.queryComponent().grabFocus()
pump(0.3)
key("Up")

# Three items, added through the running window.
for text in ["buy bread", "call the plumber", "water the plants"] + [
        "item %d" % n for n in range(1, 40)]:
    subprocess.run([cli, "--data-dir", data, "add", "Home", text], check=True,
                   stdout=subprocess.DEVNULL)

# Open Home with the keyboard, as a screen reader's user would.
window_id = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--name", "Zorvane"],
                           check=True, capture_output=True, text=True).stdout.split()[0]
subprocess.run(["xdotool", "windowfocus", "--sync", window_id], check=True)
projects.queryComponent().grabFocus()
pump(0.3)
key("Return")
# The first start's list holds four hints; the three items follow them.
items = wait_for(lambda: next((node for node in walk(app) if node.getRole() == pyatspi.ROLE_LIST
                               and node.name == "Home"), None), "the item list is named Home")
wait_for(lambda: items.childCount > 7, "the item list shows a page of rows")
expect([row.name for row in rows(items)][4:7] == ["buy bread", "call the plumber",
                                                  "water the plants"],
       "the item rows are named by their items")
first = wait_for(lambda: next((i + 1 for i, row in enumerate(rows(items))
                              if row.getState().contains(pyatspi.STATE_FOCUSED)), None),
                 "the selected item has the focus") - 1
expect(rows(items)[first].getState().contains(pyatspi.STATE_SELECTED), "it is the selected one")
nxt = first + 1
target = rows(items)[nxt].name
expect(new_project is None or find(app, pyatspi.ROLE_PUSH_BUTTON, "Back") is not None,
       "the header's < is a button named Back")

# Down: the focus event names the next item.
focused = []


def on_focus(event):
    if event.detail1 == 1:
        focused.append(event.source.name)


pyatspi.Registry.registerEventListener(on_focus, "object:state-changed:focused")
pump(0.3)
key("Down")
wait_for(lambda: target in focused, "Down sends the focus to the next item, %r" % target)
expect(rows(items)[nxt].getState().contains(pyatspi.STATE_SELECTED), "the next item is selected")
expect(not rows(items)[first].getState().contains(pyatspi.STATE_SELECTED), "the first one no longer")

# Complete it through the item menu, with the keys: it says "done".
# A popup menu is no child of the application: a screen reader follows it by
# the focus of its entries.
focused.clear()
key("Return")
wait_for(lambda: "Completed" in focused, "Return opens the item menu on Completed")
key("Return")
wait_for(lambda: rows(items)[nxt].description == "done", "the completed item says done")
expect(rows(items)[nxt].name == target, "its name stays its text, without its mark")

# A page turn: the children change, and the list tells its new page.
told = []


def on_list_change(event):
    told.append((event.type, event.source.name if event.source else None))


pyatspi.Registry.registerEventListener(on_list_change, "object:property-change:accessible-name",
                                       "object:property-change:accessible-description")
expect(items.description.startswith("page 1 of "), "the list tells its page: %r" % items.description)
pages = int(items.description.rsplit(" ", 1)[1])
expect(pages > 1, "the list has several pages")
pump(0.3)
key("Next")
wait_for(lambda: items.description == "page 2 of %d" % pages, "Page Down shows page 2")
wait_for(lambda: any(t.startswith("object:property-change:accessible-description") and name == "Home"
                     for t, name in told), "the page turn tells the list's new page")
# Qt 6.4 sends its children-changed signal with a signature libatspi drops
# ("siis(so)"), so what reaches a reader of the bus is each row's new name.
first_of_page = rows(items)[0].name
wait_for(lambda: any(t.startswith("object:property-change:accessible-name") and
                     name == first_of_page for t, name in told),
         "the page turn tells the rows' new names")
expect(rows(items)[0].name.startswith("item "),
       "the rows show the next page: %r" % rows(items)[0].name)

# The header's add button, run through its action: the entry dialog opens,
# its field named by its prompt.
add = find(app, pyatspi.ROLE_PUSH_BUTTON, "New item")
expect(add is not None, "the header's + is a button named New item")
if add is not None:
    add.queryAction().doAction(0)
    field = wait_for(lambda: find(app, pyatspi.ROLE_TEXT) or find(app, pyatspi.ROLE_ENTRY),
                     "the add button's action opens the entry dialog")
    expect(field.name == "New item", "the entry field is named by what it asks: %r" % field.name)
    key("Escape")

sys.exit(report())
