"""What the content generators share: where the content folder is, how a JSON file is
written, and how a generator writes its own root objects of a scene.

A world scene is written by several generators. Each one owns some of its root objects (by
name) and writes only those: a root it writes replaces the root of that name where it stands
(or is added at the end), and every other root is left alone. So any generator can run again
on its own and the scene comes out the same.
"""
import json
import pathlib
import sys

CONTENT = pathlib.Path(__file__).resolve().parent.parent / "content"

# Which generator wrote which root of which scene, in this process (see `place_roots`).
_owners = {}


def content_folder(argv=None):
    """The content folder named on the command line (`<script> [content folder]`), else the
    project's own."""
    argv = sys.argv if argv is None else argv
    return pathlib.Path(argv[1]) if len(argv) > 1 else CONTENT


def write(path, document):
    """Writes `document` as indented JSON with a final newline: the same document gives the
    same bytes."""
    path = pathlib.Path(path)
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(json.dumps(document, indent=2) + "\n")


def replace_or_append(objects, name, replacement):
    """Puts `replacement` where the object called `name` stands, or at the end."""
    for i, o in enumerate(objects):
        if o["name"] == name:
            objects[i] = replacement
            return
    objects.append(replacement)


def place_roots(path, roots, owner):
    """Writes `roots` into the scene at `path` (a scene with no objects when the file is
    missing), each replacing the root of its name. Two generators writing a root of the same
    name in one process is a mistake: each root has one owner."""
    path = pathlib.Path(path)
    document = json.loads(path.read_text()) if path.exists() else {"objects": []}
    for root in roots:
        key = (str(path.resolve()), root["name"])
        if _owners.setdefault(key, owner) != owner:
            raise RuntimeError("%s: root \"%s\" is written by both %s and %s"
                               % (path.name, root["name"], _owners[key], owner))
        replace_or_append(document["objects"], root["name"], root)
    write(path, document)
