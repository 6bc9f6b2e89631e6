#!/usr/bin/env python3
"""Groups the .cpp files of each target into batches compiled as one unit.

Two files may share a batch only when they define no file-level name in
common: helpers in anonymous namespaces, static functions and constants,
types, macros and parameterised test instantiations of one file would
otherwise meet those of another. The names are read from the lines that start
in the first column, which is where the tree's formatting puts every
namespace-level declaration.

A file's definitions of functions its own headers declare are the same
entities wherever they are seen, so only the names of its own making count:
those in anonymous namespaces, static or constant ones, types, aliases and
macros, and functions no header of it declares. Namespace aliases to the same
namespace may meet. A file-level using-directive reaches every later member,
so files that have one go after those that have none, and files with
different ones never share a unit.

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
NS_ALIAS_RE = re.compile(r"^namespace\s+([A-Za-z_]\w*)\s*=\s*([\w:]*)")
DEFINE_RE = re.compile(r"^#\s*define\s+([A-Za-z_]\w*)")
INSTANTIATE_RE = re.compile(r"^INSTANTIATE_TEST_SUITE_P\(\s*(\w+)\s*,\s*(\w+)")
USING_NS_RE = re.compile(r"^using\s+namespace\s+([\w:]+)\s*;")
# The last unqualified name before "(", "=", "[", "{" or ";" of a declaration.
DECL_RE = re.compile(r"^[A-Za-z_][\w:<>,\s\*&]*?[\s\*&]([A-Za-z_]\w*)\s*(?:\(|=|\[|\{|;)")
# Declarations that are file-local (or inline) whatever namespace holds them:
# static or inline functions, and static or constant variables.
LOCAL_FUNCTION_RE = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)*(?:static|constexpr|consteval|inline)\b")
LOCAL_VARIABLE_RE = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)*(?:static|const|constexpr|constinit|inline)\b")


# "[[noreturn]] void f()" declares f as a plain line would.
LEADING_ATTRIBUTES_RE = re.compile(r"^(?:\[\[[^\]]*\]\]\s*)+")
MORE_DECLARATORS_RE = re.compile(r",\s*([A-Za-z_]\w*)\s*=[^=]")
INCLUDE_RE = re.compile(r'^#\s*include\s+"([^"]+)"')
ALIAS_KEY = "namespace-alias:"
USING_KEY = "using-namespace:"
ALONE_KEY = "alone:"
REPLACES_ALLOCATION_RE = re.compile(r"^[^ \t/].*\boperator\s+(?:new|delete)\b", re.M)


def read(path):
    try:
        return open(path, encoding="utf-8", errors="replace").read()
    except OSError:
        return ""


def blank_literals(text):
    """The text with comments, string and character literals blanked out,
    line breaks kept, so that braces can be counted."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            out.append(" " * (j - i))
            i = j
            continue
        if text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        if c == "R" and text.startswith('"', i + 1) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                close = ")" + m.group(1) + '"'
                j = text.find(close, i + m.end())
                j = n if j < 0 else j + len(close)
                out.append(re.sub(r"[^\n]", " ", text[i:j]))
                i = j
                continue
        # A quote after a digit is a digit separator (1'000), not a literal.
        if c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            j = min(j + 1, n)
            out.append(re.sub(r"[^\n]", " ", text[i:j]))
            i = j
            continue
        out.append(c)
        i += 1
    return "".join(out)


NAMED_NS_RE = re.compile(r"(?:^|[\s;])(?:inline\s+)?namespace\s+([\w:]+)\s*(?:\[\[[^\]]*\]\])?$")
ANON_NS_RE = re.compile(r"(?:^|[\s;])(?:inline\s+)?namespace$")
EXTERN_C_RE = re.compile(r'extern\s+"\s*"$')
EXTERN_C = "extern-c"


def line_stacks(text):
    """For each line, the braces open where it starts, outermost first: a
    named namespace's name, "" for an anonymous namespace, EXTERN_C for an
    extern "C" block, None for anything else (a class, a function, a block)."""
    result = []
    stack = []
    since = []
    for line in blank_literals(text).split("\n"):
        result.append(tuple(stack))
        for ch in line + "\n":
            if ch == "{":
                before = "".join(since).strip()
                named = NAMED_NS_RE.search(before)
                if named:
                    stack.append(named.group(1))
                elif ANON_NS_RE.search(before):
                    stack.append("")
                elif EXTERN_C_RE.search(before):
                    stack.append(EXTERN_C)
                else:
                    stack.append(None)
                since = []
            elif ch == "}":
                if stack:
                    stack.pop()
                since = []
            elif ch == ";":
                since = []
            else:
                since.append(ch)
    return result


def line_scopes(text):
    """For each line, where it starts: (at namespace level, inside an
    anonymous namespace)."""
    return [(all(e is not None for e in s), "" in s) for s in line_stacks(text)]


def line_names(line):
    """The names a first-column line declares, and whether they are of the
    file's own making whatever its scope (types, aliases, macros, ...)."""
    line = LEADING_ATTRIBUTES_RE.sub("", line)
    m = DEFINE_RE.match(line)
    if m:
        return {m.group(1)}, True
    if line.startswith("#"):
        return set(), True
    m = INSTANTIATE_RE.match(line)
    if m:
        return {"instantiate:" + m.group(1) + ":" + m.group(2)}, True
    m = USING_NS_RE.match(line)
    if m:
        return {USING_KEY + m.group(1)}, True
    m = NS_ALIAS_RE.match(line)
    if m:
        # Aliases of one namespace under one name may meet.
        return {ALIAS_KEY + m.group(1) + "=" + m.group(2).lstrip(":")}, True
    for regex in (TYPE_RE, ALIAS_RE):
        m = regex.match(line)
        if m:
            return {m.group(1)}, True
    m = DECL_RE.match(line)
    names = set()
    if m and m.group(1) not in SKIP_WORDS and not line.split()[0] in SKIP_WORDS:
        prefix = line[: m.start(1)]
        if not prefix.rstrip().endswith("::") and "operator" not in line[: m.end(1)]:
            names.add(m.group(1))
            # "constexpr int kA = 1, kB = 2;" declares both.
            names.update(MORE_DECLARATORS_RE.findall(line[m.end(1):]))
    function = line[m.end(1):].lstrip().startswith("(") if m else False
    return names, bool((LOCAL_FUNCTION_RE if function else LOCAL_VARIABLE_RE).match(line))


def declared_names(text):
    """(names of the file's own making, names of definitions with external
    linkage that may define what a header declares)."""
    own, external = set(), set()
    lines = text.splitlines()
    scopes = line_scopes(text)
    for index, line in enumerate(lines):
        if not line or line[0] in " \t/}{)*":
            continue
        names, always_own = line_names(line)
        if not names:
            continue
        at_namespace_level, anonymous = scopes[index] if index < len(scopes) else (True, False)
        if always_own or anonymous or not at_namespace_level:
            own |= names
        else:
            external |= names
    return own, external


ENUM_BODY_RE = re.compile(r"\benum\b(?!\s+(?:class|struct)\b)[^;{}()]*\{([^{}]*)\}")


def enumerators(text):
    """The names an unscoped enum brings into its namespace."""
    names = set()
    for body in ENUM_BODY_RE.findall(blank_literals(text)):
        for item in body.split(","):
            m = re.match(r"\s*([A-Za-z_]\w*)", item)
            if m:
                names.add(m.group(1))
    return names


def file_names(text):
    own, external = declared_names(text)
    return own | external | enumerators(text)


def plain(names):
    return {n for n in names if not n.startswith((USING_KEY, ALIAS_KEY))}


def usings(names):
    return {n for n in names if n.startswith(USING_KEY)}


def conflicts(a, b):
    # A using-directive reaches every later file of the batch, and those
    # with one go last: files with different ones never share.
    using_a, using_b = usings(a), usings(b)
    if using_a and using_b and using_a != using_b:
        return True
    return bool(plain(a) & plain(b))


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
                own = plain(file_names(htext))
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
        brought[p] = tree.brought(p, text, set())
        own, external = declared_names(text)
        names[p] = own | enumerators(text) | (external - brought[p])
        if REPLACES_ALLOCATION_RE.search(text):
            # Inlined into the other members, a replaced global operator new
            # or delete would meet the standard one in their code.
            names[p].add(ALONE_KEY + p)

    def clash(a, b):
        # One file's own names may meet the other's, or the names the
        # other's headers declare.
        if ALONE_KEY + a in names[a] or ALONE_KEY + b in names[b]:
            return True
        return (conflicts(names[a], names[b]) or bool(plain(names[a]) & brought[b])
                or bool(plain(names[b]) & brought[a]))

    # The files that clash with most others are placed first, while the
    # batches still have room for them.
    clashes = {p: sum(clash(p, q) for q in paths if q != p) for p in paths}
    order = sorted(range(len(paths)), key=lambda i: (-clashes[paths[i]], i))
    batches = []
    for i in order:
        p = paths[i]
        for batch in batches:
            if len(batch) < size and not any(clash(p, paths[j]) for j in batch):
                batch.append(i)
                break
        else:
            batches.append([i])
    # Members keep the target's order, those with a using-directive last.
    return [[paths[i] for i in sorted(batch, key=lambda i: (bool(usings(names[paths[i]])), i))]
            for batch in sorted(batches, key=min)]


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
