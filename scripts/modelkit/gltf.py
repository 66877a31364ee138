"""A minimal glTF 2.0 binary writer: nodes, vertex-coloured meshes (rigid or skinned
to one joint a vertex), skins and linear clips, all in one buffer."""

import json
import struct


class Gltf:
    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "cradle make_models"},
                    "scene": 0, "scenes": [{"nodes": []}], "nodes": [], "meshes": [],
                    "materials": [{"name": "flat", "pbrMetallicRoughness": {
                        "baseColorFactor": [1, 1, 1, 1], "metallicFactor": 0.0, "roughnessFactor": 0.9}}],
                    "accessors": [], "bufferViews": [], "buffers": []}
        self.bin = bytearray()

    def view(self, data, target=None):
        while len(self.bin) % 4:
            self.bin.append(0)
        v = {"buffer": 0, "byteOffset": len(self.bin), "byteLength": len(data)}
        if target:
            v["target"] = target
        self.bin += data
        self.doc["bufferViews"].append(v)
        return len(self.doc["bufferViews"]) - 1

    def accessor(self, fmt, values, kind, component, count, target=None, bounds=False):
        data = struct.pack("<%d%s" % (len(values), fmt), *values)
        a = {"bufferView": self.view(data, target), "componentType": component, "count": count, "type": kind}
        if bounds:
            width = len(values) // count
            a["min"] = [min(values[i::width]) for i in range(width)]
            a["max"] = [max(values[i::width]) for i in range(width)]
        self.doc["accessors"].append(a)
        return len(self.doc["accessors"]) - 1

    def node(self, desc, parent=None):
        self.doc["nodes"].append(desc)
        index = len(self.doc["nodes"]) - 1
        if parent is None:
            self.doc["scenes"][0]["nodes"].append(index)
        else:
            self.doc["nodes"][parent].setdefault("children", []).append(index)
        return index

    def mesh(self, name, m, skinned):
        n = len(m.positions)
        flat = [round(c, 6) for p in m.positions for c in p]
        attributes = {
            "POSITION": self.accessor("f", flat, "VEC3", 5126, n, 34962, bounds=True),
            "NORMAL": self.accessor("f", [round(c, 6) for p in m.normals for c in p], "VEC3", 5126, n, 34962),
            "COLOR_0": self.accessor("f", [round(c, 4) for col in m.colors for c in col], "VEC3", 5126, n, 34962),
        }
        if skinned:
            attributes["JOINTS_0"] = self.accessor("B", [v for j in m.joints for v in (j, 0, 0, 0)], "VEC4", 5121, n,
                                                   34962)
            attributes["WEIGHTS_0"] = self.accessor("f", [v for _ in m.joints for v in (1.0, 0.0, 0.0, 0.0)], "VEC4",
                                                    5126, n, 34962)
        self.doc["meshes"].append({"name": name, "primitives": [{"attributes": attributes, "material": 0}]})
        return len(self.doc["meshes"]) - 1

    def animation(self, name, keys_by_node, interpolation="LINEAR"):
        """keys_by_node: list of (node, path, [(t, value tuple)])."""
        samplers, channels = [], []
        for node, path, keys in keys_by_node:
            times = [round(t, 4) for t, _ in keys]
            width = len(keys[0][1])
            values = [round(c, 6) for _, v in keys for c in v]
            inp = self.accessor("f", times, "SCALAR", 5126, len(times), bounds=True)
            out = self.accessor("f", values, "VEC4" if width == 4 else "VEC3", 5126, len(keys))
            samplers.append({"input": inp, "output": out, "interpolation": interpolation})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": node, "path": path}})
        self.doc.setdefault("animations", []).append({"name": name, "samplers": samplers, "channels": channels})

    def bytes(self):
        doc = dict(self.doc)
        doc["buffers"] = [{"byteLength": len(self.bin)}]
        for key in ("animations", "skins"):
            if key in doc and not doc[key]:
                del doc[key]
        text = json.dumps(doc, separators=(",", ":"), sort_keys=True).encode()
        while len(text) % 4:
            text += b" "
        binary = bytes(self.bin)
        while len(binary) % 4:
            binary += b"\0"
        total = 12 + 8 + len(text) + 8 + len(binary)
        return (struct.pack("<III", 0x46546C67, 2, total) + struct.pack("<II", len(text), 0x4E4F534A) + text +
                struct.pack("<II", len(binary), 0x004E4942) + binary)
