#!/usr/bin/env python3
"""Groups the .cpp files of each target into batches compiled as one unit.

Two files may share a batch only when they define no file-level name in
common: helpers in anonymous namespaces, static functions and constants,
types, macros and parameterised test instantiations of one file would
otherwise meet those of another. The names are read from the lines that start
in the first column, which is where the tree's formatting puts every
namespace-level declaration.

Input: a file of lines "target<TAB>batch size<TAB>root-relative path;...".
Output: a CMake file setting kestr_batches_<target> to the batches, each a
comma-separated list of paths, and listing every file read, so that the
build is configured again when one of them changes.
"""
import os
import re
import sys

SKIP_WORDS = {
    "namespace", "using", "template", "return", "if", "for", "while", "switch",
    "extern", "static_assert", "TEST", "TEST_F", "TEST_P", "TYPED_TEST",
    "TYPED_TEST_SUITE", "INSTANTIATE_TEST_SUITE_P", "Q_OBJECT", "main",
}
TYPE_RE = re.compile(r"^(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[[^\]]*\]\]\s*)?([A-Za-z_]\w*)")
ALIAS_RE = re.compile(r"^using\s+([A-Za-z_]\w*)\s*=")
NS_ALIAS_RE = re.compile(r"^namespace\s+([A-Za-z_]\w*)\s*=")
DEFINE_RE = re.compile(r"^#\s*define\s+([A-Za-z_]\w*)")
INSTANTIATE_RE = re.compile(r"^INSTANTIATE_TEST_SUITE_P\(\s*(\w+)\s*,\s*(\w+)")
USING_NS_RE = re.compile(r"^using\s+namespace\s+([\w:]+)\s*;")
# The last unqualified name before "(", "=", "[", "{" or ";" of a declaration.
DECL_RE = re.compile(r"^[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]([A-Za-z_]\w*)\s*(?:\(|=|\[|\{|;)")


MORE_DECLARATORS_RE = re.compile(r",\s*([A-Za-z_]\w*)\s*=[^=]")
INCLUDE_RE = re.compile(r'^#\s*include\s+"([^"]+)"')


def read(path):
    try:
        return open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return ""


def file_names(text):
    names = set()
    for line in text.splitlines():
        if not line or line[0] in " \t/}{)*":
            continue
        m = DEFINE_RE.match(line)
        if m:
            names.add(m.group(1))
            continue
        if line.startswith("#"):
            continue
        m = INSTANTIATE_RE.match(line)
        if m:
            names.add("instantiate:" + m.group(1) + ":" + m.group(2))
            continue
        m = USING_NS_RE.match(line)
        if m:
            # A file-level using-directive reaches into every later file of
            # its batch; such a file only shares with files that use the same.
            names.add("using-namespace:" + m.group(1))
            continue
        for regex in (TYPE_RE, ALIAS_RE, NS_ALIAS_RE):
            m = regex.match(line)
            if m:
                names.add(m.group(1))
                break
        else:
            m = DECL_RE.match(line)
            if m and m.group(1) not in SKIP_WORDS and not line.split()[0] in SKIP_WORDS:
                prefix = line[: m.start(1)]
                if not prefix.rstrip().endswith("::") and "operator" not in line[: m.end(1)]:
                    names.add(m.group(1))
                    # "constexpr int kA = 1, kB = 2;" declares both.
                    names.update(MORE_DECLARATORS_RE.findall(line[m.end(1):]))
    return names


def conflicts(a, b):
    using_a = {n for n in a if n.startswith("using-namespace:")}
    using_b = {n for n in b if n.startswith("using-namespace:")}
    if using_a != using_b:
        return True
    return bool((a - using_a) & (b - using_b))


class Tree:
    """Names a file defines, and names the tree's headers it includes bring."""

    def __init__(self, root):
        self.root = root
        self.header_names = {}

    def included(self, path, text):
        found = []
        here = os.path.dirname(path)
        for line in text.splitlines():
            m = INCLUDE_RE.match(line)
            if m:
                for candidate in (os.path.join(here, m.group(1)), m.group(1)):
                    if os.path.isfile(os.path.join(self.root, candidate)):
                        found.append(os.path.normpath(candidate))
                        break
        return found

    def brought(self, path, text, seen):
        names = set()
        for header in self.included(path, text):
            if header in seen:
                continue
            seen.add(header)
            if header not in self.header_names:
                htext = read(os.path.join(self.root, header))
                own = {n for n in file_names(htext) if not n.startswith("using-namespace:")}
                self.header_names[header] = (own, htext)
            own, htext = self.header_names[header]
            names |= own
            names |= self.brought(header, htext, seen)
        return names


def batches_of(paths, size, tree):
    names = {}
    brought = {}
    for p in paths:
        text = read(os.path.join(tree.root, p))
        names[p] = file_names(text)
        brought[p] = tree.brought(p, text, set())

    def clash(a, b):
        # One file's own names may meet the other's, or the names the
        # other's headers declare.
        return conflicts(names[a], names[b]) or bool(names[a] & brought[b]) or bool(names[b] & brought[a])

    batches = []
    for p in paths:
        for batch in batches:
            if len(batch) < size and not any(clash(p, q) for q in batch):
                batch.append(p)
                break
        else:
            batches.append([p])
    return batches


def main():
    root, listing, out = sys.argv[1:4]
    tree = Tree(root)
    lines = []
    read = []
    for row in open(listing, encoding="utf-8"):
        row = row.rstrip("\n")
        if not row:
            continue
        target, size, paths = row.split("\t")
        paths = paths.split(";")
        read.extend(paths)
        groups = batches_of(paths, int(size), tree)
        value = ";".join(",".join(g) for g in groups)
        lines.append(f'set(kestr_batches_{target} "{value}")')
    lines.append('set(kestr_batch_inputs "' + ";".join(sorted(set(read))) + '")')
    text = "\n".join(lines) + "\n"
    try:
        if open(out, encoding="utf-8").read() == text:
            return
    except OSError:
        pass
    with open(out, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
