#!/usr/bin/env bash
# Pictures of Zozedad's windows for the README, taken from the real windows on Qt's
# offscreen platform: one picture per tab of the settings window, named after it
# (docs/zozedad-detalhes.png, -email.png, -ftp.png, -avisos.png, -nuvem.png),
# -bancos.png (a further database chosen), -recupera.png, -historico.png and -teste.png
# (a test button's answer).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja >/dev/null
cmake --build build --target ZozedadCapturas
QT_QPA_PLATFORM=offscreen build/settings/ZozedadCapturas docs
