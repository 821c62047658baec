#!/usr/bin/env python3
"""Turns README.md into one self-contained HTML page for Windows users: the
pictures it shows (and the ones it links to) are carried inside the page, so
the file opens by itself from the unpacked zip, without a network.

usage: readme_html.py README.md OUT.html

Knows the Markdown the README uses: headings, paragraphs, bullet and
numbered lists, fenced code, pipe tables, images, links, `code` and **bold**.
A link to another file of the tree keeps only its text (the file is not in
the zip); a link to a picture shows the picture.
"""
import base64
import html
import os
import re
import sys

STYLE = """
body { font: 15px/1.5 "Segoe UI", Tahoma, sans-serif; max-width: 60em; margin: 2em auto; padding: 0 1em; color: #222; }
h1, h2, h3 { line-height: 1.2; margin-top: 1.6em; }
code, pre { font-family: Consolas, "Courier New", monospace; background: #f2f2f2; }
code { padding: 0 0.2em; }
pre { padding: 0.7em; overflow-x: auto; }
pre code { padding: 0; }
img { max-width: 100%; }
table { border-collapse: collapse; }
th, td { border: 1px solid #ccc; padding: 0.2em 0.6em; text-align: left; }
"""

PICTURE_TYPES = {".png": "image/png", ".jpg": "image/jpeg", ".jpeg": "image/jpeg", ".gif": "image/gif"}


class Page:
    def __init__(self, base_dir):
        self.base_dir = base_dir

    def picture(self, path, alt):
        kind = PICTURE_TYPES.get(os.path.splitext(path)[1].lower())
        with open(os.path.join(self.base_dir, path), "rb") as f:
            data = base64.b64encode(f.read()).decode("ascii")
        return f'<img src="data:{kind};base64,{data}" alt="{html.escape(alt)}" title="{html.escape(alt)}">'

    def link(self, text, target):
        if re.match(r"^[a-z]+://|^mailto:", target):
            return f'<a href="{html.escape(target)}">{text}</a>'
        if target.startswith("#"):
            return f'<a href="{html.escape(target)}">{text}</a>'
        if os.path.splitext(target)[1].lower() in PICTURE_TYPES:
            return self.picture(target, re.sub(r"<[^>]+>", "", text))
        return text

    def inline(self, text):
        """One line or paragraph of running text, escaped, with its markup."""
        out = []
        # Code spans first: nothing inside them is markup.
        for i, part in enumerate(re.split(r"(`[^`]*`)", text)):
            if i % 2:
                out.append("<code>" + html.escape(part[1:-1]) + "</code>")
                continue
            part = html.escape(part, quote=False)
            part = re.sub(r"\*\*(.+?)\*\*", r"<strong>\1</strong>", part)
            part = re.sub(r"!\[([^\]]*)\]\(([^)\s]+)\)", lambda m: self.picture(html.unescape(m[2]), html.unescape(m[1])), part)
            part = re.sub(r"\[([^\]]+)\]\(([^)\s]+)\)", lambda m: self.link(m[1], html.unescape(m[2])), part)
            out.append(part)
        return "".join(out)


def anchor(title):
    return re.sub(r"[^a-z0-9 -]", "", title.lower()).strip().replace(" ", "-")


def table(page, rows):
    cells = [[c.strip() for c in r.strip().strip("|").split("|")] for r in rows]
    head, body = cells[0], cells[2:]
    out = ["<table>", "<tr>" + "".join(f"<th>{page.inline(c)}</th>" for c in head) + "</tr>"]
    out += ["<tr>" + "".join(f"<td>{page.inline(c)}</td>" for c in r) + "</tr>" for r in body]
    return out + ["</table>"]


def convert(markdown, base_dir):
    page = Page(base_dir)
    lines = markdown.splitlines()
    out = []
    title = "README"
    i = 0
    while i < len(lines):
        line = lines[i]
        if not line.strip():
            i += 1
        elif line.startswith("```"):
            j = i + 1
            while j < len(lines) and not lines[j].startswith("```"):
                j += 1
            out.append("<pre><code>" + html.escape("\n".join(lines[i + 1:j])) + "</code></pre>")
            i = j + 1
        elif m := re.match(r"^(#{1,6})\s+(.*)$", line):
            level, text = len(m[1]), m[2].strip()
            if level == 1 and title == "README":
                title = text
            out.append(f'<h{level} id="{anchor(text)}">{page.inline(text)}</h{level}>')
            i += 1
        elif line.startswith("|") and i + 1 < len(lines) and re.match(r"^\|[\s:|-]+\|\s*$", lines[i + 1]):
            j = i
            while j < len(lines) and lines[j].startswith("|"):
                j += 1
            out += table(page, lines[i:j])
            i = j
        elif re.match(r"^(- |\d+\. )", line):
            tag = "ul" if line.startswith("- ") else "ol"
            items = []
            while i < len(lines) and (re.match(r"^(- |\d+\. )", lines[i]) or lines[i].startswith("  ")):
                if re.match(r"^(- |\d+\. )", lines[i]):
                    items.append(re.sub(r"^(- |\d+\. )", "", lines[i]))
                else:
                    items[-1] += " " + lines[i].strip()
                i += 1
            out.append(f"<{tag}>" + "".join(f"<li>{page.inline(t)}</li>" for t in items) + f"</{tag}>")
        else:
            j = i
            while j < len(lines) and lines[j].strip() and not re.match(r"^(#|```|\||- |\d+\. )", lines[j]):
                j += 1
            j = max(j, i + 1)
            out.append("<p>" + page.inline(" ".join(l.strip() for l in lines[i:j])) + "</p>")
            i = j
    return ("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
            f"<title>{html.escape(title)}</title>\n<style>{STYLE}</style>\n</head>\n<body>\n" +
            "\n".join(out) + "\n</body>\n</html>\n")


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: readme_html.py README.md OUT.html")
    with open(sys.argv[1], encoding="utf-8") as f:
        text = convert(f.read(), os.path.dirname(os.path.abspath(sys.argv[1])))
    with open(sys.argv[2], "w", encoding="utf-8", newline="\r\n") as f:
        f.write(text)


if __name__ == "__main__":
    main()
