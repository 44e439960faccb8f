#!/usr/bin/env python3
"""Puts moravel.html together: the page's shell with its styles, its scripts, the program (the
emscripten output with the WebAssembly inside), the ball picture and a subset of a CJK font
with just the characters that the captions and the page use, all in the one file."""

import argparse
import base64
import pathlib
import subprocess
import sys


def characters(sources):
    """Every character the page can show: printable ASCII and the non-ASCII characters of the
    sources."""
    wanted = {chr(c) for c in range(0x20, 0x7F)}
    for source in sources:
        wanted.update(c for c in pathlib.Path(source).read_text(encoding="utf-8") if ord(c) > 0x7F)
    return "".join(sorted(wanted))


def font_subset(font, text, work):
    work.mkdir(parents=True, exist_ok=True)
    (work / "characters.txt").write_text(text, encoding="utf-8")
    out = work / "captions.woff2"
    subprocess.run(
        [sys.executable, "-m", "fontTools.subset", str(font), "--font-number=0",
         f"--text-file={work / 'characters.txt'}", "--flavor=woff2", "--no-hinting",
         "--layout-features=", "--name-IDs=", "--drop-tables+=DSIG,BDF,FFTM",
         f"--output-file={out}"],
        check=True)
    return out.read_bytes()


def embedded_script(text):
    # Nothing in a script may end the element it stands in.
    return text.replace("</script", "<\\/script")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--shell", required=True)
    parser.add_argument("--style", action="append", default=[])
    parser.add_argument("--script", action="append", default=[])
    parser.add_argument("--program", required=True)
    parser.add_argument("--ball", required=True)
    parser.add_argument("--font", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("sources", nargs="+", help="files whose characters the font must have")
    args = parser.parse_args()

    font = font_subset(args.font, characters(args.sources), pathlib.Path(args.work))
    style = ('@font-face { font-family: "MoravelCJK"; '
             f'src: url(data:font/woff2;base64,{base64.b64encode(font).decode()}) format("woff2"); }}\n')
    style += "".join(pathlib.Path(path).read_text(encoding="utf-8") for path in args.style)
    script = "\n".join(pathlib.Path(path).read_text(encoding="utf-8") for path in args.script)
    program = pathlib.Path(args.program).read_text(encoding="utf-8")
    ball = base64.b64encode(pathlib.Path(args.ball).read_bytes()).decode()

    page = pathlib.Path(args.shell).read_text(encoding="utf-8")
    for mark, text in (("/*STYLE*/", style), ("/*BALL*/", ball),
                       ("/*SCRIPT*/", embedded_script(script)),
                       ("/*PROGRAM*/", embedded_script(program))):
        if page.count(mark) != 1:
            sys.exit(f"make_page.py: {args.shell} must hold {mark} once")
        page = page.replace(mark, text, 1)
    pathlib.Path(args.out).write_text(page, encoding="utf-8")


if __name__ == "__main__":
    main()
