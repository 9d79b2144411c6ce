#!/usr/bin/env python3
"""Makes the asynchronous request methods that omniidl generates
(sendc_<op>, sendp_<op>) accept a nil value and a NULL string.

As generated, a nil valuetype argument is dereferenced (`arg->_add_ref()`)
and a NULL string is later marshalled, which aborts the process. After this
step a nil value travels as the null value and a NULL string as "", as the
synchronous calls of the library already send them.

Usage: ovra_mend_ami.py [--if-any] <XSK.cc>   (rewrites the file in place; idempotent)
"""
import re
import sys

METHOD = re.compile(
    r"^void Talvoren::Ravelstow::DL::DiskService::_objref_\w+::(sendc_\w+)\((.*)\)$"
    r"|^\S.*::_objref_\w+::(sendp_\w+)\((.*)\)$")


def split_params(signature):
    params = []
    for p in signature.split(", "):
        p = p.strip()
        if not p:
            continue
        name = p.split()[-1].lstrip("*&")
        params.append((p, name))
    return params


def mend(text, required=True):
    lines = text.split("\n")
    out = []
    i = 0
    methods = 0
    while i < len(lines):
        line = lines[i]
        m = METHOD.match(line)
        out.append(line)
        i += 1
        if not m:
            continue
        methods += 1
        method = m.group(1) or m.group(3)
        params = split_params(m.group(2) if m.group(1) else m.group(4))
        strings = {n for p, n in params if p.startswith("const char*")}
        values = {n for p, n in params
                  if p.endswith("* " + n) and not p.startswith("const char*")
                  and "AMI_" not in p and "Handler_ptr" not in p}
        seen_values, seen_strings = set(), set()
        while i < len(lines) and lines[i] != "}":
            body = lines[i]
            for n in values:
                plain = "  %s->_add_ref();" % n
                guarded = "  if (%s) %s->_add_ref();" % (n, n)
                if body == plain:
                    body = guarded
                if body == guarded:
                    seen_values.add(n)
            for n in strings:
                am = re.match(r"^  _call_desc->(arg_\d+_) = %s( \? %s : \"\")?;$"
                              % (re.escape(n), re.escape(n)), body)
                if am:
                    body = '  _call_desc->%s = %s ? %s : "";' % (am.group(1), n, n)
                    seen_strings.add(n)
            out.append(body)
            i += 1
        if seen_values != values or seen_strings != strings:
            raise SystemExit("ovra_mend_ami: %s: unexpected generated code "
                             "(values %s/%s, strings %s/%s)"
                             % (method, sorted(seen_values), sorted(values),
                                sorted(seen_strings), sorted(strings)))
    if methods == 0 and required:
        raise SystemExit("ovra_mend_ami: no asynchronous request method found")
    return "\n".join(out)


def main():
    args = sys.argv[1:]
    # --if-any: a file without asynchronous request methods is left alone
    required = "--if-any" not in args
    path = [a for a in args if a != "--if-any"][0]
    with open(path) as f:
        text = f.read()
    mended = mend(text, required)
    if mended != text:
        with open(path, "w") as f:
            f.write(mended)


if __name__ == "__main__":
    main()
