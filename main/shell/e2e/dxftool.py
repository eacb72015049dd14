"""Fixtures and checks of the main program's end-to-end tests, with ezdxf.

  dxftool.py make DIR       writes a.dxf, b.dxf, c.dxf (one line each) and
                            broken.dxf (no drawing) into DIR
  dxftool.py texts FILE     prints every TEXT of model space: text|x|y
"""
import sys

import ezdxf


def make(folder):
    for i, name in enumerate(("a", "b", "c")):
        doc = ezdxf.new("R2013")
        doc.modelspace().add_line((0, 0), (100 + i, 50))
        doc.saveas(f"{folder}/{name}.dxf")
    with open(f"{folder}/broken.dxf", "w") as f:
        f.write("this is no drawing\n")


def texts(path):
    doc = ezdxf.readfile(path)
    for e in doc.modelspace().query("TEXT"):
        x, y = e.dxf.insert[0], e.dxf.insert[1]
        print(f"{e.dxf.text}|{x:g}|{y:g}")


if __name__ == "__main__":
    {"make": make, "texts": texts}[sys.argv[1]](sys.argv[2])
