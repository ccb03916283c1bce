#!/usr/bin/env bash
# Regenerates everything under res/, the editor's icons and docs/contact-sheet.png
# from the sources in tools/. The output depends only on the sources: running it
# twice leaves the work tree unchanged.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
python3 "$here/make_tables.py"
python3 "$here/make_pictures.py"
python3 "$here/make_sounds.py"
