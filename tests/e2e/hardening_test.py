"""The program as built is hardened the way distributions build theirs, read
from the binary itself:
- a position-independent executable (ELF type DYN, flagged PIE);
- relocations read-only after start-up (a GNU_RELRO segment) and every
  symbol bound at the start (BIND_NOW), so that nothing in it stays
  writable to redirect a call;
- a stack that is not executable;
- in the program's own code (the functions of namespace vantor, and main;
  the static C++ runtime linked in is not ours to judge): stack protectors,
  libc's fortified calls, each frame of a page or more grown a page at a
  time with a probe of each (no jump over the guard page), and on x86-64 an
  end-branch marker at the entry of every function other files can call.
"""

import os
import re
import struct
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tmux_harness as h  # noqa: E402

ET_DYN = 3
EM_X86_64 = 62
PT_DYNAMIC, PT_GNU_STACK, PT_GNU_RELRO = 2, 0x6474E551, 0x6474E552
PF_X = 1
DT_NULL, DT_FLAGS, DT_BIND_NOW, DT_FLAGS_1 = 0, 30, 24, 0x6FFFFFFB
DF_BIND_NOW = 0x8
DF_1_NOW, DF_1_PIE = 0x1, 0x08000000
STB_GLOBAL, STT_FUNC = 1, 2
SHT_SYMTAB = 2
ENDBR64 = b"\xf3\x0f\x1e\xfa"
PAGE = 4096


class Elf:
    """The parts of a 64-bit little-endian ELF file the checks read."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        h.check(d[:4] == b"\x7fELF" and d[4] == 2 and d[5] == 1, f"{path}: not a 64-bit little-endian ELF file")
        (self.type, self.machine, _, _, phoff, shoff, _, _, phentsize, phnum, shentsize, shnum,
         _) = struct.unpack_from("<HHIQQQIHHHHHH", d, 16)
        self.segments = [struct.unpack_from("<IIQQQQQQ", d, phoff + i * phentsize) for i in range(phnum)]
        self.sections = [struct.unpack_from("<IIQQQQIIQQ", d, shoff + i * shentsize) for i in range(shnum)]

    def segment(self, kind):
        return next((s for s in self.segments if s[0] == kind), None)

    def dynamic(self):
        """The dynamic section's entries, as (tag, value)."""
        seg = self.segment(PT_DYNAMIC)
        entries = []
        if seg:
            for at in range(seg[2], seg[2] + seg[5], 16):  # from its file offset, over its size
                tag, value = struct.unpack_from("<qQ", self.data, at)
                if tag == DT_NULL:
                    break
                entries.append((tag, value))
        return entries

    def functions(self):
        """The symbol table's functions, as (name, binding, address, file offset)."""
        found = []
        for _, kind, _, _, offset, size, link, _, _, entsize in self.sections:
            if kind != SHT_SYMTAB:
                continue
            strings = self.sections[link]
            for at in range(offset, offset + size, entsize):
                name, info, _, shndx, value, _ = struct.unpack_from("<IBBHQQ", self.data, at)
                if info & 0xF != STT_FUNC or shndx == 0 or value == 0:
                    continue
                start = strings[4] + name
                text = self.data[start:self.data.index(b"\0", start)].decode()
                found.append((text, info >> 4, value, self.file_offset(value)))
        return found

    def file_offset(self, address):
        for kind, _, offset, vaddr, _, filesz, _, _ in self.segments:
            if kind == 1 and vaddr <= address < vaddr + filesz:  # PT_LOAD
                return offset + address - vaddr
        return None


def ours(name):
    """A function of the program's own code: namespace vantor, or main."""
    return name.startswith("_ZN6vantor") or name.startswith("_ZNK6vantor") or name == "main"


def disassembly(path):
    """The program's own functions as {name: [instruction text, ...]}, from objdump."""
    result = subprocess.run(["objdump", "-d", "--no-show-raw-insn", path], capture_output=True, text=True)
    h.check(result.returncode == 0, f"objdump -d {path}: {result.stderr}")
    functions, current = {}, None
    for line in result.stdout.splitlines():
        m = re.match(r"^[0-9a-f]+ <(.+)>:$", line)
        if m:
            current = m.group(1) if ours(m.group(1)) else None
            if current:
                functions[current] = []
        elif current and "\t" in line:
            functions[current].append(line.split("\t")[-1].strip())
    return functions


def check_program_headers(elf):
    h.check(elf.type == ET_DYN, f"ELF type {elf.type}, not DYN: not position-independent")
    dynamic = dict(elf.dynamic())
    h.check(dynamic.get(DT_FLAGS_1, 0) & DF_1_PIE, "DT_FLAGS_1 does not say PIE: a shared object, not a program")
    h.check(elf.segment(PT_GNU_RELRO), "no GNU_RELRO segment: relocations stay writable")
    bound_now = (DT_BIND_NOW in dynamic or dynamic.get(DT_FLAGS, 0) & DF_BIND_NOW
                 or dynamic.get(DT_FLAGS_1, 0) & DF_1_NOW)
    h.check(bound_now, "no BIND_NOW: symbols are bound lazily and the GOT stays writable")
    stack = elf.segment(PT_GNU_STACK)
    h.check(stack and not stack[1] & PF_X, "the stack is executable (no GNU_STACK, or one with X)")


def check_own_code(elf, path):
    functions = disassembly(path)
    h.check(len(functions) > 100, f"only {len(functions)} functions of the program's own found: no symbols?")

    protected = [f for f, code in functions.items() if any("<__stack_chk_fail" in i for i in code)]
    h.check(protected, "no function of the program's own has a stack protector")
    fortified = [f for f, code in functions.items() if any(re.search(r"<__\w+_chk(@plt)?>", i) for i in code)]
    h.check(fortified, "no function of the program's own calls a fortified libc function (__*_chk)")
    if elf.machine != EM_X86_64:
        print(f"machine {elf.machine}: end-branch markers and stack probes are checked on x86-64 only")
        return len(protected), len(fortified), None

    # A frame of a page or more is grown a page at a time, each page
    # probed before the next: "sub $0x1000,%rsp" then "or $0x0,(%rsp)".
    unprobed = []
    for name, code in functions.items():
        for i, instruction in enumerate(code):
            m = re.match(r"sub\s+\$0x([0-9a-f]+),%rsp$", instruction)
            size = int(m.group(1), 16) if m else 0
            if size >= PAGE and size < 1 << 63:  # not "sub -128", which is how an add of 128 is spelt
                following = code[i + 1] if i + 1 < len(code) else ""
                if size != PAGE or not re.match(r"orq?\s+\$0x0,\(%rsp\)$", following):
                    unprobed.append(f"{name}: {instruction}; {following}")
    h.check(not unprobed, "frames grown past the guard page without probes:\n" + "\n".join(unprobed))

    unmarked = [name for name, binding, _, offset in elf.functions()
                if ours(name) and binding == STB_GLOBAL and offset is not None
                and elf.data[offset:offset + 4] != ENDBR64]
    h.check(not unmarked, "functions of the program's own without an end-branch marker at their entry:\n"
            + "\n".join(unmarked))
    return len(protected), len(fortified), len(functions)


def test(arguments):
    path = os.path.abspath(arguments.vantor)
    elf = Elf(path)
    check_program_headers(elf)
    protected, fortified, total = check_own_code(elf, path)
    print(f"PIE, RELRO, BIND_NOW, no executable stack; of the program's own {total} functions "
          f"{protected} with a stack protector, {fortified} calling fortified libc functions")


if __name__ == "__main__":
    h.main(test)
