#!/usr/bin/python3
"""Polyface and polygon meshes as an independent reader (ezdxf) makes them
and the 3DFACEs it makes of them.

mesh_faces.py make FILE    writes FILE, a DXF drawing whose model space holds,
    on layer MESH in colour 3 (a POLYLINE each, in this order):
    a polyface mesh of two quadrilaterals and two triangles, some of their
    edges hidden (a negative vertex number hides the edge from it);
    polygon meshes of 3 x 4 (open), 3 x 3 (closed both ways) and 2 x 3
    (closed across its rows);
    a smoothed polygon mesh (cubic surface) and a polyface mesh one of whose
    faces names a vertex it does not have.
mesh_faces.py faces FILE   prints the 3DFACEs ezdxf makes of each mesh but the
    last two, a line each: "HANDLE x,y,z x,y,z x,y,z x,y,z INVISIBLE".
"""
import sys

import ezdxf


def make(path):
    doc = ezdxf.new("R2000")
    doc.layers.add("MESH")
    msp = doc.modelspace()
    attribs = {"layer": "MESH", "color": 3}
    faces = msp.add_polyface(dxfattribs=attribs)
    faces.append_faces([[(0, 0, 0), (4, 0, 0), (4, 3, 1), (0, 3, 1)],
                        [(4, 0, 0), (8, 0, 2), (8, 3, 2), (4, 3, 1)],
                        [(0, 3, 1), (4, 3, 1), (2, 6, 5)],
                        [(4, 3, 1), (8, 3, 2), (6, 6, 7)]])
    hidden = [(1,), (0, 3), (2,), ()]  # corners whose edges are hidden, by face
    records = [v for v in faces.vertices if v.is_face_record]
    for record, corners in zip(records, hidden):
        for corner in corners:
            name = "vtx%d" % corner
            record.dxf.set(name, -abs(record.dxf.get(name)))
    for size, closed in (((3, 4), (False, False)), ((3, 3), (True, True)), ((2, 3), (False, True))):
        mesh = msp.add_polymesh(size, dxfattribs=attribs)
        for i in range(size[0]):
            for j in range(size[1]):
                mesh.set_mesh_vertex((i, j), (10 * i + j, 3 * j, i * j))
        mesh.close(*closed)
    smooth = msp.add_polymesh((3, 3), dxfattribs=attribs)
    for i in range(3):
        for j in range(3):
            smooth.set_mesh_vertex((i, j), (i, j, (i - 1) * (j - 1)))
    smooth.dxf.flags |= 4
    smooth.dxf.smooth_type = 6
    broken = msp.add_polyface(dxfattribs=attribs)
    broken.append_face([(0, 0, 0), (1, 0, 0), (1, 1, 0)])
    next(v for v in broken.vertices if v.is_face_record).dxf.vtx2 = 9
    doc.saveas(path)


def faces(path):
    doc = ezdxf.readfile(path)
    meshes = [e for e in doc.modelspace() if e.dxftype() == "POLYLINE"][:-2]
    for mesh in meshes:
        for face in mesh.virtual_entities():
            corners = " ".join("%g,%g,%g" % tuple(face.dxf.get("vtx%d" % i)) for i in range(4))
            print(mesh.dxf.handle, corners, face.dxf.invisible)


if __name__ == "__main__":
    {"make": make, "faces": faces}[sys.argv[1]](sys.argv[2])
