"""Skinned models: a joint hierarchy under a holder node, one mesh skinned to it
(one joint a vertex) and clips of Euler rotations and translation offsets."""

from modelkit.gltf import Gltf
from modelkit.mesh import euler


def world_positions(joints, parent, offsets):
    """Each joint's rest position in model space (rest rotations are the identity)."""
    world = {}
    for name in joints:
        o = offsets[name]
        p = world[parent[name]] if name in parent else (0, 0, 0)
        world[name] = (p[0] + o[0], p[1] + o[1], p[2] + o[2])
    return world


def rig_file(name, joints, parent, offsets, mesh, clips, offset_scale=1.0):
    """The skeleton under a node named `name`, the mesh as node `name`.body, and the
    clips: each a function giving (rotations, offsets), joint -> [(time, (x, y, z))],
    rotations in Euler degrees and offsets added to the rest translation, scaled."""
    g = Gltf()
    holder = g.node({"name": name})
    nodes = {}
    for joint in joints:
        desc = {"name": joint}
        off = offsets[joint]
        if any(off):
            desc["translation"] = [round(c, 6) for c in off]
        nodes[joint] = g.node(desc, nodes.get(parent.get(joint), holder))
    world = world_positions(joints, parent, offsets)
    ibm = []
    for joint in joints:
        w = world[joint]
        ibm += [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, round(-w[0], 6), round(-w[1], 6), round(-w[2], 6), 1]
    g.doc["skins"] = [{"name": name, "joints": [nodes[j] for j in joints],
                       "inverseBindMatrices": g.accessor("f", ibm, "MAT4", 5126, len(joints)),
                       "skeleton": nodes[joints[0]]}]
    g.node({"name": name + ".body", "mesh": g.mesh(name + ".body", mesh, True), "skin": 0}, holder)
    for clip_name, make in clips:
        rotations, moves = make()
        channels = []
        for joint in joints:
            if joint in rotations:
                channels.append((nodes[joint], "rotation", [(t, euler(*v)) for t, v in rotations[joint]]))
            if joint in moves:
                base = offsets[joint]
                keys = [(t, tuple(base[i] + v[i] * offset_scale for i in range(3))) for t, v in moves[joint]]
                channels.append((nodes[joint], "translation", keys))
        g.animation(clip_name, channels)
    return g.bytes()
