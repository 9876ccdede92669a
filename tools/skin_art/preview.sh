#!/usr/bin/env bash
# Mock-ups of the windows built from the rendered skin pictures, to judge the pieces together:
# preview/main.png (start page), preview/progress.png, preview/box.png, preview/message.png and
# preview/pieces.png (every state strip at 2x). Positions follow the layouts; texts are samples.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
skin="${SKIN:-$here/../../skin}"
out="$here/preview"
mkdir -p "$out"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
IM=/usr/bin/convert
REG=/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc
BOLD=/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc

# ninegrid FILE SX SY SW SH L T R B DW DH OUT: the toolkit's corner stretch of one cut.
ninegrid() {
    local file=$1 sx=$2 sy=$3 sw=$4 sh=$5 l=$6 t=$7 r=$8 b=$9 dw=${10} dh=${11} dst=${12}
    local mw=$((sw - l - r)) mh=$((sh - t - b)) dmw=$((dw - l - r)) dmh=$((dh - t - b))
    local rows=() ys=("$t" "$mh" "$b") dys=("$t" "$dmh" "$b") xs=("$l" "$mw" "$r") dxs=("$l" "$dmw" "$r")
    local i j y=$sy
    for i in 0 1 2; do
        local x=$sx parts=()
        for j in 0 1 2; do
            "$IM" "$skin/$file" -crop "${xs[j]}x${ys[i]}+$x+$y" +repage -filter Triangle -resize "${dxs[j]}x${dys[i]}!" "$tmp/p$i$j.png"
            parts+=("$tmp/p$i$j.png")
            x=$((x + xs[j]))
        done
        "$IM" "${parts[@]}" -background none +append +repage "$tmp/row$i.png"
        rows+=("$tmp/row$i.png")
        y=$((y + ys[i]))
    done
    "$IM" "${rows[@]}" -background none -append +repage "$dst"
}

cut() { "$IM" "$skin/$1" -crop "$2" +repage "$3"; }

# ---- main window, start page ----
ninegrid btn_login.png 0 0 60 44 20 20 20 20 160 44 "$tmp/install.png"
cut checkbox_selected.png 18x18+0+0 "$tmp/check.png"
cut facebookjoin.png 14x14+0+0 "$tmp/community.png"
"$IM" "$skin/root_back.png" -gravity NorthWest \
    "$skin/bg_logo.png" -geometry +170+112 -composite \
    -font "$REG" -pointsize 12 -fill '#C3C4C7' -annotate +18+14 'Nimbaro Games' \
    "$tmp/community.png" -geometry +543+10 -composite \
    "$skin/min.png" -geometry +568+0 -composite \
    "$skin/close.png" -geometry +604+0 -composite \
    "$tmp/install.png" -geometry +244+240 -composite \
    -font "$BOLD" -pointsize 16 -fill '#000000' -gravity North -annotate +4+250 'Install now' -gravity NorthWest \
    "$tmp/check.png" -geometry +16+369 -composite \
    -font "$REG" -pointsize 12 -fill '#BFBFC2' -annotate +41+369 'I have read and agree to the' \
    -annotate +203+369 'Licence Agreement' \
    -stroke '#BFBFC2' -strokewidth 1 -draw 'line 203,387.5 309,387.5' -stroke none \
    -annotate +520+369 'Custom folder' \
    "$skin/direction_right.png" -geometry +609+373 -composite \
    "$out/main.png"

# ---- main window, progress page, the bar at 60 % ----
ninegrid progressbar_fg.png 0 0 580 10 10 4 10 4 348 10 "$tmp/fill.png"
"$IM" "$skin/root_back.png" -gravity NorthWest \
    "$skin/bg_logo.png" -geometry +170+112 -composite \
    -font "$REG" -pointsize 12 -fill '#C3C4C7' -annotate +18+14 'Nimbaro Games' \
    "$tmp/community.png" -geometry +543+10 -composite \
    "$skin/min.png" -geometry +568+0 -composite \
    "$skin/close.png" -geometry +604+0 -composite \
    -font "$REG" -pointsize 12 -fill '#FFFFFF' -annotate +32+265 'Downloading 60%' \
    -fill '#C0C0C3' -gravity NorthEast -annotate +30+265 '1.21 GB / 2.02 GB' -gravity NorthWest \
    "$skin/progressbar_bg.png" -geometry +30+291 -composite \
    "$tmp/fill.png" -geometry +30+291 -composite \
    "$out/progress.png"

# ---- exit confirmation over the main window ----
cut button_box_cancel.png 100x32+0+0 "$tmp/left.png"
cut button_box_hot.png 100x32+100+0 "$tmp/right.png"
"$IM" "$skin/common/shadow_bottom.png" -gravity NorthWest \
    "$skin/common/shadow_top.png" -geometry +16+16 -composite \
    -font "$REG" -pointsize 14 -fill '#FFFFFF' -annotate +34+23 'Prompt' \
    "$skin/common/close.png" -geometry +387+21 -composite \
    -font "$REG" -pointsize 16 -gravity North -annotate -2+98 'Quit the installation now?' \
    "$tmp/left.png" -geometry -62+166 -composite \
    "$tmp/right.png" -geometry +58+166 -composite \
    -font "$REG" -pointsize 16 -fill '#000000' -annotate -62+170 'Yes' -annotate +58+170 'No' \
    "$tmp/box_alone.png"
"$IM" "$out/progress.png" -crop 560x320+40+40 +repage -fill '#000000' -colorize 25 \
    "$tmp/box_alone.png" -geometry +62+42 -composite "$out/box.png"

# ---- message box (the taller one: shadow and panel stretched by their corners) ----
ninegrid common/shadow_bottom.png 0 0 436 236 26 22 26 30 436 266 "$tmp/mshadow.png"
ninegrid common/shadow_top.png 0 0 400 200 30 40 30 26 400 230 "$tmp/mpanel.png"
ninegrid common/btn_bg.png 0 0 20 28 6 6 6 6 100 30 "$tmp/mleft.png"
ninegrid common/btn_bg_default.png 20 0 20 28 6 6 6 6 100 30 "$tmp/mright.png"
"$IM" "$tmp/mshadow.png" -gravity NorthWest \
    "$tmp/mpanel.png" -geometry +16+16 -composite \
    -font "$REG" -pointsize 14 -fill '#FFFFFF' -annotate +34+23 'Prompt' \
    "$skin/common/close.png" -geometry +387+21 -composite \
    -gravity North "$skin/common/msg_noice48.png" -geometry -2+80 -composite \
    -font "$REG" -pointsize 12 -fill '#FFFFFF' -annotate -2+150 'The download failed. Try again?' \
    "$tmp/mleft.png" -geometry -62+204 -composite \
    "$tmp/mright.png" -geometry +58+204 -composite \
    -font "$REG" -pointsize 16 -fill '#17171A' -annotate -62+207 'Cancel' -fill '#000000' -annotate +58+207 'Retry' \
    "$tmp/msg_alone.png"
"$IM" "$out/main.png" -crop 560x340+40+30 +repage -fill '#000000' -colorize 25 \
    "$tmp/msg_alone.png" -geometry +62+37 -composite "$out/message.png"

# ---- every strip at 2x on the window colour, and the icons ----
strips=(btn_login.png btn_sure_big.png button_box_hot.png button_box_cancel.png common/btn_bg_default.png
    common/btn_bg.png checkbox_unselected.png checkbox_selected.png browse_button.png error_edit_bg.png
    error_icon_small.png common/msg_noice48.png common/msg_ok48.png facebookjoin.png common/close.png
    direction_left.png direction_right.png common/combo_dragdown_normal.png common/combo_dragdown_hot.png
    common/combo_dragup_hot.png scrollbar.bmp icon_16.png icon_32.png icon_48.png icon_128.png)
args=()
for s in "${strips[@]}"; do
    "$IM" "$skin/$s" -filter point -resize 200% -bordercolor none -border 6 "$tmp/s_$(echo "$s" | tr / _).png"
    args+=("$tmp/s_$(echo "$s" | tr / _).png")
done
"$IM" "${args[@]}" -background '#1B2B52' -gravity West -append +repage -background '#1B2B52' -flatten "$out/pieces.png"

for p in "$out"/*.png; do optipng -quiet -o2 -strip all "$p"; done
ls -l "$out"
