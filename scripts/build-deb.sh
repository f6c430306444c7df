#!/usr/bin/env bash
# Builds the Debian package vaultrun_<version>_<arch>.deb from what is committed
# in this clone (git archive of HEAD: nothing uncommitted or built gets in), with
# debian/ and dpkg-buildpackage.
#   scripts/build-deb.sh [--versao X.Y[.Z]] [--saida FOLDER]
# The version is the project's (CMakeLists.txt); --versao builds the same sources
# under another one (the programs' --version says it too), for instance a higher
# one to try an upgrade. The package lands in FOLDER (default: the clone's root).
set -euo pipefail
cd "$(dirname "$0")/.."
raiz=$PWD
versao=""
saida=$raiz
while [ $# -gt 0 ]; do
  case $1 in
    --versao) versao=${2:?--versao needs a version}; shift 2 ;;
    --saida) saida=${2:?--saida needs a folder}; shift 2 ;;
    *) echo "usage: $0 [--versao X.Y[.Z]] [--saida FOLDER]" >&2; exit 2 ;;
  esac
done
linha='^project(Vaultrun VERSION \([0-9][0-9.]*\)'
projeto=$(sed -n "s/$linha.*/\1/p" CMakeLists.txt)
[ -n "$projeto" ] || { echo "no project(Vaultrun VERSION ...) in CMakeLists.txt" >&2; exit 1; }
versao=${versao:-$projeto}
[[ $versao =~ ^[0-9]+(\.[0-9]+){1,3}$ ]] || { echo "version must be numbers and dots: $versao" >&2; exit 2; }
mkdir -p "$saida"
saida=$(cd "$saida" && pwd)

# Always the same folder, so that a compiler cache (ccache) finds the same
# command lines from one build to the next; one build at a time uses it.
trabalho=${TMPDIR:-/tmp}/vaultrun-deb-$(id -u)
exec 9>"$trabalho.lock"
flock 9
rm -rf "$trabalho"
trap 'rm -rf "$trabalho"' EXIT
fonte=$trabalho/vaultrun
mkdir -p "$fonte"
git archive HEAD | tar -x -C "$fonte"
# One version: the project's line carries it into the programs, the changelog into
# the package's name and control file.
sed -i "s/$linha/project(Vaultrun VERSION $versao/" "$fonte/CMakeLists.txt"
quando=$(git log -1 --format=%ct HEAD)
cat > "$fonte/debian/changelog" <<CHANGELOG
vaultrun ($versao) bookworm; urgency=medium

  * Built from commit $(git rev-parse --short HEAD).

 -- Vaultrun maintainers <vaultrun@example.com>  $(LC_ALL=C date -u -R -d "@$quando")
CHANGELOG

(cd "$fonte" && DEB_BUILD_OPTIONS="parallel=$(nproc) ${DEB_BUILD_OPTIONS:-}" \
   dpkg-buildpackage -b -us -uc --no-sign)
arquitetura=$(dpkg --print-architecture)
pacote=vaultrun_${versao}_${arquitetura}.deb
cp "$trabalho/$pacote" "$saida/"
echo "$saida/$pacote"
