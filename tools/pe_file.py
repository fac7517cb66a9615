"""Reads what a Windows binary says about itself: its version record (the
VERSIONINFO resource that Explorer's Details tab shows) and the name in its
export directory. Only the parts of the PE format these need; any damage is
a PeError, never a guess.
"""

import struct

RT_VERSION = 16
FIXED_SIGNATURE = 0xFEEF04BD
VFT_APP = 1
VFT_DLL = 2


class PeError(Exception):
    pass


class PeFile:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise PeError("no MZ header")
        (header,) = self.unpack("<I", 0x3C)
        if data[header:header + 4] != b"PE\0\0":
            raise PeError("no PE signature")
        sections, optional_size = self.unpack("<2xH12xH", header + 4)
        optional = header + 24
        (magic,) = self.unpack("<H", optional)
        if magic == 0x20B:
            count_at, directories = optional + 108, optional + 112
        elif magic == 0x10B:
            count_at, directories = optional + 92, optional + 96
        else:
            raise PeError(f"unknown optional header magic {magic:#x}")
        (count,) = self.unpack("<I", count_at)
        self.directories = [self.unpack("<II", directories + 8 * k) for k in range(min(count, 16))]
        self.sections = []
        table = optional + optional_size
        for k in range(sections):
            virtual_size, address, raw_size, raw_at = self.unpack("<8xIIII", table + 40 * k)
            self.sections.append((address, max(virtual_size, raw_size), raw_at, raw_size))

    def unpack(self, layout, at):
        if at < 0 or at + struct.calcsize(layout) > len(self.data):
            raise PeError(f"read past the end of the file at {at:#x}")
        return struct.unpack_from(layout, self.data, at)

    def offset(self, rva):
        for address, size, raw_at, raw_size in self.sections:
            if address <= rva < address + size:
                if rva - address >= raw_size:
                    raise PeError(f"address {rva:#x} is not in the file")
                return raw_at + rva - address
        raise PeError(f"address {rva:#x} is in no section")

    def directory(self, index):
        if index >= len(self.directories) or self.directories[index][0] == 0:
            return None
        return self.directories[index]

    def export_name(self):
        """The library name that the export directory gives, or None."""
        found = self.directory(0)
        if found is None:
            return None
        (name_rva,) = self.unpack("<I", self.offset(found[0]) + 12)
        at = self.offset(name_rva)
        end = self.data.index(b"\0", at)
        return self.data[at:end].decode("ascii")

    def resource(self, type_id):
        """The bytes of the first resource of a type (first name, first
        language), or None."""
        found = self.directory(2)
        if found is None:
            return None
        base = self.offset(found[0])
        entry = self.find_entry(base, 0, type_id)
        for _ in range(2):  # name, then language: the first of each
            if entry is None or not entry & 0x80000000:
                return None
            entry = self.find_entry(base, entry & 0x7FFFFFFF, None)
        if entry is None or entry & 0x80000000:
            return None
        data_rva, size = self.unpack("<II", base + entry)
        at = self.offset(data_rva)
        return self.data[at:at + size]

    def find_entry(self, base, table, wanted):
        """OffsetToData of the entry with the numeric id `wanted` (or of the
        first entry when None) in the resource table at `table`."""
        named, numbered = self.unpack("<12xHH", base + table)
        for k in range(named + numbered):
            name, target = self.unpack("<II", base + table + 16 + 8 * k)
            if wanted is None or name == wanted:
                return target
        return None


def align4(at):
    return (at + 3) & ~3


def read_block(data, at):
    """One node of a version record: (key, value bytes, is text, children),
    and where the next node may start."""
    if at + 6 > len(data):
        raise PeError("version record cut short")
    length, value_length, is_text = struct.unpack_from("<HHH", data, at)
    end = at + length
    if length < 6 or end > len(data):
        raise PeError(f"version record node of length {length} at {at:#x}")
    key_end = at + 6
    while data[key_end:key_end + 2] != b"\0\0":
        key_end += 2
        if key_end >= end:
            raise PeError("version record key without its end")
    key = data[at + 6:key_end].decode("utf-16-le")
    value_at = align4(key_end + 2)
    value_size = value_length * 2 if is_text else value_length
    value = data[value_at:min(value_at + value_size, end)]
    children = []
    child = align4(value_at + value_size)
    while child < end:
        node, child = read_block(data, child)
        children.append(node)
    return (key, value, bool(is_text), children), align4(end)


def version_record(path):
    """The version record of a binary as a dict: "fixed" holds the numeric
    file and product versions as four-part texts and the file type; "strings"
    maps each string table (such as "040904B0") to its names and texts."""
    with open(path, "rb") as file:
        pe = PeFile(file.read())
    data = pe.resource(RT_VERSION)
    if data is None:
        return None
    (key, value, _, children), _ = read_block(data, 0)
    if key != "VS_VERSION_INFO" or len(value) < 52:
        raise PeError(f"version record starts with {key!r}")
    fields = struct.unpack_from("<13I", value)
    if fields[0] != FIXED_SIGNATURE:
        raise PeError(f"fixed version signature {fields[0]:#x}")

    def four_parts(high, low):
        return f"{high >> 16}.{high & 0xFFFF}.{low >> 16}.{low & 0xFFFF}"

    record = {
        "fixed": {
            "file_version": four_parts(fields[2], fields[3]),
            "product_version": four_parts(fields[4], fields[5]),
            "file_type": fields[9],
        },
        "strings": {},
    }
    for name, _, _, tables in children:
        if name != "StringFileInfo":
            continue
        for table, _, _, strings in tables:
            texts = record["strings"].setdefault(table, {})
            for string, text, _, _ in strings:
                texts[string] = text.decode("utf-16-le").rstrip("\0")
    return record


def export_name(path):
    with open(path, "rb") as file:
        return PeFile(file.read()).export_name()
