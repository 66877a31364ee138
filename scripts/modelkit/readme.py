"""assets/models/README.md from the models themselves: each file's footprint (its
rest-pose bounds), triangles, clips and named nodes, so the table cannot drift."""

import json
import struct


def parse(data):
    """The JSON chunk of a glTF binary."""
    length = struct.unpack_from("<I", data, 12)[0]
    return json.loads(data[20:20 + length])


def bounds(doc, roots):
    """Min and max corners over every mesh below `roots`, placed by the nodes'
    translations (the models written here turn no static node), and the triangles."""
    lo, hi = [float("inf")] * 3, [float("-inf")] * 3
    triangles = 0

    def visit(index, offset):
        nonlocal triangles
        node = doc["nodes"][index]
        t = node.get("translation", [0, 0, 0])
        at = [offset[i] + t[i] for i in range(3)]
        if "mesh" in node:
            for prim in doc["meshes"][node["mesh"]]["primitives"]:
                acc = doc["accessors"][prim["attributes"]["POSITION"]]
                triangles += acc["count"] // 3
                # A skinned mesh is in model space already.
                base = [0, 0, 0] if "skin" in node else at
                for i in range(3):
                    lo[i] = min(lo[i], base[i] + acc["min"][i])
                    hi[i] = max(hi[i], base[i] + acc["max"][i])
        for child in node.get("children", []):
            visit(child, at)

    for root in roots:
        visit(root, [0, 0, 0])
    return lo, hi, triangles


def footprint(lo, hi):
    size = "%.2f x %.2f x %.2f" % (hi[0] - lo[0], hi[2] - lo[2], hi[1] - lo[1])
    if abs(lo[1]) > 0.005:
        size += " (y %.2f to %.2f)" % (lo[1], hi[1])
    off = [(lo[i] + hi[i]) / 2 for i in (0, 2)]
    if max(abs(v) for v in off) > 0.05:
        size += " (centre x %.2f, z %.2f)" % (off[0], off[1])
    return size


def model_readme(models):
    lines = ["# Models", "",
             "Written by `scripts/make_models` (do not edit by hand; this table is generated too).",
             "Metres; +Y up, the front toward +Z; props stand with the centre of their footprint",
             "at the origin on the floor. Footprint: width (X) x depth (Z) x height (Y) of the",
             "rest pose, with where the bounds do not start at the floor or centre noted as the",
             "range. Every mesh is vertex-coloured on one white material.", "",
             "| file | what it is | footprint (m) | triangles | clips | named nodes |",
             "|---|---|---|---|---|---|"]
    for name in sorted(models):
        what, data = models[name]
        doc = parse(data)
        roots = doc["scenes"][0]["nodes"]
        triangles = bounds(doc, roots)[2]
        if len(roots) == 1:
            size = footprint(*bounds(doc, roots)[:2])
        else:
            size = "; ".join("%s %s" % (doc["nodes"][r]["name"], footprint(*bounds(doc, [r])[:2])) for r in roots)
        clips = ", ".join("`%s`" % a["name"] for a in doc.get("animations", [])) or "-"
        skins = doc.get("skins", [])
        joints = set(j for s in skins for j in s["joints"])
        named = [n["name"] for i, n in enumerate(doc["nodes"]) if i not in joints]
        nodes = ", ".join("`%s`" % n for n in named)
        if skins:
            nodes += "; skeleton: " + ", ".join("`%s`" % doc["nodes"][j]["name"] for j in skins[0]["joints"])
        lines.append("| %s | %s | %s | %d | %s | %s |" % (name, what, size, triangles, clips, nodes))
    return "\n".join(lines) + "\n"
