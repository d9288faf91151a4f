#!/usr/bin/env python3
"""Makes strtbl.html: the page's markup with its style, the module and its script inlined.

The content security policy names the inline style and script by their SHA-256 hashes,
so that nothing else runs and nothing is fetched: the page works from file:// offline.
"""
import argparse
import base64
import hashlib


def digest(text):
    return "'sha256-" + base64.b64encode(hashlib.sha256(text.encode("utf-8")).digest()).decode() + "'"


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--version", required=True)
    parser.add_argument("--module", required=True, help="the module's script, with the module inlined")
    parser.add_argument("--output", required=True)
    parser.add_argument("template")
    parser.add_argument("style")
    parser.add_argument("script")
    options = parser.parse_args()

    def read(path):
        with open(path, encoding="utf-8") as file:
            return file.read()

    style = read(options.style)
    # The module first: it defines createStrtblModule, which the page's script calls.
    script = read(options.module) + "\n" + read(options.script)
    # A "</script" inside would end the element early.
    if "</script" in script.lower():
        raise SystemExit("the script holds </script")
    policy = "; ".join([
        "default-src 'none'",
        f"script-src {digest(script)} 'wasm-unsafe-eval'",
        f"style-src {digest(style)}",
        "img-src data:",
        "base-uri 'none'",
        "form-action 'none'",
    ])
    page = (read(options.template)
            .replace("@POLICY@", policy)
            .replace("@VERSION@", options.version)
            .replace("@STYLE@", style)
            .replace("@SCRIPT@", script))
    with open(options.output, "w", encoding="utf-8", newline="\n") as out:
        out.write(page)


if __name__ == "__main__":
    main()
