#!/usr/bin/env bash
# Checks the include arrows of the game against its layers (docs/architecture.md, "Layers"):
#   - a file may include its own module and the modules listed before it in MODULES below;
#   - a module's library must link (directly or through others) every module its files include;
#   - the project's library targets form no cycle.
# Prints one line per fault and exits 1 when there is any; prints a summary and exits 0 otherwise.
# Usage: scripts/check-layers.sh [source root]   (default: the repository this script sits in)
set -euo pipefail
root="${1:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}"
exec python3 - "$root" <<'PY'
import os
import re
import sys

root = sys.argv[1]

# The layers, bottom first; inside a layer, the modules in the order in which they may include
# one another (a module includes only those before it). The bare "framework" and "gameplay" are
# the files and targets at the top of their folders (the framework's type registration, the
# `gameplay` target that links every gameplay module); so is the bare "services" (their types'
# registration and the start-up's table).
MODULES = [
    # platform: the engine layer
    "platform/engine", "platform/tween", "platform/storage", "platform/physics", "platform/nav",
    "platform/anim", "platform/input", "platform/ui", "platform/audio", "platform/render",
    "platform/net", "platform/sdk", "platform/host",
    # framework: game-independent services on top of the engine
    "framework/base", "framework/constants", "framework/persistence", "framework/utils",
    "framework/pools", "framework/input", "framework/ui", "framework/audio", "framework/dialogs",
    "framework/devtools",
    "framework/boot", "framework",
    # services and gameplay: the outside world's services, then the game itself
    "services/analytics", "services/attribution", "services/ads", "services",
    "gameplay/core", "gameplay/items", "gameplay/player", "gameplay/harvest", "gameplay/camera",
    "gameplay/workers", "gameplay/buildings", "gameplay/rewards", "gameplay/game", "gameplay",
    # app: the program, its tools
    "app", "tools/soundgen", "tools/levelset",
]
RANK = {m: i for i, m in enumerate(MODULES)}
TOP = len(MODULES)  # whole-game tests and their support may include anything
LAYER_ROOTS = ("platform", "framework", "services", "gameplay", "app", "tools")
SOURCE_EXT = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def module_of(rel):
    """The module a project path belongs to, or None outside the layers."""
    parts = rel.split("/")
    if parts[0] not in LAYER_ROOTS:
        return None
    if parts[0] == "app":
        return "app"
    if len(parts) >= 3:
        return parts[0] + "/" + parts[1]
    return parts[0]  # a file right under framework/ or gameplay/


def tested_module(rel):
    """The module whose rank limits a test or bench file: tests/<layer>/... may use anything of
    its layer and below (a gameplay module's tests run a game manager), never a layer above;
    tests/e2e and other whole-game folders may include anything."""
    layer = rel.split("/")[1] if rel.count("/") >= 2 else ""
    return {"platform": "platform/host", "framework": "framework", "services": "services",
            "gameplay": "gameplay"}.get(layer)


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", "", text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


# ---- the CMake targets ----
# A name made inside a CMake function (fuzz_${name}) is not a target of its own: its files are
# left to the compiler's own check.
TARGET_DEF = re.compile(r"\b(wc_library|wc_test|wc_bench|add_library|add_executable)\s*\(\s*([A-Za-z0-9_]+)(?=[\s)])")
CALL = re.compile(r"\b(wc_library|wc_test|wc_bench|target_link_libraries)\s*\(([^()]*(?:\([^()]*\)[^()]*)*)\)", re.S)
KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "STATIC", "SHARED", "SOURCES", "DEPS"}

targets_of_dir = {}  # source dir -> targets defined there
deps = {}  # target -> linked targets
for dirpath, dirnames, filenames in os.walk(root):
    dirnames[:] = [d for d in dirnames if not d.startswith(".") and not (dirpath == root and d.startswith("build"))]
    if "CMakeLists.txt" not in filenames:
        continue
    rel_dir = os.path.relpath(dirpath, root)
    text = re.sub(r"#[^\n]*", "", open(os.path.join(dirpath, "CMakeLists.txt"), encoding="utf-8").read())
    for m in TARGET_DEF.finditer(text):
        targets_of_dir.setdefault(rel_dir, []).append(m.group(2))
        deps.setdefault(m.group(2), set())
    for m in CALL.finditer(text):
        words = m.group(2).split()
        if not words:
            continue
        name, rest = words[0], words[1:]
        if m.group(1) != "target_link_libraries":
            rest = rest[rest.index("DEPS") + 1:] if "DEPS" in rest else []
        deps.setdefault(name, set()).update(w for w in rest if w not in KEYWORDS and "$" not in w)

project_targets = set(deps)


def reach(target):
    seen, todo = set(), [target]
    while todo:
        t = todo.pop()
        for d in deps.get(t, ()):
            if d in project_targets and d not in seen:
                seen.add(d)
                todo.append(d)
    return seen


def module_targets(module):
    """The library targets built from a module's folder."""
    return set(targets_of_dir.get(module, []))


def owning_targets(rel):
    """The targets of the nearest folder above `rel` that defines any."""
    d = os.path.dirname(rel)
    while d:
        if d in targets_of_dir:
            return set(targets_of_dir[d])
        d = os.path.dirname(d)
    return set()


faults = []

# ---- cycles among the project's targets ----
state = {}


def visit(t, stack):
    state[t] = 1
    stack.append(t)
    for d in sorted(deps.get(t, ())):
        if d not in project_targets:
            continue
        if state.get(d) == 1:
            faults.append("cycle: " + " -> ".join(stack[stack.index(d):] + [d]))
        elif d not in state:
            visit(d, stack)
    stack.pop()
    state[t] = 2


for t in sorted(project_targets):
    if t not in state:
        visit(t, [])

# ---- every include against the layers and the declared links ----
files = 0
for top in LAYER_ROOTS + ("tests", "bench"):
    for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
        dirnames[:] = [d for d in dirnames if not d.startswith(".")]
        for fn in sorted(filenames):
            if not fn.endswith(SOURCE_EXT):
                continue
            rel = os.path.relpath(os.path.join(dirpath, fn), root)
            files += 1
            in_tests = top in ("tests", "bench")
            mod = tested_module(rel) if in_tests else module_of(rel)
            rank = RANK.get(mod, TOP) if in_tests else RANK.get(mod)
            if rank is None:
                faults.append(f"{rel}: module {mod} is not in the layer list")
                continue
            text = strip_comments(open(os.path.join(dirpath, fn), encoding="utf-8", errors="replace").read())
            owners = owning_targets(rel)
            reachable = set().union(*(reach(t) | {t} for t in owners)) if owners else set()
            for line_no, inc in ((text.count("\n", 0, m.start()) + 1, m.group(1)) for m in INCLUDE.finditer(text)):
                imod = module_of(inc)
                if imod is None or imod == mod:
                    continue
                # The tools generate the game's data; their tests sit beside what they generate for.
                if in_tests and imod.startswith("tools/"):
                    continue
                irank = RANK.get(imod)
                if irank is None:
                    faults.append(f"{rel}:{line_no}: includes {inc}: module {imod} is not in the layer list")
                    continue
                if irank > rank:
                    faults.append(f"{rel}:{line_no}: includes {inc}: {mod or 'this test'} may not include "
                                  f"{imod}, which sits above it")
                    continue
                need = module_targets(imod)
                if owners and need and not (need & reachable):
                    faults.append(f"{rel}:{line_no}: includes {inc}: target {'/'.join(sorted(owners))} "
                                  f"does not link {'/'.join(sorted(need))}")

for f in faults:
    print(f)
if faults:
    print(f"check-layers: {len(faults)} fault(s) in {files} files")
    sys.exit(1)
print(f"check-layers: {files} files, {len(project_targets)} targets: every include follows the layers")
PY
