#!/usr/bin/env bash
# Redraws the skin's pictures from tools/skin_art/src (written by gen_svg.py).
#
#   render.sh                     every piece at 1x into skin/
#   render.sh --scale 2           every piece at 2x into skin/ as NAME@2x.EXT (the window icons excepted:
#                                 they are a ladder of sizes already)
#   render.sh [--out DIR] PIECE…  only the named pieces, e.g. btn_login.png common/close.png
#
# Needs rsvg-convert (librsvg2-bin), optipng and ImageMagick's /usr/bin/convert (for the BMP).
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/../.." && pwd)"
scale=1
out=""
only=()
while [ $# -gt 0 ]; do
    case "$1" in
        --scale) scale="$2"; shift 2 ;;
        --out) out="$2"; shift 2 ;;
        -h|--help) sed -n '2,8p' "$0"; exit 0 ;;
        *) only+=("$1"); shift ;;
    esac
done
[ -n "$out" ] || out="$repo/skin"

for tool in rsvg-convert optipng /usr/bin/convert; do
    command -v "$tool" >/dev/null || { echo "render.sh: $tool is missing (apt-get install librsvg2-bin optipng imagemagick)" >&2; exit 2; }
done

python3 "$here/gen_svg.py"

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

wanted() {
    [ ${#only[@]} -eq 0 ] && return 0
    local p
    for p in "${only[@]}"; do [ "$p" = "$1" ] && return 0; done
    return 1
}

while read -r target source; do
    wanted "$target" || continue
    dest="$out/$target"
    if [ "$scale" != 1 ]; then
        case "$target" in icon_*) continue ;; esac
        # The toolkit looks for "name@2x.png" beside "name.png" when a window paints at scale 2.
        dest="$out/${target%.*}@${scale}x.${target##*.}"
    fi
    mkdir -p "$(dirname "$dest")"
    png="$tmp/piece.png"
    rsvg-convert --zoom "$scale" --format png --output "$png" "$here/src/$source"
    case "$target" in
        *.bmp)
            # No alpha in a BMP: edge pixels are blended over the track they lie on, and what is fully
            # clear becomes the magenta the layout masks out.
            /usr/bin/convert "$png" -background '#E4E6EB' -flatten "$tmp/flat.png"
            /usr/bin/convert "$png" -alpha extract -threshold 0 "$tmp/mask.png"
            /usr/bin/convert "$tmp/flat.png" -fill '#FF00FF' -colorize 100 "$tmp/magenta.png"
            /usr/bin/convert "$tmp/magenta.png" "$tmp/flat.png" "$tmp/mask.png" -composite \
                -alpha off -type TrueColor "BMP3:$dest"
            ;;
        *)
            optipng -quiet -o5 -strip all -out "$tmp/opt.png" "$png"
            mv "$tmp/opt.png" "$dest"
            ;;
    esac
    printf '%-36s %6d bytes\n' "${dest#"$out/"}" "$(stat -c %s "$dest")"
done < "$here/src/pieces.txt"
