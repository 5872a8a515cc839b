# SPDX-License-Identifier: MIT
"""The program as a screen reader sees it: its accessibility tree read over AT-SPI.

Import only inside a Session: the client library binds to the session's bus when first used.
"""
from xsession import skip, wait_until

try:
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import Atspi
except (ImportError, ValueError) as error:
    Atspi = None
    _missing = str(error)


def _require():
    if Atspi is None:
        skip(f"no AT-SPI client library (python3-gi, gir1.2-atspi-2.0): {_missing}")


# Roles by the names of the newer client library (Debian 13): the older one (Debian 12) still
# says "push button" where the newer says "button".
_ROLE_RENAMED = {"push button": "button"}


class Node:
    """One object of the tree, read fresh each time (no cached names or states)."""

    def __init__(self, accessible):
        self.accessible = accessible

    @property
    def role(self):
        name = self.accessible.get_role_name()
        return _ROLE_RENAMED.get(name, name)

    @property
    def name(self):
        return self.accessible.get_name() or ""

    def has_state(self, state):
        return self.accessible.get_state_set().contains(state)

    @property
    def focused(self):
        return self.has_state(Atspi.StateType.FOCUSED)

    @property
    def showing(self):
        return self.has_state(Atspi.StateType.SHOWING)

    @property
    def enabled(self):
        return self.has_state(Atspi.StateType.ENABLED)

    def children(self):
        result = []
        for i in range(self.accessible.get_child_count()):
            child = self.accessible.get_child_at_index(i)
            if child is not None:
                result.append(Node(child))
        return result

    def walk(self):
        yield self
        for child in self.children():
            yield from child.walk()

    def find(self, role=None, name=None):
        return [n for n in self.walk()
                if (role is None or n.role == role) and (name is None or n.name == name)]

    def __repr__(self):
        return f"<{self.role} {self.name!r}>"


def _focus_candidates(node, depth):
    """node and its descendants with their depths, leaving out the popup list of a combo box
    that is not expanded (an editable box's text field stays in)."""
    yield node, depth
    collapsed = node.role == "combo box" and not node.has_state(Atspi.StateType.EXPANDED)
    for child in node.children():
        if not (collapsed and child.role in ("list", "list item", "menu")):
            yield from _focus_candidates(child, depth + 1)


class Application:
    """The accessible application of one process."""

    def __init__(self, pid, timeout=60):  # a loaded machine may start the registry late
        _require()
        self.pid = pid
        self.root = wait_until(self._find, timeout,
                               f"process {pid} on the accessibility bus")

    def _find(self):
        desktop = Atspi.get_desktop(0)
        desktop.clear_cache()
        for i in range(desktop.get_child_count()):
            app = desktop.get_child_at_index(i)
            try:
                if app is not None and app.get_process_id() == self.pid:
                    return Node(app)
            except Exception:  # an application that just went away
                continue
        return None

    def tree(self):
        self.root.accessible.clear_cache()
        return self.root

    def focus(self):
        """The object that has the keyboard focus, or None: the deepest focused object, the
        windows that merely contain it aside. A closed combo box's popup is no candidate: Qt 6.8
        marks the current item of every such list focused and showing, though no key reaches it."""
        best, best_depth = None, -1
        for node, depth in _focus_candidates(self.tree(), 0):
            if node.focused and node.role not in ("frame", "filler") and depth > best_depth:
                best, best_depth = node, depth
        return best

    def focus_name(self):
        node = self.focus()
        return node.name if node else None

    def top_levels(self):
        return [n for n in self.tree().children() if n.showing]

    def labels(self, top_name=None):
        """The texts of the labels of the top-level windows (or of the one named)."""
        texts = []
        for top in self.top_levels():
            if top_name is None or top.name == top_name:
                texts += [n.name for n in top.walk() if n.role == "label"]
        return texts
