#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Writes the benchmark configurations (Shift_JIS bytes; the texts are ASCII).

  gen_config.py largest DIR     the largest legal configuration, over #include files
  gen_config.py dense FILE MB   a statement-dense file of about MB megabytes
"""
import os
import sys

MACRO_CODE = 10240
HELP_TEXT = 10240
MENU_TEXT = 4096
LAUNCH_TEXT = 4096
TREEDIR_TEXT = 32000

KEY_NAMES = (["esc"] + [str(i) for i in range(1, 10)] + ["0", "-", "^", "\\", "bs", "tab"]
             + list("qwertyuiop") + ["@", "[", "enter"] + list("asdfghjkl") + [";", ":", "]"]
             + list("zxcvbnm") + [",", ".", "/", "_"]
             + ["space", "henkan", "p-u", "p-d", "ins", "del", "up", "left", "right", "down",
                "home", "end"] + [""] * 13 + ["kanji", "eisu", "hiragana", "", "muhenkan", "f11",
                "f12"] + [""] * 14 + ["f%d" % i for i in range(1, 11)])
assert len(KEY_NAMES) == 108


def split_evenly(total, parts):
    """`parts` lengths that add up to `total`."""
    base, extra = divmod(total, parts)
    return [base + (1 if i < extra else 0) for i in range(parts)]


def text(n, seed):
    alphabet = "abcdefghijklmnopqrstuvwxyz"
    return "".join(alphabet[(seed + i) % 26] for i in range(n))


def key_spec(key, modifier):
    """The key spec that binds a key with a help text: ':' has to be quoted, and
    ']' can only close its own spec."""
    name = KEY_NAMES[key]
    prefix = ["", "\\", "^", "@"][modifier]
    if name == "]":
        return prefix + "]]"
    if name == ":":
        return '"' + prefix.replace("\\", "\\\\") + '[:]"'
    return prefix + "[" + name + "]"


def largest(out_dir):
    os.makedirs(out_dir, exist_ok=True)
    files = {}

    # 500 string variables of six digits each, and 2048 #def bodies: 400
    # hold a command that shows a variable, called from *MACRO; the rest set a
    # colour from one, called from *COLOR.
    strings = ["#string,s%d=%06d" % (i, i) for i in range(500)]
    files["strings.cfg"] = strings
    macro_defs = 400
    defs = []
    for i in range(2048):
        body = "    message,'s%d'" % (i % 500) if i < macro_defs else "    frame='s%d'" % (i % 500)
        defs += ["#def,d%d" % i, body, "#enddef"]
    files["defs.cfg"] = defs
    colours = ["*COLOR"] + ["%%d%d" % i for i in range(macro_defs, 2048)] + ["frame=5"]
    files["colours.cfg"] = colours

    # Macro labels: start and 1023 more. Bindable keys: every named key but
    # ';' (which always starts a comment) and key 64 (the empty name), with
    # four modifiers.
    bindable = [k for k in range(108) if (KEY_NAMES[k] and KEY_NAMES[k] != ";") or k == 64]
    slots = [(k, m) for k in bindable for m in range(4)]
    help_lengths = split_evenly(HELP_TEXT - 1 - len(slots), len(slots))
    labels = ["l%d" % i for i in range(1, 1024)]
    macro = ["*MACRO", ">start"]
    code = 1  # the label record of start
    for i, label in enumerate(labels):
        line = ">" + label
        if i < len(slots):
            k, m = slots[i]
            line += "=" + key_spec(k, m) + "%" + text(help_lengths[i], i)
        macro.append(line)
        code += 1
        if i < macro_defs // 2:
            macro += ["%%d%d" % (2 * i), "%%d%d" % (2 * i + 1)]  # message and 6 bytes: 8 each
            code += 16
        macro.append("jump,%s" % labels[(i + 1) % len(labels)])
        code += 2 + len(str((i + 1) % len(labels) + 1))
    # The stream ends with the zero behind the last command.
    rest = MACRO_CODE - 1 - code
    fill = []
    while rest > 0:
        n = min(rest, 200)
        arg = n - 2
        if arg < 0:
            raise SystemExit("cannot fill macro_code exactly")
        if rest - n in (1,):  # never leave a single byte
            n -= 1
            arg -= 1
        fill.append("message," + text(arg, rest))
        rest -= n
    macro[2:2] = fill
    files["macro.cfg"] = macro

    # Menus: 19 of 25 items; menu_text filled to its last byte.
    menu_lengths = split_evenly(MENU_TEXT - 1 - 19 * 26, 19 * 26)
    menus = ["*MENU"]
    n = 0
    for m in range(19):
        menus.append(">m%d=%d,%d,%d,%s" % (m, m, m + 1, m + 2, text(menu_lengths[n], n)))
        n += 1
        for _ in range(25):
            menus.append("-" + text(menu_lengths[n], n))
            n += 1
    files["menus.cfg"] = menus

    # Launch: 4 groups of 120 entries; launch_text filled to its last byte.
    # Every fourth command runs a macro ('>' and its index, 5 bytes for l1000..).
    launch = ["*EXECNAME"]
    entries = 4 * 120
    macro_refs = entries // 4
    ref_bytes = macro_refs * (1 + 4)  # '>' and the index of l1000 + e
    plain = split_evenly(LAUNCH_TEXT - entries - ref_bytes, entries - macro_refs)
    p = 0
    for g in range(4):
        launch.append(">g%d" % g)
        for e in range(120):
            pattern = "*.%s" % text(3, g * 120 + e)
            if e % 4 == 0:
                launch.append("-%s=>l%d" % (pattern, 1000 + (g * 120 + e) // 4 % 23))
            else:
                launch.append("-%s=%s" % (pattern, text(plain[p], p)))
                p += 1
    files["launch.cfg"] = launch

    captions = ["*FUNCKEY"]
    for bank in range(4):
        captions.append(">%d=%s" % (bank, ",".join(text(15, bank * 15 + i) for i in range(15))))
    files["funckey.cfg"] = captions

    tree = ["*TREEDIR"]
    letters = [chr(ord("A") + i) for i in range(27)]
    tree_lengths = split_evenly(TREEDIR_TEXT - 1, 27 + 100)  # each with its terminator
    for i, length in enumerate(tree_lengths):
        tree.append("%s=\"%s\"" % (letters[i % 27], text(length - 1, i)))
    files["treedir.cfg"] = tree

    top = ["; the largest legal configuration", "*COLOR"]
    top += ["#include,%s" % name for name in
            ("strings.cfg", "defs.cfg", "colours.cfg", "macro.cfg", "menus.cfg", "launch.cfg", "funckey.cfg",
             "treedir.cfg")]
    top += ["*OTHER", "cmtfile=memo.dat", "*COLOR", "cursor=32+7"]
    files["zel.cfg"] = top
    for name, lines in files.items():
        with open(os.path.join(out_dir, name), "w", encoding="ascii", newline="\n") as f:
            f.write("\n".join(lines) + "\n")


def dense(path, megabytes):
    """Settings, comments, quoted text, macro calls and string references."""
    # Every statement means what it says: no warning (wdsp reads one number,
    # so its reference names a plain one; 'v', a sum, is for *COLOR).
    head = ["#string,v=7+1", "#string,n=25", "#string,w=\"quoted text\"", "#def,m", "frame=1:item=2", "#enddef"]
    block = [
        "*COLOR",
        "frame = 5 + 'v'   ; a comment",
        "cursor=32+7:item=6",
        "; a comment line with ; and \"quotes\"",
        "normal=\"7\"",
        "%m",
        "*OTHER",
        "wdsp='n'",
        "cmtfile=\"a b.dat\"",
        "dirmode=2 ; two",
        "*FUNCKEY",
        ">0='w',Copy,\"Move it\"",
    ]
    chunk = ("\n".join(block) + "\n").encode("ascii")
    target = megabytes * 1024 * 1024
    with open(path, "wb") as f:
        data = ("\n".join(head) + "\n").encode("ascii")
        f.write(data)
        written = len(data)
        while written + len(chunk) <= target:
            f.write(chunk)
            written += len(chunk)


if __name__ == "__main__":
    if len(sys.argv) == 3 and sys.argv[1] == "largest":
        largest(sys.argv[2])
    elif len(sys.argv) == 4 and sys.argv[1] == "dense":
        dense(sys.argv[2], int(sys.argv[3]))
    else:
        sys.exit(__doc__)
